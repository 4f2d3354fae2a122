/*
 * Checks how scene files turn into scenes. Text is converted to a byte stream of records, a loader
 * reads the records back, and a scene builds elements, tracks, groups and motion from them.
 * allRecordsStream builds by hand the stream that the text fixture must convert to, and later
 * tests reuse it for loading and for cutting it short. Others write small scenes into a temporary
 * folder to check file lookup, includes, zoom zones and groups. Damaged or odd input has to end in
 * a log line or a bounded result.
 */
#include "Core/Base/Names/HoNames.h"
#include "Platform/System/KLog.h"
#include "SceneHostFixture.h"
#include "SceneObjects/Element/ESceneElementHotspot.h"
#include "SceneObjects/Scene/ESceneLoader.h"
#include "SceneObjects/Scene/HoScene.h"
#include "Script/Language/HoScriptBlock.h"
#include "Script/Language/HoScriptCommandDescription.h"
#include "Script/Language/HoScriptRegistry.h"
#include "Script/Runtime/HoScriptContext.h"
#include "support/ArchiveMaker.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Writes a record from its fields' texts, converting each by the opcode's layout on its own.
class StreamWriter {
public:
    // The layouts of an opcode are separated by commas, with colons between fields, so the loop
    // keeps the letters of the wanted layout only: "i:f,f" gives "if" for layout 0 and "f" for
    // layout 1. The values must hold at least one text per letter; extra ones are ignored.
    StreamWriter& rec(char opcode, int layout, std::vector<std::string> values) {
        std::string layouts = ESceneLoader::layoutOf(opcode);
        std::string wanted;
        int index = 0;
        for (char c : layouts) {
            if (c == ',')
                ++index;
            else if (c != ':' && index == layout)
                wanted += c;
        }
        // The opcode and layout go out before the fields, and the fields follow in layout order,
        // because a reader needs the layout to know what comes next.
        out.beginRecord(opcode, layout);
        for (size_t i = 0; i < wanted.size(); ++i) {
            if (wanted[i] == 'i')
                out.writeInt(std::stoi(values[i]));
            else if (wanted[i] == 'f')
                out.writeFloat(std::stof(values[i]));
            else
                out.writeString(values[i]);
        }
        return *this;
    }
    ESceneWriter out;
};

struct Record {
    char opcode;
    int layout;
    std::vector<std::string> values;
};

