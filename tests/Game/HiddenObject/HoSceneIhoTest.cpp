/*
 * Exercises scenes in which scattered pieces are gathered into items shown in a strip. Elements
 * named sil_ give the items, elements named iho_ in the scene and its close-up become their
 * pieces, and a completed item can be taken, used and shrunk away until the scene finishes.
 * IhoTest writes a tiny game to disk, starts the engine on it and moves the strip by explicit
 * updates instead of a clock. IhoSaveTest adds round trips through the binary and XML saves.
 * Script output is the main trace of events: printed() hands over the lines gathered since its
 * previous call, so where it is called matters.
 */
#include "Content/ContentFixture.h"

#include "Core/App/HoEngine.h"
#include "Core/Saves/HoBinaryArchive.h"
#include "Core/Saves/HoXmlArchive.h"
#include "Game/Content/Hints/HoHints.h"
#include "Game/Content/HoContent.h"
#include "Game/HiddenObject/HoSceneIho.h"
#include "Game/Inventory/HoInventoryIhoItem.h"
#include "Game/Inventory/HoPickingAnimation.h"
#include "Platform/Images/KPngWriter.h"
#include "Platform/System/KLog.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "Script/Runtime/HoScriptContext.h"
#include "Script/Runtime/HoScriptTask.h"
#include "Script/Runtime/HoScriptVariable.h"
#include "support/ArchiveMaker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// Builds the scene text of one element. The sizes are cut to whole numbers by the int casts, and
// image = false leaves out the picture line, as for the target and the backgrounds, which need no
// piece.png beside their scene.
std::string element(const std::string& name, float w, float h, bool image = true) {
    std::string text = "O " + name + "\n";
    if (image)
        text += "I piece.png\n";
    return text + "W " + std::to_string(int(w)) + "\nH " + std::to_string(int(h)) + "\nX 1\nK 0 200\nY 1\nK 0 200\n";
}

// A chest in the garden with three items: gear (one piece here, two in the lid close-up), spring (two
// pieces here) and bolt (one piece). The odd scene's item name cannot go into a script.
class IhoTest : public ::testing::Test {
protected:
    void SetUp() override { start(); }

