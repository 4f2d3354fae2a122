/*
 * Draws an image as a grid of cells whose borders sway with time, optionally tinting cells that
 * are squeezed. A draw first computes the border fractions for columns and rows, then fills a
 * shared vertex table by placing them on the source rectangle and the destination quad. Unshaded
 * cells go to the quad batch as one quad each; shaded ones need a second pass over the finished
 * table for the shades and are drawn as two halves. The arrays and the table are static and
 * overwritten by each draw, so one draw must finish before the next begins.
 */
#include "SceneObjects/Drawing/HoGridMesh.h"

#include "Core/App/HoTrig.h"
#include "Core/Graphics/HoQuadBatch.h"
#include "Core/Graphics/HoTexture.h"

#include <algorithm>
#include <cmath>

namespace {

// A row of n cells has n + 1 borders, so 10 cells need 11 and the table holds 121 vertices.
constexpr int kBorders = HoGridMeshSettings::kMaxCells + 1;

struct Vertex {
    float u, v;             // texture pixels
    float x, y;             // screen
    // Filled only for the shaded modes; otherwise they keep whatever an earlier draw left.
    float columnShade, rowShade;
};

// Working storage shared by every mesh draw (main thread only).
float textureColumns[kBorders], screenColumns[kBorders];
float textureRows[kBorders], screenRows[kBorders];
Vertex table[kBorders * kBorders];

// The row stride is always kBorders, whatever the cell counts: at(2, 1) is entry 13.
Vertex& at(int i, int j) { return table[j * kBorders + i]; }

// A count below 2, zero and negative included, gives a single still cell from 0 to 1. That also
// keeps a zero divisor out of gridWave.
void borders(int count, float time, float speed, float amplitude, float* texture, float* screen) {
    if (count < 2) {
        texture[0] = screen[0] = 0;
        texture[1] = screen[1] = 1;
        return;
    }
    for (int i = 0; i <= count; ++i)
        HoGridMesh::gridWave(i, count, time, speed, amplitude, texture[i], screen[i]);
}

// Screen length per texture length against the nominal scale, at most 1; shade 1 leaves the
// vertex white, 0 gives the full shade colour. A span without texture length (two borders at
// one texture position) or a quad without size counts as unshaded.
float shadeOf(float screenLength, float textureLength, float scale) {
    float ratio = 1;
    if (textureLength != 0 && scale != 0) {
        // Both lengths carry a sign, and so does the scale, so for an upright mirrored quad the
        // signs cancel. Results that are not finite count as unshaded.
        ratio = screenLength / textureLength / scale;
        if (!std::isfinite(ratio) || ratio > 1)
            ratio = 1;
    }
    // Doubles the loss so that half size already gives the full tint: 15 screen units for 20
    // texture pixels at scale 1 is a ratio of 0.75 and a shade of 0.5.
    return std::clamp(1 - (1 - ratio) * 2, 0.0f, 1.0f);
}

struct MeshPoint {
    float x, y;
};

MeshPoint position(const Vertex& v) { return {v.x, v.y}; }
MeshPoint middle(MeshPoint a, MeshPoint b) { return {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f}; }

// Colours of the shaded modes: white, or the shade colour mixed in as the shade falls.
struct Shading {
    float shade[3];
    float alpha;

