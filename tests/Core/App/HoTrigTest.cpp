/*
 * Checks the index arithmetic of the trig tables and the step count of the frame timer against
 * lists of inputs and expected results; the table lookups need buildTrigTables() to have run
 * first.
 */
#include "Core/App/HoTrig.h"
#include "Platform/System/KGame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(HoTrig, IndicesWrapAndEntriesMatchTheMaths) {
    buildTrigTables();
    struct Case {
        float degrees;
        int index;
    };
    // One turn is 65536 entries, so 90 degrees is 65536 / 4 = 16384, and 720.5 leaves 0.5 * 65536
    // / 360 = 91.02, cut to 91.
    const Case cases[] = {{0, 0}, {90, 16384}, {-90, 49152}, {450, 16384}, {360, 0}, {-0.001f, 0}, {720.5f, 91}};
    for (const Case& c : cases)
        EXPECT_EQ(trigIndex(c.degrees), c.index) << c.degrees;
    EXPECT_FLOAT_EQ(tableSin(-90), -1);
    EXPECT_NEAR(tableCos(450), 0, 1e-6);
    EXPECT_NEAR(tableSin(30), 0.5f, 1e-4);
    EXPECT_NEAR(tableCos(180), -1, 1e-6);
    // Angles no table index can hold still give an entry.
    for (float odd : {1e30f, -1e30f, std::numeric_limits<float>::infinity(), std::nanf("")}) {
        int index = trigIndex(odd);
        EXPECT_GE(index, 0);
        EXPECT_LT(index, kTrigTableSize);
    }
}

TEST(KGameTiming, StepsFromTheTimeBalance) {
    struct Case {
        double balance, frame;
        int steps;
        double after;
    };
    // The frame time is taken off the balance and each step gives 10 back: 0 - 35 = -35, three
    // steps, -5 left. At most 20 steps run, and what is owed beyond them is dropped: -250 ends at
    // 0.
    const Case cases[] = {
        {0, 35, 3, -5}, {-5, 16.5, 2, -1.5}, {0, 500, 20, 0},    {0, 9.9, 0, -9.9},
        {5, 3, 0, 2},   {0, 0, 0, 0},        {-150, 100, 20, 0},
    };
    for (const Case& c : cases) {
        double balance = c.balance;
        EXPECT_EQ(KGame::advanceTime(balance, c.frame), c.steps) << c.balance << " - " << c.frame;
        EXPECT_NEAR(balance, c.after, 1e-9) << c.balance << " - " << c.frame;
    }
    double broken = std::nan("");
    EXPECT_EQ(KGame::advanceTime(broken, 20), 0) << "a broken balance starts again from 0";
    EXPECT_NEAR(broken, 0, 1e-9);
}