    // Runs once from SetUp and again inside tests that need a freshly loaded set or another
    // configuration. The argument replaces the default height line instead of adding to it, so a
    // caller passing only scroll_time runs without the h=100 setting. Pointers to scenes or items
    // taken before a second call belong to the earlier set and have to be looked up again.
    void start(const std::string& config = "hud.inventory_iho.h=100\n") {
        // Four white pixels are enough for a 2 by 2 picture, because the tests rely on the W and H
        // lines for size: sil_gear counts as 60 by 40 whatever its picture measures.
        const uint32_t white[4] = {0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu};
        for (const char* folder : {"data/c/scenes/garden/iho_chest", "data/c/scenes/garden/iho_chest/zz_lid",
                                   "data/c/scenes/garden/iho_odd"}) {
            std::filesystem::create_directories(fixture.folder() / folder);
            KPngWriter::writeFile((fixture.folder() / folder / "piece.png").string(), 2, 2, white);
        }
        fixture.write("data/content.cfg", "main=c\n");
        fixture.write("data/game.cfg", "scenes.paths.gameplay=scenes/\nscenes.paths.common=common/\n"
                                       "hud.inventory_iho.w=500\n" + config);
        // The hook prints one word so that a test can tell from the script output that an item was
        // taken, and how often.
        fixture.write("data/game.script", "fun on_take_inventory_item %i {\n print took\n}\n");
        // Both keys are present with different texts, so a lookup under the wrong one gives "A
        // plain gear" and not simply an empty tooltip.
        fixture.write("data/texts/Localization.xml",
                      "<Workbook><Worksheet><Table><Row><Cell><Data>inventory_iho_gear</Data></Cell><Cell><Data>Gear"
                      "</Data></Cell></Row><Row><Cell><Data>inventory_gear</Data></Cell><Cell><Data>A plain gear"
                      "</Data></Cell></Row></Table></Worksheet></Workbook>");
        fixture.write("data/scripts/task_iho_inventory.script", "; piece tasks\n");
        // Three sil_ elements make three items. The endings _01 and _02 let two elements belong to
        // the one item spring, while iho_nothing has no silhouette to match and must not create an
        // item.
        fixture.write("data/c/scenes/garden/iho_chest/iho_chest.scene",
                      element("sil_gear", 60, 40) + element("sil_spring", 40, 40) + element("sil_bolt", 20, 20) +
                          element("iho_gear", 10, 10) + element("iho_spring_01", 10, 10) +
                          element("iho_spring_02", 10, 10) + element("iho_bolt", 10, 10) +
                          element("iho_nothing", 10, 10) + element("target_chest", 100, 100, false));
        fixture.write("data/c/scenes/garden/iho_chest/iho_chest.script",
                      "fun iho_finished {\n print finished\n}\ninit {\n set #gear_item ^gear\n}\n");
        fixture.write("data/c/scenes/garden/iho_chest/zz_lid/zz_lid.script", "init {\n set #spring_item ^spring\n}\n");
        fixture.write("data/c/scenes/garden/iho_chest/zz_lid/zz_lid.scene",
                      element("iho_gear_01", 10, 10) + element("iho_gear_02", 10, 10));
        // The brace in the name has a meaning of its own in script text, where it opens a block,
        // so this scene covers a name that has to be kept out of generated tasks.
        fixture.write("data/c/scenes/garden/iho_odd/iho_odd.scene", element("sil_od{d", 10, 10) + element("iho_od{d", 10, 10));
        fixture.write("data/c/scenes/garden/iho_empty/iho_empty.scene", element("BACKGROUND", 10, 10, false));
        fixture.write("data/c/scenes/garden/iho_empty/iho_empty.script", "fun iho_finished {\n print empty finished\n}\n");
        // Under a location, as the game places them: no door tasks for the pieces.
        fixture.write("data/c/scenes/garden/garden.scene", element("BACKGROUND", 10, 10, false));
        fixture.write("data/c/scenes.cfg", "data/c/scenes/garden/garden\n"
                                           "data/c/scenes/garden/iho_chest/iho_chest\n"
                                           "data/c/scenes/garden/iho_chest/zz_lid/zz_lid\n"
                                           "data/c/scenes/garden/iho_odd/iho_odd\n"
                                           "data/c/scenes/garden/iho_empty/iho_empty\n");
        // Clearing the log before the engine starts means that a later logHas() can only find
        // lines written by this load.
        KLog::clear();
        fixture.startEngine();
        content = &fixture.current();
        // Throws away whatever the scripts printed while loading, so that each test begins with an
        // empty trace.
        fixture.printed();
    }

    // The scene is looked up by name on every call and never stored, which keeps the helper usable
    // after start() or a reload has replaced things. The cast requires the scene to have been
    // built as a HoSceneIho.
    HoSceneIho& chest() { return *dynamic_cast<HoSceneIho*>(content->scenes().findScene(HoEngine::intern("garden_iho_chest"))); }
    // Finds the close-up by its parent and not by its name; the walk ends at the first index that
    // yields no scene. If none matches, the failure is recorded and the chest is returned only
    // because a reference must refer to something.
    HoScene& lid() {
        for (int i = 0; HoScene* scene = content->host().sceneAt(i); ++i)
            if (scene->parent == &chest())
                return *scene;
        ADD_FAILURE() << "no close-up";
        return chest();
    }
    HoInventoryIhoItem* item(const char* name) { return chest().findItem(name); }
    // One step is one update of the strip, so the counts in the tests are numbers of updates and
    // not times.
    void steps(int count) {
        for (int i = 0; i < count; ++i)
            chest().updateItemStrip();
    }
    // Every piece of the item arrives.
    void complete(const char* name) {
        // The pieces are credited directly, without a picking flight, so the item is complete as
        // soon as this returns and no strip update is needed.
        HoInventoryIhoItem* gathered = item(name);
        for (const HoInventoryIhoItem::Piece& piece : gathered->pieceList())
            gathered->takePiece(piece.source.get());
    }
    // The item is used on its target and its shrink runs out.
    void use(const char* name) {
        // The shrink lasts 20 updates; the count of 21 leaves one more, after which isUsed()
        // holds. An item given only 10 updates is still shrinking.
        item(name)->use(1);
        steps(21);
    }

