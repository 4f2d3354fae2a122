/*
 * Gives the placement cells their starting numbers and turns pivot, size and angle into the
 * corners of a rotated quad.
 */
#include "SceneObjects/Drawing/HoTransform.h"

#include "Core/App/HoTrig.h"

HoTransform::HoTransform() {
    for (EValue* cell : {&x, &y, &width, &height, &scaleX, &scaleY, &angle})
        cell->setNumber(0);
    pivotX.setNumber(0.5f);
    pivotY.setNumber(0.5f);
}

void HoTransform::getQuad(float quad[8]) const {
    rotatedQuad(x.number(), y.number(), width.number(), height.number(), pivotX.number(), pivotY.number(),
                angle.number(), quad);
}

void rotatedQuad(float x, float y, float w, float h, float px, float py, float angle, float quad[8]) {
    const float c = tableCos(angle), s = tableSin(angle);
    // Steps back from the pivot to the top-left corner: at angle 0, x 100, w 40 and px 0.5 give
    // 80.
    const float x0 = x - px * w * c - py * h * s;
    const float y0 = y - py * h * c + px * w * s;
    quad[0] = x0;
    quad[1] = y0;
    quad[2] = x0 + w * c;
    quad[3] = y0 - w * s;
    quad[4] = quad[2] + h * s;
    quad[5] = quad[3] + h * c;
    quad[6] = x0 + h * s;
    quad[7] = y0 + h * c;
}
