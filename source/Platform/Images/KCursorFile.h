#pragma once

#include "Platform/Images/KImage.h"

#include <cstddef>

// The Windows icon and cursor container (".ico", ".cur"): a directory of pictures, each a PNG
// file or a headerless BMP (colour rows then a 1-bit transparency mask, both bottom-up). The
// first picture of the directory is decoded; a cursor's hot spot comes from its directory
// entry (an icon's is 0, 0), clamped to the picture.
struct KCursorFile {
    KImage image;
    int hotX = 0;
    int hotY = 0;

    // False (logged with the name) for anything but a readable container.
    bool decode(const unsigned char* data, size_t size, const std::string& name);
    // The first four bytes are those of an icon or cursor container.
    static bool looksLikeOne(const unsigned char* data, size_t size);
};