    ContentFixture fixture;
    // Points into the set held by the fixture and is not owned here; start() sets it again after
    // every engine start.
    HoContent* content = nullptr;
};

// "^gear" in the scene's script and its close-up's names the scene's own item, which the
// content set does not have: a use block on a socket can then match it.
TEST_F(IhoTest, ItemNamesInTheScenesScriptsAreTheScenesOwnItems) {
    const HoScriptVariable* gear = chest().scriptContext()->findVariable("#gear_item");
    const HoScriptVariable* spring = lid().scriptContext()->findVariable("#spring_item");
    ASSERT_TRUE(gear && spring);
    EXPECT_EQ(gear->value->asInventoryItem(), item("gear"));
    EXPECT_EQ(spring->value->asInventoryItem(), item("spring"));
    // The content set must not know the name, otherwise the two matches above could have come from
    // its inventory and would prove nothing about the scene's own items.
    EXPECT_EQ(content->inventory().findItemNamed("gear"), nullptr);
}

TEST_F(IhoTest, AHoveredPieceItemIsNamedByItsIhoKey) {
    content->inventory().setHover(item("gear"), nullptr);
    // The tooltip text is read after the pointer has been drawn with the hover in place, so the
    // hover is set first and cleared only at the end.
    content->pointer().drawPointer();
    EXPECT_EQ(content->tooltips().text(), "Gear");
    content->inventory().clearHover();
}

TEST_F(IhoTest, PiecesBindToTheItemsWithOneTaskPerItemAndScene) {
    HoSceneIho& scene = chest();
    ASSERT_EQ(scene.itemList().size(), 3u);
    EXPECT_TRUE(scene.isIho);
    EXPECT_FALSE(scene.findElement("sil_gear")->visible);
    // One piece lies in the chest and two in the close-up, 1 + 2 = 3, so the item counts pieces
    // across both scenes.
    EXPECT_EQ(item("gear")->getTotalCount(), 3);
    EXPECT_EQ(item("gear")->pieceList().size(), 3u);
    EXPECT_EQ(item("spring")->getTotalCount(), 2);
    EXPECT_EQ(scene.findElement("iho_gear")->inventory.asInventoryItem(), item("gear"));
    EXPECT_EQ(lid().findElement("iho_gear_02")->inventory.asInventoryItem(), item("gear"));
    EXPECT_EQ(lid().findInventoryItem("gear"), item("gear")) << "close-ups reach the scene's items";
    EXPECT_EQ(scene.findInventoryItem("nothing"), nullptr);

    // Collects the names that begin with iho_, since rfind with position 0 can match only at the
    // start. Other tasks and unnamed ones are passed over, and sorting makes the comparison
    // independent of the order in which tasks were created.
    auto taskNames = [](HoScene& owner) {
        Lines names;
        for (HoScriptTask* task : owner.scriptContext()->tasks())
            if (task->name && std::string(task->name).rfind("iho_", 0) == 0)
                names.push_back(task->name);
        std::sort(names.begin(), names.end());
        return names;
    };
    // The spring's two pieces share one task here. The gear appears in both lists because each
    // scene that holds some of its pieces gets a task of its own, and the lid's two gear pieces
    // again share one.
    EXPECT_EQ(taskNames(scene), (Lines{"iho_bolt", "iho_gear", "iho_spring"}));
    EXPECT_EQ(taskNames(lid()), (Lines{"iho_gear"}));

    HoScene* odd = content->scenes().findScene(HoEngine::intern("garden_iho_odd"));
    ASSERT_NE(odd, nullptr);
    // The unusable name yields no task at all, and the load reports the element in the log instead
    // of failing.
    EXPECT_TRUE(taskNames(*odd).empty());
    EXPECT_TRUE(testsupport::logHas("iho_od{d"));

    EXPECT_TRUE(HoSceneIho::isScriptName("gear_2"));
    // Each sample breaks the rule in a different way: nothing at all, a space, a closing brace, a
    // dollar sign, a quote and a hash sign. Letters, digits and underscores pass, as gear_2 shows.
    for (const char* bad : {"", "a b", "a}", "x$y", "q\"", "#v"})
        EXPECT_FALSE(HoSceneIho::isScriptName(bad)) << bad;
}

