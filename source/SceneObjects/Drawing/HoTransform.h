#pragma once

#include "Core/Base/Values/EValue.h"

// The placement block every scene element carries, and that particle and effect drawing use as
// scratch: nine number cells, so that scripts can be handed the cells themselves ("abs_x",
// "abs_y", "w", "h", "abs_angle").
struct HoTransform {
    HoTransform();

    EValue x;      // the pivot point
    EValue y;
    EValue width;  // final size
    EValue height;
    EValue scaleX; // not used by the quad
    EValue scaleY;
    EValue pivotX; // the pivot as a fraction of the size (0.5)
    EValue pivotY;
    EValue angle;  // degrees; a positive angle turns counter-clockwise on screen (y down)

    // The four corners (x, y pairs) top-left, top-right, bottom-right, bottom-left, turned with
    // the engine's trigonometric tables.
    void getQuad(float quad[8]) const;
};

// The same quad from plain values: pivot (x, y), size (w, h), pivot fractions (px, py), degrees.
void rotatedQuad(float x, float y, float w, float h, float px, float py, float angle, float quad[8]);
