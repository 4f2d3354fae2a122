#pragma once

#include "Platform/Images/KImage.h"

#include <memory>
#include <string>

struct SDL_Cursor;

// A hardware cursor made from an image file of the game data ("cursors/pointer_00.cur"): a
// Windows icon or cursor container (its first picture, BMP or PNG, and the cursor's own hot
// spot) or any picture the image layer reads, whatever its extension.
//
// decode reads and decodes the file on any thread; makeSystemCursor (main thread) then makes the
// system cursor when the video driver offers cursors; without one (headless) the cursor keeps its
// picture and showing it changes nothing.
class KCursor {
public:
    // Null (logged) when the file is missing or holds no readable picture. The hot spot is the
    // pixel that points (a cursor container's own replaces the one given), clamped to the picture.
    static std::unique_ptr<KCursor> decode(const std::string& name, int hotX = 0, int hotY = 0);
    // Main thread: the system cursor of the picture (logged when the system makes none).
    void makeSystemCursor();
    // decode, then makeSystemCursor (main thread).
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