TEST_F(IhoTest, TheRowGlidesToTheCentreAndCloserAsItemsAreUsed) {
    HoSceneIho& scene = chest();
    EXPECT_FLOAT_EQ(scene.cellW, 100);
    steps(1);
    // Three cells of 100 in a strip of 500 are centred at (500 - 300) / 2 = 100. Spread over 20
    // updates that is 5 for each, so the first one reaches 5.
    EXPECT_NEAR(scene.scrollOffset, 5, 1e-3);
    steps(19);
    EXPECT_NEAR(scene.scrollOffset, 100, 1e-3) << "one cell width over the first 20 steps";
    // Updates beyond the twentieth must not carry the row past its goal.
    steps(5);
    EXPECT_NEAR(scene.scrollOffset, 100, 1e-3);

    complete("bolt");
    use("bolt");
    EXPECT_TRUE(item("bolt")->isUsed());
    // Read after the 21 updates inside use(), yet the whole way is still ahead: the row starts to
    // close up only once the item counts as used. Two cells are centred at (500 - 200) / 2 = 150,
    // which is 50 further than before.
    const float offset = scene.scrollOffset;
    steps(20);
    EXPECT_NEAR(scene.scrollOffset - offset, 50, 1e-3) << "half a cell over 20 steps";
    steps(3);
    EXPECT_NEAR(scene.scrollOffset - offset, 50, 1e-3);
}

TEST_F(IhoTest, AScrollTimeOfZeroStillGlidesInOneStep) {
    // Starts the engine a second time, because the setting has to be in game.cfg before the
    // content is loaded.
    start("hud.inventory_iho.scroll_time=0\n");
    steps(1);
    EXPECT_NEAR(chest().scrollOffset, 100, 1e-3);
    // A time of zero is turned into one step, so the full distance of 100 is covered by a single
    // update.
    EXPECT_EQ(chest().scrollSteps(), 1);
}