// The stream all_records.scene stands for, written record by record.
std::vector<uint8_t> allRecordsStream() {
    // Order carries meaning, since a record applies to what came before it: K keys belong to the
    // last track, u and v to the last Q. Some records go too far on purpose: the first Q announces
    // 4 points but 5 follow, and a third Q comes although q allows 2 hotspots. The closing f comes
    // after the groups and the include, and still has to reach lamp_01.
    const std::vector<Record> records = {
        {'G', 0, {"2", "1", "255", "128", "0", "1", "0", "1.5", "1", "2", "1", "0"}},
        {'O', 0, {"BACKGROUND:hall.png"}}, {'I', 0, {"hall.png"}}, {'W', 0, {"300.4"}}, {'H', 0, {"200.5"}},
        {'O', 0, {"door:door.png"}}, {'P', 0, {"BACKGROUND"}}, {'I', 0, {"door.png"}}, {'F', 0, {"110011110"}},
        {'m', 0, {"2"}}, {'p', 0, {"0.5", "1", "0", "0.2"}}, {'T', 0, {"4", "1.5", "0.25", "12", "2", "0.75", "1", "255"}},
        {'W', 0, {"64"}}, {'H', 0, {"128"}}, {'U', 0, {"0.25"}}, {'V', 0, {"0.75"}},
        {'q', 0, {"2"}}, {'Q', 0, {"4"}},
        {'u', 0, {"0"}}, {'v', 0, {"0"}}, {'u', 0, {"10"}}, {'v', 0, {"0"}}, {'u', 0, {"10"}}, {'v', 0, {"10"}},
        {'u', 0, {"0"}}, {'v', 0, {"10"}}, {'u', 0, {"99"}}, {'v', 0, {"99"}},
        {'Q', 0, {"3"}}, {'u', 0, {"1"}}, {'v', 0, {"2"}}, {'u', 0, {"3"}}, {'v', 0, {"4"}}, {'u', 0, {"5"}},
        {'v', 0, {"6"}}, {'Q', 0, {"5"}},
        {'X', 0, {"3"}}, {'K', 0, {"0", "10"}}, {'K', 0, {"50", "20"}}, {'K', 0, {"100", "30"}},
        {'Y', 0, {"1"}}, {'K', 0, {"0", "5"}},
        {'Z', 0, {"2"}}, {'K', 0, {"0", "1"}}, {'K', 0, {"10", "2"}},
        {'R', 0, {"2"}}, {'K', 0, {"0", "1"}}, {'K', 0, {"20", "2"}},
        {'S', 0, {"2"}}, {'K', 0, {"0", "1"}}, {'K', 0, {"20", "2"}},
        {'A', 0, {"2"}}, {'K', 0, {"0", "350"}}, {'K', 0, {"100", "10"}},
        {'B', 0, {"2"}}, {'K', 0, {"0", "1"}}, {'K', 0, {"30", "0"}},
        {'E', 0, {"1"}}, {'K', 1, {"0.5"}},
        {'r', 0, {"2"}}, {'K', 0, {"0", "0"}}, {'K', 0, {"10", "255"}},
        {'g', 0, {"1"}}, {'K', 0, {"0", "128"}}, {'b', 0, {"1"}}, {'K', 0, {"0", "255"}},
        {'t', 0, {"door_label"}},
        {'D', 0, {"1", "1", "10", "0", "2", "10", "5", "0", "1", "3", "20", "10", "1", "0", "2", "30", "1"}},
        {'O', 0, {"lamp_01:lamp.png"}}, {'w', 0, {"32"}}, {'h', 0, {"32"}}, {'f', 0, {"8"}}, {'s', 0, {"1"}},
        {'d', 0, {"0.5"}}, {'I', 0, {"lamp.png"}},
        {'C', 0, {"shelf", "2", "3"}}, {'c', 0, {"door"}}, {'c', 0, {"missing"}}, {'c', 0, {"lamp_01"}},
        {'C', 1, {"my"}}, {'c', 0, {"door"}}, {'L', 0, {"included"}}, {'f', 0, {"12"}},
    };
    StreamWriter writer;
    for (const Record& record : records)
        writer.rec(record.opcode, record.layout, record.values);
    return writer.out.bytes;
}

// A folder of scene files; the file layer reads relative to the test's folder.
class SceneFiles : public ::testing::Test {
protected:
    SceneFiles() { KLog::clear(); }
    // The base folder is the working directory, from which the fixtures are found. Tests that
    // write their own files put a second BaseFolder over it.
    testsupport::BaseFolder base{std::filesystem::current_path()};
    FakeSceneHost host;
    // A reference into host, so host has to be declared first.
    HoScene& scene = host.addScene("all_records");
};

TEST_F(SceneFiles, TextConvertsToTheWrittenStreamAndSceneC) {
    std::string text = testsupport::readFile("fixtures/scenes/all_records.scene");
    std::vector<uint8_t> expected = allRecordsStream();
    // Checks the converter inside this process first, then the scenec tool, which has to write the
    // same bytes to its file.
    EXPECT_EQ(ESceneLoader::convert(text), expected);

    testsupport::TempDir out;
    std::string output = (out.path() / "all_records.sceneb").string();
    // The single quotes keep an output path with spaces together as one shell argument.
    ASSERT_TRUE(testsupport::run(testsupport::toolPath("scenec") + " fixtures/scenes/all_records.scene '" + output + "'"));
    std::string written = testsupport::readFile(output);
    EXPECT_EQ(std::vector<uint8_t>(written.begin(), written.end()), expected);
}

