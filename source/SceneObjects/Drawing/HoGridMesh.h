#pragma once

#include <cstdint>

class HoTexture;

// How a grid mesh waves the element's image, as the scene file gives it. Columns or rows above 1
// draw the element's image as a waving mesh of cells instead of one quad.
struct HoGridMeshSettings {
    static constexpr int kMaxCells = 10;

    int32_t columns = 0; // cells across the width; at most kMaxCells are drawn
    float columnSpeed = 1.0f;
    float columnAmplitude = 0.5f;
    int32_t rows = 0; // cells down the height
    float rowSpeed = 1.0f;
    float rowAmplitude = 0.5f;
    // 0 or 1 no shading, 2 shading across columns, 3 or more across rows.
    uint8_t shading = 1;
    // Tint of compressed parts: bits 16-23 red, 8-15 green, 0-7 blue.
    uint32_t shadeColor = 0;

    bool drawsMesh() const { return columns > 1 || rows > 1; }
};

// What one mesh draw needs. The texture (null or not loaded: nothing is drawn) becomes current
// in the engine's quad batch with the blend mode; colour is r, g, b and the alpha that already
// includes the element's own. Quads are four corners top-left, top-right, bottom-right,
// bottom-left; the source rectangle is left, top, right, bottom in the image's pixels.
struct HoGridDraw {
    const HoGridMeshSettings* grid = nullptr;
    float time = 0; // the scene's frame counter
    HoTexture* texture = nullptr;
    int blendMode = 0;
    float color[4] = {1, 1, 1, 1};
    const float* quad = nullptr;   // 8 floats
    const float* source = nullptr; // 4 floats
};

// Grid mesh drawing. Main thread only: the vertex table is static and not locked; no
// allocation per draw.
class HoGridMesh {
public:
    // Texture and screen positions (fractions 0..1 of the size) of border i of n at time T.
    static void gridWave(int i, int n, float time, float speed, float amplitude, float& texturePosition,
                         float& screenPosition);
    // Draws the image as a mesh; a zero-size frame draws nothing.
    static void draw(const HoGridDraw& request);
};
