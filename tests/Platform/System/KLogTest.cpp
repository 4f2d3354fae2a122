/*
 * Checks the log's line format, its size limit, the verbose switch for resource lines, and the tap
 * that collects lines beyond that limit. The log is static and shared by the whole program, so the
 * tests clear it, turn echo off while they run and put the switches back at the end.
 */
#include "Platform/System/KLog.h"

#include <gtest/gtest.h>
#include <cstdio>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

TEST(KLog, keepsLineFormatAndStopsAtBufferSize) {
    KLog::setEcho(false);
    KLog::clear();
    KLog::print("hello %d", 42);
    std::string first = KLog::contents();
    EXPECT_TRUE(std::regex_match(first, std::regex("[0-9]{2}:[0-9]{2}:[0-9]{2}: hello 42\n"))) << first;

    std::string line(100, 'x');
    // Each line takes 111 bytes: ten of time stamp, 100 of text and the newline. Filling stops
    // when the next line does not fit, so the end must lie within 200 bytes of the limit.
    for (int i = 0; i < 200; ++i)
        KLog::print("%s", line.c_str());
    std::string all = KLog::contents();
    EXPECT_LT(all.size(), KLog::kBufferSize);
    EXPECT_GT(all.size(), KLog::kBufferSize - 200);
    // Later lines are dropped whole, never cut.
    EXPECT_EQ(all.back(), '\n');
    KLog::clear();
    KLog::setEcho(true);
}

// Short lines are formatted on the stack, long ones on the heap: either way whole, never cut.
TEST(KLog, linesOfEveryLengthAreKeptWhole) {
    KLog::setEcho(false);
    // The lengths crowd around 500 and 512 because stamp and newline count too: 501 characters
    // make a line of exactly 512 bytes.
    for (size_t length : {size_t(0), size_t(1), size_t(490), size_t(499), size_t(500), size_t(501), size_t(511),
                          size_t(512), size_t(2000)}) {
        KLog::clear();
        const std::string message(length, 'm');
        KLog::print("%s", message.c_str());
        const std::string all = KLog::contents();
        ASSERT_EQ(all.size(), 10 + length + 1) << length;
        EXPECT_EQ(all.substr(10), message + "\n") << length;
        KLog::clear();
        KLog::setVerbose(true);
        // "Resource: " lengthens the line by ten more characters, so the same message lengths meet
        // the limits at other points.
        KLog::resource("%s", message.c_str());
        KLog::setVerbose(false);
        EXPECT_EQ(KLog::contents().substr(10), "Resource: " + message + "\n") << length;
    }
    KLog::clear();
    KLog::setEcho(true);
}

TEST(KLog, resourceLinesOnlyWhenVerbose) {
    KLog::setEcho(false);
    KLog::clear();
    KLog::resource("quiet");
    EXPECT_EQ(KLog::contents(), "");
    KLog::setVerbose(true);
    KLog::resource("loud %s", "x");
    EXPECT_NE(KLog::contents().find("Resource: loud x\n"), std::string::npos);
    KLog::setVerbose(false);
    KLog::clear();
    KLog::setEcho(true);
}

// A tap takes every line logged while it lives, whole and in order, far past the buffer's size
// and from threads while it is taken; the buffer keeps its limit.
TEST(KLog, aTapTakesEveryLineWhileItLives) {
    KLog::setEcho(false);
    KLog::clear();
    KLog::print("before");
    std::string taken;
    std::string threaded;
    constexpr int kThreads = 4, kLines = 500;
    {
        // The tap lives only inside this block. "before" was logged too early for it and must not
        // show up in what it takes.
        KLog::Tap tap;
        const std::string wide(100, 'x');
        for (int i = 0; i < 200; ++i)
            KLog::print("%d %s", i, wide.c_str());
        taken = tap.take();
        EXPECT_EQ(tap.take(), "");

        std::vector<std::thread> writers;
        for (int t = 0; t < kThreads; ++t)
            writers.emplace_back([t] {
                for (int i = 0; i < kLines; ++i)
                    KLog::print("thread %d line %d", t, i);
            });
        // Takes while the writers are still running; the pieces are joined in order. The last take
        // has to follow the joins, or lines logged in between would be missing.
        for (int i = 0; i < 100; ++i)
            threaded += tap.take();
        for (std::thread& writer : writers)
            writer.join();
        threaded += tap.take();
    }
    KLog::print("after");
    EXPECT_LT(KLog::contents().size(), KLog::kBufferSize);

    std::istringstream lines(taken);
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        EXPECT_EQ(line.substr(10), std::to_string(count) + " " + std::string(100, 'x'));
        ++count;
    }
    EXPECT_EQ(count, 200);

    // The number expected next from each thread. Threads may interleave freely, but each one's
    // lines must come in order; ending at kLines shows that none was lost or doubled.
    int next[kThreads] = {};
    std::istringstream fromThreads(threaded);
    while (std::getline(fromThreads, line)) {
        int thread = -1, number = -1;
        ASSERT_EQ(std::sscanf(line.c_str() + 10, "thread %d line %d", &thread, &number), 2) << line;
        ASSERT_TRUE(thread >= 0 && thread < kThreads) << line;
        EXPECT_EQ(number, next[thread]++) << line;
    }
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(next[t], kLines) << t;
    KLog::clear();
    KLog::setEcho(true);
}