TEST_F(SceneFiles, RecordsBuildElementsTracksGroupsAndMotion) {
    scene.load("fixtures/scenes", "all_records");
    HoScene& fromStream = host.addScene("from_stream");
    // The folder is passed along with the bytes because the L record names another scene file,
    // which is looked up from there.
    fromStream.loadStream(allRecordsStream(), "fixtures/scenes");
    // The text and the stream must build the same scene, so both go through the same checks; the
    // trace names the one that failed.
    for (HoScene* loaded : {&scene, &fromStream}) {
        SCOPED_TRACE(loaded->fullName);
        loaded->setupBackdrop();
        // BACKGROUND, door and lamp_01 come from the records, and extra comes from the included
        // file.
        ASSERT_EQ(loaded->elements().count(), 4);
        ESceneElement* door = loaded->findElement("door");
        ESceneElement* lamp = loaded->findElement("lamp_01");
        ASSERT_TRUE(door && lamp && loaded->findElement("extra"));
        EXPECT_EQ(door->parent, loaded->findElement("BACKGROUND"));
        // These are the digits of the F record, "110011110", one flag each.
        const uint8_t flags[] = {1, 1, 0, 0, 1, 1, 1, 1, 0};
        for (int i = 0; i < kInheritFlagCount; ++i)
            EXPECT_EQ(door->inherit[i], flags[i]) << i;
        EXPECT_EQ(door->renderable->blendMode, 2);
        EXPECT_FLOAT_EQ(door->parallaxDepth, 0.5f);
        EXPECT_EQ(door->parallaxOnX, 1);
        EXPECT_EQ(door->mesh.columns, 4);
        EXPECT_EQ(door->mesh.rows, 10) << "cut to 10";
        EXPECT_EQ(door->baseHeight, 128);
        EXPECT_EQ(door->transform.pivotY.number(), 0.75f);

        // Two hotspots remain from three Q records, and the first keeps 4 points: the fifth pair,
        // 99 and 99, and the last Q are dropped.
        ASSERT_EQ(door->hotspotCount, 2);
        ASSERT_EQ(door->hotspots[0].count, 4);
        EXPECT_EQ(door->hotspots[0].points[2].x, 10);
        EXPECT_EQ(door->hotspots[0].points[2].y, -10) << "y is stored negated";
        EXPECT_EQ(door->hotspots[1].count, 3);
        EXPECT_EQ(door->hotspots[1].points[2].y, -6);

        // Tracks of two keys or more; a single key sets its cell.
        ASSERT_EQ(loaded->tracks().count(), 7);
        // Tracks keep the order of the file: X, Z, R, S, A, B and r make seven. Y, E, g and b have
        // one key each and make none, which is why r sits at index 6.
        ESceneElementProperty* xTrack = loaded->tracks()[0];
        EXPECT_EQ(xTrack->target, &door->x);
        ASSERT_EQ(xTrack->keyCount, 3);
        EXPECT_EQ(xTrack->frames[2], 100);
        EXPECT_EQ(xTrack->values[2], 30);
        EXPECT_EQ(door->x.number(), 10) << "the first key sets the cell";
        EXPECT_EQ(door->y.number(), 5);
        EXPECT_EQ(door->play.number(), 0.5f);
        // Colours are written as 0 to 255 in the file and stored as 0 to 1, both in a single cell
        // and in the values of a track.
        EXPECT_NEAR(door->g.number(), 128 / 255.0f, 1e-6f);
        ESceneElementProperty* red = loaded->tracks()[6];
        EXPECT_EQ(red->target, &door->r);
        EXPECT_NEAR(red->values[1], 1.0f, 1e-6f);
        // The door's tracks end at frames 100, 10, 20, 20, 100, 30 and 10, and the latest of them
        // is the length.
        EXPECT_EQ(door->animationLength, 100);

        EXPECT_STREQ(door->textKey.text(), "door_label");
        ASSERT_NE(door->motion, nullptr);
        EXPECT_EQ(door->motion->settings.swayAmplitude, 10);
        EXPECT_EQ(door->motion->settings.fadeRandom, 1);
        EXPECT_EQ(door->motion->settings.curveX, 1);
        EXPECT_EQ(loaded->findElement("BACKGROUND")->font, 0) << "a text record before any element changes nothing";

        ESceneGroup* shelf = loaded->findGroup("shelf");
        ASSERT_NE(shelf, nullptr);
        EXPECT_EQ(shelf->fileValues[0], 2);
        EXPECT_EQ(shelf->fileValues[1], 3);
        // The c record "missing" names no element and leaves no gap, so lamp_01 moves up to index
        // 1.
        ASSERT_EQ(shelf->members.count(), 2);
        EXPECT_EQ(shelf->members[1], lamp);
        ASSERT_NE(loaded->findGroup("my"), nullptr);
        EXPECT_EQ(loaded->findGroup("my")->members.count(), 1);

        HoSceneVariable* variable = loaded->findVariable("$door");
        ASSERT_NE(variable, nullptr);
        // Each of these scenes offers the door to scripts as a variable named after it with a $ in
        // front; it is not marked as saved.
        EXPECT_EQ(variable->value->asElement(), door);
        EXPECT_EQ(variable->saved, 0);
        EXPECT_EQ(lamp->index.number(), 1);
        ASSERT_EQ(lamp->renderable->kind, kRenderableSceneImage);
        auto* sheet = static_cast<HoSceneImage*>(lamp->renderable.get());
        EXPECT_EQ(sheet->cellWidth, 32);
        EXPECT_EQ(sheet->firstFrame, 1);
        // The file gives the delay in seconds and the sheet holds ticks: 0.5 becomes 50.
        EXPECT_EQ(sheet->loopDelay, 50);
        EXPECT_EQ(sheet->framesPerSecond, 12) << "a record after the image applies at once";
    }
}

