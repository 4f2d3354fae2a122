#include "ContentFixture.h"
#include "PointerFixture.h"

#include "Core/App/HoEngine.h"
#include "Core/App/HoTrig.h"
#include "Game/Content/HoContent.h"
#include "Game/HiddenObject/HoSceneIho.h"
#include "Game/Inventory/HoInventoryIhoItem.h"
#include "Platform/Images/KPngWriter.h"
#include "Platform/System/KLog.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Particles/HoParticlePools.h"
#include "SceneObjects/Particles/HoParticleSystemInstance.h"
#include "SceneObjects/Scene/HoScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

// A game of one room: its files by path, each mistake replacing one or two of them.
std::map<std::string, std::string> roomGame() {
    return {
        {"data/content.cfg", "main=c\n"},
        {"data/game.cfg", "startup=room\nscenes.paths.gameplay=scenes/\n"},
        {"data/game.script", "fun on_startup {\n print started\n}\n"},
        {"data/c/scenes.cfg", "data/c/scenes/room/room\n"},
        {"data/c/scenes/room/room.scene", "O BACKGROUND\nW 320\nH 240\nO door\nW 50\nH 80\n"},
        {"data/c/scenes/room/room.script", "init {\n set ##open 0\n}\non enter {\n print entered\n}\n"},
        {"data/texts/Localization.xml",
         "<LOCALIZATION><TEXT><TEXT_KEY>room_sign</TEXT_KEY><TEXT_VALUE>Closed</TEXT_VALUE></TEXT></LOCALIZATION>"},
    };
}

// The room game with a hud that shows messages and a face beside them.
std::map<std::string, std::string> withHud(std::map<std::string, std::string> files) {
    files["data/game.cfg"] = "startup=room\nscenes.paths.gameplay=scenes/\nscenes.paths.common=common/\n";
    files["data/c/scenes.cfg"] = "data/c/common/hud/hud\ndata/c/scenes/room/room\n";
    files["data/c/common/hud/hud.scene"] = "O msg_back\nW 600\nH 60\nO msg_text\nW 560\nH 40\nO face_icon\nW 9\nH 9\n";
    return files;
}

// The game of those files started in the fixture, on a clear log, and run for some frames.
void runGameOf(ContentFixture& fixture, const std::map<std::string, std::string>& files, int frames) {
    for (const auto& [path, text] : files)
        fixture.write(path, text);
    KLog::clear();
    fixture.startEngine();
    for (int i = 0; i < frames; ++i)
        fixture.frame(1);
}

// The log's "Error" lines (the time stamp cut off) after the game ran a few frames, drawn as
// a player sees them; printed gets what the scripts printed.
std::vector<std::string> errorsOf(const std::map<std::string, std::string>& files,
                                  std::vector<std::string>* printed = nullptr) {
    ContentFixture fixture;
    runGameOf(fixture, files, 20);
    if (printed)
        *printed = fixture.printed();
    return ContentFixture::errorLines();
}

const char* const kScript = "data/c/scenes/room/room.script";
const char* const kScene = "data/c/scenes/room/room.scene";

// The room game opening at a search, ho_loft, of the scene and script given.
std::map<std::string, std::string> loftSearch(const std::string& scene, const std::string& script) {
    return {{"data/game.cfg", "startup=ho_loft\nscenes.paths.gameplay=scenes/\n"},
            {"data/c/scenes.cfg", "data/c/scenes/room/room\ndata/c/scenes/ho_loft/ho_loft\n"},
            {"data/c/scenes/ho_loft/ho_loft.scene", scene},
            {"data/c/scenes/ho_loft/ho_loft.script", script},
            {"data/texts/Localization.xml", "<LOCALIZATION><TEXT><TEXT_KEY>ho_rope</TEXT_KEY><TEXT_VALUE>Rope"
                                            "</TEXT_VALUE></TEXT></LOCALIZATION>"}};
}

// The room game with a close-up of the room, room_zz_desk, of the scene given; the room's
// script given.
std::map<std::string, std::string> withDesk(const std::string& desk, const std::string& roomScript) {
    return {{"data/c/scenes.cfg", "data/c/scenes/room/room\ndata/c/scenes/room/zz_desk/zz_desk\n"},
            {"data/c/scenes/room/zz_desk/zz_desk.scene", desk},
            {kScript, roomScript}};
}

// The room game (or base) with some files replaced: the expected line is logged, and only once.
void expectToldOnce(const std::map<std::string, std::string>& changes, const std::string& expected,
                    std::map<std::string, std::string> files = roomGame()) {
    for (const auto& [path, text] : changes)
        files[path] = text;
    const std::vector<std::string> errors = errorsOf(files);
    EXPECT_EQ(std::count(errors.begin(), errors.end(), expected), 1)
        << expected << "\nlogged:\n" << testing::PrintToString(errors);
}

} // namespace

// Each mistake an author makes is told in one line that names the file, the line and what was
// expected; and told once, however often the game meets it.
TEST(AuthorReports, EachMistakeIsToldOnceWithItsFileAndLine) {
    struct Case {
        const char* path;
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {kScript, "init {\n set ##open\n}\n",
         "Error in script data/c/scenes/room/room.script, line 2: Too few parameters: set needs 2"},
        {kScript, "init {\n set ##open 0 1 2\n}\n",
         "Error in script data/c/scenes/room/room.script, line 2: Too many parameters"},
        {kScript, "on enter {\n print entered\n\n",
         "Error in script data/c/scenes/room/room.script, line 1: Expected } to close the block opened on this line"},
        {kScript, "include nowhere\n",
         "Error in script data/c/scenes/room/room.script, line 1: Include file data/scripts/nowhere.script does not "
         "exist"},
        {kScript, "on enter {\n hide doorr\n}\n",
         "Error in data/c/scenes/room/room.script, line 2: element doorr is not in the scene room"},
        // An element written as its variable, as the tutorial writes elements.
        {kScript, "on enter {\n hide $doorr\n}\n",
         "Error in data/c/scenes/room/room.script, line 2: element doorr is not in the scene room"},
        {kScript, "init {\n}\naction pull $levr {\n on_click {\n  hide $door\n }\n}\n",
         "Error in data/c/scenes/room/room.script, line 3: element levr is not in the scene room"},
        {kScript, "on enter {\n goto hall\n}\n", "Error in data/c/scenes/room/room.script, line 2: scene hall does not exist"},
        {kScript, "init {\n}\non enter {\n close hall\n}\n",
         "Error in data/c/scenes/room/room.script, line 4: scene hall does not exist"},
        {kScript, "on enter {\n sound nothere\n}\n",
         "Error in data/c/scenes/room/room.script, line 2: sound data/sounds/nothere.wav does not exist"},
        {kScript, "init {\n set ##open 1\n effect_ghostin 0\n}\n",
         "Error in script data/c/scenes/room/room.script, line 3: ERROR: First parameter is not element or group"},
        {kScript, "init {\n get_local_text $t sign\n}\n",
         "Error in data/c/scenes/room/room.script, line 2: localization key sign is missing from "
         "data/texts/Localization.xml"},
        {kScript, "on enter {\n on_clik {\n }\n}\n",
         "Error in script data/c/scenes/room/room.script, line 2: Unknown command on_clik; did you mean the event "
         "block on_click?"},
        {kScript, "on enter {\n hid door\n}\n",
         "Error in script data/c/scenes/room/room.script, line 2: Unknown command hid; did you mean hide?"},
        {"data/c/scenes.cfg", "data/c/scenes/room/room\ndata/c/scenes/attic/attic\n",
         "Error in data/c/scenes.cfg, line 2: scene attic is listed but neither data/c/scenes/attic/attic.scene nor "
         "data/c/scenes/attic/attic.script exists"},
        {kScene, "O BACKGROUND\nW 320\nH 240\nO door\nW 50\nH 80\nI door.png\n",
         "Error in data/c/scenes/room/room.scene, line 7: picture data/c/scenes/room/door.png of element door does "
         "not exist"},
        {kScene, "O BACKGROUND\nW wide\nH 240\n",
         "Error in data/c/scenes/room/room.scene, line 2: cannot read record 'W': value 1 should be a number, not "
         "\"wide\""},
        {kScene, "O BACKGROUND\nW 320\nH 240\nW 2OO",
         "Error in data/c/scenes/room/room.scene, line 4: cannot read record 'W': value 1 should be a number, not "
         "\"2OO\""},
        {kScene, "O BACKGROUND\nW 320\nH 240\nO door\nX 1\nK 0 1.5\nY 1\nK 2,5 0",
         "Error in data/c/scenes/room/room.scene, line 8: cannot read record 'K': value 1 should be a whole number, "
         "not \"2,5\""},
        {kScene, "O BACKGROUND\r\nW 320\r\nH\r\n",
         "Error in data/c/scenes/room/room.scene, line 3: cannot read record 'H': its value is missing"},
        {kScene, "O BACKGROUND\nW 320\nO door\nO door\n",
         "Error in data/c/scenes/room/room.scene, line 4: element door is already in the scene room"},
    };
    for (const Case& c : cases)
        expectToldOnce({{c.path, c.text}}, c.expected);
}

