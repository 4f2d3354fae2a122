#pragma once

#include "Core/Base/EValue.h"

// The computed placement of an element as nine number cells, so that scripts can read
// "abs_x", "abs_y", "w", "h" and "abs_angle" straight from it. Particle and effect drawing use
// the same block as scratch.
struct HoTransform {
    HoTransform() {
        for (EValue* cell : {&x, &y, &width, &height, &scaleX, &scaleY, &angle})
            cell->setNumber(0);
        pivotX.setNumber(0.5f);
        pivotY.setNumber(0.5f);
    }

    EValue x, y;           // the pivot point
    EValue width, height;  // the final size
    EValue scaleX, scaleY; // the absolute scale
    EValue pivotX, pivotY; // the pivot as a fraction of the size
    EValue angle;          // degrees
};