    // Moves each channel from the shade colour towards white as s rises: a channel of 0.2 at s =
    // 0.5 becomes 0.2 + 0.8 * 0.5 = 0.6. Alpha is not affected.
    void color(float s, float* out) const {
        for (int c = 0; c < 3; ++c)
            out[c] = shade[c] + (1 - shade[c]) * s;
        out[3] = alpha;
    }
};

// One half cell: source rectangle, destination corners and the four corner shades (1 = white).
void drawHalf(HoTexture* texture, const Shading& shading, float left, float top, float right, float bottom,
              const MeshPoint corners[4], const float shades[4]) {
    float source[4] = {left, top, right, bottom};
    float quad[8];
    for (int k = 0; k < 4; ++k) {
        quad[k * 2] = corners[k].x;
        quad[k * 2 + 1] = corners[k].y;
    }
    // Receives both the rectangle and the corners and may change them, so the source corners are
    // built afterwards. False means there is nothing to draw.
    if (!texture->mapSourceRect(source, quad))
        return;
    const float sourceQuad[8] = {source[0], source[1], source[2], source[1], source[2], source[3], source[0], source[3]};
    float colors[16];
    for (int k = 0; k < 4; ++k)
        shading.color(shades[k], colors + k * 4);
    HoQuadBatch::instance().drawColoredQuad(sourceQuad, quad, colors);
}

// Splits each cell at the middle of its top and bottom edges. The middle is white and the outer
// borders carry their shades, which a single quad with four corner colours could not show.
void drawShadedAcrossColumns(HoTexture* texture, const Shading& shading, int cellsAcross, int cellsDown) {
    for (int j = 0; j < cellsDown; ++j)
        for (int i = 0; i < cellsAcross; ++i) {
            const Vertex &a = at(i, j), &b = at(i + 1, j), &c = at(i + 1, j + 1), &d = at(i, j + 1);
            const MeshPoint top = middle(position(a), position(b)), bottom = middle(position(d), position(c));
            // u depends on the column alone, so the bottom pair used here and the top pair used
            // for the right half give the same middle, and the halves meet without a seam in the
            // image.
            const float middleU = (d.u + c.u) * 0.5f;
            const MeshPoint left[4] = {position(a), top, bottom, position(d)};
            const float leftShades[4] = {a.columnShade, 1, 1, d.columnShade};
            drawHalf(texture, shading, a.u, a.v, middleU, d.v, left, leftShades);
            const MeshPoint right[4] = {top, position(b), position(c), bottom};
            const float rightShades[4] = {1, b.columnShade, c.columnShade, 1};
            drawHalf(texture, shading, (a.u + b.u) * 0.5f, a.v, c.u, c.v, right, rightShades);
        }
}

// The same split turned by a quarter: the cell is cut at the middle of its left and right edges,
// with white along the cut and the row shades at top and bottom.
void drawShadedAcrossRows(HoTexture* texture, const Shading& shading, int cellsAcross, int cellsDown) {
    for (int j = 0; j < cellsDown; ++j)
        for (int i = 0; i < cellsAcross; ++i) {
            const Vertex &a = at(i, j), &b = at(i + 1, j), &c = at(i + 1, j + 1), &d = at(i, j + 1);
            const MeshPoint left = middle(position(a), position(d)), right = middle(position(b), position(c));
            const float middleV = (b.v + c.v) * 0.5f;
            const MeshPoint top[4] = {position(a), position(b), right, left};
            const float topShades[4] = {a.rowShade, b.rowShade, 1, 1};
            drawHalf(texture, shading, a.u, a.v, b.u, middleV, top, topShades);
            const MeshPoint bottom[4] = {left, right, position(c), position(d)};
            const float bottomShades[4] = {1, 1, c.rowShade, d.rowShade};
            drawHalf(texture, shading, a.u, (a.v + d.v) * 0.5f, c.u, c.v, bottom, bottomShades);
        }
}

} // namespace

// n must not be zero; borders calls this only with 2 or more.
void HoGridMesh::gridWave(int i, int n, float time, float speed, float amplitude, float& texturePosition,
                          float& screenPosition) {
    // The border number shifts the phase, so neighbouring borders do not move in step.
    const float f = (time + float(i) * 137 + 1237) * speed;
    // The evenly spaced position that the waves are added to. An amplitude of 0.5 moves a screen
    // border by at most 0.005 of the size and an inner texture border by at most 0.013.
    const float nominal = float(i) / float(n);
    // The screen borders are not clamped: even the outer ones move.
    screenPosition = amplitude * 0.01f * tableCos(f * 0.63f) + nominal;
    // The outer texture borders are pinned so the mesh always spans the whole source rectangle;
    // the clamp keeps the inner ones from sampling outside it.
    if (i == 0)
        texturePosition = 0;
    else if (i == n)
        texturePosition = 1;
    else
        texturePosition = std::clamp(amplitude * 0.026f * tableSin(f * 0.85f) + nominal, 0.0f, 1.0f);
}