// A comparison written with "!=", which the language does not have, never holds: it is told where
// the script is read, at its line, with "<>" in its place. A "!=" that is no comparison's operator
// is not told.
TEST(AuthorReports, AComparisonWithNotEqualsIsToldWithWhatToWrite) {
    struct Case {
        const char* body;     // of "on enter", from line 6
        const char* expected; // null: nothing is told
        bool runs;            // the block printed "clock runs"
    };
    const Case cases[] = {
        {" if ##clock_started != 1 {\n  print clock runs\n }\n",
         "Error in data/c/scenes/room/room.script, line 6: \"!=\" is no operator, so the comparison never holds; "
         "\"<>\" is not equal: if ##clock_started <> 1",
         false},
        {" if ##clock_started <> 1 {\n  print clock runs\n }\n", nullptr, true},
        {" if ##who != ann {\n  print clock runs\n }\n",
         "Error in data/c/scenes/room/room.script, line 6: \"!=\" is no operator, so the comparison never holds; "
         "\"<>\" is not equal: if ##who <> ann",
         false},
        {" if ##who <> ann {\n  print clock runs\n }\n", nullptr, true},
        {" if2 ##clock_started == 0 & ##who != ann {\n  print clock runs\n }\n",
         "Error in data/c/scenes/room/room.script, line 6: \"!=\" is no operator, so the comparison never holds; "
         "\"<>\" is not equal: if2 ##clock_started == 0 & ##who <> ann",
         false},
        {" if2 ##clock_started == 0 & ##who <> ann {\n  print clock runs\n }\n", nullptr, true},
        {" print\n while ##clock_started != 1 {\n  print clock runs\n  set ##clock_started 1\n }\n",
         "Error in data/c/scenes/room/room.script, line 7: \"!=\" is no operator, so the comparison never holds; "
         "\"<>\" is not equal: while ##clock_started <> 1",
         false},
        {" print\n while ##clock_started <> 1 {\n  print clock runs\n  set ##clock_started 1\n }\n", nullptr, true},
        {" print clock != runs\n", nullptr, false},
        // Without a blank on one side or both, "!=" sticks to a word; in a text or a comment it
        // is no comparison.
        {" if ##clock_started!=1 {\n  print clock runs\n }\n",
         "Error in data/c/scenes/room/room.script, line 6: \"!=\" is no operator, so the comparison never holds; "
         "\"<>\" is not equal: if ##clock_started <> 1",
         false},
        {" if ##clock_started !=1 {\n  print clock runs\n }\n",
         "Error in data/c/scenes/room/room.script, line 6: \"!=\" is no operator, so the comparison never holds; "
         "\"<>\" is not equal: if ##clock_started <> 1",
         false},
        {" if ##clock_started!= 1 {\n  print clock runs\n }\n",
         "Error in data/c/scenes/room/room.script, line 6: \"!=\" is no operator, so the comparison never holds; "
         "\"<>\" is not equal: if ##clock_started <> 1",
         false},
        {" if2 ##clock_started == 0 & ##who!=ann {\n  print clock runs\n }\n",
         "Error in data/c/scenes/room/room.script, line 6: \"!=\" is no operator, so the comparison never holds; "
         "\"<>\" is not equal: if2 ##clock_started == 0 & ##who <> ann",
         false},
        {" print\n while ##clock_started!=1 {\n  print clock runs\n  set ##clock_started 1\n }\n",
         "Error in data/c/scenes/room/room.script, line 7: \"!=\" is no operator, so the comparison never holds; "
         "\"<>\" is not equal: while ##clock_started <> 1",
         false},
        {" print clock!=runs ; if ##clock_started!=1 {\n ; if ##clock_started !=1 {\n", nullptr, false},
        // "~word" is the word as plain text: a value, whatever it holds, never the operator.
        {" set ##who ~!=\n if ##who == ~!= {\n  print clock runs\n }\n", nullptr, true},
        {" set ##who ~a!=b\n if ##who == ~a!=b {\n  print clock runs\n }\n", nullptr, true},
        {" set ##who ~!=\n if ##who <> ~!= {\n  print clock runs\n }\n", nullptr, false},
        {" set ##who ~!=\n if ##who != ~!= {\n  print clock runs\n }\n",
         "Error in data/c/scenes/room/room.script, line 7: \"!=\" is no operator, so the comparison never holds; "
         "\"<>\" is not equal: if ##who <> ~!=",
         false},
    };
    for (const Case& c : cases) {
        std::map<std::string, std::string> files = roomGame();
        files[kScript] = std::string("init {\n set ##clock_started 0\n set ##who bob\n}\non enter {\n") + c.body + "}\n";
        std::vector<std::string> printed;
        EXPECT_EQ(errorsOf(files, &printed),
                  c.expected ? std::vector<std::string>{c.expected} : std::vector<std::string>())
            << c.body;
        EXPECT_EQ(std::count(printed.begin(), printed.end(), "clock runs"), c.runs ? 1 : 0) << c.body;
    }
}

// Setups that leave a feature dead: items the set never loads, an item element with no item, a
// pick with no bar to fly to.
TEST(AuthorReports, DeadSetupsAreTold) {
    struct Case {
        std::map<std::string, std::string> files;
        const char* expected;
    };
    const char* const keyScene = "O BACKGROUND\nW 320\nH 240\nO key:inventory\nW 20\nH 20\n";
    const Case cases[] = {
        {{{"data/c/inventory/inventory.cfg", "key\n"}},
         "Error in data/c/inventory/inventory.cfg: its items are not loaded: data/game.cfg needs "
         "scenes.paths.inventory=inventory/ (items are looked for in data/c/data/inventory/)"},
        {{{kScene, keyScene}},
         "Error in data/c/scenes/room/room.scene, line 4: element key of scene room stands for item key, which the "
         "set's inventory.cfg does not list: no item of the set loads, as data/c/data/inventory/inventory.cfg does "
         "not exist (the folder is scenes.paths.inventory of data/game.cfg)"},
        {{{"data/game.cfg", "startup=room\nscenes.paths.gameplay=scenes/\nscenes.paths.inventory=inventory/\n"},
          {"data/c/inventory/inventory.cfg", "key\n"},
          {kScene, keyScene},
          {kScript, "init {\n}\non enter {\n pick $key\n}\n"}},
         "Error in data/c/scenes/room/room.script, line 4: item key is picked, but no hud scene has an "
         "inventory_background element for the bar"},
        // The game opens at nothing: a black screen.
        {{{"data/game.cfg", "startup=rom\nscenes.paths.gameplay=scenes/\n"}},
         "Error in data/game.cfg, line 1: startup names scene rom, which data/c/scenes.cfg does not list: the set "
         "main opens at no scene"},
        {{{"data/content.cfg", "; the sets\nmain=cc\n"}},
         "Error in data/content.cfg, line 2: set main has no scenes: data/cc/scenes.cfg does not exist"},
        // No text of the game is found.
        {{{"data/texts/Localization.xml",
           "<LOCALIZATION>\n<TEXT><TEXT_KEY>sign</TEXT_KEY>\n<TEXT_VALUE>Closed</TEXT_VALUES></TEXT>\n</LOCALIZATION>\n"}},
         "Error in data/texts/Localization.xml, line 3: cannot be read (Start-end tags mismatch), so every key is "
         "missing"},
        // Dead ends: the game cannot go on, told at the line that leads there.
        {{{kScene, "O BACKGROUND\nW 320\nH 240\nO mho_dsk\nW 9\nH 9\n"}},
         "Error in data/c/scenes/room/room.scene, line 4: element mho_dsk of scene room leads to scene room_mho_dsk, "
         "which the set's scenes.cfg does not list"},
        {{{"data/templates.cfg", "room=HoSceneMahjong\n"}},
         "Error in data/c/scenes/room/room.scene: the mahjong scene room has no element table (the board's area): no "
         "tile is dealt"},
        {{{"data/templates.cfg", "room=HoSceneMahjong\n"},
          {kScene, "O BACKGROUND\nW 320\nH 240\nO table\nW 200\nH 200\nO mj_special_01\nW 9\nH 9\n"}},
         "Error in data/c/scenes/room/room.scene: the mahjong scene room has no element mj_normal_NN (the tiles' "
         "faces): no tile is dealt"},
        {{{"data/templates.cfg", "room=HoSceneMahjong\n"},
          {kScene, "O BACKGROUND\nW 320\nH 240\nO table\nW 200\nH 200\nO mj_normal_01\nW 9\nH 9\n"}},
         "Error in data/c/scenes/room/room.scene: the mahjong scene room has no element mj_special_NN (the special "
         "tiles' faces): no tile is dealt"},
        {loftSearch("O BACKGROUND\nW 320\nH 240\n", "on enter {\n call ho_do_init 0 6\n}\n"),
         "Error in data/c/scenes/ho_loft/ho_loft.script, line 2: the search of scene ho_loft has no element "
         "ho_<name> to find: it finishes at once"},
        {loftSearch("O BACKGROUND\nW 320\nH 240\nO ho_rope\nW 9\nH 9\nC ho_iteration_1\nc ho_rope\n",
                    "on enter {\n call ho_do_init 0 6 2\n}\n"),
         "Error in data/c/scenes/ho_loft/ho_loft.script, line 2: ho_do_init names 2 iterations, but scene ho_loft "
         "has no group ho_iteration_2: that iteration has nothing to find and finishes at once"},
        {loftSearch("O BACKGROUND\nW 320\nH 240\nO ho_rope\nW 9\nH 9\nO sil_ho_rope\nW 9\nH 9\n",
                    "init {\n set #ho_is_siluete 1\n set #e_ho_siluete_visible_items_count 0\n}\n"
                    "on enter {\n call ho_do_init 0 6\n}\n"),
         "Error in data/c/scenes/ho_loft/ho_loft.script: #e_ho_siluete_visible_items_count is 0: the silhouette "
         "strip needs at least 1 cell and shows 1"},
        // A callback misspelt is a function nothing calls.
        {{{kScript, "fun ho_finish {\n print found\n}\n"}},
         "Error in data/c/scenes/room/room.script, line 1: function ho_finish is never called: no script names it, "
         "and it is no callback the engine calls; did you mean ho_finished?"},
        {{{kScript, "fun e_mj_on_finished {\n print won\n}\n"}},
         "Error in data/c/scenes/room/room.script, line 1: function e_mj_on_finished is never called: no script "
         "names it, and it is no callback the engine calls; did you mean e_mj_on_finish?"},
        {{{kScript, "task open_door {\n on_click {\n  print opened\n }\n}\n"}},
         "Error in data/c/scenes/room/room.script, line 1: task open_door has no element, so its on_click block "
         "never runs; write the element after the name: task open_door $<element> {"},
        {withDesk("O BACKGROUND\nW 320\nH 240\n", "on enter {\n goto room_zz_desk\n}\n"),
         "Error in data/c/scenes/room/room.script, line 2: goto leads to a place, but room_zz_desk is a close-up, "
         "which has no way back from there: open room_zz_desk shows it over its place"},
        {{{"data/c/scenes.cfg", "data/c/scenes/room/room\ndata/c/scenes/hall/hall\n"},
          {"data/c/scenes/hall/hall.scene", "O BACKGROUND\nW 320\nH 240\n"},
          {kScript, "on enter {\n open hall\n}\n"}},
         "Error in data/c/scenes/room/room.script, line 2: open shows a close-up over the place, but hall is a "
         "place: goto hall leads there"},
        // The close-up's back button named as the door that opens it.
        {withDesk("O BACKGROUND\nW 320\nH 240\nO zz_desk\nW 9\nH 9\n", "init {\n}\n"),
         "Error in data/c/scenes/room/zz_desk/zz_desk.scene, line 4: element zz_desk of scene room_zz_desk leads to "
         "scene room_zz_desk, the scene it stands in: a click does nothing"},
        {{{kScene, "O BACKGROUND\nW 320\nH 240\nO portal_room\nW 9\nH 9\n"}},
         "Error in data/c/scenes/room/room.scene, line 4: element portal_room of scene room leads to scene room, the "
         "scene it stands in: a click does nothing"},
        {{{kScene, "O BACKGROUND\nW 320\nH 240\nO door\nP door\nW 50\nH 80\n"}},
         "Error in data/c/scenes/room/room.scene, line 4: element door is its own parent (its P record): it stands "
         "alone"},
        {{{kScene, "O BACKGROUND\nW 320\nH 240\nO door\nP knob\nW 50\nH 80\nO knob\nP door\nW 9\nH 9\n"}},
         "Error in data/c/scenes/room/room.scene, line 4: element door hangs under itself: its parent knob is its "
         "child, or a child's child (P records)"},
        {{{kScene, "O BACKGROUND\nW 320\nH 240\nO door\nP BACKGROUNd\nW 50\nH 80\n"}},
         "Error in data/c/scenes/room/room.scene, line 4: parent BACKGROUNd of element door (its P record) is not in "
         "the scene room: it stands alone"},
        {{{kScript, "init {\n set ##key[0] 1\n}\non enter {\n for_each %k ##keys {\n  print %k\n }\n}\n"}},
         "Error in data/c/scenes/room/room.script, line 5: variable ##keys is read, but no script sets it; did you "
         "mean ##key?"},
        {{{kScene, "O BACKGROUND\nW 320\nH 240\nO lamp.ogv\nW 50\nH 80\n"}},
         "Error in data/c/scenes/room/room.scene, line 4: video data/movies/lamp.ogv of element lamp does not exist"},
        {{{kScene, "O BACKGROUND\nW 320\nH 240\nO smoke.particles\nW 50\nH 80\n"}},
         "Error in data/c/scenes/room/room.scene, line 4: particle definition data/particles/smoke.particles of "
         "element smoke does not exist"},
        {{{kScene, "O BACKGROUND\nW 320\nH 240\nL frame\n"}},
         "Error in data/c/scenes/room/room.scene, line 4: included scene file frame does not exist (looked for "
         "beside the scene and in data/templates/)"},
        {{{kScene, "O BACKGROUND\nW 320\nH 240\nO book\nW 9\nH 9\nC shelf\nc bok\n"}},
         "Error in data/c/scenes/room/room.scene, line 8: element bok of group shelf is not in the scene room (a "
         "group names elements written before it)"},
        {{{kScene, "O BACKGROUND\nW 320\nH 240\nO door\nW 0\nH 80\n"},
          {kScript, "action knock $door {\n on_click {\n  print knocked\n }\n}\n"}},
         "Error in data/c/scenes/room/room.scene, line 4: element door can never be clicked, so the on_click block "
         "of task knock never runs: its size is 0 x 80 (W, H)"},
        {{{kScene, "O BACKGROUND\nW 320\nH 240\nO door\nW 50\nH 80\nR 1\nK 0\n"},
          {kScript, "action knock $door {\n on_use ^key {\n  print knocked\n }\n}\n"}},
         "Error in data/c/scenes/room/room.scene, line 4: element door can never be clicked, so the on_use block "
         "of task knock never runs: its scale is 0 x 1 (R, S)"},
        {{{kScript, "init {\n set #background_music theme\n}\n"}},
         "Error in data/c/scenes/room/room.script: #background_music is the text theme, not a track: write m'theme "
         "for data/music/theme"},
    };
    for (const Case& c : cases)
        expectToldOnce(c.files, c.expected);
}