TEST_F(SceneFiles, LayoutsFallBackAndFailAsWritten) {
    struct Case {
        const char* line;
        int layout;
        int32_t integer; // the first field's integer (layout 0 of "K")
        float number;    // the key's value
    };
    // An integer is read by plain digit arithmetic, without stopping at letters: "12ab" goes 1,
    // 12, 12 * 10 + 49 = 169, 169 * 10 + 50 = 1740, as 'a' and 'b' lie 49 and 50 above '0'. A line
    // without both fields falls back to layout 1. "+1" and ".5" also take layout 1 but read as 0.
    const Case cases[] = {
        {"K 10 0.5\n", 0, 10, 0.5f},
        {"K 0.5\n", 1, 0, 0.5f},
        {"K 12ab 1\n", 0, 1740, 1},
        {"K -3 2\n", 0, -3, 2},
        {"K +1\n", 1, 0, 0},
        {"K .5\n", 1, 0, 0},
    };
    for (const Case& c : cases) {
        ESceneLoader loader;
        loader.setStream(ESceneLoader::convert(c.line));
        ESceneRecord record;
        ASSERT_TRUE(loader.next(record)) << c.line;
        EXPECT_EQ(record.opcode, 'K');
        EXPECT_EQ(record.layout, c.layout) << c.line;
        if (c.layout == 0) {
            EXPECT_EQ(record.fields[0].integer, c.integer) << c.line;
            EXPECT_EQ(record.fields[1].number, c.number) << c.line;
        } else {
            // Layout 1 has no frame, so the key's value moves to the first field.
            EXPECT_EQ(record.fields[0].number, c.number) << c.line;
        }
        EXPECT_FALSE(loader.next(record));
    }

    ESceneLoader loader;
    // "shelf:2:3" fills all three fields of layout 0. "my shelf" has no numbers, so it takes
    // layout 1, where the text ends at the blank and only "my" is kept; the O line is cut to
    // "last" in the same way.
    loader.setStream(ESceneLoader::convert("C shelf:2:3\nC my shelf\nO last line without a break"));
    ESceneRecord record;
    ASSERT_TRUE(loader.next(record));
    EXPECT_EQ(record.layout, 0);
    EXPECT_EQ(record.fields[0].text, "shelf");
    EXPECT_EQ(record.fields[2].integer, 3);
    ASSERT_TRUE(loader.next(record));
    EXPECT_EQ(record.layout, 1);
    EXPECT_EQ(record.fields[0].text, "my");
    ASSERT_TRUE(loader.next(record)) << "the last line needs no line break";
    EXPECT_EQ(record.fields[0].text, "last");
    EXPECT_FALSE(loader.next(record));

    // 200 characters are more than a signed byte can count, and the text has to come back whole.
    std::string longText(200, 'n');
    // The same loader is used again after reaching the end of its stream, so setStream has to
    // start it from the beginning.
    loader.setStream(ESceneLoader::convert("t " + longText + "\n"));
    ASSERT_TRUE(loader.next(record));
    EXPECT_EQ(record.fields[0].text, longText);
}