TEST_F(IhoTest, ACompletedItemIsTakenFromTheStripThenShrinksWhenUsedAndTheSceneFinishesOnce) {
    HoSceneIho& scene = chest();
    content->host().restoreSceneRoles({&scene, &scene});
    HoInventoryIhoItem* gear = item("gear");
    // The same element is handed over twice on purpose; the second call must leave the count at 1.
    gear->takePiece(scene.findElement("iho_gear"));
    gear->takePiece(scene.findElement("iho_gear"));
    EXPECT_EQ(gear->getCount(), 1) << "a piece counts once";
    EXPECT_FALSE(gear->isPicked());
    gear->takePiece(lid().findElement("iho_gear_01"));
    gear->takePiece(lid().findElement("iho_gear_02"));
    EXPECT_TRUE(gear->isPicked());
    EXPECT_FALSE(lid().findElement("iho_gear_02")->visible) << "a piece in the cell is drawn by the item";
    // The glide takes 20 updates, so after 25 the cell stands still and the position read next is
    // still right when the click is handled.
    steps(25);

    // The pointer over the gear's cell, a click: the gear is held.
    content->input().placePointer(EValue::readNumber(&gear->transform.x), EValue::readNumber(&gear->transform.y));
    // The click is set by hand for exactly one update and taken back afterwards, so later updates
    // do not see it again.
    content->input().record().click = true;
    steps(1);
    content->input().record().click = false;
    EXPECT_EQ(content->input().record().heldItem, gear);
    EXPECT_TRUE(gear->taken);
    EXPECT_TRUE(gear->highlighted);
    EXPECT_EQ(fixture.printed(), (Lines{"took"}));

    gear->use(1);
    EXPECT_EQ(content->input().record().heldItem, nullptr) << "the used item is no longer held";
    const float width = EValue::readNumber(&gear->transform.width);
    // Halfway through the shrink the cell is already narrower, but the item is not used yet; the
    // 11 updates that follow bring the total to 21.
    steps(10);
    EXPECT_LT(EValue::readNumber(&gear->transform.width), width);
    EXPECT_FALSE(gear->isUsed());
    steps(11);
    EXPECT_TRUE(gear->isUsed()) << "after its 20 shrinking steps";

    complete("spring");
    use("spring");
    complete("bolt");
    // This also empties the trace, so the check after the last item sees only what the bolt's use
    // brings about. With two of three items used and the third merely complete, the scene must not
    // have finished.
    EXPECT_TRUE(fixture.printed().empty());
    use("bolt");
    // These updates come on top of the 21 in use(). They give the finish time to happen and would
    // reveal a second one as an extra line.
    steps(30);
    EXPECT_EQ(fixture.printed(), (Lines{"finished"}));
    EXPECT_TRUE(scene.finished);
}

TEST_F(IhoTest, AFlightCreditsThePieceItCarriesWhenItLands) {
    HoInventoryIhoItem* spring = item("spring");
    ESceneElement* piece = chest().findElement("iho_spring_01");
    steps(1);
    HoPickingAnimation* flight = content->flights().startPickAnimation(HoPickingAnimation::kIntoBar, piece, spring, nullptr);
    ASSERT_NE(flight, nullptr);
    EXPECT_TRUE(spring->findPiece("iho_spring_01")->inFlight);
    EXPECT_EQ(content->inventory().bar().items.count(), 0) << "never in the bar";
    EXPECT_EQ(content->inventory().bar().revealItem, nullptr);
    EXPECT_EQ(flight->startWidth, spring->width);
    // The limit of 400 updates makes a flight that never lands fail the checks below instead of
    // looping forever.
    for (int i = 0; i < 400 && spring->getCount() == 0; ++i)
        content->flights().updatePickAnimations();
    EXPECT_EQ(spring->getCount(), 1);
    EXPECT_TRUE(spring->findPiece("iho_spring_01")->picked);
    EXPECT_FALSE(spring->findPiece("iho_spring_01")->inFlight);
}

// A close-up is rebuilt on its own: its pieces read as nothing from then on, and the item's strip
// and drawing never reach the old close-up's elements.
TEST_F(IhoTest, PiecesOfAClearedCloseUpReadAsNothing) {
    HoInventoryIhoItem* gear = item("gear");
    complete("gear");
    // Two of the gear's three pieces lived in the lid, so exactly two lose both source and
    // element, while the chest's own piece keeps its source.
    lid().clear();
    int lost = 0;
    for (const HoInventoryIhoItem::Piece& piece : gear->pieceList())
        lost += !piece.source && !piece.element;
    EXPECT_EQ(lost, 2);
    EXPECT_NE(gear->findPiece("iho_gear")->source, nullptr);
    // Nothing is checked after these calls. They walk the item's pieces in the update, in the
    // drawing and in the flying-piece drawing, and the test passes if they get through with two
    // pieces gone.
    steps(3);
    gear->render(1);
    // Four corners as x and y pairs, giving a square of 10 by 10.
    const float quad[8] = {0, 0, 10, 0, 10, 10, 0, 10};
    gear->drawFlyingPieces(quad, true);
}

