#include "UntangleFixture.h"

#include "Core/Saves/HoBinaryArchive.h"
#include "SceneObjects/Element/ESceneElement.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The save form is the parameter: false binary, true XML.
class UntangleSave : public ::testing::TestWithParam<bool> {};

const std::vector<std::string> kCrossing = {"$untangle_pin_01 $untangle_pin_03", "$untangle_pin_02 $untangle_pin_04"};

std::string pinElement(int x) {
    return "O untangle_pin_05\nW 6\nH 6\nX 1\nK 0 " + std::to_string(x) + "\nY 1\nK 0 200\n";
}

} // namespace

TEST_P(UntangleSave, ALoadKeepsTheStringsWithoutDoublingThemAndTheGameCanEnd) {
    const bool xml = GetParam();
    UntangleFixture game;
    game.gameConfig = std::string("serialization.xml=") + (xml ? "1" : "0") + "\n";
    // A fifth pin whose string the loading scene cannot tie again: it has lost the pin.
    std::vector<std::string> strings = kCrossing;
    strings.push_back("$untangle_pin_01 $untangle_pin_05");
    // Kept out of the scene's own save, so the loading scene's lack of it goes unnoticed there.
    game.start(strings, " set $untangle_pin_05.no_serialize 1\n", "", pinElement(100));
    ASSERT_EQ(game.untangle().strings().size(), 3u);
    game.movePin(3, 160, 160); // a move the save keeps
    game.ticks(2);
    const std::string bytes = game.game.saveContent(xml);

    // The same scene without pin 5; its init ties the crossing strings again before the load.
    game.start(kCrossing);
    game.game.restartAndLoad(xml, bytes);
    HoSceneUntangle* untangle = &game.untangle();
    untangle->restoreSavedState();
    ASSERT_EQ(untangle->strings().size(), 3u);
    EXPECT_EQ(untangle->strings()[2]->start, untangle->pins()[0]);
    EXPECT_EQ(untangle->strings()[2]->end, nullptr);
    EXPECT_EQ(untangle->findElement("untangle_pin_03")->forcedX, 160);
    game.ticks(2);
    EXPECT_TRUE(untangle->strings()[0]->tangled);
    EXPECT_FALSE(untangle->strings()[2]->tangled);
    game.movePin(4, 250, 150);
    game.ticks(2);
    EXPECT_FALSE(untangle->active());
}

INSTANTIATE_TEST_SUITE_P(Forms, UntangleSave, ::testing::Values(false, true));

TEST(UntangleSaveStrings, EveryCutOfTheStringsPartFailsCleanlyAndAddsOnlyWholeStrings) {
    UntangleFixture game;
    game.start({"$untangle_pin_01 $untangle_pin_02", "$untangle_pin_02 $untangle_pin_03",
                "$untangle_pin_03 $untangle_pin_04"});
    HoSceneUntangle& untangle = game.untangle();
    HoBinaryArchive writer(nullptr);
    ASSERT_TRUE(writer.beginWrite());
    const size_t header = writer.bytes().size();
    ASSERT_TRUE(untangle.serializeStrings(writer));
    const std::string file = writer.bytes();
    for (size_t cut = header; cut <= file.size(); ++cut) {
        untangle.prepare(); // no strings
        HoBinaryArchive reader(nullptr);
        ASSERT_TRUE(reader.openReadBytes(file.substr(0, cut)));
        const bool read = untangle.serializeStrings(reader);
        EXPECT_EQ(read, cut == file.size()) << cut;
        for (const auto& string : untangle.strings())
            EXPECT_TRUE(string->start && string->end) << cut;
    }
    EXPECT_EQ(untangle.strings().size(), 3u);
}
