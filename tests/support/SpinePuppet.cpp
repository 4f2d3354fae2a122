/*
 * Writes a small Spine model into a program folder: an atlas, a skeleton in JSON and a plain white
 * page image. The JSON is put together from fixed text and generated meshes, which differ in their
 * vertex count alone.
 */
#include "support/SpinePuppet.h"

#include "Platform/Images/KPngWriter.h"
#include "support/TestEnvironment.h"

#include <string>
#include <vector>

namespace testsupport {

namespace {

// A 16 x 16 square about the bone; the other vertices sit at its centre.
std::string mesh(int vertexCount, const std::string& triangles) {
    std::string uvs, vertices;
    const char* corners[4] = {"-8, -8", "8, -8", "8, 8", "-8, 8"};
    const char* cornerUVs[4] = {"0, 0.25", "0.25, 0.25", "0.25, 0", "0, 0"};
    // The first four vertices form the square and the rest pad the mesh to the requested count.
    // There are as many vertex numbers as UV numbers, which Spine reads as a mesh without bone
    // weights.
    for (int i = 0; i < vertexCount; ++i) {
        const std::string sep = i ? ", " : "";
        vertices += sep + (i < 4 ? corners[i] : "0, 0");
        uvs += sep + (i < 4 ? cornerUVs[i] : "0, 0");
    }
    return R"({ "type": "mesh", "path": "box", "uvs": [ )" + uvs + R"( ], "triangles": [ )" + triangles +
           R"( ], "vertices": [ )" + vertices + " ] }";
}

} // namespace

void writeSpinePuppet(const std::filesystem::path& folder) {
    const std::filesystem::path dir = folder / "data/spine/puppet";
    writeFile(dir / "puppet.atlas", R"(
puppet.png
size: 64,64
format: RGBA8888
filter: Nearest,Nearest
repeat: none
box
  rotate: false
  xy: 0, 0
  size: 16, 16
  orig: 16, 16
  offset: 0, 0
  index: -1
)");
    // Two triangles over vertices 0 to 3, so the padding vertices are never drawn and the 499, 500
    // and 4 vertex meshes have the same shape.
    const std::string quad = "0, 1, 2, 2, 3, 0";
    // Bone offsets add up along the chain: body at 0, arm at 20, hand at 40. With boxes 16 wide
    // they cover -8 to 8, 12 to 28 and 32 to 48, leaving gaps of 4. The "wide" skin stretches the
    // body to -16 to 16, which closes the first gap.
    writeFile(dir / "puppet.json", R"({
"skeleton": { "hash": "puppet", "spine": "3.8.99", "width": 64, "height": 16 },
"bones": [
  { "name": "root" },
  { "name": "body", "parent": "root" },
  { "name": "arm", "parent": "body", "x": 20 },
  { "name": "hand", "parent": "arm", "x": 20 },
  { "name": "base", "parent": "root" }
],
"slots": [
  { "name": "body", "bone": "body", "color": "ff0000ff", "attachment": "box" },
  { "name": "arm", "bone": "arm", "color": "00ff00ff", "attachment": "box" },
  { "name": "hand", "bone": "hand", "color": "0000ffff", "attachment": "box" },
  { "name": "small", "bone": "base", "attachment": "small" },
  { "name": "large", "bone": "base", "attachment": "large" },
  { "name": "bad", "bone": "base", "attachment": "bad" }
],
"skins": [
  { "name": "default", "attachments": {
    "body": { "box": { "width": 16, "height": 16 } },
    "arm": { "box": { "width": 16, "height": 16 } },
    "hand": { "box": { "width": 16, "height": 16 } },
    "small": { "small": )" + mesh(499, quad) + R"( },
    "large": { "large": )" + mesh(500, quad) + R"( },
    "bad": { "bad": )" + mesh(4, quad) + R"( }
  } },
  { "name": "wide", "attachments": {
    "body": { "box": { "name": "box", "width": 32, "height": 16 } }
  } }
],
"events": { "beat": { "float": 0.5 } },
"animations": {
  "wave": {
    "bones": { "arm": { "rotate": [ { "time": 0, "angle": 0 }, { "time": 1, "angle": 30 } ] } },
    "events": [ { "time": 0.5, "name": "beat", "float": 2.5 } ]
  },
  "nod": { "bones": { "body": { "translate": [ { "time": 0, "x": 0 }, { "time": 0.2, "x": 0 } ] } } },
  "idle": { "bones": { "hand": { "rotate": [ { "time": 0, "angle": 0 }, { "time": 0.5, "angle": 0 } ] } } }
}
})");
    // A white page lets the slot colours come out unchanged, and makes the exact UVs irrelevant to
    // the colour. Its size must match the one given in the atlas.
    const std::vector<uint32_t> white(64 * 64, 0xFFFFFFFFu);
    KPngWriter::writeFile((dir / "puppet.png").string(), 64, 64, white.data());
}

} // namespace testsupport