TEST_F(IhoTest, ASceneWithoutItemsFinishesOnItsFirstUpdate) {
    auto* empty = dynamic_cast<HoSceneIho*>(content->scenes().findScene(HoEngine::intern("garden_iho_empty")));
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->itemList().empty());
    // Updated twice although the first is enough to finish, so that a repeated finish would show
    // as a second printed line.
    empty->updateItemStrip();
    empty->updateItemStrip();
    EXPECT_TRUE(empty->finished);
    EXPECT_EQ(fixture.printed(), (Lines{"empty finished"}));
}

TEST_F(IhoTest, AnElementWithoutSizeFitsAsNothing) {
    HoInventoryIhoItem* gear = item("gear");
    // A width of zero leaves no ratio to scale by. The size then becomes 0 by 0 and the zoom falls
    // back to 1; refresh() has to be called for a changed base size to take effect.
    gear->element->baseWidth = 0;
    gear->refresh();
    EXPECT_EQ(gear->width, 0);
    EXPECT_EQ(gear->height, 0);
    EXPECT_EQ(gear->maxZoom, 1);
    gear->element->baseWidth = 60;
    gear->refresh();
    // 60 x 40 in a 100 x 100 cell less 10 on each side: 80 wide.
    EXPECT_FLOAT_EQ(gear->width, 80);
    // The width decides the fit: 80 / 60 is smaller than 80 / 40, so the height becomes about 53.3
    // and the shape is kept. The zoom limit is the full cell over the fitted width, 100 / 80 =
    // 1.25.
    EXPECT_FLOAT_EQ(gear->height, 80.0f / 60 * 40);
    EXPECT_FLOAT_EQ(gear->maxZoom, 100.0f / 80);
}

// Saves of the chest in both forms, read into a fresh set.
class IhoSaveTest : public IhoTest {
protected:
    // Gear used, spring shrinking, bolt complete.
    void playHalfway() {
        steps(1);
        complete("gear");
        use("gear");
        complete("spring");
        item("spring")->use(1);
        steps(5);
        complete("bolt");
        ASSERT_TRUE(item("spring")->isShrinking());
    }
    std::string binarySave() {
        HoBinaryArchive out(&content->saveResolver());
        EXPECT_TRUE(out.beginWrite());
        // The same call writes or reads depending on how the archive was opened, which is why
        // readBinary() also ends in it.
        EXPECT_TRUE(chest().serializeBinary(out));
        return out.bytes();
    }
    bool readBinary(const std::string& bytes) {
        HoBinaryArchive in(&content->saveResolver());
        uint8_t tag = 0;
        const char* name = nullptr;
        // The content set reads the scene's tag and name to find it.
        return in.openReadBytes(bytes) && in.transferBytes(&tag, 1) && in.transferString(name) &&
               chest().serializeBinary(in);
    }
    std::filesystem::path xmlSave() {
        HoXmlArchive out(&content->saveResolver());
        // The running number gives each save its own folder, so a test can make several without
        // one replacing another.
        const std::filesystem::path profile = fixture.folder() / ("profile" + std::to_string(saves++));
        out.beginSave(profile.string());
        out.setCurrentNode(out.globalDocument().append_child("Scene"));
        EXPECT_TRUE(chest().serializeXml(out));
        std::ostringstream text;
        out.globalDocument().save(text);
        testsupport::TempDir packed;
        // A profile holds its document as data.xml zipped into global.sav, so the text is packed
        // in that form for load() to read it back.
        testsupport::writeFile(packed.path() / "data.xml", text.str());
        std::filesystem::create_directories(profile);
        EXPECT_TRUE(testsupport::zipFolder(packed.path(), profile / "global.sav"));
        return profile;
    }
    bool readXml(const std::filesystem::path& profile) {
        HoXmlArchive in(&content->saveResolver());
        if (!in.load(profile.string(), false))
            return false;
        // The first child is the Scene node that xmlSave() appended, the place where the scene's
        // data begins.
        in.setCurrentNode(in.globalDocument().first_child());
        return chest().serializeXml(in);
    }
    int saves = 0;
};