// A 2 x 2 picture's file.
std::string smallPng() {
    const uint32_t white[4] = {0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu};
    std::vector<uint8_t> png;
    KPngWriter::encode(2, 2, white, png);
    return std::string(png.begin(), png.end());
}

// The room game with a piece search of the room, room_iho_cart, of the scene given (its pieces
// show piece.png); the script its pieces' tasks include is there.
std::map<std::string, std::string> cartSearch(const std::string& scene) {
    std::map<std::string, std::string> files = roomGame();
    files["data/c/scenes.cfg"] = "data/c/scenes/room/room\ndata/c/scenes/room/iho_cart/iho_cart\n";
    files["data/c/scenes/room/iho_cart/iho_cart.scene"] = scene;
    files["data/c/scenes/room/iho_cart/iho_cart.script"] = "fun iho_finished {\n print cart repaired\n}\n";
    files["data/c/scenes/room/iho_cart/piece.png"] = smallPng();
    files["data/scripts/task_iho_inventory.script"] = "init {\n enable\n}\non_pick 4 {\n pick #$\n complete\n}\n";
    return files;
}

// A piece search or a bar set up so that it cannot work is told once, at what is missing; each
// case's control, with the one thing put right, is told nothing.
TEST(AuthorReports, APieceSearchOrABarThatCannotWorkIsTold) {
    const std::string pieces =
        "O BACKGROUND\nW 320\nH 240\nO iho_wheel_01\nI piece.png\nW 9\nH 9\nO iho_wheel_02\nI piece.png\nW 9\nH 9\n";
    const std::string wheel = "O sil_wheel\nW 9\nH 9\n";
    const std::string barHud = "O msg_back\nW 600\nH 60\nO msg_text\nW 560\nH 40\nO inventory_background\nW 600\nH 100\n";
    struct Case {
        std::map<std::string, std::string> broken;
        std::map<std::string, std::string> control;
        const char* expected;
    };
    std::map<std::string, std::string> noTask = cartSearch(pieces + wheel);
    noTask.erase("data/scripts/task_iho_inventory.script");
    std::map<std::string, std::string> pictureBar = withHud(roomGame());
    pictureBar["data/c/common/hud/hud.scene"] = barHud + "I bar.png\n";
    pictureBar["data/c/common/hud/bar.png"] = smallPng();
    std::map<std::string, std::string> plainBar = pictureBar;
    plainBar["data/c/common/hud/hud.scene"] = barHud + "O _hud_inventory_background:bar.png\nI bar.png\nW 600\nH 100\n";
    const Case cases[] = {
        {cartSearch(pieces), cartSearch(pieces + wheel),
         "Error in data/c/scenes/room/iho_cart/iho_cart.scene: the piece search of scene room_iho_cart has no element "
         "sil_<name> (an item of its strip): it finishes at once"},
        {noTask, cartSearch(pieces + wheel),
         "Error in data/c/scenes/room/iho_cart/iho_cart.scene, line 4: piece iho_wheel_01 of scene room_iho_cart cannot be "
         "picked: every piece's task includes data/scripts/task_iho_inventory.script, which does not exist"},
        {cartSearch("O BACKGROUND\nW 320\nH 240\nO iho_wheel_01\nW 9\nH 9\nO iho_wheel_02\nW 9\nH 9\n" + wheel),
         cartSearch(pieces + wheel),
         "Error in data/c/scenes/room/iho_cart/iho_cart.scene, line 4: piece iho_wheel_01 of scene room_iho_cart has "
         "no picture, so it is not counted: item wheel is complete without it"},
        // An item whose only piece is misspelt: no piece is its.
        {cartSearch(pieces + wheel + "O sil_axle\nW 9\nH 9\nO iho_axel_01\nI piece.png\nW 9\nH 9\n"),
         cartSearch(pieces + wheel + "O sil_axle\nW 9\nH 9\nO iho_axle_01\nI piece.png\nW 9\nH 9\n"),
         "Error in data/c/scenes/room/iho_cart/iho_cart.scene, line 15: item axle of the piece search room_iho_cart "
         "has no piece: no element iho_axle or iho_axle_NN of the search or its close-ups, so it is never complete and "
         "the search never finishes; element iho_axel_01 is no item's piece: did you mean iho_axle_01?"},
        {pictureBar, plainBar,
         "Error in data/c/common/hud/hud.scene, line 7: element inventory_background of the hud has the picture "
         "data/c/common/hud/bar.png, which is never drawn: the element places the bar and draws its items; the bar's "
         "picture is the hud's element _hud_inventory_background"},
    };
    for (const Case& c : cases) {
        expectToldOnce({}, c.expected, c.broken);
        EXPECT_EQ(errorsOf(c.control), std::vector<std::string>()) << c.expected;
    }
}

// What the lines of a piece search say holds, whether the search is set up at start or when
// first needed: the strip counts the pieces with a picture, and the item is complete once they
// are in; an item without a piece is told either way.
TEST(AuthorReports, APieceSearchSetUpAtStartOrLazilyIsToldAndCountedAlike) {
    for (const char* lazy : {"0", "1"}) {
        std::map<std::string, std::string> files = cartSearch(
            "O BACKGROUND\nW 320\nH 240\nO iho_wheel_01\nW 9\nH 9\nO iho_wheel_02\nI piece.png\nW 9\nH 9\n"
            "O iho_wheel_03\nI piece.png\nW 9\nH 9\nO sil_wheel\nW 9\nH 9\nO sil_axle\nW 9\nH 9\n");
        files["data/game.cfg"] = std::string("startup=room\nscenes.paths.gameplay=scenes/\nlazy_load=") + lazy + "\n";
        ContentFixture fixture;
        runGameOf(fixture, files, 0);
        auto* search = dynamic_cast<HoSceneIho*>(fixture.current().scenes().findScene("room_iho_cart"));
        ASSERT_NE(search, nullptr);
        search->setupTree(); // a lazy search is set up on its first use
        HoInventoryIhoItem* wheel = search->findItem("wheel");
        ASSERT_NE(wheel, nullptr) << lazy;
        EXPECT_EQ(wheel->pieceList().size(), 2u) << lazy;
        for (const char* piece : {"iho_wheel_02", "iho_wheel_03"}) {
            EXPECT_FALSE(wheel->isPicked()) << lazy << " before " << piece;
            wheel->takePiece(search->findElement(piece));
        }
        EXPECT_TRUE(wheel->isPicked()) << lazy;
        const std::vector<std::string> errors = ContentFixture::errorLines();
        EXPECT_EQ(std::count_if(errors.begin(), errors.end(),
                                [](const std::string& line) { return line.find("item axle") != std::string::npos; }),
                  1)
            << lazy;
    }
}

