#pragma once

#include "Platform/Images/KImage.h"

#include <memory>
#include <string>

struct SDL_Cursor;

// A hardware cursor made from an image file of the game data ("cursors/pointer_00.cur"). The
// file is read by the image layer like any picture, whatever its extension; a Windows cursor
// resource, which the image layer does not read, is refused with a log line.
//
// The system cursor is made when the video driver offers cursors; without one (headless) the
// cursor keeps its picture and showing it changes nothing. Made and used on the main thread.
class KCursor {
public:
    // Null (logged) when the file is missing or is no picture the image layer reads. The hot
    // spot is the pixel that points, clamped to the picture.
    static std::unique_ptr<KCursor> load(const std::string& name, int hotX = 0, int hotY = 0);
    ~KCursor();
    KCursor(const KCursor&) = delete;
    KCursor& operator=(const KCursor&) = delete;

    // Makes this the pointer's image (it stays so until another cursor is shown or this one dies).
    void show() const;
    // Whether the system made a cursor of it.
    bool isHardware() const { return cursor_ != nullptr; }
    const KImage& image() const { return image_; }
    int hotX() const { return hotX_; }
    int hotY() const { return hotY_; }

private:
    KCursor() = default;

    KImage image_;
    int hotX_ = 0;
    int hotY_ = 0;
    SDL_Cursor* cursor_ = nullptr;
};