TEST_F(IhoSaveTest, AShrinkingItemLoadsAsUsedInBothForms) {
    playHalfway();
    const std::string bytes = binarySave();
    // The XML save is made from a game played afresh to the same point, so both forms describe the
    // same state.
    start();
    playHalfway();
    const std::filesystem::path profile = xmlSave();
    for (int form = 0; form < 2; ++form) {
        start();
        ASSERT_TRUE(form == 0 ? readBinary(bytes) : readXml(profile)) << form;
        EXPECT_TRUE(item("gear")->isUsed()) << form;
        // The spring was saved 5 updates into its shrink. The load does not resume the shrink but
        // counts the item as used straight away.
        EXPECT_TRUE(item("spring")->isUsed()) << form;
        EXPECT_FALSE(item("bolt")->isUsed()) << form;
        EXPECT_TRUE(item("bolt")->isPicked()) << form;
        EXPECT_TRUE(item("bolt")->findPiece("iho_bolt")->picked) << form;
        EXPECT_FALSE(item("spring")->isShrinking() && !item("spring")->isUsed()) << form;
    }
}

TEST_F(IhoSaveTest, AnAllUsedSaveFinishesAgainAfterLoading) {
    steps(1);
    for (const char* name : {"gear", "spring", "bolt"}) {
        complete(name);
        use(name);
    }
    steps(25);
    EXPECT_EQ(fixture.printed(), (Lines{"finished"}));
    const std::string bytes = binarySave();
    const std::filesystem::path profile = xmlSave();
    for (int form = 0; form < 2; ++form) {
        start();
        ASSERT_TRUE(form == 0 ? readBinary(bytes) : readXml(profile)) << form;
        steps(2);
        // start() has emptied the trace, so this line comes from the loaded scene: every item is
        // used, and iho_finished runs again within two updates.
        EXPECT_EQ(fixture.printed(), (Lines{"finished"})) << form;
    }
}

TEST_F(IhoSaveTest, APieceCountThatDiffersFailsTheLoad) {
    playHalfway();
    const std::string bytes = binarySave();
    const std::filesystem::path profile = xmlSave();
    for (int form = 0; form < 2; ++form) {
        start();
        // The chest lost the spring's second piece since the save was made.
        item("spring")->pieces.pop_back();
        if (form == 0) {
            EXPECT_FALSE(readBinary(bytes));
        } else {
            EXPECT_FALSE(readXml(profile));
        }
    }
    // A cut file fails too, without harm.
    start();
    // With 20 bytes missing at the end, the tag and name can still be read, so it is the scene's
    // own reading that has to report the failure.
    EXPECT_FALSE(readBinary(bytes.substr(0, bytes.size() - 20)));
}

} // namespace

namespace {

// The demo's garden: the chest's gear lies in three pieces (one under the lid) and its spring in
// two; the shed is searched by six silhouettes.
TEST(IhoDemo, TheGardenChestAndShedAreBuiltFromTheirPictures) {
    ContentFixture fixture;
    fixture.useDemoData();
    fixture.write("data/content.cfg", "main=chapter1\ncommon=shared\n");
    fixture.startEngine();
    HoContent& chapter = fixture.current();
    auto* chest = dynamic_cast<HoSceneIho*>(chapter.scenes().findScene(HoEngine::intern("garden_iho_chest")));
    ASSERT_NE(chest, nullptr);
    ASSERT_NE(chest->findElement("sil_gear"), nullptr);
    ASSERT_EQ(chest->itemList().size(), 2u);
    EXPECT_EQ(chest->findItem("gear")->pieceList().size(), 3u);
    EXPECT_EQ(chest->findItem("spring")->pieceList().size(), 2u);
    HoScene* shed = chapter.scenes().findScene(HoEngine::intern("garden_ho_shed"));
    ASSERT_NE(shed, nullptr);
    EXPECT_TRUE(shed->isHo);
    int silhouettes = 0;
    // Adds one for each silhouette found, so a failure shows how many of the six are there.
    for (const char* name : {"pot", "can", "rake", "glove", "bucket", "seeds"})
        silhouettes += shed->findElement((std::string("sil_") + name).c_str()) != nullptr;
    EXPECT_EQ(silhouettes, 6);
}

} // namespace