namespace {

// The cart search with its items and their pieces in a row, 60 apart from (40, 40), in that order
// in the scene file; a hud with a bar for them to fly to.
std::map<std::string, std::string> cartOfPieces(const std::vector<std::string>& items,
                                                const std::vector<std::string>& pieces) {
    std::string scene = "O BACKGROUND\nW 320\nH 240\nX 1\nK 0 160\nY 1\nK 0 120\n";
    for (const std::string& item : items)
        scene += "O sil_" + item + "\nI piece.png\nW 9\nH 9\n";
    for (size_t i = 0; i < pieces.size(); ++i)
        scene += "O " + pieces[i] + "\nI piece.png\nW 20\nH 20\nX 1\nK 0 " + std::to_string(40 + 60 * i) +
                 "\nY 1\nK 0 40\n";
    std::map<std::string, std::string> files = withHud(cartSearch(scene));
    files["data/c/scenes.cfg"] = "data/c/common/hud/hud\ndata/c/scenes/room/room\ndata/c/scenes/room/iho_cart/iho_cart\n";
    files["data/c/common/hud/hud.scene"] += "O inventory_background\nW 600\nH 100\n";
    return files;
}

} // namespace

// A piece is read by its whole name first, so an item whose name ends in two digits has its
// bare piece, also beside an item of the shorter name, whose bare piece plays too; a bare piece
// beside numbered ones of its own item in one scene, where $iho_<item> can name only one kind
// and the other takes no click, is told at the bare piece's line; whether the
// search is set up at start or when first needed. Every piece is clicked once: the item counts
// the clicks its pieces took.
TEST(AuthorReports, APieceIsReadByItsWholeNameAndABarePieceBesideNumberedOnesIsTold) {
    buildTrigTables(); // the hit test turns points by the elements' angles
    struct Case {
        std::vector<std::string> items;
        std::vector<std::string> pieces;
        const char* expected; // null: nothing is told
        int counted;          // of the pieces, once each was clicked, over the items
    };
    const Case cases[] = {
        {{"wheel"}, {"iho_wheel", "iho_wheel_02", "iho_wheel_03"},
         "Error in data/c/scenes/room/iho_cart/iho_cart.scene, line 12: piece iho_wheel of scene room_iho_cart takes "
         "no click, so item wheel is never complete: $iho_wheel is the list of the scene's elements iho_wheel_NN "
         "(iho_wheel_02), not this piece; number it as they are: iho_wheel_01",
         2},
        {{"wheel"}, {"iho_wheel_01", "iho_wheel_02", "iho_wheel"},
         "Error in data/c/scenes/room/iho_cart/iho_cart.scene, line 28: piece iho_wheel of scene room_iho_cart takes "
         "the clicks of the scene's elements iho_wheel_NN (iho_wheel_01), so item wheel is never complete: $iho_wheel "
         "names this piece, not their list; number it as they are: iho_wheel_03",
         1},
        {{"wheel"}, {"iho_wheel_01", "iho_wheel_02", "iho_wheel_03"}, nullptr, 3},
        {{"wheel"}, {"iho_wheel"}, nullptr, 1},
        // "_12" is the item's name, not a piece's number.
        {{"wheel_12"}, {"iho_wheel_12"}, nullptr, 1},
        {{"wheel_12"}, {"iho_wheel_12_01", "iho_wheel_12_02", "iho_wheel_12_03"}, nullptr, 3},
        // Beside an item wheel_12, iho_wheel_12 is its piece, not one of wheel's: the bare piece
        // iho_wheel is wheel's only one, written before it or after.
        {{"wheel", "wheel_12"}, {"iho_wheel", "iho_wheel_12"}, nullptr, 2},
        {{"wheel", "wheel_12"}, {"iho_wheel_12", "iho_wheel"}, nullptr, 2},
        {{"wheel", "wheel_12"}, {"iho_wheel_01", "iho_wheel_02", "iho_wheel_03", "iho_wheel_12"}, nullptr, 4},
        {{"wheel", "wheel_12"}, {"iho_wheel_01", "iho_wheel_02", "iho_wheel_12_01", "iho_wheel_12_02"}, nullptr, 4},
        // The list $iho_wheel_12 of wheel_12's numbered pieces is item 12 of a list $iho_wheel:
        // the bare piece iho_wheel is wheel's all the same, written before them or after; an
        // item whose name goes on without a number makes no such list.
        {{"wheel", "wheel_12"}, {"iho_wheel", "iho_wheel_12_01", "iho_wheel_12_02"}, nullptr, 3},
        {{"wheel", "wheel_12"}, {"iho_wheel_12_01", "iho_wheel_12_02", "iho_wheel"}, nullptr, 3},
        {{"wheel", "wheel_rim"}, {"iho_wheel", "iho_wheel_rim_01", "iho_wheel_rim_02"}, nullptr, 3},
        {{"wheel", "wheelbarrow"}, {"iho_wheel", "iho_wheelbarrow_01", "iho_wheelbarrow_02"}, nullptr, 3},
        // A bare piece beside numbered ones of its own item is told still, by its own.
        {{"wheel", "wheel_12"}, {"iho_wheel", "iho_wheel_12", "iho_wheel_02"},
         "Error in data/c/scenes/room/iho_cart/iho_cart.scene, line 16: piece iho_wheel of scene room_iho_cart takes "
         "no click, so item wheel is never complete: $iho_wheel is the list of the scene's elements iho_wheel_NN "
         "(iho_wheel_02), not this piece; number it as they are: iho_wheel_01",
         2},
    };
    for (const char* lazy : {"0", "1"})
        for (const Case& c : cases) {
            std::map<std::string, std::string> files = cartOfPieces(c.items, c.pieces);
            files["data/game.cfg"] += std::string("lazy_load=") + lazy + "\n";
            ContentFixture fixture;
            runGameOf(fixture, files, 0);
            HoContent& set = fixture.current();
            walkToScene(set, "room_iho_cart", 5);
            PointerFixture pointer(1024, 768);
            for (size_t i = 0; i < c.pieces.size(); ++i)
                pointer.clickIn(set, float(40 + 60 * i), 40, 300);
            auto* search = dynamic_cast<HoSceneIho*>(set.scenes().findScene("room_iho_cart"));
            ASSERT_NE(search, nullptr);
            std::string row = std::string("lazy ") + lazy + ":";
            for (const std::string& piece : c.pieces)
                row += " " + piece;
            int counted = 0;
            bool everyItemPicked = true;
            for (const std::string& name : c.items) {
                HoInventoryIhoItem* item = search->findItem(name.c_str());
                ASSERT_NE(item, nullptr) << row;
                counted += item->getCount();
                everyItemPicked = everyItemPicked && item->isPicked();
            }
            EXPECT_EQ(counted, c.counted) << row;
            EXPECT_EQ(everyItemPicked, c.counted == int(c.pieces.size())) << row;
            EXPECT_EQ(ContentFixture::errorLines(),
                      c.expected ? std::vector<std::string>{c.expected} : std::vector<std::string>())
                << row;
        }
}

// An item with a close-up folder that scenes.cfg does not list is not loaded: the line names the
// folder and the list, and the item's uses are not blamed on inventory.cfg, which lists it.
TEST(AuthorReports, AnItemWhoseCloseUpIsNoListedSceneIsToldOnce) {
    std::map<std::string, std::string> files = roomGame();
    files["data/game.cfg"] = "startup=room\nscenes.paths.gameplay=scenes/\nscenes.paths.inventory=inventory/\n";
    files["data/c/inventory/inventory.cfg"] = "; the items\nbox\n";
    files["data/c/inventory/box/box.scene"] = "O ROOT\nW 10\nH 10\n";
    files[kScene] = "O BACKGROUND\nW 320\nH 240\nO box:inventory\nW 20\nH 20\n";
    files["data/scripts/task_inventory.script"] = "; the demo's item task\n";
    files[kScript] = "init {\n set ##held ^box\n}\n";
    EXPECT_EQ(errorsOf(files),
              std::vector<std::string>{"Error in data/c/inventory/inventory.cfg, line 2: item box has a close-up folder, "
                                       "data/c/inventory/box/, which data/c/scenes.cfg does not list as a scene (the "
                                       "line data/c/inventory/box/box): the item is not loaded"});
}

// A cause that hides something is told alone, not again by every use of what it hides.
TEST(AuthorReports, OneCauseIsOneLine) {
    std::map<std::string, std::string> files = roomGame();
    files["data/c/inventory/inventory.cfg"] = "key\n";
    files["data/scripts/task_inventory.script"] = "; the demo's item task\n";
    files[kScene] = "O BACKGROUND\nW 320\nH 240\nO key:inventory\nW 20\nH 20\n";
    files[kScript] = "init {\n set ##held ^key\n}\non enter {\n set ##held ^key\n}\n";
    EXPECT_EQ(errorsOf(files),
              std::vector<std::string>{"Error in data/c/inventory/inventory.cfg: its items are not loaded: data/game.cfg "
                                       "needs scenes.paths.inventory=inventory/ (items are looked for in "
                                       "data/c/data/inventory/)"});

    // The setting names a folder the set lacks: the first use of an item names it, and no use after.
    files.erase("data/c/inventory/inventory.cfg");
    files["data/game.cfg"] = "startup=room\nscenes.paths.gameplay=scenes/\nscenes.paths.inventory=things/\n";
    const std::vector<std::string> missingFolder = {
        "Error in data/c/scenes/room/room.scene, line 4: element key of scene room stands for item key, which the "
        "set's inventory.cfg does not list: no item of the set loads, as data/c/things/inventory.cfg does not exist "
        "(the folder is scenes.paths.inventory of data/game.cfg)"};
    EXPECT_EQ(errorsOf(files), missingFolder);
    // The item element's picture lies in that missing folder: the one cause is still one line.
    files[kScene] = "O BACKGROUND\nW 320\nH 240\nO key:inventory\nI data/c/things/key.png\nW 20\nH 20\n";
    EXPECT_EQ(errorsOf(files), missingFolder);
    // A set that names no item needs no folder.
    files[kScene] = "O BACKGROUND\nW 320\nH 240\n";
    files[kScript] = "init {\n}\n";
    EXPECT_EQ(errorsOf(files), std::vector<std::string>());
}