TEST_F(SceneFiles, CompiledFileWinsOverText) {
    testsupport::TempDir folder;
    // Declared after the folder it points to, so it is undone before the folder is removed.
    testsupport::BaseFolder inFolder(folder.path());
    testsupport::writeFile(folder.path() / "data/scenes/twin/twin.scene", "O from_text\n");
    ESceneWriter writer;
    writer.beginRecord('O', 0);
    writer.writeString("from_stream");
    testsupport::writeFile(folder.path() / "data/scenes/twin/twin.sceneb",
                           std::string(writer.bytes.begin(), writer.bytes.end()));
    // Both files are there under the same name, and only the .sceneb one may be read; otherwise
    // from_text would exist as well.
    scene.load("data/scenes/twin", "twin");
    EXPECT_NE(scene.findElement("from_stream"), nullptr);
    EXPECT_EQ(scene.findElement("from_text"), nullptr);

    // Templates are the fallback; a missing file adds nothing.
    testsupport::writeFile(folder.path() / "data/templates/shared.scene", "O from_template\n");
    scene.load("data/scenes/twin", "shared");
    scene.load("data/scenes/twin", "missing");
    EXPECT_NE(scene.findElement("from_template"), nullptr);
    // Loading adds to the scene instead of replacing it: from_stream stays beside from_template,
    // and the missing file changes nothing.
    EXPECT_EQ(scene.elements().count(), 2);
}

// Cuts the stream after every byte, from nothing to the whole, so each record is broken off at
// each of its positions. The loop expects no particular result; it only requires that loading,
// setupBackdrop and applySettings come through. The log line at the end shows that a cut inside a
// record is reported.
TEST_F(SceneFiles, EveryPrefixOfTheStreamLoads) {
    std::vector<uint8_t> stream = allRecordsStream();
    for (size_t length = 0; length <= stream.size(); ++length) {
        // A fresh scene for each length, so nothing from a longer or shorter cut is carried over.
        HoScene cut(&host);
        cut.loadStream(std::vector<uint8_t>(stream.begin(), stream.begin() + long(length)), "fixtures/scenes");
        cut.setupBackdrop();
        cut.applySettings();
    }
    EXPECT_NE(KLog::contents().find("Error: the scene stream ends inside record "), std::string::npos);
}

