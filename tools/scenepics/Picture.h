#pragma once

#include <filesystem>
#include <functional>

// A colour with straight alpha, each channel 0..1.
struct Color {
    float r, g, b, a;
};

// Writes a PNG whose pixel colour comes from shade(x, y) in 0..1 units of its size, making its
// folder; false (reported) when it cannot be written.
bool draw(const std::filesystem::path& file, int width, int height, const std::function<Color(float, float)>& shade);

// The demo's garden hidden-object scenes: the shed searched by silhouettes and the chest whose
// gear and spring are gathered from their pieces.
bool drawGarden(const std::filesystem::path& game);