// A table of texts that is missing or cannot be read is one line, not one for every key the
// scenes and scripts need; a set without scenes is not told again as a missing startup scene.
TEST(AuthorReports, AMissingTableOrSetIsOneLine) {
    std::map<std::string, std::string> files = roomGame();
    files["data/c/scenes.cfg"] = "data/c/scenes/room/room\ndata/c/scenes/room/ho_porch/ho_porch\n";
    files["data/c/scenes/room/ho_porch/ho_porch.scene"] = "O BACKGROUND\nW 320\nH 240\nO ho_leaf\nW 9\nH 9\n";
    files[kScene] = "O BACKGROUND\nW 320\nH 240\nO sign\nt room_door\n";
    files[kScript] = "init {\n get_local_text $t room_sign\n get_local_text $u room_bell\n}\n";
    files.erase("data/texts/Localization.xml");
    EXPECT_EQ(errorsOf(files), std::vector<std::string>{"Error in data/c/scenes/room/ho_porch/ho_porch.scene, line 4: "
                                                        "hidden object ho_leaf has no text: localization key room_ho_leaf "
                                                        "is missing from data/texts/Localization.xml: the file does not "
                                                        "exist, so every key is missing"});
    files["data/texts/Localization.xml"] = "<LOCALIZATION><TEXT><TEXT_KEY>room_sign</TEXT_KEY>";
    EXPECT_EQ(errorsOf(files), std::vector<std::string>{"Error in data/texts/Localization.xml, line 1: cannot be read "
                                                        "(Start-end tags mismatch), so every key is missing"});

    std::map<std::string, std::string> noSet = roomGame();
    noSet["data/content.cfg"] = "main=house\n";
    EXPECT_EQ(errorsOf(noSet), std::vector<std::string>{"Error in data/content.cfg, line 1: set main has no scenes: "
                                                        "data/house/scenes.cfg does not exist"});
}

// A missing text shown as a hud message is told at the script line that shows it, not at the
// hud's text element that draws it.
TEST(AuthorReports, AMissingMessageTextIsToldAtItsScriptLine) {
    std::map<std::string, std::string> files = withHud(roomGame());
    for (const char* show : {"msg room_helo 2", "msg_top room_helo ? ? 2"}) {
        files[kScript] = std::string("on enter {\n print entered\n ") + show + "\n}\n";
        EXPECT_EQ(errorsOf(files), std::vector<std::string>{"Error in data/c/scenes/room/room.script, line 3: "
                                                            "localization key room_helo is missing from "
                                                            "data/texts/Localization.xml"})
            << show;
    }
}

// Data every reader takes, naming what the game does not have: a font, a scene kind, a scene, a
// level file, a text.
TEST(AuthorReports, WellFormedButWrongDataIsTold) {
    struct Case {
        std::map<std::string, std::string> files;
        const char* expected;
    };
    const Case cases[] = {
        {{{"data/texts/fonts.cfg", "Body=24\n"},
          {kScene, "O BACKGROUND\nW 320\nH 240\nO sign\nt sign\nG 3 0 0 0 0 0 0 0 0 0 0 0\n"}},
         "Error in data/c/scenes/room/room.scene, line 6: font 3 of element sign is not among the 1 fonts "
         "data/texts/fonts.cfg lists: its text is not drawn"},
        {{{"data/texts/fonts.cfg", "Body=24\n"},
          {"data/game.cfg", "startup=room\nscenes.paths.gameplay=scenes/\nhud.tooltip.font=3\n"}},
         "Error in data/game.cfg, line 3: font 3 of hud.tooltip.font is not among the 1 fonts data/texts/fonts.cfg "
         "lists: its text is not drawn"},
        {{{"data/templates.cfg", "; classes\nroom=HoSceneMahjon\n"}},
         "Error in data/templates.cfg, line 2: class HoSceneMahjon of scene room names no scene kind; did you "
         "mean HoSceneMahjong?"},
        {{{"data/templates.cfg", "attic=HoSceneMahjong\n"}},
         "Error in data/templates.cfg, line 1: scene attic is in no set's scenes.cfg"},
        {{{"data/templates.cfg", "room=NSMatch3::EMatch3\n"}, {kScene, "O BACKGROUND\nW 320\nH 240\nO match3\n"}},
         "Error in data/c/scenes/room/room.m3bin: does not exist: the boards of match-3 scene room play a "
         "default 9x9 board"},
        {{{"data/c/scenes.cfg", "data/c/scenes/room/room\ndata/c/scenes/room/ho_porch/ho_porch\n"},
          {"data/c/scenes/room/ho_porch/ho_porch.scene", "O BACKGROUND\nW 320\nH 240\n\nO ho_leaf\nW 9\nH 9\n"}},
         "Error in data/c/scenes/room/ho_porch/ho_porch.scene, line 5: hidden object ho_leaf has no text: "
         "localization key room_ho_leaf is missing from data/texts/Localization.xml"},
        {{{kScript, "on enter {\n complete @porh:ho_shed\n}\n"}},
         "Error in data/c/scenes/room/room.script, line 2: scene porh does not exist"},
        // A shared script may name a scene of another set: told when it runs here.
        {{{"data/scripts/common_post.script", "on enter {\n hide porh:door\n}\n"}},
         "Error in data/scripts/common_post.script, line 2: scene porh does not exist"},
        // An element that makes a task leading to a scene the set lacks: told at the element.
        {{{kScene, "O BACKGROUND\nW 320\nH 240\nO ho_attic\nW 9\nH 9\n"}},
         "Error in data/c/scenes/room/room.scene, line 4: element ho_attic of scene room leads to scene "
         "room_ho_attic, which the set's scenes.cfg does not list"},
        {{{kScene, "O BACKGROUND\nW 320\nH 240\nO portal_hal\nW 9\nH 9\n"}},
         "Error in data/c/scenes/room/room.scene, line 4: element portal_hal of scene room leads to scene hal, "
         "which the set's scenes.cfg does not list"},
        {{{kScene, "O BACKGROUND\nW 320\nH 240\nO zz_desk\nW 9\nH 9\n"}},
         "Error in data/c/scenes/room/room.scene, line 4: element zz_desk of scene room leads to scene room_zz_desk, "
         "which the set's scenes.cfg does not list"},
        {{{kScript, "init {\n set ##lock_open 1\n}\non enter {\n if ##lock_opn == 1 {\n  print open\n }\n}\n"}},
         "Error in data/c/scenes/room/room.script, line 5: variable ##lock_opn is read, but no script sets it; did "
         "you mean ##lock_open?"},
        // A task no script declares, in another scene or this one: the statement does nothing.
        {{{kScript, "on enter {\n complete @room:no_such_task\n}\n"}},
         "Error in data/c/scenes/room/room.script, line 2: task no_such_task is not in the scene room"},
        {{{kScript, "task open_door $door {\n}\non enter {\n enable @open_dor\n}\n"}},
         "Error in data/c/scenes/room/room.script, line 4: task open_dor is not in the scene room"},
        // A wait on a signal no script raises, a call of a function no script defines: both dead.
        {{{kScript, "on enter {\n signal lamp_lit\n wait lamp_lt {\n  print lit\n }\n}\n"}},
         "Error in data/c/scenes/room/room.script, line 3: signal lamp_lt is waited on, but no script raises it; "
         "did you mean lamp_lit?"},
        {{{kScript, "on enter {\n signal lamp_lit\n}\non lamp_lt {\n print lit\n}\n"}},
         "Error in data/c/scenes/room/room.script, line 4: signal lamp_lt is listened to, but no script raises it; "
         "did you mean lamp_lit?"},
        // The second function of a name replaces the first.
        {{{kScript, "fun knock {\n print first\n}\nfun knock {\n print second\n}\non enter {\n call knock\n}\n"}},
         "Error in script data/c/scenes/room/room.script, line 4: Duplicate function declaration: room:knock"},
        {{{"data/game.cfg", "startup=room\nscenes.paths.gameplay=scenes/\ndoor_delay=0.5\n"},
          {kScript, "on enter {\n print #!door_dealy\n}\n"}},
         "Error in data/c/scenes/room/room.script, line 2: key door_dealy is not in data/game.cfg; did you mean "
         "door_delay?"},
        {{{"data/game.script", "fun on_startup {\n print started\n}\nfun knock %times %who {\n print knocked\n}\n"},
          {kScript, "on enter {\n call &&knok 2 Ada\n}\n"}},
         "Error in data/c/scenes/room/room.script, line 2: function knok is not defined in the scene game; did you "
         "mean knock?"},
        {{{kScript, "fun knock {\n}\non enter {\n call knok\n}\n"}},
         "Error in data/c/scenes/room/room.script, line 4: function knok is not defined in the scene room; did you "
         "mean knock?"},
        // An animation element whose description or one of its frames is missing shows nothing.
        {{{kScene, "O BACKGROUND\nW 320\nH 240\nO fire.anim\nI fire.anim\n"}},
         "Error in data/c/scenes/room/room.scene, line 5: animation data/c/scenes/room/fire.anim of element fire "
         "does not exist"},
        {{{kScene, "O BACKGROUND\nW 320\nH 240\nO fire.anim\nI fire.anim\n"},
          {"data/c/scenes/room/fire.anim", "Duration=1\nfire_xx.png=1:3\n"}},
         "Error in data/c/scenes/room/fire.anim, line 2: frame data/c/scenes/room/fire_01.png does not exist"},
        // templates.cfg names a scene by its own name, not by its full name.
        {{{"data/c/scenes.cfg", "data/c/scenes/room/room\ndata/c/scenes/room/mg_tiles/mg_tiles\n"},
          {"data/c/scenes/room/mg_tiles/mg_tiles.scene", "O BACKGROUND\nW 320\nH 240\n"},
          {"data/templates.cfg", "room_mg_tiles=HoSceneMahjong\n"}},
         "Error in data/templates.cfg, line 1: scene room_mg_tiles is in no set's scenes.cfg; a line names a scene by "
         "the last part of its folder: did you mean mg_tiles?"},
    };
    for (const Case& c : cases)
        expectToldOnce(c.files, c.expected);
    // The face beside a message names an element of the hud.
    const Case faces[] = {
        {{{kScript, "on enter {\n msg_top room_sign hud:face_icn $door 2\n}\n"}},
         "Error in data/c/scenes/room/room.script, line 2: element face_icn is not in the scene hud"},
        {{{kScript, "on enter {\n msg_top room_sign hud:face_icon $door 2\n}\n"}},
         "Error in data/c/scenes/room/room.script, line 2: msg_top shows no picture: hud:face_icon is a text here; "
         "write $hud:face_icon for the element"},
    };
    for (const Case& c : faces)
        expectToldOnce(c.files, c.expected, withHud(roomGame()));
}