// The take hook (script of the game) reloads the piece-collecting scene while the strip walks its
// items: the reload waits until the strip's update returns, then happens in the same step. The
// same reload from the game's code outside the strip is the control: at once.
TEST_F(IhoTest, AReloadFromTheTakeHookWaitsForTheStripsUpdate) {
    HoScriptContext* game = content->scenes().gameScene()->scriptContext();
    // The hook has the same name as the one from game.script, and the line "after" in the output
    // shows that this version is the one that runs. It is parsed into the top block first and
    // bound afterwards.
    game->parseText("fun on_take_inventory_item %i {\n print took\n goto_clean garden_iho_chest\n print after\n}\n",
                    game->topBlock(), "test", false);
    game->bind();
    content->host().restoreSceneRoles({&chest(), &chest()});
    complete("gear");
    steps(25);
    HoInventoryIhoItem* gear = item("gear");
    content->input().placePointer(EValue::readNumber(&gear->transform.x), EValue::readNumber(&gear->transform.y));
    content->input().record().click = true;
    steps(1);
    content->input().record().click = false;
    EXPECT_EQ(fixture.printed(), (Lines{"took", "after"}));
    // A reload builds new items, so a different address is the sign that it happened. The old
    // pointer is only compared from here on and must not be followed.
    EXPECT_NE(item("gear"), gear) << "reloaded when the strip's update returned";
    EXPECT_EQ(content->input().record().heldItem, nullptr);
    steps(3);

    HoInventoryIhoItem* again = item("gear");
    // Here no strip update is running. The statement after goto_clean still prints, and the items
    // have already been replaced when the call returns, without a further step.
    fixture.runInScene(*content->scenes().gameScene(), "print one\ngoto_clean garden_iho_chest\nprint two");
    EXPECT_EQ(fixture.printed(), (Lines{"one", "two"}));
    EXPECT_NE(item("gear"), again);
}

// A hint search asks the scene's tasks in hint mode: an "on_hint" block that would reload the
// scene offers its task and its statements do not run, so the items stay as the search walks.
TEST_F(IhoTest, AnOnHintBlockThatReloadsTheSceneDoesNotRunInTheHintSearch) {
    HoScriptContext* context = chest().scriptContext();
    context->parseText(
        "task hint_reload $target_chest {\n on_hint {\n print reloading\n goto_clean garden_iho_chest\n }\n}\n"
        "init {\n enable @hint_reload\n}\n",
        context->topBlock(), "test", false);
    context->bind();
    // The scene was loaded before this text was added, so its init block has to be run by hand to
    // enable the new task.
    context->runInit();
    content->host().restoreSceneRoles({&chest(), &chest()});
    fixture.printed();
    HoInventoryIhoItem* gear = item("gear");
    content->hints().requestHint();
    EXPECT_EQ(content->host().ownHintTasks.count(), 1) << "the search asked the task";
    content->hints().requestGlitterHint();
    // Two updates give a reload that was merely put off the chance to happen, so the unchanged
    // item below rules out a delayed one as well.
    steps(2);
    EXPECT_EQ(fixture.printed(), Lines{});
    EXPECT_EQ(item("gear"), gear);
}