// Counts come from the file and can be anything. Negative counts for q and Q must leave no
// hotspots, and a track announcing 0x7FFFFFFF keys must not reserve room for them.
TEST_F(SceneFiles, CountsAreBoundedByTheFile) {
    ESceneWriter writer;
    writer.beginRecord('O', 0);
    writer.writeString("element");
    for (char opcode : {'q', 'Q'}) {
        writer.beginRecord(opcode, 0);
        writer.writeInt(-5);
    }
    writer.beginRecord('X', 0);
    writer.writeInt(0x7FFFFFFF);
    // Two keys follow the announced count, and both the room reserved and the keys stored have to
    // come out as 2.
    writer.beginRecord('K', 1);
    writer.writeFloat(1);
    writer.beginRecord('K', 1);
    writer.writeFloat(2);
    scene.loadStream(writer.bytes, "fixtures/scenes");
    ESceneElement* element = scene.findElement("element");
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->hotspotCount, 0);
    ASSERT_EQ(scene.tracks().count(), 1);
    EXPECT_EQ(scene.tracks()[0]->keyCapacity, 2) << "no more keys than the rest of the file holds";
    EXPECT_EQ(scene.tracks()[0]->keyCount, 2);
}

// A file that includes itself, directly or through another, has to be stopped when it comes round
// again. Each element then exists once, and the log names the file that was met twice.
TEST_F(SceneFiles, IncludesThatLoopEndWithALogLine) {
    scene.load("fixtures/scenes", "self");
    EXPECT_NE(scene.findElement("first"), nullptr);
    EXPECT_NE(scene.findElement("second"), nullptr);
    EXPECT_EQ(scene.elements().count(), 2);
    EXPECT_NE(KLog::contents().find("self.scene includes itself"), std::string::npos);

    // Emptied so that the next search sees only what the second load writes.
    KLog::clear();
    HoScene& mutual = host.addScene("mutual");
    mutual.load("fixtures/scenes", "mutual_a");
    EXPECT_EQ(mutual.elements().count(), 2);
    EXPECT_NE(KLog::contents().find("mutual_a.scene includes itself"), std::string::npos);
}

// The name may climb out of the given folder and may already carry its extension; both together
// lead here to fixtures/scenes/included.scene, the file that adds extra.
TEST_F(SceneFiles, PathsClimbFolders) {
    scene.load("fixtures/other", "../scenes/included.scene");
    EXPECT_NE(scene.findElement("extra"), nullptr);
}