// Correct data is told nothing.
TEST(AuthorReports, ACorrectGameLogsNoError) {
    EXPECT_EQ(errorsOf(roomGame()), std::vector<std::string>());
    // A shared script may name a scene of another set in a line this set never runs.
    std::map<std::string, std::string> shared = roomGame();
    shared["data/scripts/common_post.script"] = "fun open_shed {\n complete @garden:ho_shed\n}\n";
    EXPECT_EQ(errorsOf(shared), std::vector<std::string>());
    // Tasks declared in another scene or after their use, and a door's own task, are there.
    std::map<std::string, std::string> tasks = roomGame();
    tasks["data/c/scenes.cfg"] = "data/c/scenes/room/room\ndata/c/scenes/hall/hall\n";
    tasks["data/c/scenes/hall/hall.scene"] = "O BACKGROUND\nW 320\nH 240\nO shelf\nW 9\nH 9\n";
    tasks["data/c/scenes/hall/hall.script"] = "task take_book $shelf {\n}\n";
    tasks["data/scripts/task_portal.script"] = "; the doors' task\n";
    tasks[kScene] = "O BACKGROUND\nW 320\nH 240\nO door\nW 50\nH 80\nO portal_hall\nW 9\nH 9\n";
    tasks[kScript] = "on enter {\n enable @hall:take_book\n complete @open_door\n complete @portal_hall\n}\n"
                     "task open_door $door {\n}\n";
    EXPECT_EQ(errorsOf(tasks), std::vector<std::string>());
    // Elements as variables, a variable a script makes an element, signals raised by the engine,
    // by another scene or another set, and functions defined anywhere the call reaches.
    std::map<std::string, std::string> named = tasks;
    named["data/content.cfg"] = "main=c\nstory=s\n";
    named["data/s/scenes.cfg"] = "data/s/scenes/yard/yard\n";
    named["data/s/scenes/yard/yard.scene"] = "O BACKGROUND\nW 320\nH 240\n";
    named["data/s/scenes/yard/yard.script"] = "on enter {\n signal gate_open\n}\n";
    named["data/game.script"] = "fun on_startup {\n print started\n}\nfun knock {\n print knocked\n}\n";
    named["data/c/scenes/hall/hall.script"] = "task take_book $shelf {\n}\non enter {\n signal room:bell 1\n}\n";
    named[kScript] = "fun open_it {\n print opened\n}\ntask open_door $door {\n}\naction pull $door {\n}\n"
                     "on enter {\n set $chosen $door\n hide $chosen\n show $door\n call &&knock\n call open_it\n"
                     " wait entered {\n }\n wait bell {\n }\n wait gate_open {\n }\n}\n";
    std::vector<std::string> printed;
    EXPECT_EQ(errorsOf(named, &printed), std::vector<std::string>());
    EXPECT_EQ(printed, (std::vector<std::string>{"started", "knocked", "opened"}));
}

// What docs/names.md and docs/scripts.md say a script sees, played in the room game: an unset
// variable in math, the version as a text, "~" on a number, the camera at rest.
TEST(AuthorReports, ScriptsSeeWhatTheNamesPageSays) {
    struct Case {
        const char* init;
        const char* printed;
    };
    const Case cases[] = {
        {" math #m #never_set + 1\n print #m\n set #visits 0\n math #visits #visits + 1\n print #visits\n", "? 1"},
        {" if ##version == 7 {\n  print number\n }\n if ##version == ~7 {\n  print tilde\n }\n"
         " text_to_number ##version #v\n if #v >= 7 {\n  print read\n }\n",
         "read"},
        {" print #CAMERA_X #CAMERA_Y #CAMERA_SCALE\n", "0 0 1"},
    };
    for (const Case& c : cases) {
        ContentFixture fixture;
        std::map<std::string, std::string> files = roomGame();
        files[kScript] = std::string("init {\n") + c.init + " print done\n}\n";
        for (const auto& [path, text] : files)
            fixture.write(path, text);
        fixture.game().settings.GameVersion = "7";
        fixture.startEngine();
        const std::vector<std::string> printed = fixture.printed();
        // Each case prints its words on lines before "done".
        std::string seen;
        for (const std::string& line : printed) {
            if (line == "done")
                break;
            seen += (seen.empty() ? "" : " ") + line;
        }
        EXPECT_EQ(seen, c.printed) << c.init;
    }
}

// A game written from the docs, in every form they allow, is told nothing: includes by path,
// beside the file and by name; a variable set in another scene's init; localization keys read
// in conditions; a search with no parent scene; files that start with a byte-order mark.
TEST(AuthorReports, AGameInEveryDocumentedFormLogsNoError) {
    const std::string mark = "\xEF\xBB\xBF";
    std::map<std::string, std::string> files = {
        {"data/content.cfg", mark + "main=c\n"},
        {"data/game.cfg", mark + "startup=room\nscenes.paths.gameplay=scenes/\nscenes.paths.common=common/\n"},
        {"data/game.script", "fun on_startup {\n print started\n}\n"},
        {"data/texts/Localization.xml",
         mark + "<LOCALIZATION><TEXT><TEXT_KEY>room_sign</TEXT_KEY><TEXT_VALUE>Closed</TEXT_VALUE></TEXT>"
                "<TEXT><TEXT_KEY>hint_01</TEXT_KEY><TEXT_VALUE>Up</TEXT_VALUE></TEXT>"
                "<TEXT><TEXT_KEY>ho_rope</TEXT_KEY><TEXT_VALUE>Rope</TEXT_VALUE></TEXT></LOCALIZATION>"},
        {"data/c/scenes.cfg", mark + "data/c/common/hud/hud\ndata/c/scenes/room/room\ndata/c/scenes/hall/hall\n"
                                     "data/c/scenes/ho_loft/ho_loft\n"},
        {"data/c/common/hud/hud.scene", "O msg_back\nW 600\nH 60\nO msg_text\nW 560\nH 40\nO face_icon\nW 9\nH 9\n"},
        {"data/c/scenes/room/room.scene", mark + "O BACKGROUND\nW 320\nH 240\nO door\nW 50\nH 80\n"},
        {"data/c/scenes/room/room.script",
         mark + "include scripts/shared.script\ninclude steps.script\ninclude words\non enter {\n"
                " if ##by_path == 1 {\n  print by path\n }\n if ##beside == 1 {\n  print beside\n }\n"
                " if ##by_name == 1 {\n  print by name\n }\n if ##lamp_lit == 1 {\n  print lamp lit\n }\n"
                " if ##room_sign == Closed {\n  print sign\n }\n if ##hint[1] == Up {\n  print hint\n }\n"
                " msg room_sign 2\n msg_top room_sign $hud:face_icon $door 2\n goto ho_loft\n}\n"},
        {"data/scripts/shared.script", "init {\n set ##by_path 1\n}\n"},
        {"data/c/scenes/room/steps.script", "init {\n set ##beside 1\n}\n"},
        {"data/scripts/words.script", "init {\n set ##by_name 1\n}\n"},
        {"data/c/scenes/hall/hall.scene", "O BACKGROUND\nW 320\nH 240\n"},
        {"data/c/scenes/hall/hall.script", "init {\n set ##lamp_lit 1\n}\n"},
        {"data/c/scenes/ho_loft/ho_loft.scene", "O BACKGROUND\nW 320\nH 240\nO ho_rope\nW 9\nH 9\n"},
        {"data/c/scenes/ho_loft/ho_loft.script", "on enter {\n print loft\n}\n"},
        {"data/scripts/task_ho.script", "init {\n enable\n}\non_goto 4 {\n goto #@.ho_scene\n}\n"},
    };
    std::vector<std::string> printed;
    EXPECT_EQ(errorsOf(files, &printed), std::vector<std::string>());
    EXPECT_EQ(printed, (std::vector<std::string>{"started", "by path", "beside", "by name", "lamp lit", "sign", "hint", "loft"}));
}

