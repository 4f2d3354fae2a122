/*
 * Turns a cursor file into a picture with a hot spot, and that picture into an SDL cursor. decode
 * makes no SDL cursor, which is left to makeSystemCursor; until that succeeds, show and the
 * destructor do nothing.
 */
#include "Platform/System/KCursor.h"

#include "Platform/Files/KResource.h"
#include "Platform/Images/KCursorFile.h"
#include "Platform/System/KLog.h"

#include <SDL.h>

#include <algorithm>

std::unique_ptr<KCursor> KCursor::decode(const std::string& name, int hotX, int hotY) {
    std::string bytes;
    if (!KResource::loadFile(name, bytes)) {
        KLog::print("Window: cursor '%s' cannot be read", name.c_str());
        return nullptr;
    }
    // The constructor is private, so std::make_unique cannot reach it.
    std::unique_ptr<KCursor> cursor(new KCursor());
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    if (KCursorFile::looksLikeOne(data, bytes.size())) {
        KCursorFile file;
        if (!file.decode(data, bytes.size(), name))
            return nullptr;
        cursor->image_ = std::move(file.image);
        hotX = file.hotX;
        hotY = file.hotY;
    } else if (!decodeImage(data, bytes.size(), name, cursor->image_)) {
        KLog::print("Window: cursor '%s' is not a picture", name.c_str());
        return nullptr;
    }
    const KImage& image = cursor->image_;
    // In a picture 32 pixels wide, a hot spot of 40 becomes 31 and -1 becomes 0; the clamp needs
    // both sides to be at least 1.
    cursor->hotX_ = std::clamp(hotX, 0, image.width - 1);
    cursor->hotY_ = std::clamp(hotY, 0, image.height - 1);
    return cursor;
}

// Does nothing when a cursor already exists, so a second call cannot leak the first.
void KCursor::makeSystemCursor() {
    if (cursor_ || image_.empty())
        return;
    // 0xAARRGGBB words are SDL's ARGB8888.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(image_.pixels.data(), image_.width, image_.height, 32,
                                                              image_.width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (surface) {
        cursor_ = SDL_CreateColorCursor(surface, hotX_, hotY_);
        // The surface only borrowed the pixels of image_, and the finished cursor no longer needs
        // it.
        SDL_FreeSurface(surface);
    }
    if (!cursor_)
        KLog::print("Window: no system cursor (%s)", SDL_GetError());
}

std::unique_ptr<KCursor> KCursor::load(const std::string& name, int hotX, int hotY) {
    std::unique_ptr<KCursor> cursor = decode(name, hotX, hotY);
    if (cursor)
        cursor->makeSystemCursor();
    return cursor;
}

KCursor::~KCursor() {
    if (cursor_)
        SDL_FreeCursor(cursor_);
}

void KCursor::show() const {
    if (cursor_)
        SDL_SetCursor(cursor_);
}
