/*
 * Checks what an element works out for itself: its names from the scene text, its starting values,
 * the script members it hands out and the hotspot polygons that setup prepares. Each test adds
 * elements to one scene of a fake host and looks at their fields directly. Polygon tests must fill
 * in the points, the count and the flags before they call setup, because setup orders and closes
 * what it finds there.
 */
#include "Core/Base/Names/EWellKnownNames.h"
#include "Core/Base/Names/HoNames.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Element/ESceneElementHotspot.h"
#include "SceneObjects/Element/HoSceneElementHoInfo.h"
#include "Scene/SceneHostFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

class ElementTest : public ::testing::Test {
protected:
    // Declared before scene, whose initializer already calls host.
    FakeSceneHost host;
    HoScene& scene = host.addScene("element_test");
};

TEST_F(ElementTest, FullTextSplitsIntoNameAndShortName) {
    struct Case {
        const char* text;
        const char* name;
        const char* shortName;
    };
    // In these cases the name comes from the part before ':' and loses its '.' section, while a
    // '|' section stays. The short name comes from the part after ':', or the whole text without
    // one, and loses its '|' section. So "a.b|c:d|e" gives "a|c" and "d".
    const Case cases[] = {
        {"stone:door", "stone", "door"},
        {"fire.particles", "fire", "fire.particles"},
        {"sign|en.png", "sign|en", "sign.png"},
        {"lamp_03:lamp.spine", "lamp_03", "lamp.spine"},
        {"a.b|c:d|e", "a|c", "d"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        ESceneElement& element = addElement(scene, c.text);
        EXPECT_STREQ(element.name, c.name) << c.text;
        EXPECT_STREQ(element.shortName, c.shortName) << c.text;
        // Compares addresses, not characters: the element must hold the very pointer that the name
        // table returns.
        EXPECT_EQ(element.name, gameNames().findName(c.name)) << "names are interned";
        EXPECT_STREQ(element.nameCell.text(), c.name);
    }
}

TEST_F(ElementTest, InitSetsDefaultsAndOnlyExactPickedSuffixHides) {
    // The three names surround the rule: "_picked" at the end hides, a character after it does
    // not, and "picked" without the underscore does not either.
    ESceneElement& key = addElement(scene, "key_picked");
    ESceneElement& other = addElement(scene, "key_picked2");
    ESceneElement& alone = addElement(scene, "picked");
    EXPECT_FALSE(key.visible);
    EXPECT_TRUE(other.visible);
    EXPECT_TRUE(alone.visible);
    for (uint8_t flag : other.inherit)
        EXPECT_EQ(flag, 1);
    EXPECT_EQ(other.pointerIndex, 255);
    EXPECT_EQ(other.charsCount.number(), -1);
    EXPECT_EQ(other.sx.number(), 1);
    EXPECT_EQ(other.active.number(), 1);
    EXPECT_EQ(other.sceneCell.asScene(), &scene);
    EXPECT_EQ(other.selfCell.asElement(), &other);
    EXPECT_TRUE(other.dirty);
}

TEST_F(ElementTest, MembersMarkAncestorsAndKnowTheirCells) {
    ESceneElement& root = addElement(scene, "root");
    ESceneElement& child = addElement(scene, "child");
    ESceneElement& grandchild = addElement(scene, "grandchild");
    child.parent = &root;
    grandchild.parent = &child;
    // New elements start dirty, so the flags are cleared first; otherwise the checks below would
    // pass without any marking.
    root.dirty = child.dirty = grandchild.dirty = false;

    // The caller gets the cell itself and could write to it, so merely asking for a member marks
    // the element and its whole parent chain.
    EXPECT_EQ(grandchild.getMember(EName::x), &grandchild.x);
    EXPECT_TRUE(grandchild.dirty);
    EXPECT_TRUE(child.dirty);
    EXPECT_TRUE(root.dirty);

    // The range members are made on request and start as 0 to 1. Asking again must return the same
    // cell, or a value written through the first pointer would be lost.
    EValue* x1 = child.getMember(EName::x1);
    ASSERT_NE(x1, nullptr);
    EXPECT_EQ(x1->number(), 0);
    EValue* x2 = child.getMember(EName::x2);
    ASSERT_NE(x2, nullptr);
    EXPECT_EQ(x2->number(), 1);
    EXPECT_EQ(child.getMember(EName::x1), x1) << "the range is made once";

    EXPECT_EQ(child.getMember(gameNames().intern("no_such_member")), nullptr);
    EXPECT_EQ(child.getMember(EName::ho_text_x), nullptr) << "no hidden-object record";

    EXPECT_EQ(grandchild.getMember(EName::parent)->asElement(), &child);
    // The parent is changed directly, without telling the cell, so the next lookup has to bring
    // the cell up to date.
    grandchild.parent = &root;
    EXPECT_EQ(grandchild.getMember(EName::parent)->asElement(), &root);

    HoSceneElementHoInfo info;
    info.init(&child, 800, 600);
    child.hoInfo = &info;
    EXPECT_EQ(child.getMember(EName::ho_text_x), nullptr) << "a record without an item";
    // Any non-null address will do to make the item count as present. The object behind it is not
    // a HoSceneHOItem, so nothing in this test may use it as one.
    info.item = reinterpret_cast<HoSceneHOItem*>(&info);
    ASSERT_NE(child.getMember(EName::ho_text_y), nullptr);
    EXPECT_EQ(child.hoTextY.number(), 34);
}

TEST_F(ElementTest, DirtyMarkingEndsOnParentCycles) {
    ESceneElement& first = addElement(scene, "first");
    ESceneElement& second = addElement(scene, "second");
    ESceneElement& third = addElement(scene, "third");
    // Two kinds of loop: first and second point at each other, and third is its own parent. A walk
    // up the parents that waits for null would not end on either.
    first.parent = &second;
    second.parent = &first;
    third.parent = &third;
    first.dirty = second.dirty = false;
    first.getMember(EName::y);
    EXPECT_TRUE(first.dirty);
    EXPECT_TRUE(second.dirty);
    // third is still dirty from its creation, so what matters here is that the call returns.
    third.getMember(EName::y);
    EXPECT_TRUE(third.dirty);
}

TEST_F(ElementTest, PropertiesAreFoundOrMadeByName) {
    ESceneElement& element = addElement(scene, "door");
    EXPECT_EQ(element.findProperty("portal_scene", false), nullptr);
    ENamedValue* made = element.findProperty("portal_scene", true);
    ASSERT_NE(made, nullptr);
    // A property made by the lookup starts without a value, and later lookups must return this
    // same object.
    EXPECT_TRUE(made->value.isNone());
    EXPECT_EQ(element.findProperty("portal_scene", false), made);
}

// A polygon's points, taken from the scene's pool as the scene file does (one closing slot).
ESceneElementHotspot makePolygon(HoScene& scene, const std::vector<EVector2>& points) {
    ESceneElementHotspot hotspot;
    hotspot.count = int(points.size());
    // One slot more than count, for the copy of the first point that setup writes. count itself
    // leaves that slot out.
    hotspot.points = scene.pools().points.allocateArray(hotspot.count + 1);
    for (int i = 0; i < hotspot.count; ++i)
        hotspot.points[i] = points[size_t(i)];
    return hotspot;
}

TEST_F(ElementTest, SetupOrdersAndClosesPolygons) {
    // Nothing else in this test sets the hud and journal flags checked at the end; they follow
    // from this text.
    ESceneElement& element = addElement(scene, "_hud_box:journal");
    ESceneElementHotspot* polygons = scene.pools().hotspots.allocateArray(3);
    // A square in scrambled order; the mean is (5, 5).
    polygons[0] = makePolygon(scene, {{10, 10}, {0, 0}, {10, 0}, {0, 10}});
    // A point on the mean has no direction: it must still get a finite angle.
    polygons[1] = makePolygon(scene, {{5, 5}, {0, 0}, {10, 0}, {10, 10}, {0, 10}, {5, 5}});
    polygons[2] = makePolygon(scene, {{3, 0}, {0, 0}, {0, 3}});
    element.hotspots = polygons;
    // Points and count must both be in place before setup runs, since ordering, closing and the
    // centre are all done there.
    element.hotspotCount = 3;
    element.setup();

    // Angles from the mean: (10, 0) 45, (0, 0) 135, (0, 10) 225, (10, 10) 315.
    const EVector2 square[] = {{10, 0}, {0, 0}, {0, 10}, {10, 10}, {10, 0}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(polygons[0].points[i].x, square[i].x) << i;
        EXPECT_EQ(polygons[0].points[i].y, square[i].y) << i;
    }
    // Runs up to and including count, so the closing slot is checked as well.
    for (int i = 0; i <= polygons[1].count; ++i) {
        EXPECT_TRUE(std::isfinite(polygons[1].points[i].x));
        EXPECT_TRUE(std::isfinite(polygons[1].points[i].y));
    }
    // Both points on the mean take angle 0 and come first, in their order.
    EXPECT_EQ(polygons[1].points[0].x, 5);
    EXPECT_EQ(polygons[1].points[1].x, 5);
    EXPECT_EQ(polygons[1].points[6].x, polygons[1].points[0].x) << "closing copy";

    EXPECT_EQ(polygons[2].points[0].x, 3) << "three points keep their order";
    EXPECT_EQ(polygons[2].points[1].x, 0);
    EXPECT_EQ(polygons[2].points[3].x, 3) << "closing copy";

    // The centre is the mean of all 13 points (closing copies left out).
    EXPECT_NEAR(element.hotspotCenterX, (20 + 30 + 3) / 13.0f, 1e-5f);
    EXPECT_TRUE(element.hud);
    EXPECT_TRUE(element.journal);
    EXPECT_FALSE(element.hoHud);
}

TEST_F(ElementTest, TextInQuadKeepsPointOrder) {
    ESceneElement& element = addElement(scene, "label");
    ESceneElementHotspot* polygon = scene.pools().hotspots.allocate();
    *polygon = makePolygon(scene, {{10, 10}, {0, 0}, {10, 0}, {0, 10}});
    element.hotspots = polygon;
    element.hotspotCount = 1;
    // Must be set before setup. With it the corners stay as given, though this is the same
    // scrambled square that is reordered in the test above.
    element.textInQuad = true;
    element.setup();
    EXPECT_EQ(polygon->points[0].x, 10);
    EXPECT_EQ(polygon->points[0].y, 10);
    // Slot 4 is the closing copy of (10, 10). Had the points been sorted, (10, 0) would come first
    // and y would be 0 here.
    EXPECT_EQ(polygon->points[4].y, 10);
}

} // namespace
