#pragma once

#include "Platform/Video/KVideoFrame.h"

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

class KVideoClip;
class KVideoManager;

namespace testsupport {

// The committed clips of tests/Platform/fixtures/video (made by tools/movies/make_movies.sh):
// "colours" shows red, green, blue and white for five frames each at 10 frames a second,
// 64 x 48; "colours_a" adds an alpha half (opaque top half, transparent bottom half).
std::filesystem::path videoFixture(const std::string& name);

struct Rgba {
    int r, g, b, a;
};
Rgba pixelAt(const KVideoFrame& frame, int x, int y);
Rgba expectedColour(int frameNumber);
// Compares within the slack of lossy coding and limited-range YUV.
void expectColourNear(const Rgba& got, const Rgba& want, const std::string& where);

// Runs the clip on 10 ms game steps (the first step without an update); returns the steps at
// which frames showed, with their numbers, and optionally the colour of each at a quarter of
// its width and height.
std::vector<std::pair<int, int>> playSteps(KVideoManager& manager, KVideoClip* clip, int steps,
                                           std::vector<Rgba>* colours = nullptr);

} // namespace testsupport
