#include "Platform/System/KCursor.h"
#include "Platform/System/KWindow.h"
#include "support/ArchiveMaker.h"
#include "support/CursorMaker.h"

#include <gtest/gtest.h>

namespace {

TEST(KCursor, PicturesOfAnyNameAndWindowsCursorsBecomeCursors) {
    KWindow window; // starts the video system the cursors belong to
    testsupport::GameFolder game;
    game.write("cursors/pointer_00.cur",
               testsupport::readFile(testsupport::sourceDir() / "tests/Platform/fixtures/images/alpha.png"));
    std::unique_ptr<KCursor> cursor = KCursor::load("cursors\\pointer_00.cur", 3, 40);
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(cursor->image().width, 8);
    EXPECT_EQ(cursor->image().pixels[0], 0xFFFF0000u);
    EXPECT_EQ(cursor->hotX(), 3);
    EXPECT_EQ(cursor->hotY(), 7) << "the hot spot stays on the picture";
    cursor->show(); // headless there may be no system cursor; showing must still be safe

    // A Windows cursor takes its hot spot from its own directory.
    game.write("cursors/pointer_04.cur", testsupport::makeCursorFile(32, 32, 5, 7, 0xFF0000FFu));
    std::unique_ptr<KCursor> windows = KCursor::decode("cursors/pointer_04.cur", 1, 1);
    ASSERT_NE(windows, nullptr);
    EXPECT_EQ(windows->hotX(), 5);
    EXPECT_EQ(windows->hotY(), 7);
    EXPECT_FALSE(windows->isHardware()) << "decoding makes no system cursor";

    // ICONDIR (0, type 2, one image) and a directory entry whose picture is not there.
    std::string windowsCursor("\0\0\2\0\1\0\x20\x20\0\0\1\0\1\0\x30\1\0\0\x16\0\0\0", 22);
    game.write("cursors/pointer_01.cur", windowsCursor);
    game.write("cursors/pointer_02.cur", "not a picture");
    const std::pair<const char*, const char*> refused[] = {
        {"cursors/pointer_01.cur", "outside the file"},
        {"cursors/pointer_02.cur", "is not a picture"},
        {"cursors/pointer_03.cur", "cannot be read"},
    };
    for (const auto& [name, logLine] : refused) {
        SCOPED_TRACE(name);
        EXPECT_EQ(KCursor::load(name), nullptr);
        EXPECT_TRUE(testsupport::logHas(logLine));
    }
}

} // namespace
