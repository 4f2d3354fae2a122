// scenepics <game folder>: draws the pictures of the demo's first location, the hall
// (data/scenes/hall): the room, a door with its hover twin, a 4 x 2 lamp sheet and a portal arch;
// the plus items' frame and the decorations of the item kinds, and the garden's hidden-object
// scenes (GardenPictures.cpp). tools/demoart paints the chapter's inventory items, the lamp
// group, the close-ups and the hud's inventory bar with its arrows and item frame.
#include "Platform/System/KUsage.h"
#include "Picture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

Color room(float x, float y) {
    if (y > 0.72f) // floor boards
        return {0.36f + 0.04f * float(int(x * 12) % 2), 0.24f, 0.14f, 1};
    float light = 0.55f + 0.25f * std::exp(-((x - 0.5f) * (x - 0.5f) + (y - 0.2f) * (y - 0.2f)) * 6);
    bool stripe = int(x * 24) % 2 == 0;
    return {light * (stripe ? 0.62f : 0.58f), light * 0.52f, light * 0.40f, 1};
}

Color door(float x, float y, bool lit) {
    float frame = std::min({x, 1 - x, y, 1 - y});
    float boost = lit ? 0.25f : 0;
    if (frame < 0.08f)
        return {0.30f + boost, 0.18f + boost, 0.08f, 1};
    bool panel = std::fabs(x - 0.5f) > 0.06f && (y < 0.45f || y > 0.52f);
    bool knob = std::hypot(x - 0.8f, y - 0.55f) < 0.05f;
    if (knob)
        return {0.85f, 0.70f + boost, 0.20f, 1};
    return {(panel ? 0.50f : 0.42f) + boost, (panel ? 0.32f : 0.27f) + boost, 0.16f + boost * 0.5f, 1};
}

// Cell k of 8 shows the flame at height k: the sheet is 4 cells across and 2 down.
Color lamp(float x, float y) {
    int column = int(x * 4), row = int(y * 2);
    float cx = x * 4 - float(column), cy = y * 2 - float(row);
    int cell = row * 4 + column;
    float flame = 0.25f + 0.03f * float(cell % 4);
    if (std::hypot((cx - 0.5f) * 1.6f, cy - 0.45f) < flame)
        return {1.0f, 0.75f + 0.03f * float(cell), 0.25f, 1};
    if (cy > 0.75f && std::fabs(cx - 0.5f) < 0.2f)
        return {0.45f, 0.45f, 0.5f, 1};
    return {0, 0, 0, 0};
}

Color portal(float x, float y) {
    float r = std::hypot(x - 0.5f, (y - 0.55f) * 0.8f);
    if (y > 0.45f && std::fabs(x - 0.5f) < 0.4f && y < 0.98f)
        return {0.10f, 0.12f, 0.22f, 0.9f};
    if (r < 0.4f)
        return {0.10f, 0.12f, 0.22f, 0.9f};
    return {0, 0, 0, 0};
}

// Colour c times light, kept in range; alpha as c's.
Color lit(Color c, float light) {
    return {std::min(1.0f, c.r * light), std::min(1.0f, c.g * light), std::min(1.0f, c.b * light), c.a};
}

// A square frame of the given thickness (in picture units) in colour c, empty inside: its top and
// left sides catch the light, its bottom and right sides are in shade.
Color frame(float x, float y, float thickness, Color c) {
    if (std::min({x, 1 - x, y, 1 - y}) >= thickness)
        return {0, 0, 0, 0};
    return lit(c, std::min(x, y) < std::min(1 - x, 1 - y) ? 1.3f : 0.75f);
}

// A round badge, a bead lit from the top left.
Color badge(float x, float y, Color c) {
    if (std::hypot(x - 0.5f, y - 0.5f) >= 0.45f)
        return {0, 0, 0, 0};
    return lit(c, 1.35f - 1.1f * std::hypot(x - 0.36f, y - 0.36f));
}

// A ring between the radii r0 and r1 (picture units, about the centre), rounded like a brass
// hoop: lit on the side that faces the top left, its inner and outer rims darker.
Color ring(float x, float y, float r0, float r1, Color c) {
    const float r = std::hypot(x - 0.5f, y - 0.5f);
    if (r <= r0 || r >= r1)
        return {0, 0, 0, 0};
    const float across = (r - r0) / (r1 - r0) * 2 - 1; // -1 inner rim, 1 outer rim
    const float facing = r > 0 ? -((x - 0.5f) + (y - 0.5f)) / (r * 1.414f) : 0; // 1 toward the top left
    return lit(c, 0.75f + 0.35f * (1 - across * across) + 0.3f * facing * across);
}

// The plus items' template frame and the aparatus decorations of the hud.
bool drawItemKinds(const fs::path& game) {
    const fs::path common = game / "data/shared/common";
    const fs::path plus = common / "inventory_plus", hud = common / "hud";
    const Color wood{0.45f, 0.30f, 0.15f, 1}, brass{0.85f, 0.68f, 0.22f, 1};
    return draw(plus / "plus_back.png", 76, 76, [&](float x, float y) { return frame(x, y, 0.08f, wood); }) &&
           draw(plus / "plus_front_active.png", 16, 16,
                [](float x, float y) { return badge(x, y, {0.3f, 0.9f, 0.3f, 1}); }) &&
           draw(plus / "plus_front_inactive.png", 16, 16,
                [](float x, float y) { return badge(x, y, {0.5f, 0.5f, 0.5f, 1}); }) &&
           draw(hud / "aparatus_back.png", 64, 64, [&](float x, float y) { return ring(x, y, 0.38f, 0.48f, brass); }) &&
           draw(hud / "aparatus_front.png", 16, 16,
                [](float x, float y) { return badge(x, y, {1, 1, 1, 0.7f}); });
}

} // namespace

int main(int argc, char** argv) {
    const KUsage usage{"usage: scenepics GAME_FOLDER"};
    if (usage.asked(argc, argv))
        return 0;
    if (argc != 2)
        return usage.fail();
    fs::path hall = fs::path(argv[1]) / "data/scenes/hall";
    bool ok = draw(hall / "hall.png", 1024, 768, room) &&
              draw(hall / "door.png", 160, 300, [](float x, float y) { return door(x, y, false); }) &&
              draw(hall / "door_h.png", 160, 300, [](float x, float y) { return door(x, y, true); }) &&
              draw(hall / "lamp.png", 128, 64, lamp) && draw(hall / "portal.png", 120, 200, portal) &&
              drawItemKinds(argv[1]) && drawGarden(argv[1]);
    return ok ? 0 : 1;
}
