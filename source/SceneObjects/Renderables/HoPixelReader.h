#pragma once

#include "Platform/Images/KImage.h"

#include <cstdint>
#include <vector>

class HoRenderable;

// CPU copies of the pixels an image shows, read from its files (never from the GPU), so they can
// be made on any thread. Pixels are 0xAARRGGBB words, rows top first.

// The pixels of a texture resource by type and name: an atlas sprite (type 6) gives the trimmed
// region of its page as the page's file decodes (DDS pages expand to pixels like any other); a
// plain texture (type 1) its whole file. False, and `out` empty, for any other type, a sprite
// that is not found, a page or file that does not load, or a region reaching outside its page.
bool readTexturePixels(int32_t type, const char* name, KImage& out);

// The same for the texture the renderable shows now (its current frame for an animated image);
// false without one.
bool readRenderablePixels(HoRenderable* renderable, int& width, int& height, std::vector<uint32_t>& pixels);
