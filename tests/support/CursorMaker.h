#pragma once

#include <cstdint>
#include <string>

namespace testsupport {

// A Windows cursor file (".cur") of one 32-bit BMP picture, every pixel argb, with its hot spot
// in the directory entry; the AND mask is all clear.
std::string makeCursorFile(int width, int height, int hotX, int hotY, uint32_t argb);

} // namespace testsupport