// A mistake told with its right cause and its place, under the word "Error" that finds them all:
// a close-up listed before its place, a scene file that gives no elements, a set a goto names,
// a templates.cfg line without "=", a function of nine formals, a text table of another root,
// files that are no picture, font or shader, a set list without "main", an item without its
// picture, a scene file that includes itself.
TEST(AuthorReports, EachMistakeIsToldWithItsCauseAndPlace) {
    struct Case {
        std::map<std::string, std::string> files;
        const char* expected;
    };
    const char* const doorPicture = "O BACKGROUND\nW 320\nH 240\nO door\nW 50\nH 80\nI door.png\n";
    const char* const usesDoor = "on enter {\n hide $door\n show door\n}\n";
    const Case cases[] = {
        {{{"data/c/scenes.cfg", "data/c/scenes/room/zz_desk/zz_desk\ndata/c/scenes/room/room\n"},
          {"data/c/scenes/room/zz_desk/zz_desk.scene", "O BACKGROUND\nW 320\nH 240\n"},
          {kScene, "O BACKGROUND\nW 320\nH 240\nO zz_desk\nW 9\nH 9\n"}},
         "Error in data/c/scenes.cfg, line 1: scene zz_desk is listed before room (line 2), whose folder holds it: it "
         "is made a scene of its own, not room_zz_desk; list it after room"},
        {{{"data/c/scenes/room/room.sceneb", "garbage garbage garbage"}, {kScript, usesDoor}},
         "Error in data/c/scenes/room/room.sceneb: the file cannot be read: record 1 is no scene record, so the scene "
         "has no elements from there on"},
        {{{kScene, ""}, {kScript, usesDoor}},
         "Error in data/c/scenes/room/room.scene: the file is empty, so the scene has no elements"},
        {{{kScript, "on enter {\n goto start musuem\n}\n"}},
         "Error in script data/c/scenes/room/room.script, line 2: The requested content \"musuem\" does not exist!"},
        // push_content and pop_content are told as change_content is: at the line, under "Error".
        {{{kScript, "on enter {\n push_content logbok\n}\n"}},
         "Error in script data/c/scenes/room/room.script, line 2: The requested content \"logbok\" does not exist!"},
        {{{kScript, "on enter {\n pop_content\n}\n"}},
         "Error in script data/c/scenes/room/room.script, line 2: Pushed content is not exist!"},
        {{{"data/templates.cfg", "relics HoSceneMahjong\n"}},
         "Error in data/templates.cfg, line 1: \"relics HoSceneMahjong\" has no \"=\": a line is scene=class; did you "
         "mean relics=HoSceneMahjong?"},
        {{{kScript, "fun knock %a %b %c %d %e %f %g %h %i {\n print knocked\n}\non enter {\n call knock 1\n}\n"}},
         "Error in script data/c/scenes/room/room.script, line 1: Too many parameters: a function takes at most eight"},
        {{{"data/texts/Localization.xml",
           "<TEXTS><TEXT><TEXT_KEY>room_sign</TEXT_KEY><TEXT_VALUE>Closed</TEXT_VALUE></TEXT></TEXTS>"},
          {kScene, "O BACKGROUND\nW 320\nH 240\nO sign\nt room_door\n"},
          {kScript, "init {\n get_local_text $t room_sign\n get_local_text $u room_bell\n}\n"}},
         "Error in data/texts/Localization.xml, line 1: cannot be read (its texts are not in a <LOCALIZATION> element "
         "or a spreadsheet's <Workbook>; the file's is <TEXTS>), so every key is missing"},
        {{{kScene, doorPicture}, {"data/c/scenes/room/door.png", "garbage"}},
         "Error in data/c/scenes/room/room.scene, line 7: picture data/c/scenes/room/door.png: unsupported image "
         "format (PNG, JPEG, TGA, BMP, GIF, DDS, PVR, PKM and BID are read)"},
        {{{kScene, doorPicture}, {"data/c/scenes/room/door.png", ""}},
         "Error in data/c/scenes/room/room.scene, line 7: picture data/c/scenes/room/door.png: the image file is "
         "empty"},

        {{{kScene, "O BACKGROUND\nW 320\nH 240\nO glow.shader\nW 9\nH 9\n"},
          {"data/shaders/glow.shader", "pshader=glow.ps\n"}},
         "Error in data/shaders/glow.shader: cannot parse shader: it names no pshader_gl: the element is drawn without "
         "it"},
        {{{"data/texts/fonts.cfg", "Body=24\n"},
          {"data/texts/font_1.ktext", "a picture of letters\n"},
          {kScene, "O BACKGROUND\nW 320\nH 240\nO sign\nt room_sign\nG 1 0 0 0 0 0 0 0 0 0 0 0\n"}},
         "Error in data/texts/font_1.ktext: is not a font description (its first line starts \"%ktext \")"},
        {{{"data/content.cfg", "story=c\n"}},
         "Error in data/content.cfg: lists no content \"main\", the set the game opens: the game ends"},
        {{{"data/game.cfg", "startup=room\nscenes.paths.gameplay=scenes/\nscenes.paths.inventory=inventory/\n"},
          {"data/c/inventory/inventory.cfg", "; the items\nkey\n"}},
         "Error in data/c/inventory/inventory.cfg, line 2: item key has no picture data/c/inventory/key.png"},
        {{{kScene, "O BACKGROUND\nW 320\nH 240\n\nL room\n"}},
         "Error in data/c/scenes/room/room.scene, line 5: scene file data/c/scenes/room/room.scene includes itself; "
         "the include is skipped"},
    };
    for (const Case& c : cases) {
        std::map<std::string, std::string> files = roomGame();
        for (const auto& [path, text] : c.files)
            files[path] = text;
        // The one cause is the one line: the elements, keys and scenes it hides are not told again.
        EXPECT_EQ(errorsOf(files), std::vector<std::string>{c.expected});
    }
}

// What is told of lists, pieces, keys, untangles and profile variables, and what is not: a list
// of numbered items or of the engine's profile names, the pieces of a piece search placed as a
// place of its own, a key set by a script, the untangle's own messages, a misspelt profile
// variable.
TEST(AuthorReports, ListsPiecesKeysUntanglesAndProfileVariablesAreToldTruly) {
    struct Case {
        std::map<std::string, std::string> files;
        const char* expected;
    };
    const char* const pins = "O BACKGROUND\nW 320\nH 240\nO untangle_pin_01\nW 9\nH 9\nO untangle_pin_02\nW 9\nH 9\n";
    const std::string pieceSearch = "O BACKGROUND\nW 320\nH 240\nO iho_wheel_01\nW 9\nH 9\nO iho_wheel_02\nW 9\nH 9\n";
    const std::map<std::string, std::string> netPlace = {
        {"data/c/scenes.cfg", "data/c/scenes/room/room\ndata/c/scenes/iho_net/iho_net\n"},
        {"data/c/scenes/iho_net/iho_net.scene", pieceSearch}};
    auto with = [](std::map<std::string, std::string> files, const std::string& path, const std::string& text) {
        files[path] = text;
        return files;
    };
    auto untangle = [](const std::string& scene, const std::string& script) {
        return std::map<std::string, std::string>{
            {"data/game.cfg", "startup=mg_untangle\nscenes.paths.gameplay=scenes/\n"},
            {"data/c/scenes.cfg", "data/c/scenes/room/room\ndata/c/scenes/mg_untangle/mg_untangle\n"},
            {"data/c/scenes/mg_untangle/mg_untangle.scene", scene},
            {"data/c/scenes/mg_untangle/mg_untangle.script", script}};
    };
    const Case cases[] = {
        // A list nothing writes, beside one whose items a script writes.
        {{{kScript, "init {\n set ##key_01 red\n set ##key_02 blue\n}\non enter {\n for_each %k ##kes {\n  print %k\n"
                    " }\n}\n"}},
         "Error in data/c/scenes/room/room.script, line 6: variable ##kes is read, but no script sets it; did you "
         "mean ##key?"},
        // A piece search's door to a scene the set lacks is still a door.
        {with(netPlace, "data/c/scenes/iho_net/iho_net.scene", pieceSearch + "O portal_hal\nW 9\nH 9\n"),
         "Error in data/c/scenes/iho_net/iho_net.scene, line 10: element portal_hal of scene iho_net leads to scene "
         "hal, which the set's scenes.cfg does not list"},
        // A key is told where it was written: the statement that set it, or the scene's t record.
        {{{kScene, "O BACKGROUND\nW 320\nH 240\nO sign\nW 50\nH 20\nt room_sign\n"},
          {kScript, "init {\n set ##open 0\n}\non enter {\n set $sign.text_key room_sig\n}\n"}},
         "Error in data/c/scenes/room/room.script, line 5: localization key room_sig is missing from "
         "data/texts/Localization.xml"},
        {{{kScene, "O BACKGROUND\nW 320\nH 240\nO sign\nW 50\nH 20\nt room_sig\n"}},
         "Error in data/c/scenes/room/room.scene, line 7: localization key room_sig is missing from "
         "data/texts/Localization.xml"},
        // The untangle's messages, in their own words, with their file, once.
        {untangle("O BACKGROUND\nW 320\nH 240\n", "init {\n}\n"),
         "Error in data/c/scenes/mg_untangle/mg_untangle.scene: This scene is Untangle mini game but has no pins. "
         "Player can't play it."},
        {untangle(pins, "fun tie {\n new_untangle_string $untangle_pin_01 $untangle_pin_02\n"
                        " new_untangle_string $untangle_pin_02 $untangle_pin_01\n}\non enter {\n call tie\n}\n"),
         "Error in data/c/scenes/mg_untangle/mg_untangle.scene: new_untangle_string() called but cannot find base "
         "elements in scene."},
        {untangle(std::string(pins) + "O untangle_string\nW 9\nH 9\nO untangle_string_tangled\nW 9\nH 9\n",
                  "fun tie %a {\n new_untangle_string $untangle_pin_01 %a\n}\non enter {\n call tie 0\n call tie 1\n}\n"),
         "Error in data/c/scenes/mg_untangle/mg_untangle.script, line 2: new_untangle_string() called with invalid "
         "params."},
        {{{kScript, "init {\n set #&log_read 1\n}\non enter {\n if #&log_red == 1 {\n  print sail\n }\n}\n"}},
         "Error in data/c/scenes/room/room.script, line 5: variable #&log_red is read, but no script sets it; did "
         "you mean #&log_read?"},
    };
    for (const Case& c : cases)
        expectToldOnce(c.files, c.expected);

    // The same, right: a list of numbered items and the engine's list of profile names; a piece
    // search with its pieces; a profile variable another scene's script sets.
    std::map<std::string, std::string> right = roomGame();
    right["data/c/scenes.cfg"] = "data/c/scenes/room/room\ndata/c/scenes/hall/hall\n";
    right["data/c/scenes/hall/hall.scene"] = "O BACKGROUND\nW 320\nH 240\n";
    right["data/c/scenes/hall/hall.script"] = "init {\n set #&log_read 1\n}\n";
    right[kScript] = "init {\n set ##key_01 red\n set ##key_02 blue\n}\non enter {\n for_each %k ##key {\n"
                     "  print %k\n }\n for_each %n ##profile_name {\n  print %n\n }\n if #&log_read == 1 {\n"
                     "  print sail\n }\n}\n";
    std::vector<std::string> printed;
    EXPECT_EQ(errorsOf(right, &printed), std::vector<std::string>());
    EXPECT_EQ(std::count(printed.begin(), printed.end(), "red") + std::count(printed.begin(), printed.end(), "blue"), 2);
    std::map<std::string, std::string> net = roomGame();
    for (const auto& [path, text] : netPlace)
        net[path] = text;
    for (const std::string& error : errorsOf(net))
        EXPECT_EQ(error.find("leads to scene"), std::string::npos) << error;
}