// A zoom zone finds its backdrop by name: the last part of its folder and the rounded size of its
// BACKGROUND. Folder zz with 300.4 x 200.5 gives zz_300_201, which has to be a scene the host
// knows. The backdrop's elements and script are merged in, and the zone's own elements are moved
// by the position of BACKGROUND_ROOT.
TEST_F(SceneFiles, ZoomZoneMergesItsBackdropAndShiftsBeforeIt) {
    testsupport::TempDir folder;
    testsupport::BaseFolder inFolder(folder.path());
    testsupport::writeFile(folder.path() / "data/scenes/zz/zoom.scene",
                           "O BACKGROUND\nW 300.4\nH 200.5\nO item\nX 2\nK 0 1\nK 10 2\nZ 2\nK 0 1\nK 10 2\n"
                           "O child\nP item\nX 3\nK 0 5\nK 10 6\nK 20 7\n");
    testsupport::writeFile(folder.path() / "data/scenes/back/zz_300_201.scene", "O BACKGROUND_ROOT\nX 1\nK 0 100\nZ 1\nK 0 7\n");
    static HoScriptCommandDescription rows[] = {{kCommandFun, "fun", "fXXXXXXXXB", nullptr}, {kCommandPlain, "", "", nullptr}};
    // A static initialiser runs once per process, so the command is not registered again if the
    // test is repeated. The rows are static too and outlive the test.
    static bool registered = (HoScriptRegistry::registerTable(rows, -1), true);
    (void)registered;
    testsupport::writeFile(folder.path() / "data/scenes/back/zz_300_201.script", "fun from_backdrop {\n}\n");
    HoScene& backdrop = host.addScene("zz_300_201");
    backdrop.folder = gameNames().intern("data/scenes/back");
    HoScene& zoom = host.addScene("zoom");
    zoom.folder = gameNames().intern("data/scenes/zz");
    // The folder and this flag have to be set before setupBackdrop, which looks for the backdrop.
    zoom.isZoomZone = true;
    zoom.setupBackdrop();
    ASSERT_NE(zoom.findElement("BACKGROUND_ROOT"), nullptr);
    ESceneElement* item = zoom.findElement("item");
    ESceneElement* child = zoom.findElement("child");
    // BACKGROUND_ROOT stands at x 100 and z 7, so the item's first keys become 1 + 100 = 101 and 1
    // + 7 = 8.
    EXPECT_EQ(item->x.number(), 101);
    EXPECT_EQ(item->z.number(), 8);
    EXPECT_EQ(child->x.number(), 5) << "an element with a parent keeps its x";
    // The keys of a track move with the cell, or the item would jump back once its animation ran:
    // 2 becomes 102 in x and 9 in z. The child's track keeps its 7, because its position is
    // relative to its parent.
    EXPECT_EQ(zoom.tracks()[0]->values[1], 102);
    EXPECT_EQ(zoom.tracks()[1]->values[1], 9);
    EXPECT_EQ(zoom.tracks()[2]->values[2], 7);
    EXPECT_TRUE(zoom.backdropDone);
    EXPECT_EQ(zoom.scriptContext()->topBlock()->commands.count(), 1) << "the backdrop's script is parsed in";

    // A zoom zone without a registered backdrop has none.
    HoScene& alone = host.addScene("zoom_alone");
    // The scene is read in setupBackdrop, not in addScene, so its file can still be written here.
    // The size 10 x 10 matches no scene in the host.
    testsupport::writeFile(folder.path() / "data/scenes/zz/zoom_alone.scene", "O BACKGROUND\nW 10\nH 10\n");
    alone.folder = zoom.folder;
    alone.isZoomZone = true;
    alone.setupBackdrop();
    EXPECT_EQ(alone.elements().count(), 1);
}

// A group named crop_ or mask_ links its members to the element of the same name, but only if that
// element can serve: crop_window does not exist, and mask_hole has no image, so both links on the
// member stay null.
TEST_F(SceneFiles, GroupsHoldTheMembersThatExist) {
    testsupport::TempDir folder;
    testsupport::BaseFolder inFolder(folder.path());
    testsupport::writeFile(folder.path() / "data/scenes/g/g.scene",
                           "O a\nO mask_hole\nO b\nC crop_window\nc a\nC mask_hole\nc a\nC list\nc b\nc nobody\nc a\n");
    scene.folder = gameNames().intern("data/scenes/g");
    // The fixture's scene is called all_records, and the local name decides which file in the
    // folder is read, so it is changed before setupBackdrop.
    scene.localName = gameNames().intern("g");
    scene.setupBackdrop();
    scene.applySettings();
    ESceneElement* a = scene.findElement("a");
    EXPECT_EQ(a->cropElement, nullptr) << "no element crop_window";
    EXPECT_EQ(a->maskElement, nullptr) << "mask_hole has no image";
    ESceneGroup* list = scene.findGroup("list");
    // Members keep the order of the group's lines, not that of the elements, so b comes before a;
    // nobody is skipped.
    ASSERT_EQ(list->members.count(), 2);
    EXPECT_EQ(list->members[0], scene.findElement("b"));
    EXPECT_EQ(list->members[1], a);
    // The main group holds every element in the order of creation, so mask_hole is second, as in
    // the file, and the two camera elements from applySettings come last.
    ASSERT_EQ(scene.mainGroup.members.count(), 5) << "3 from the file, CAMERA and CAMERA_IGNORE";
    EXPECT_EQ(scene.mainGroup.members[1], scene.findElement("mask_hole"));
}

} // namespace
