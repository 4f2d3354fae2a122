#pragma once

#include <filesystem>

namespace testsupport {

// Writes the hand-made "puppet" skeleton into <folder>/data/spine/puppet/ (atlas, skeleton and a
// 64 x 64 white page). Bones root > body > arm > hand and root > base; slots in draw order:
// "body" (red box, 16 x 16 at the body bone), "arm" (green box, 20 to the right), "hand" (blue
// box, 20 further), then on base the meshes "small" (998 vertex values), "large" (1000) and
// "bad" (4 vertices; the reader refuses bad indices, so tests break it after loading), each a
// 16 x 16 square about base. Skins "default"
// and "wide" (the body box 32 wide). Animations: "wave" (1 s, looping use, the event "beat" at
// 0.5 s with float 2.5), "nod" (0.2 s), "idle" (0.5 s).
void writeSpinePuppet(const std::filesystem::path& folder);

} // namespace testsupport
