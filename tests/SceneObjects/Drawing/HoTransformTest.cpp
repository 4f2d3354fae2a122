/*
 * Checks the corners a transform computes from its number cells and the values a new transform
 * holds. A quad is eight floats, x then y, running top-left, top-right, bottom-right, bottom-left
 * before any turn.
 */
#include "Core/App/HoTrig.h"
#include "SceneObjects/Drawing/HoTransform.h"

#include <gtest/gtest.h>

TEST(HoTransform, quadTurnsCounterClockwiseAboutThePivot) {
    buildTrigTables();
    struct Case {
        const char* name;
        float x, y, w, h, px, py, angle;
        float quad[8];
    };
    // With a centred pivot the left edge is 50 - 0.5 x 20 = 40 and the top is 40 - 0.5 x 10 = 35.
    const Case cases[] = {
        {"centred pivot", 50, 40, 20, 10, 0.5f, 0.5f, 0, {40, 35, 60, 35, 60, 45, 40, 45}},
        {"top-left pivot", 50, 40, 20, 10, 0, 0, 0, {50, 40, 70, 40, 70, 50, 50, 50}},
        // Counter-clockwise on a y-down screen: the top edge now runs upwards.
        {"quarter turn", 0, 0, 20, 10, 0, 0, 90, {0, 0, 0, -20, 10, -20, 10, 0}},
        {"half turn about the centre", 50, 40, 20, 10, 0.5f, 0.5f, 180, {60, 45, 40, 45, 40, 35, 60, 35}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HoTransform t;
        t.x.setNumber(c.x);
        t.y.setNumber(c.y);
        t.width.setNumber(c.w);
        t.height.setNumber(c.h);
        t.pivotX.setNumber(c.px);
        t.pivotY.setNumber(c.py);
        t.angle.setNumber(c.angle);
        float quad[8];
        t.getQuad(quad);
        for (int i = 0; i < 8; ++i)
            EXPECT_NEAR(quad[i], c.quad[i], 1e-3) << "coordinate " << i;
    }
}

TEST(HoTransform, startsAsNumbersWithCentredPivot) {
    HoTransform t;
    // The scales start at 0 too; the quads above keep their full size without setting them, so 0
    // does not collapse the box.
    for (const EValue* cell : {&t.x, &t.y, &t.width, &t.height, &t.scaleX, &t.scaleY, &t.angle}) {
        EXPECT_EQ(cell->kind(), vtNumber);
        EXPECT_EQ(cell->number(), 0);
    }
    EXPECT_EQ(t.pivotX.number(), 0.5f);
    EXPECT_EQ(t.pivotY.number(), 0.5f);
}