namespace {

// The demo's particle effects and their pictures, by path.
std::map<std::string, std::string> demoParticleFiles() {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(testsupport::sourceDir() / "data/particles"))
        files["data/particles/" + entry.path().filename().string()] = testsupport::readFile(entry.path());
    return files;
}

} // namespace

// A setting or an effect written against its file's format is told at its line as the one cause
// of what goes wrong; the same written right is told nothing: game.cfg with blanks around "=",
// a "#" line or a ";" after blanks, an effect that can never show a particle or has no picture to draw them with, a
// script's write of play, the minimal effect of docs/scenes.md and the demo's.
TEST(AuthorReports, SettingsAndEffectsAgainstTheirFormatAreToldAtTheirLine) {
    struct Case {
        std::map<std::string, std::string> files;
        const char* expected; // null: nothing is told
    };
    const std::string picture = testsupport::readFile(testsupport::sourceDir() / "data/particles/spark.png");
    const std::string rainScene = "O BACKGROUND\nW 320\nH 240\nO rain:rain.particles\nX 1\nK 0 160\nY 1\nK 0 120\n"
                                  "E 1\nK 0 1\n";
    const std::string minimal = "E 20\nL 1\nX 8\nO A 1\nI drop.png\n";
    auto rain = [&](const std::string& effect) {
        return std::map<std::string, std::string>{
            {kScene, rainScene}, {"data/particles/rain.particles", effect}, {"data/particles/drop.png", picture}};
    };
    // The element draws the particles with its own picture.
    std::map<std::string, std::string> pictured = rain("E 20\nL 1\nX 8\nO A 1\n");
    pictured[kScene] = "O BACKGROUND\nW 320\nH 240\nO rain:rain.particles\nI drop.png\nE 1\nK 0 1\n";
    pictured["data/c/scenes/room/drop.png"] = picture;
    auto withScript = [&](const std::string& scene, const std::string& script) {
        std::map<std::string, std::string> files = rain(minimal);
        files[kScene] = scene;
        files[kScript] = script;
        return files;
    };
    std::map<std::string, std::string> sparks = demoParticleFiles();
    sparks[kScene] = "O BACKGROUND\nW 320\nH 240\nO sparks:sparks.particles\nE 1\nK 0 1\n";
    const Case cases[] = {
        {{{"data/game.cfg", "startup = room\nscenes.paths.gameplay=scenes/\n"}},
         "Error in data/game.cfg, line 1: \"startup = room\" has blanks around \"=\", which belong to the key and "
         "the value, so startup is not set (the key read is \"startup \"); write startup=room"},
        {{{"data/game.cfg", "startup=room\nscenes.paths.gameplay=scenes/\nlazy_load = 1\n"}},
         "Error in data/game.cfg, line 3: \"lazy_load = 1\" has blanks around \"=\", which belong to the key and "
         "the value, so lazy_load is not set (the key read is \"lazy_load \"); write lazy_load=1"},
        {{{"data/game.cfg", "startup=room\nscenes.paths.gameplay=scenes/\nlazy_load=1\n"}}, nullptr},
        // "#" starts no comment there: the line is a setting, told once as one.
        {{{"data/game.cfg", "startup=room\nscenes.paths.gameplay=scenes/\n# nor startup = start\n"}},
         "Error in data/game.cfg, line 3: \"# nor startup = start\" is read as a setting, not a comment: \"#\" "
         "starts no comment in data/game.cfg; \";\" does"},
        {{{"data/game.cfg", "startup=room\nscenes.paths.gameplay=scenes/\n; nor startup = start\n"}}, nullptr},
        // Nor does ";" after blanks: only a ";" that starts the line.
        {{{"data/game.cfg", "startup=room\nscenes.paths.gameplay=scenes/\n  ; lazy_load = 1 would be wrong\n"}},
         "Error in data/game.cfg, line 3: \"  ; lazy_load = 1 would be wrong\" is read as a setting, not a comment: "
         "\";\" starts a comment in data/game.cfg only as the line's first character"},
        {{{"data/game.cfg", "startup=room\nscenes.paths.gameplay=scenes/\n; lazy_load = 1 would be wrong\n"}}, nullptr},
        // Written from the key table alone: its particles have the size 0.
        {rain("Q 0 0 0.1 0\nE 20 30\nC 1 2\nI drop.png\n"),
         "Error in data/particles/rain.particles: the effect never shows a particle: its particles have no size: X "
         "gives their width and Y their height, or O A 1 makes them square"},
        {rain("Q 0 0 0.1 0\nE 20 30\nC 1 2\nX 8\nI drop.png\n"),
         "Error in data/particles/rain.particles: the effect never shows a particle: its particles have no height: Y "
         "gives it, or O A 1 makes them square"},
        {rain(minimal + "A 1 0\n"),
         "Error in data/particles/rain.particles, line 6: the effect never shows a particle: A gives its particles an "
         "alpha of at most 1 of 255, so none can be seen (A's values are 0 to 255)"},
        {{{kScene, rainScene}, {"data/particles/rain.particles", minimal}},
         "Error in data/particles/rain.particles, line 5: the effect never shows a particle: its picture "
         "data/particles/drop.png does not exist"},
        {rain(minimal), nullptr},
        {sparks, nullptr},
        // No picture to draw the particles with: the effect names none, nor has the element one.
        {rain("E 20\nL 1\nX 8\nO A 1\n"),
         "Error in data/c/scenes/room/room.scene, line 4: element rain shows none of its particles: its effect "
         "data/particles/rain.particles names no picture (an I line), and the element has none of its own (an I "
         "record) to draw them with"},
        {pictured, nullptr},
        // The E track is the scene file's: a script's "play" starts nothing.
        {withScript(rainScene, "on enter {\n set $rain.play 1\n}\n"),
         "Error in data/c/scenes/room/room.script, line 2: play of element rain is its E track, which only the scene "
         "file writes: the value written here does nothing; emit $rain $rain 0 0 1 1 starts its particles and "
         "emit_stop $rain stops them (particles $rain ends those of its E track)"},
        {withScript("O BACKGROUND\nW 320\nH 240\nO door\nW 50\nH 80\n", "on enter {\n set $door.play 1\n}\n"),
         nullptr},
    };
    for (const Case& c : cases) {
        std::map<std::string, std::string> files = roomGame();
        for (const auto& [path, text] : c.files)
            files[path] = text;
        EXPECT_EQ(errorsOf(files), c.expected ? std::vector<std::string>{c.expected} : std::vector<std::string>());
    }
}

namespace {

// The live particles of the room's element rain: its own and those it emits.
int rainParticles(ContentFixture& fixture) {
    HoContent& set = fixture.current();
    HoScene* room = set.scenes().findScene("room");
    ESceneElement* rain = room ? room->findElement("rain") : nullptr;
    int live = rain && rain->particleInstance ? rain->particleInstance->liveCount() : 0;
    for (const HoParticleSystemInstance* effect : set.particlePools()->runningEffects())
        if (effect->owner.get() == rain)
            live += effect->liveCount();
    return live;
}

} // namespace

// A script starts and stops an element's particles as docs/scenes.md says: emit at the element
// (following it, looping) and emit_stop; particles of its E track end with "particles".
TEST(AuthorReports, AScriptStartsAndStopsAnElementsParticlesAsTheDocsSay) {
    const std::string picture = testsupport::readFile(testsupport::sourceDir() / "data/particles/spark.png");
    const std::string rain = "O BACKGROUND\nW 320\nH 240\nO rain:rain.particles\nX 1\nK 0 160\nY 1\nK 0 120\n";
    struct Case {
        const char* track;   // the element's E track
        const char* start;   // on enter
        const char* stop;    // run once it emits
        bool emits;          // after the start
    };
    const Case cases[] = {
        {"", " emit $rain $rain 0 0 1 1\n", "emit_stop $rain", true},
        {"E 1\nK 0 1\n", "", "particles $rain", true},
        // The control: the E track at 0 and no emit, nothing emits.
        {"E 1\nK 0 0\n", "", "emit_stop $rain", false},
    };
    for (const Case& c : cases) {
        std::map<std::string, std::string> files = roomGame();
        files[kScene] = rain + c.track;
        files[kScript] = std::string("on enter {\n print entered\n") + c.start + "}\n";
        files["data/particles/rain.particles"] = "E 20\nL 1\nX 8\nO A 1\nI drop.png\n";
        files["data/particles/drop.png"] = picture;
        ContentFixture fixture;
        runGameOf(fixture, files, 50);
        EXPECT_EQ(rainParticles(fixture) > 0, c.emits) << c.track << c.start;
        fixture.runInScene(*fixture.current().scenes().findScene("room"), c.stop);
        // A second and a half: the last particle's life of one second ends.
        for (int i = 0; i < 150; ++i)
            fixture.frame(1);
        EXPECT_EQ(rainParticles(fixture), 0) << c.stop;
        EXPECT_EQ(ContentFixture::errorLines(), std::vector<std::string>()) << c.start;
    }
}
