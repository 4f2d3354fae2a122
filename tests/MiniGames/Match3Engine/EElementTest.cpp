/*
 * Checks the node tree under the board: mapping points between a node and the outermost space,
 * keeping the child list and tracking the busy state. Mapping runs from the node up through its
 * parents, gathering scale and angle on the way, and toLocal goes back down the same chain. The
 * expected values are worked out by hand, apart from a round trip over random chains.
 */
#include "MiniGames/Match3Engine/EElement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace NSMatch3;

TEST(ETransform, cellPointReachesTheBoardElementsSpace) {
    EElement board, cell;
    board.x = 100;
    board.y = 50;
    board.scaleX = board.scaleY = 2;
    cell.x = 10;
    board.addChild(&cell);

    float point[2] = {1, 1}, scale[2] = {1, 1}, angle = 0;
    // The cell moves (1, 1) to (11, 1), the board doubles it to (22, 2) and then adds its own
    // position (100, 50), giving (122, 52).
    cell.toWorld(point, scale, angle);
    EXPECT_FLOAT_EQ(point[0], 122);
    EXPECT_FLOAT_EQ(point[1], 52);
    EXPECT_FLOAT_EQ(scale[0], 2);

    cell.width = cell.height = 2;
    float quad[8];
    cell.getQuad(quad);
    cell.transformQuad(quad);
    // The rectangle is centred on the node, so the cell spans 9 to 11 across and -1 to 1 down,
    // which the board maps to 118 to 122 and 48 to 52. The corners start at the smallest x and y
    // and go along x first.
    const float expected[8] = {118, 48, 122, 48, 122, 52, 118, 52};
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(quad[i], expected[i]) << i;
}

TEST(ETransform, accumulatesAngleAndScaleAlongTheChain) {
    EElement board, cell;
    board.angle = 0.5f;
    board.scaleX = 2;
    board.scaleY = 3;
    cell.angle = 0.25f;
    cell.scaleX = 0.5f;
    cell.offsetX = 4; // shifts the content before the scale: the origin lands at (2, 0) turned by 0.25
    board.addChild(&cell);
    float point[2] = {0, 0}, scale[2] = {1, 1}, angle = 0;
    cell.toWorld(point, scale, angle);
    EXPECT_FLOAT_EQ(angle, 0.75f);
    EXPECT_FLOAT_EQ(scale[0], 1);
    EXPECT_FLOAT_EQ(scale[1], 3);
    // The cell's origin lies at 2 (cos 0.25, sin 0.25). The board scales that by 2 and 3 first and
    // turns it by 0.5 afterwards; with unequal scales the opposite order would give another point.
    const float sx = 2 * 2 * std::cos(0.25f), sy = 3 * 2 * std::sin(0.25f);
    EXPECT_NEAR(point[0], sx * std::cos(0.5f) - sy * std::sin(0.5f), 1e-5);
    EXPECT_NEAR(point[1], sy * std::cos(0.5f) + sx * std::sin(0.5f), 1e-5);
}

// toLocal is the exact inverse of the point mapping, offsets and scales together included.
TEST(ETransform, toLocalUndoesToWorldOnRandomChains) {
    std::mt19937 random(63);
    std::uniform_real_distribution<float> position(-500, 500), scale(0.25f, 4), offset(-50, 50), angle(-7, 7);
    for (int chain = 0; chain < 1000; ++chain) {
        EElement nodes[3];
        for (EElement& node : nodes) {
            node.x = position(random);
            node.y = position(random);
            // About one node in four is mirrored. The size of the scale never drops below 0.25,
            // since a scale near zero could not be undone.
            node.scaleX = scale(random) * (random() % 4 == 0 ? -1.0f : 1.0f);
            node.scaleY = scale(random);
            node.offsetX = offset(random);
            node.offsetY = offset(random);
            node.angle = angle(random);
        }
        nodes[0].addChild(&nodes[1]);
        nodes[1].addChild(&nodes[2]);
        const float original[2] = {offset(random), offset(random)};
        float point[2] = {original[0], original[1]}, scales[2] = {1, 1}, turned = 0;
        nodes[2].toWorld(point, scales, turned);
        nodes[2].toLocal(point);
        ASSERT_NEAR(point[0], original[0], 1e-3) << "chain " << chain;
        ASSERT_NEAR(point[1], original[1], 1e-3) << "chain " << chain;
    }
}

TEST(EElement, removedChildsSlotTakesTheLastChild) {
    EElement parent, a, b, c, d;
    for (EElement* child : {&a, &b, &c, &d})
        parent.addChild(child);
    EXPECT_EQ(b.parent, &parent);
    parent.removeChild(&b);
    // The last child d moves into b's slot, so removal does not keep the order of the children.
    // Removing c, which is last by then, just shortens the list.
    EXPECT_EQ(parent.children(), (std::vector<EElement*>{&a, &d, &c}));
    parent.removeChild(&b); // not a child any more: nothing happens
    parent.removeChild(&c);
    EXPECT_EQ(parent.children(), (std::vector<EElement*>{&a, &d}));
}

// Busy lasts exactly as long as something counts during the ticks; children tick with the node.
TEST(EElement, busyFollowsTheCounterOfTheLastTick) {
    EElement parent, child;
    parent.addChild(&child);
    child.addBusy();
    EXPECT_TRUE(child.isBusy());
    // A tick turns the count into the busy state and resets the counter. The one addBusy call
    // therefore covers this tick, and the next finds a count of 0 and ends the state.
    parent.tick();
    EXPECT_TRUE(child.isBusy());
    EXPECT_EQ(child.busyCounter, 0);
    parent.tick();
    EXPECT_FALSE(child.isBusy());
    EXPECT_FALSE(parent.isBusy()) << "a child's busy state is its own";
}
