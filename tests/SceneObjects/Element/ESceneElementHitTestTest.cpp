/*
 * Checks how an element decides whether a point hits it. The rectangle comes first to mind, but a
 * polygon hotspot overrides it and a bit mask refines it, while a panning zoom zone limits which
 * elements answer at all. Elements are 10 x 3 and placed by their centre, so hit points are given
 * in scene space while hotspot points count from the pivot.
 */
#include "Core/App/HoTrig.h"
#include "Core/Base/Names/HoNames.h"
#include "Platform/System/KLog.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Element/ESceneElementHotspot.h"
#include "SceneObjects/Scene/SceneHostFixture.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

class HitTest : public ::testing::Test {
protected:
    // The tables are shared, so building them once for the whole suite is enough.
    static void SetUpTestSuite() { buildTrigTables(); }

    // A 10 x 3 element with its top-left corner at the origin (pivot in the middle).
    ESceneElement& place(const char* name, float x = 5, float y = 1.5f) {
        ESceneElement& e = addElement(scene, name);
        e.transform.x.setNumber(x);
        e.transform.y.setNumber(y);
        e.transform.width.setNumber(10);
        e.transform.height.setNumber(3);
        return e;
    }

    // One polygon: the points and the closing copy of the first.
    void setPolygon(ESceneElement& e, std::vector<EVector2> points) {
        points.push_back(points.front());
        polygons.push_back(points);
        // The count leaves out the closing point: a triangle is stored as four points and counted
        // as three.
        hotspots.push_back({polygons.back().data(), int(points.size() - 1)});
        e.hotspots = &hotspots.back();
        e.hotspotCount = 1;
    }

    FakeSceneHost host;
    HoScene& scene = host.addScene("hit_scene");
    std::vector<std::vector<EVector2>> polygons = std::vector<std::vector<EVector2>>();
    std::vector<ESceneElementHotspot> hotspots = std::vector<ESceneElementHotspot>();
};

} // namespace

TEST_F(HitTest, theMaskRefinesTheRectangle) {
    ESceneElement& door = place("door");
    ASSERT_TRUE(door.hitMask.load("fixtures/hit/mask10x3.hit"));
    // Bits run on across rows, highest first: 2 x 10 + 9 = 29, so byte 29 / 8 = 3 and bit 0x80 >>
    // 5 = 0x04.
    EXPECT_TRUE(door.hitTest(9.5f, 2.5f)) << "pixel (9, 2): byte 3, mask 0x04";
    EXPECT_FALSE(door.hitTest(8.5f, 2.5f));
    EXPECT_TRUE(door.hitTest(3.5f, 0.5f));
    EXPECT_FALSE(door.hitTest(10.5f, 0.5f)) << "outside the rectangle";
    float lx = -1, ly = -1;
    // The local point counts from the top-left corner, not the pivot; here that corner is the
    // origin, so it equals the point passed in.
    door.hitTest(9.5f, 2.5f, &lx, &ly);
    EXPECT_FLOAT_EQ(lx, 9.5f);
    EXPECT_FLOAT_EQ(ly, 2.5f);

    for (const char* refused : {"fixtures/hit/truncated10x3.hit", "fixtures/hit/negative.hit"}) {
        KLog::clear();
        EXPECT_FALSE(door.hitMask.load(refused));
        EXPECT_NE(KLog::contents().find(refused), std::string::npos);
        // The earlier mask rejected this point. A hit now shows that a failed load leaves no old
        // mask behind.
        EXPECT_TRUE(door.hitTest(8.5f, 2.5f)) << refused << ": the rectangle decides";
    }
}

TEST_F(HitTest, hotspotsDecideBeforeTheRectangle) {
    ESceneElement& e = place("lamp");
    // Element space is measured from the pivot (5, 1.5).
    setPolygon(e, {{-5, -1.5f}, {-4, -1.5f}, {-5, -0.5f}});
    // From the pivot this is (-4.8, -1.3), 0.2 from both short sides of the corner triangle and so
    // inside it.
    EXPECT_TRUE(e.hitTest(0.2f, 0.2f));
    EXPECT_FALSE(e.hitTest(8, 2)) << "a 3-point hotspot that misses wins over the rectangle";

    polygons.back().resize(2); // two points and the closing copy: ignored
    polygons.back()[1] = polygons.back()[0];
    // Edits the entry that the element already points to, so the element sees the new count at
    // once.
    hotspots.back().count = 2;
    EXPECT_TRUE(e.hitTest(8, 2)) << "a 2-point hotspot leaves it to the rectangle";
}

TEST_F(HitTest, aTriangleHitsAtItsCentroidInBothWindings) {
    const std::vector<EVector2> clockwise = {{0, -1}, {1, 1}, {-1, 1}};
    const std::vector<EVector2> counter = {{0, -1}, {-1, 1}, {1, 1}};
    for (const auto& triangle : {clockwise, counter}) {
        ESceneElement& e = place("tri");
        setPolygon(e, triangle);
        const float gx = (triangle[0].x + triangle[1].x + triangle[2].x) / 3;
        const float gy = (triangle[0].y + triangle[1].y + triangle[2].y) / 3;
        // The centroid is (0, 1/3) from the pivot, the same for both point orders.
        EXPECT_TRUE(e.hitTest(5 + gx, 1.5f + gy));
        // So near the tip the triangle is just 0.05 wide on each side, so 0.9 misses, although the
        // point is inside the rectangle.
        EXPECT_FALSE(e.hitTest(5 + 0.9f, 1.5f - 0.9f));
    }
}

TEST_F(HitTest, whileAZoomZonePansOnlyWhatLiesOverTheBackgroundAnswers) {
    scene.isZoomZone = true;
    ESceneElement& background = place("BACKGROUND", 5, 1.5f);
    // Spans 45 to 55, clear of the background's 0 to 10, yet its own rectangle contains the point
    // tested below.
    ESceneElement& outside = place("far", 50, 1.5f);
    outside.cx.setNumber(50);
    outside.cy.setNumber(1.5f);
    ESceneElement& inside = place("near", 5, 1.5f);
    inside.cx.setNumber(5);
    inside.cy.setNumber(1.5f);
    scene.findOrCreateVariable("#e_is_panning")->value->setNumber(1);

    EXPECT_FALSE(outside.hitTest(50, 1.5f));
    EXPECT_TRUE(inside.hitTest(5, 1.5f));
    EXPECT_TRUE(background.hitTest(5, 1.5f));
    outside.findProperty(gameNames().intern("force_click"), true)->value.setNumber(1);
    EXPECT_TRUE(outside.hitTest(50, 1.5f)) << "force_click 1";
    scene.findOrCreateVariable("#e_is_panning")->value->setNumber(0);
    // Switched off again, so the hit that follows is owed to the end of panning and not to this
    // property.
    outside.findProperty(gameNames().intern("force_click"), true)->value.setNumber(0);
    EXPECT_TRUE(outside.hitTest(50, 1.5f)) << "not panning";
}
