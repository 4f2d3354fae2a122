#include "Platform/System/KCursor.h"

#include "Platform/Files/KResource.h"
#include "Platform/System/KLog.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace {

// ICONDIR of a Windows cursor: reserved 0, type 2.
bool isWindowsCursor(const std::string& bytes) {
    return bytes.size() >= 4 && std::memcmp(bytes.data(), "\0\0\2\0", 4) == 0;
}

} // namespace

std::unique_ptr<KCursor> KCursor::load(const std::string& name, int hotX, int hotY) {
    std::string bytes;
    if (!KResource::loadFile(name, bytes)) {
        KLog::print("Window: cursor '%s' cannot be read", name.c_str());
        return nullptr;
    }
    if (isWindowsCursor(bytes)) {
        KLog::print("Window: cursor '%s' is a Windows cursor resource, which is not read (save it as PNG)",
                    name.c_str());
        return nullptr;
    }
    std::unique_ptr<KCursor> cursor(new KCursor());
    if (!decodeImage(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), name, cursor->image_)) {
        KLog::print("Window: cursor '%s' is not a picture", name.c_str());
        return nullptr;
    }
    KImage& image = cursor->image_;
    cursor->hotX_ = std::clamp(hotX, 0, image.width - 1);
    cursor->hotY_ = std::clamp(hotY, 0, image.height - 1);
    // 0xAARRGGBB words are SDL's ARGB8888.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(image.pixels.data(), image.width, image.height, 32,
                                                              image.width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (surface) {
        cursor->cursor_ = SDL_CreateColorCursor(surface, cursor->hotX_, cursor->hotY_);
        SDL_FreeSurface(surface);
    }
    if (!cursor->cursor_)
        KLog::print("Window: no system cursor for '%s' (%s)", name.c_str(), SDL_GetError());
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