void HoGridMesh::draw(const HoGridDraw& request) {
    if (!request.grid || !request.quad || !request.source)
        return;
    const HoGridMeshSettings& grid = *request.grid;
    const float* q = request.quad;
    const float* r = request.source;
    const float sourceWidth = r[2] - r[0], sourceHeight = r[3] - r[1];
    HoTexture* texture = request.texture;
    if (sourceWidth == 0 || sourceHeight == 0 || !texture || !texture->graphic)
        return;
    // The cap keeps the border arrays and the table within bounds: a grid asking for 25 columns
    // gets 10.
    const int columns = std::min(grid.columns, HoGridMeshSettings::kMaxCells);
    const int rows = std::min(grid.rows, HoGridMeshSettings::kMaxCells);
    // Must agree with borders, which fills two entries, one cell, for counts below 2.
    const int cellsAcross = columns >= 2 ? columns : 1, cellsDown = rows >= 2 ? rows : 1;
    // Nominal screen units per source pixel, used only as the reference for the shades.
    const float scaleX = (q[2] - q[0]) / sourceWidth, scaleY = (q[7] - q[1]) / sourceHeight;

    borders(columns, request.time, grid.columnSpeed, grid.columnAmplitude, textureColumns, screenColumns);
    borders(rows, request.time, grid.rowSpeed, grid.rowAmplitude, textureRows, screenRows);
    for (int j = 0; j <= cellsDown; ++j)
        for (int i = 0; i <= cellsAcross; ++i) {
            Vertex& v = at(i, j);
            v.u = r[0] + sourceWidth * textureColumns[i];
            v.v = r[1] + sourceHeight * textureRows[j];
            const float sc = screenColumns[i], sr = screenRows[j];
            // Finds the column's place on the top and bottom edges, then goes between those two
            // points by the row's fraction, so a turned quad keeps its shape.
            const float topX = q[0] + (q[2] - q[0]) * sc, topY = q[1] + (q[3] - q[1]) * sc;
            const float bottomX = q[6] + (q[4] - q[6]) * sc, bottomY = q[7] + (q[5] - q[7]) * sc;
            v.x = topX + (bottomX - topX) * sr;
            v.y = topY + (bottomY - topY) * sr;
        }

    HoQuadBatch& batch = HoQuadBatch::instance();
    batch.setBatchTexture(texture, request.blendMode);
    const float* color = request.color;
    batch.setColor(color[0], color[1], color[2], color[3]);
    if (grid.shading < 2) {
        for (int j = 0; j < cellsDown; ++j)
            for (int i = 0; i < cellsAcross; ++i) {
                const Vertex &a = at(i, j), &b = at(i + 1, j), &c = at(i + 1, j + 1), &d = at(i, j + 1);
                const float source[8] = {a.u, a.v, b.u, b.v, c.u, c.v, d.u, d.v};
                const float quad[8] = {a.x, a.y, b.x, b.y, c.x, c.y, d.x, d.y};
                texture->drawBatched(source, quad);
            }
        return;
    }

    // A separate pass, because each shade looks at the next border's vertex, which must already be
    // placed. The last border has no next one and stays white.
    for (int j = 0; j <= cellsDown; ++j)
        for (int i = 0; i <= cellsAcross; ++i) {
            Vertex& v = at(i, j);
            // A column's shade comes from its width along the first row.
            const Vertex& top = at(i, 0);
            v.columnShade = i == cellsAcross ? 1 : shadeOf(top.x - at(i + 1, 0).x, top.u - at(i + 1, 0).u, scaleX);
            // Measured at every vertex, so unlike the column shade it can differ along a row.
            v.rowShade = j == cellsDown ? 1 : shadeOf(v.y - at(i, j + 1).y, v.v - at(i, j + 1).v, scaleY);
        }
    // Unpacks the channels to 0..1: 0xFF8000 gives red 1, green about 0.5 and blue 0. Of the
    // request's colour only the alpha goes into the corner colours.
    const uint32_t shade = grid.shadeColor;
    const Shading shading{{float((shade >> 16) & 0xFF) / 255, float((shade >> 8) & 0xFF) / 255, float(shade & 0xFF) / 255},
                          color[3]};
    if (grid.shading == 2)
        drawShadedAcrossColumns(texture, shading, cellsAcross, cellsDown);
    else
        drawShadedAcrossRows(texture, shading, cellsAcross, cellsDown);
}
