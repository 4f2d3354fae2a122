/*
 * Checks how control points become a path of points one pixel apart, and when the scene accepts
 * it. sampleSpline turns the control points into samples, and resamplePath walks these over their
 * length to fill the points and directions. Set-up needs such a path and is tried again in later
 * ticks while a part is missing. The tests cover a good path, parts that are missing or arrive
 * late, and coordinates too large for float steps of a pixel.
 */
#include "ZumaFixture.h"

#include "Platform/System/KLog.h"
#include "Script/Runtime/HoScriptContext.h"
#include "SceneObjects/Element/ESceneElement.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(ZumaPath, ThreeControlPointsGiveTwoSegmentsOfSamplesAndAPathOnePixelApart) {
    const auto samples = HoSceneZuma::sampleSpline({{10, 120}, {160, 60}, {310, 120}});
    ASSERT_EQ(samples.size(), 2u * 101u);
    EXPECT_FLOAT_EQ(samples[0].x, 10);
    // Each segment takes 101 samples, so index 101 opens the second one, at the middle control
    // point.
    EXPECT_FLOAT_EQ(samples[101].x, 160);
    EXPECT_FLOAT_EQ(samples[101].y, 60);

    ZumaFixture game;
    game.start();
    HoSceneZuma& zuma = game.zuma();
    ASSERT_TRUE(zuma.isSetUp());
    const auto& path = zuma.path();
    // The two straight legs alone are hypot(150, 60), about 161 pixels each, so a point per pixel
    // gives over 320.
    ASSERT_GT(path.size(), 300u);
    EXPECT_EQ(zuma.directions().size(), path.size());
    for (size_t i = 1; i < path.size(); ++i)
        ASSERT_NEAR(std::hypot(path[i].x - path[i - 1].x, path[i].y - path[i - 1].y), 1.0, 1e-3) << i;
    // Markers for control points 0 and 1; the first is hidden, the others pushed back.
    ASSERT_EQ(zuma.markers().size(), 2u);
    EXPECT_EQ(zuma.markers()[0]->element, zuma.findElement("p0"));
    EXPECT_EQ(zuma.markers()[0]->pathIndex, 0);
    EXPECT_EQ(zuma.markers()[1]->element, zuma.findElement("p1"));
    EXPECT_NEAR(path[size_t(zuma.markers()[1]->pathIndex)].x, 160, 1.5);
    EXPECT_FALSE(zuma.findElement("p0")->visible);
    EXPECT_EQ(zuma.findElement("p1")->z.number(), 5000);
    // The last control point gets no marker, so its depth is not pushed back.
    EXPECT_NE(zuma.findElement("p2")->z.number(), 5000);
}

TEST(ZumaPath, SetUpWaitsForEveryPartAndRefusesAShortPathOnce) {
    struct Case {
        const char* name;
        std::string init;
        bool setUp;
        int logLines; // "zuma:" lines
    };
    // Missing parts are waited for without a log line, while a refused path logs once over all the
    // ticks. In the short case the straight legs are about 78 and 72 pixels, well under the 220
    // that 200 points and a 20-wide ball come to. At -1280000000 neighbouring floats are 128
    // apart, so adding one pixel changes nothing.
    const Case cases[] = {
        {"complete", "", true, 0},
        {"one ball kind", " set $ball 0\n set $ball[0] $b1\n", true, 0},
        {"no ball list", " set $ball 0\n", false, 0},
        {"one control point", " set #zuma_main_points 0\n set #zuma_main_points[0] $p0\n", false, 0},
        {"a path no longer than 200 points and a ball", " set $p2.x 100\n set $p1.x 60\n", false, 1},
        {"a path of 200,000 points", " set $p2.x 200000\n", false, 1},
        {"points too far out to step a pixel", " set $p0.x -1280000000\n set $p1.x -1280000000\n set $p2.x -1280000000\n",
         false, 1},
    };
    for (const Case& c : cases) {
        ZumaFixture game;
        // Cleared before start, whose own ticks may already log the refusal.
        KLog::clear();
        game.start(c.init);
        game.ticks(5);
        EXPECT_EQ(game.zuma().isSetUp(), c.setUp) << c.name;
        const std::string log = KLog::contents();
        int lines = 0;
        for (size_t at = log.find("zuma:"); at != std::string::npos; at = log.find("zuma:", at + 1))
            ++lines;
        EXPECT_EQ(lines, c.logLines) << c.name << "\n" << log;
    }
}

TEST(ZumaPath, AnEmptyBallListIsMissingAndOneKindShowsOnBothPlaces) {
    ZumaFixture game;
    game.start(" set $ball 0\n");
    HoSceneZuma& zuma = game.zuma();
    HoScriptContext& context = *zuma.scriptContext();
    EValue* balls = zuma.findVariable("$ball")->value;
    balls->setArray(context.newArray());
    game.ticks(2);
    EXPECT_FALSE(zuma.isSetUp());
    // Colours are positions in the list, so b2 as its only item is colour 0.
    context.newItemCell(*balls->asArray(), 0)->setElement(zuma.findElement("b2"));
    game.ticks(1);
    ASSERT_TRUE(zuma.isSetUp());
    EXPECT_EQ(zuma.currentColour(), 0);
    EXPECT_EQ(zuma.nextColour(), 0);
    EXPECT_EQ(zuma.place(1)->renderable, zuma.findElement("b2")->renderable);
    // Firing and landing choose the next colour: with one kind it repeats.
    zuma.fire();
    ASSERT_NE(zuma.shot(), nullptr);
    // Off the screen, where the shot ends without having hit a ball.
    zuma.shot()->setX(-100);
    game.ticks(1);
    EXPECT_EQ(zuma.shot(), nullptr);
    EXPECT_EQ(zuma.nextColour(), 0);
    EXPECT_TRUE(zuma.place(0)->visible);
}

TEST(ZumaPath, AWalkThatOutgrowsItsLengthLeavesNoPathAndNoMarkers) {
    ZumaFixture game;
    game.start();
    HoSceneZuma& zuma = game.zuma();
    ASSERT_EQ(zuma.markers().size(), 2u);
    // Two points 15 apart where a float's step is 128: the samples jitter sideways, the length
    // comes out in thousands and the walk would make ten points a pixel of it.
    const auto samples = HoSceneZuma::sampleSpline({{-1.28e9f, 15}, {-1.28e9f, 0}});
    float length = 0;
    for (size_t i = 1; i < samples.size(); ++i)
        length += std::hypot(samples[i].x - samples[i - 1].x, samples[i].y - samples[i - 1].y);
    // The refusal also drops the path and markers that set-up had made, so no marker keeps an
    // index into a path that is gone.
    EXPECT_FALSE(zuma.resamplePath(samples, length));
    EXPECT_EQ(zuma.pathCount(), 0);
    EXPECT_TRUE(zuma.directions().empty());
    EXPECT_TRUE(zuma.markers().empty());
    // A sane path keeps a point per pixel of its length.
    EXPECT_TRUE(zuma.resamplePath({{0, 100}, {4999, 100}}, 4999));
    EXPECT_EQ(zuma.pathCount(), 5000);
}
