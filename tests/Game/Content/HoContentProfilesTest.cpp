#include "ContentFixture.h"

#include "Core/App/HoEngine.h"
#include "Core/Base/Names/HoNames.h"
#include "Core/Saves/HoBinaryArchive.h"
#include "Core/Saves/HoSaveDocument.h"
#include "Core/Saves/HoSaveJob.h"
#include "Game/Content/HoContent.h"
#include "Game/Content/Natives/HoContentNativeCallbacks.h"
#include "Platform/Files/KZipWriter.h"
#include "Platform/System/KLog.h"
#include "Platform/System/KSystem.h"
#include "SceneObjects/Scene/HoScene.h"
#include "Script/Runtime/ETaskInfo.h"
#include "Script/Runtime/HoScriptContext.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A game with a "main" set (which never saves) and a "chapter" set over the same folder: two
// gameplay locations. The state folder is the test's own.
class ProfilesTest : public ::testing::Test {
protected:
    void SetUp() override { start(""); }

    void start(const std::string& extraConfig) {
        state = KSystem::makeStateFolder("Company", "ProfilesTest");
        ASSERT_FALSE(state.empty());
        fixture.write("data/content.cfg", contentList);
        fixture.write("data/game.cfg", "scenes.paths.gameplay=scenes/\nscenes.transition.camera_zoom=0\n" + extraConfig);
        fixture.write("data/c/scenes.cfg", "data/c/scenes/hall/hall\ndata/c/scenes/garden/garden\n");
        fixture.write("data/game.script", "fun on_corrupted_profiles_list {\n print corrupted list\n}\n");
        engine = &fixture.startEngine();
    }

    // A chapter set of its own (or another set over the same folder), in its hall.
    std::unique_ptr<HoContent> chapter(const char* setName = "chapter") {
        auto set = std::make_unique<HoContent>(engine, "c", setName);
        set->init();
        set->transition().gotoScene(set->scenes().findScene("hall"), nullptr);
        for (int i = 0; i < 1000 && (set->transitionState != kTransitionNone || !set->scenes().activeScene()); ++i)
            set->tick();
        return set;
    }

    // A chapter set whose profile 1, "Ann", has saved twice (a save and its backup).
    std::unique_ptr<HoContent> annSavedTwice() {
        auto set = chapter();
        name(*set, 1, "Ann");
        select(*set, 1);
        set->saveGames().saveProfile(true);
        set->saveGames().saveProfile(true);
        return set;
    }

    // text lives as long as the test (a cell borrows its text).
    static void name(HoContent& set, int slot, const char* text) {
        const_cast<EValue*>(set.profiles().profileName(slot))->setText(text);
    }
    static void select(HoContent& set, int slot) { set.scriptState().profileIndexCell->setNumber(float(slot)); }
    void call(HoContent& set, const std::string& line) { fixture.runInScene(*set.scenes().gameScene(), "call " + line); }
    static float gameNumber(HoContent& set, const char* variable) {
        return set.scenes().gameScene()->scriptContext()->findOrCreateVariable(variable)->value->number();
    }

    // The running "main" set, with the saved profiles read again, in its hall.
    HoContent& mainInHall() {
        HoContent& main = fixture.current();
        main.reloadProfiles();
        main.chooseActiveScene();
        main.transition().gotoScene(main.scenes().findScene("hall"), nullptr);
        for (int i = 0; i < 500 && main.transitionState != kTransitionNone; ++i)
            main.tick();
        return main;
    }
    int mainSignal(const char* signalName) {
        return fixture.current().scenes().activeScene()->scriptContext()->findOrCreateSignal(signalName)->pending;
    }

    // Deleting profiles never leaves the current slot empty while a profile is left: a later
    // current profile follows its store down, a deleted current one gives way to the first left,
    // and a list written with an empty current slot comes back on the first profile. A name that
    // can name no file is refused like a taken one.
    void checkTheCurrentProfileStaysReachable() {
        auto set = chapter();
        name(*set, 1, "Ann");
        name(*set, 2, "Bo");
        name(*set, 3, "Cy");
        select(*set, 3);
        call(*set, "delete_profile 1");
        EXPECT_EQ(set->profiles().profileSlot(), 2);
        EXPECT_STREQ(set->profiles().profileName(2)->text(), "Cy");
        call(*set, "delete_profile");
        EXPECT_EQ(set->profiles().profileSlot(), 1);
        EXPECT_STREQ(set->profiles().profileName(1)->text(), "Bo");
        select(*set, 4);
        set->profiles().saveProfiles();
        set.reset();
        auto again = chapter();
        EXPECT_EQ(again->profiles().profileSlot(), 1);
        EXPECT_STREQ(again->profiles().profileName(1)->text(), "Bo");
        call(*again, "reset_profile");
        EXPECT_EQ(again->profiles().profileSlot(), 0) << "no profile left";

        EValue* typed = again->scenes().gameScene()->scriptContext()->findOrCreateVariable("##typed")->value;
        const std::pair<const char*, float> names[] = {{"", 1}, {"a/b", 1}, {"..", 1}, {"Di", 0}};
        for (const auto& [text, refused] : names) {
            SCOPED_TRACE(text);
            typed->setText(text);
            call(*again, "check_profile_name ##typed");
            EXPECT_FLOAT_EQ(gameNumber(*again, "##duplicated_profile"), refused);
        }
    }

    // delete_savegame leaves nothing of the save that a load could read, also while the writer
    // still holds the last save: neither the binary file nor its backup, nor the XML folder. A
    // save kept aside as damaged stays, and check_savegame finds nothing to continue.
    void checkDeleteSavegameLeavesNothingToContinue() {
        auto set = annSavedTwice();
        set->saveGames().writer().waitIdle();
        const std::string aside =
            set->options().xmlSaves ? "profile_Ann_chapter.damaged/global.sav" : "profile_Ann_chapter.damaged.sav";
        testsupport::writeFile(file(aside), "damaged");
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        set->saveGames().writer().beforeWrite = [released](const HoSaveJob&) { released.wait(); };
        ASSERT_TRUE(set->saveGames().saveProfile(true));
        std::thread releaser([&release] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            release.set_value();
        });
        call(*set, "delete_savegame chapter");
        releaser.join();
        set->saveGames().writer().waitIdle();
        for (const char* left : {"profile_Ann_chapter.sav", "profile_Ann_chapter.bak", "profile_Ann_chapter"})
            EXPECT_FALSE(exists(left)) << left;
        EXPECT_EQ(read(aside), "damaged");
        call(*set, "check_savegame chapter");
        EXPECT_FLOAT_EQ(gameNumber(*set, "##savegame_exists"), 0);
    }

    std::string file(const std::string& name) const { return state + "/" + name; }
    bool exists(const std::string& name) const { return fs::exists(file(name)); }
    std::string read(const std::string& name) const { return testsupport::readFile(file(name)); }

    ContentFixture fixture;
    HoEngine* engine = nullptr;
    std::string state;
    std::string contentList = "main=c\nchapter=c\n";
};

TEST_F(ProfilesTest, AFirstStartHasAnEmptyListAndDeletesNothing) {
    testsupport::writeFile(file("profile_ann_chapter.sav"), "kept");
    auto set = chapter();
    EXPECT_EQ(set->profiles().profileSlot(), 0);
    for (int slot = 1; slot <= 10; ++slot)
        EXPECT_EQ(set->profiles().profileName(slot)->kind(), vtNone);
    EXPECT_TRUE(exists("profile_ann_chapter.sav"));
    EXPECT_TRUE(fixture.printed().empty());
}

TEST_F(ProfilesTest, TheListGoesToDiskAndComesBackInEverySet) {
    auto set = chapter();
    name(*set, 1, "Ann");
    name(*set, 4, "Bo");
    set->profiles().profileVariable(4, "#&stars")->value->setNumber(7);
    select(*set, 4);
    set->profiles().saveProfiles();
    EXPECT_TRUE(exists("profiles.sav"));
    EXPECT_FALSE(exists("profiles.temp"));

    auto other = chapter();
    EXPECT_EQ(other->profiles().profileSlot(), 4);
    EXPECT_STREQ(other->profiles().profileName(1)->text(), "Ann");
    EXPECT_STREQ(other->profiles().profileName(4)->text(), "Bo");
    EXPECT_EQ(other->profiles().profileName(2)->kind(), vtNone);
    EXPECT_FLOAT_EQ(other->profiles().profileVariable(4, "#&stars")->value->number(), 7);
    EXPECT_FLOAT_EQ(gameNumber(*other, "##profile_index"), 4);
    EXPECT_STREQ(other->scenes().gameScene()->scriptContext()->findVariable("##profile_name_04")->value->text(), "Bo");
    EXPECT_EQ(other->scenes().gameScene()->scriptContext()->findVariable("##profile_name_04")->saved, 0);
}

TEST_F(ProfilesTest, ADamagedListDeletesTheProfileFilesOnce) {
    testsupport::writeFile(file("profiles.sav"), "no archive at all");
    testsupport::writeFile(file("profile_ann_chapter.sav"), "a");
    testsupport::writeFile(file("profile_ann_chapter.bak"), "b");
    testsupport::writeFile(file("profile_bo/keep.sav"), "folder kept");
    testsupport::writeFile(file("options.cfg"), "kept");
    auto set = chapter();
    EXPECT_EQ(fixture.printed(), std::vector<std::string>{"corrupted list"});
    EXPECT_FLOAT_EQ(gameNumber(*set, "##profile_index"), 0);
    EXPECT_EQ(set->scriptState().profileIndexCell->kind(), vtNumber);
    EXPECT_FALSE(exists("profile_ann_chapter.sav"));
    EXPECT_FALSE(exists("profile_ann_chapter.bak"));
    EXPECT_FALSE(exists("profiles.sav"));
    EXPECT_TRUE(exists("profile_bo/keep.sav"));
    EXPECT_TRUE(exists("options.cfg"));
}

TEST_F(ProfilesTest, AListThatCannotBeOpenedDeletesNothing) {
    fs::create_directories(file("profiles.sav"));
    testsupport::writeFile(file("profile_ann_chapter.sav"), "a");
    auto set = chapter();
    EXPECT_TRUE(fixture.printed().empty());
    EXPECT_TRUE(exists("profile_ann_chapter.sav"));
    EXPECT_TRUE(KLog::contents().find("cannot open the profile list") != std::string::npos);
}

TEST_F(ProfilesTest, TwoSavesKeepTheFirstAsBackupAndLeaveNoTemporaryFile) {
    auto set = chapter();
    name(*set, 2, "Ann");
    select(*set, 2);
    ASSERT_TRUE(set->saveGames().saveProfile(true));
    const std::string first = read("profile_Ann_chapter.sav");
    EXPECT_FALSE(exists("profile_Ann_chapter.bak"));
    ASSERT_TRUE(set->saveGames().saveProfile(true));
    EXPECT_EQ(read("profile_Ann_chapter.bak"), first);
    EXPECT_NE(read("profile_Ann_chapter.sav"), first) << "each save has its own header";
    EXPECT_FALSE(exists("profile_Ann_chapter.temp"));
    EXPECT_TRUE(exists("profiles.sav")) << "a save writes the list too";
    EXPECT_TRUE(set->loadProfileFile(file("profile_Ann_chapter.sav")));
}

// A crash after any step of the replacement leaves a save that loads.
TEST_F(ProfilesTest, ASaveStoppedAfterAnyStepLeavesALoadableSave) {
    for (int stopAfter : {1, 2, 3}) {
        SCOPED_TRACE(stopAfter);
        fs::remove_all(state);
        fs::create_directories(state);
        auto set = chapter();
        name(*set, 1, "Ann");
        select(*set, 1);
        ASSERT_TRUE(set->saveGames().saveProfile(true));
        set->saveGames().setSaveStepHook([stopAfter](int step) { return step < stopAfter; });
        set->saveGames().saveProfile(true);
        set->saveGames().setSaveStepHook(nullptr);
        ASSERT_TRUE(exists("profile_Ann_chapter.sav"));
        HoBinaryArchive archive(nullptr);
        EXPECT_TRUE(archive.openRead(file("profile_Ann_chapter.sav")));
        EXPECT_TRUE(set->loadProfileFile(file("profile_Ann_chapter.sav")));
    }
}

TEST_F(ProfilesTest, ADamagedSaveGivesWayToItsBackup) {
    auto set = annSavedTwice();
    const std::string backup = read("profile_Ann_chapter.bak");
    testsupport::writeFile(file("profile_Ann_chapter.sav"), "damaged");
    EXPECT_FALSE(set->loadProfileFile(file("profile_Ann_chapter.sav")));
    EXPECT_EQ(read("profile_Ann_chapter.sav"), backup);
    EXPECT_FALSE(exists("profile_Ann_chapter.bak"));
    EXPECT_TRUE(set->loadProfileFile(file("profile_Ann_chapter.sav")));

    // Too old a save is refused the same way; with no backup the next load is a new game.
    HoBinaryArchive old(nullptr);
    ASSERT_TRUE(old.beginWrite(34));
    ASSERT_TRUE(old.openWrite(file("profile_Ann_chapter.sav")) && old.close());
    EXPECT_FALSE(set->loadProfileFile(file("profile_Ann_chapter.sav")));
    EXPECT_FALSE(exists("profile_Ann_chapter.sav"));
    EXPECT_TRUE(set->loadProfileFile(file("profile_Ann_chapter.sav")));
}

TEST_F(ProfilesTest, OnlyTheProfilesOwnSaveIsEverDeletedOrRestored) {
    auto set = annSavedTwice();
    const std::string backup = read("profile_Ann_chapter.bak");
    // A damaged quick save changes no file. The quick save is read from the state folder, never
    // from the working folder.
    testsupport::writeFile(file("quicksave.sav"), "damaged");
    call(*set, "load_quicksave");
    EXPECT_EQ(read("quicksave.sav"), "damaged");
    EXPECT_EQ(read("profile_Ann_chapter.bak"), backup);
    fs::remove(file("quicksave.sav"));
    fs::create_directories(file("quicksave.sav"));
    KLog::clear();
    call(*set, "load_quicksave");
    EXPECT_NE(KLog::contents().find("cannot open the save '" + file("quicksave.sav") + "'"), std::string::npos)
        << KLog::contents();
    // Nor does a save that cannot be opened.
    fs::remove(file("profile_Ann_chapter.sav"));
    fs::create_directories(file("profile_Ann_chapter.sav"));
    EXPECT_FALSE(set->loadProfileFile(file("profile_Ann_chapter.sav")));
    EXPECT_TRUE(fs::is_directory(file("profile_Ann_chapter.sav")));
    EXPECT_EQ(read("profile_Ann_chapter.bak"), backup);
}

TEST_F(ProfilesTest, SavesAreRefusedWhereTheGameSaysSo) {
    auto set = chapter();
    name(*set, 1, "Ann");
    EXPECT_FALSE(set->saveGames().saveProfile(true)) << "no current profile";
    select(*set, 1);
    HoScene* hall = set->scenes().findScene("hall");
    hall->findOrCreateVariable("#singleplay")->value->setNumber(1);
    EXPECT_FALSE(set->saveGames().saveProfile(true));
    EXPECT_FALSE(set->saveGames().saveProfile(false));
    hall->findOrCreateVariable("#singleplay")->value->setNumber(0);

    set->scenes().gameScene()->scriptContext()->findOrCreateVariable("##save_disabled")->value->setNumber(1);
    EXPECT_FALSE(set->saveGames().saveProfile(false));
    EXPECT_TRUE(set->saveGames().saveProfile(true)) << "a forced save goes through";
    set->scenes().gameScene()->scriptContext()->findOrCreateVariable("##save_disabled")->value->setNumber(0);

    set->miniScenes().openMiniScene(set->scenes().findScene("garden"), nullptr, false);
    EXPECT_FALSE(set->saveGames().saveProfile(false)) << "a mini scene opens";
    EXPECT_TRUE(set->saveGames().saveProfile(true));

    HoContent& main = fixture.current();
    name(main, 1, "Ann");
    select(main, 1);
    EXPECT_FALSE(main.saveGames().saveProfile(true)) << "the main content never saves";
}

// The arrival save is forced, and decided by the scene the player leaves: ##save_disabled does
// not hold it back, an arrival in a #singleplay scene saves and leaving one does not.
TEST_F(ProfilesTest, TheArrivalSaveIsDecidedByTheSceneLeft) {
    auto set = chapter();
    name(*set, 1, "Ann");
    select(*set, 1);
    set->scenes().gameScene()->scriptContext()->findOrCreateVariable("##save_disabled")->value->setNumber(1);
    auto arriveIn = [&set](const char* place) {
        set->transition().gotoScene(set->scenes().findScene(place), nullptr);
        for (int i = 0; i < 1000 && (set->transitionState != kTransitionNone || set->scenes().activeScene() !=
                                                                                      set->scenes().findScene(place));
             ++i)
            set->tick();
    };
    set->scenes().findScene("garden")->findOrCreateVariable("#singleplay")->value->setNumber(1);
    arriveIn("garden");
    EXPECT_TRUE(exists("profile_Ann_chapter.sav"));
    fs::remove(file("profile_Ann_chapter.sav"));
    arriveIn("hall");
    EXPECT_FALSE(exists("profile_Ann_chapter.sav"));
}

TEST_F(ProfilesTest, DeletingAProfileMovesTheLaterOnesDown) {
    auto set = chapter();
    const char* names[] = {"p1", "p2", "p3", "p4", "p5", "p6", "p7", "p8", "p9", "p10"};
    for (int slot = 1; slot <= 10; ++slot) {
        name(*set, slot, names[slot - 1]);
        set->profiles().profileVariable(slot, "#&level")->value->setNumber(float(slot));
        select(*set, slot);
        set->saveGames().saveProfile(true);
    }
    EXPECT_FALSE(set->profiles().deleteProfileAndShift(0));
    EXPECT_FALSE(set->profiles().deleteProfileAndShift(11));
    ASSERT_TRUE(set->profiles().deleteProfileAndShift(3));
    EXPECT_FALSE(exists("profile_p3_chapter.sav"));
    for (int slot = 3; slot <= 9; ++slot) {
        EXPECT_STREQ(set->profiles().profileName(slot)->text(), names[slot]);
        EXPECT_FLOAT_EQ(set->profiles().profileVariable(slot, "#&level")->value->number(), float(slot + 1));
    }
    EXPECT_EQ(set->profiles().profileName(10)->kind(), vtNone);
    EXPECT_EQ(set->profiles().profileVariable(10, "#&level")->value->kind(), vtNone);
    select(*set, 3);
    EXPECT_TRUE(set->loadProfileFile(set->saveGamePath(set->profiles().profileName(3))));
    EXPECT_TRUE(exists("profile_p4_chapter.sav"));
    auto again = chapter();
    EXPECT_STREQ(again->profiles().profileName(3)->text(), "p4");
}

TEST_F(ProfilesTest, NamesThatWouldLeaveTheFolderFormNoFile) {
    auto set = chapter();
    testsupport::writeFile(fixture.folder() / "evil_chapter.sav", "outside");
    for (const char* typed : {"../evil", "a/b", ".."}) {
        SCOPED_TRACE(typed);
        name(*set, 1, typed);
        select(*set, 1);
        KLog::clear();
        EXPECT_FALSE(set->saveGames().saveProfile(true));
        EXPECT_TRUE(KLog::contents().find("refused file name") != std::string::npos);
        KLog::clear();
        call(*set, "delete_savegame chapter");
        EXPECT_TRUE(KLog::contents().find("refused file name") != std::string::npos);
        EXPECT_TRUE(set->profiles().deleteProfile(1));
    }
    EXPECT_EQ(testsupport::readFile(fixture.folder() / "evil_chapter.sav"), "outside");
    std::vector<std::string> left;
    for (const auto& entry : fs::recursive_directory_iterator(fixture.folder()))
        if (entry.path().filename().string().find("profile_") == 0)
            left.push_back(entry.path().string());
    EXPECT_TRUE(left.empty());
}

TEST_F(ProfilesTest, TheEngineLoadsTheProfileIntoTheNextSet) {
    annSavedTwice();
    HoContent& main = mainInHall();
    ASSERT_NE(main.scenes().activeScene(), nullptr);
    EXPECT_EQ(main.profiles().profileSlot(), 1);
    auto signal = [this](const char* signalName) { return mainSignal(signalName); };

    engine->contentThreadMain("chapter");
    ASSERT_NE(engine->next(), nullptr);
    engine->loadProfile();
    EXPECT_EQ(signal("profile_loaded"), 1);

    // A damaged save: the backup takes its place and the set is built again, no signal.
    main.scenes().activeScene()->scriptContext()->findOrCreateSignal("profile_loaded")->pending = 0;
    testsupport::writeFile(file("profile_Ann_chapter.sav"), "damaged");
    engine->loadProfile();
    EXPECT_NE(engine->next(), nullptr);
    EXPECT_EQ(signal("corrupted_profile"), 0);
    EXPECT_EQ(signal("profile_loaded"), 0);
    engine->loadProfile();
    EXPECT_EQ(signal("profile_loaded"), 1);

    // A damaged save without a backup: the next set goes and the player is told.
    testsupport::writeFile(file("profile_Ann_chapter.sav"), "damaged");
    fs::remove(file("profile_Ann_chapter.bak"));
    engine->loadProfile();
    EXPECT_EQ(engine->next(), nullptr);
    EXPECT_EQ(signal("corrupted_profile"), 1);
}

// A damaged save whose backup is damaged too: neither is deleted, as a person may still mend
// them; each is kept aside under its own name and told in its own line, and the player is told.
TEST_F(ProfilesTest, ADamagedSaveAndItsDamagedBackupAreKeptAside) {
    annSavedTwice();
    mainInHall();
    testsupport::writeFile(file("profile_Ann_chapter.sav"), "damaged save");
    testsupport::writeFile(file("profile_Ann_chapter.bak"), "damaged backup");
    KLog::clear();
    engine->contentThreadMain("chapter");
    engine->loadProfile();
    ASSERT_NE(engine->next(), nullptr) << "the backup is read in a set built again";
    engine->loadProfile();
    EXPECT_EQ(engine->next(), nullptr);
    EXPECT_EQ(mainSignal("corrupted_profile"), 1);
    EXPECT_FALSE(exists("profile_Ann_chapter.sav"));
    EXPECT_FALSE(exists("profile_Ann_chapter.bak"));
    EXPECT_EQ(read("profile_Ann_chapter.damaged.sav"), "damaged save");
    EXPECT_EQ(read("profile_Ann_chapter.damaged.bak"), "damaged backup");
    const std::string log = KLog::contents();
    EXPECT_NE(log.find("Profiles: the save '" + file("profile_Ann_chapter.sav") + "' could not be read; it is kept as '" +
                       file("profile_Ann_chapter.damaged.sav") + "' and its backup '" + file("profile_Ann_chapter.bak") +
                       "' is read in its place"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Profiles: the backup '" + file("profile_Ann_chapter.bak") + "' could not be read either; it is "
                       "kept as '" + file("profile_Ann_chapter.damaged.bak") + "' and the game starts afresh"),
              std::string::npos)
        << log;

    // Another damaged save, with no backup, is kept beside the first, never over it.
    testsupport::writeFile(file("profile_Ann_chapter.sav"), "damaged again");
    engine->contentThreadMain("chapter");
    engine->loadProfile();
    EXPECT_EQ(engine->next(), nullptr);
    EXPECT_EQ(read("profile_Ann_chapter.damaged2.sav"), "damaged again");
    EXPECT_EQ(read("profile_Ann_chapter.damaged.sav"), "damaged save");
}

// A save naming a scene the game no longer lists is not damaged: the game changed. It and its
// backup are kept aside, the next set goes and the player is told; a new game saves afresh.
TEST_F(ProfilesTest, ASaveNamingAnUnlistedSceneIsKeptAside) {
    annSavedTwice();
    const std::string save = read("profile_Ann_chapter.sav");
    const std::string backup = read("profile_Ann_chapter.bak");
    fixture.write("data/c/scenes.cfg", "data/c/scenes/hall/hall\n");
    mainInHall();
    KLog::clear();
    engine->contentThreadMain("chapter");
    engine->loadProfile();
    EXPECT_EQ(engine->next(), nullptr);
    EXPECT_EQ(mainSignal("corrupted_profile"), 1);
    EXPECT_FALSE(exists("profile_Ann_chapter.sav"));
    EXPECT_FALSE(exists("profile_Ann_chapter.bak"));
    EXPECT_EQ(read("profile_Ann_chapter.unlisted.sav"), save);
    EXPECT_EQ(read("profile_Ann_chapter.unlisted.bak"), backup);
    EXPECT_NE(KLog::contents().find("names the scene garden, which this set does not list; it is kept as '" +
                                    file("profile_Ann_chapter.unlisted.sav") + "'"),
              std::string::npos)
        << KLog::contents();

    // A second such save is kept beside the first, never over it.
    testsupport::writeFile(file("profile_Ann_chapter.sav"), save);
    engine->contentThreadMain("chapter");
    engine->loadProfile();
    EXPECT_EQ(read("profile_Ann_chapter.unlisted2.sav"), save);
    EXPECT_EQ(read("profile_Ann_chapter.unlisted.sav"), save);
}

TEST_F(ProfilesTest, TheProfileNatives) {
    auto set = chapter();
    const char* names[] = {"p1", "p2", "p3", "p4"};
    for (int slot = 1; slot <= 4; ++slot)
        name(*set, slot, names[slot - 1]);
    select(*set, 2);
    set->saveGames().saveProfile(true);
    ASSERT_TRUE(exists("profile_p2_chapter.sav"));

    call(*set, "reset_profile 11");
    EXPECT_STREQ(set->profiles().profileName(2)->text(), "p2");
    call(*set, "reset_profile");
    EXPECT_EQ(set->profiles().profileName(2)->kind(), vtNone);
    EXPECT_STREQ(set->profiles().profileName(3)->text(), "p3") << "the others stay";
    EXPECT_FALSE(exists("profile_p2_chapter.sav"));

    select(*set, 3);
    call(*set, "delete_profile");
    EXPECT_STREQ(set->profiles().profileName(3)->text(), "p4");
    EXPECT_EQ(set->profiles().profileName(4)->kind(), vtNone);

    call(*set, "check_profile_name P4");
    EXPECT_FLOAT_EQ(gameNumber(*set, "##duplicated_profile"), 1);
    call(*set, "check_profile_name p5");
    EXPECT_FLOAT_EQ(gameNumber(*set, "##duplicated_profile"), 0);
    call(*set, "check_profile_name");
    EXPECT_FLOAT_EQ(gameNumber(*set, "##duplicated_profile"), 0);

    call(*set, "scroll_inventory 2.9");
    EXPECT_EQ(set->inventory().bar().firstVisible, 2);

    set->transitionState = kTransitionFadeOut;
    const int saves = set->saveGames().profileSaveCount();
    call(*set, "save_profile");
    EXPECT_EQ(set->saveGames().profileSaveCount(), saves) << "nothing during a fade-out";
    set->transitionState = kTransitionNone;
    call(*set, "save_profile");
    EXPECT_EQ(set->saveGames().profileSaveCount(), saves + 1);
}

TEST_F(ProfilesTest, TheCurrentProfileStaysReachable) { checkTheCurrentProfileStaysReachable(); }

TEST_F(ProfilesTest, DeleteSavegameLeavesNothingToContinue) { checkDeleteSavegameLeavesNothingToContinue(); }

// Deleting one of Ada, Bo and Cy: a later current profile follows its store down, an earlier
// one stays, and a deleted current one gives way to the first profile left; the scripts' profile
// variables are the new current profile's.
TEST_F(ProfilesTest, DeletingAProfileKeepsTheRightOneCurrent) {
    fixture.write("data/c/scenes/hall/hall.script", "fun mark {\n set #&mark 1\n}\n");
    struct Case {
        int deleted;
        int current;
        int nowCurrent;
        const char* name;
    };
    const Case cases[] = {{1, 1, 1, "Bo"}, {2, 2, 1, "Ada"}, {3, 3, 1, "Ada"}, {1, 2, 1, "Bo"},
                          {1, 3, 2, "Cy"}, {2, 3, 2, "Cy"},  {3, 1, 1, "Ada"}, {2, 1, 1, "Ada"}};
    for (const Case& c : cases) {
        SCOPED_TRACE("delete " + std::to_string(c.deleted) + " of Ada, Bo, Cy with " + std::to_string(c.current) +
                     " current");
        auto set = chapter();
        name(*set, 1, "Ada");
        name(*set, 2, "Bo");
        name(*set, 3, "Cy");
        select(*set, c.current);
        call(*set, "delete_profile " + std::to_string(c.deleted));
        EXPECT_EQ(set->profiles().profileSlot(), c.nowCurrent);
        EXPECT_STREQ(HoProfileFiles::nameText(set->profiles().profileName(set->profiles().profileSlot())), c.name);
        set->scenes().findScene("hall")->scriptContext()->findOrCreateFunction("mark")->call(false, nullptr);
        EXPECT_FLOAT_EQ(set->profiles().profileVariable(c.nowCurrent, "#&mark")->value->number(), 1)
            << "the scripts write into the current profile's store";
    }
}

// check_savegame answers as a load would: the current profile's save of the set named (without
// a name, the running set's), or the backup a load puts in its place; else a new game.
TEST_F(ProfilesTest, CheckSavegameSeesWhatALoadWouldRead) {
    auto set = chapter();
    name(*set, 1, "Ann");
    name(*set, 2, "Bo");
    select(*set, 1);
    auto saved = [&](const std::string& line) {
        call(*set, line);
        return gameNumber(*set, "##savegame_exists");
    };
    EXPECT_FLOAT_EQ(saved("check_savegame"), 0) << "nothing saved yet";
    ASSERT_TRUE(set->saveGames().saveProfile(true));
    EXPECT_FLOAT_EQ(saved("check_savegame"), 1);
    EXPECT_FLOAT_EQ(saved("check_savegame chapter"), 1);
    EXPECT_FLOAT_EQ(saved("check_savegame main"), 0) << "another set's";
    fs::rename(file("profile_Ann_chapter.sav"), file("profile_Ann_chapter.bak"));
    EXPECT_FLOAT_EQ(saved("check_savegame"), 1) << "a load puts the backup back";
    select(*set, 2);
    EXPECT_FLOAT_EQ(saved("check_savegame"), 0) << "another profile's";
    select(*set, 0);
    EXPECT_FLOAT_EQ(saved("check_savegame"), 0) << "no profile";
}

TEST_F(ProfilesTest, SelectingAProfilePointsTheScriptsAtItsStore) {
    fixture.write("data/c/scenes/hall/hall.script", "fun bump {\n set #&x 5\n}\n");
    auto set = chapter();
    call(*set, "select_profile 3");
    EXPECT_EQ(set->profiles().profileSlot(), 3);
    set->scenes().findScene("hall")->scriptContext()->findOrCreateFunction("bump")->call(false, nullptr);
    EXPECT_FLOAT_EQ(set->profiles().profileVariable(3, "#&x")->value->number(), 5);
    EXPECT_EQ(set->profiles().profileVariable(1, "#&x")->value->kind(), vtNone);
    call(*set, "select_profile 1.5");
    set->scenes().findScene("hall")->scriptContext()->findOrCreateFunction("bump")->call(false, nullptr);
    EXPECT_FLOAT_EQ(set->profiles().profileVariable(2, "#&x")->value->number(), 5) << "halves round away";
}

// A save's name is profile_<name>_<set>, so Ann's save of a set "x_chapter" would be Ann_x's
// save of chapter. A set that content.cfg does not list has no save games: check_savegame and
// delete_savegame refuse it at the calling line and touch no file.
TEST_F(ProfilesTest, AnUnlistedSetReachesNoOtherProfilesSave) {
    auto set = chapter();
    name(*set, 1, "Ann");
    name(*set, 2, "Ann_x");
    for (int slot : {2, 1}) {
        select(*set, slot);
        ASSERT_TRUE(set->saveGames().saveProfile(true));
    }
    struct Case {
        const char* line;
        float exists;   // ##savegame_exists after a check_savegame
        bool annsSave;  // profile_Ann_chapter.sav is left
        const char* told;
    };
    const Case cases[] = {
        {"check_savegame x_chapter", 0, true, "check_savegame: data/content.cfg lists no set x_chapter"},
        {"check_savegame chapter", 1, true, nullptr}, // control: a listed set
        {"delete_savegame x_chapter", 0, true, "delete_savegame: data/content.cfg lists no set x_chapter"},
        {"delete_savegame chapter", 0, false, nullptr}, // control: Ann's own save goes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        KLog::clear();
        set->scenes().gameContext()->findOrCreateVariable("##savegame_exists")->value->setNumber(0);
        call(*set, c.line);
        EXPECT_FLOAT_EQ(gameNumber(*set, "##savegame_exists"), c.exists);
        EXPECT_EQ(exists("profile_Ann_chapter.sav"), c.annsSave);
        EXPECT_TRUE(exists("profile_Ann_x_chapter.sav")) << "Ann_x's save stays";
        const std::string told = c.told ? std::string("Error in script test, line 2: ") + c.told : "Error";
        EXPECT_EQ(KLog::contents().find(told) != std::string::npos, c.told != nullptr) << KLog::contents();
    }
}

// With chapter and x_chapter both listed, "Ann" in x_chapter and "Ann_x" in chapter would be
// one file: a name that meets another profile's files so is taken, and deleting a profile of a
// list written before leaves the file the other profile shares.
class MeetingNamesTest : public ProfilesTest {
protected:
    void SetUp() override {
        contentList = "main=c\nchapter=c\nx_chapter=c\n";
        start("");
    }
};

TEST_F(MeetingNamesTest, ANameWhoseFilesMeetAnotherProfilesIsTaken) {
    auto set = chapter();
    EValue* typed = set->scenes().gameContext()->findOrCreateVariable("##typed")->value;
    struct Case {
        const char* profile; // the one profile there
        const char* typed;
        float taken;
    };
    const Case cases[] = {
        {"Ann", "Ann_x", 1}, {"Ann_x", "Ann", 1}, {"Ann", "ANN", 1},
        {"Ann", "Ann_y", 0}, // control: no listed set ends in "y_chapter"
        // File names keep their case: profile_ann_X_chapter is not profile_Ann_x_chapter.
        {"Ann", "ann_X", 0}, {"Ann_X", "ann_x_X", 0},
        {"Ann", "Bo", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " beside " + c.profile);
        name(*set, 1, c.profile);
        typed->setText(c.typed);
        call(*set, "check_profile_name ##typed");
        EXPECT_FLOAT_EQ(gameNumber(*set, "##duplicated_profile"), c.taken);
    }
}

TEST_F(MeetingNamesTest, DeletingAProfileLeavesAFileAnotherProfileShares) {
    struct Case {
        const char* deletion; // asked with Ann current
        const char* second;   // the profile of slot 2, whose chapter save is looked at
        bool stays;
    };
    const Case cases[] = {{"reset_profile 1", "Ann_x", true},
                          {"delete_savegame x_chapter", "Ann_x", true},
                          {"reset_profile 2", "Ann_y", false}}; // control: a save nobody shares goes
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deletion);
        auto set = chapter();
        name(*set, 1, "Ann");
        name(*set, 2, c.second);
        select(*set, 2);
        ASSERT_TRUE(set->saveGames().saveProfile(true));
        select(*set, 1);
        ASSERT_TRUE(set->saveGames().saveProfile(true));
        const std::string shared = std::string("profile_") + c.second + "_chapter.sav";
        call(*set, c.deletion);
        EXPECT_EQ(exists(shared), c.stays);
        fs::remove(file(shared));
        fs::remove(file("profile_Ann_chapter.sav"));
    }
}

// Save files are told apart as the file system tells them, by case too: "ann" in x_chapter and
// "Ann_X" in chapter have two files, each deleted with its own profile, while "Ann" in x_chapter
// and "Ann_x" in chapter have one, kept until both profiles are gone. The profiles come from the
// list on disk, as a list written before such names were refused brings them.
TEST_F(MeetingNamesTest, OnlyTheSameFileNameIsShared) {
    struct Case {
        const char* first;  // slot 1, which plays x_chapter
        const char* second; // slot 2, which plays chapter
        bool shared;        // the second's chapter save is the first's x_chapter save
    };
    const Case cases[] = {{"ann", "Ann_X", false}, {"Ann", "Ann_x", true}}; // control: one file
    for (const Case& c : cases) {
        SCOPED_TRACE(c.second);
        {
            auto xChapter = chapter("x_chapter");
            name(*xChapter, 1, c.first);
            name(*xChapter, 2, c.second);
            select(*xChapter, 1);
            ASSERT_TRUE(xChapter->saveGames().saveProfile(true));
            xChapter->profiles().saveProfiles();
            auto played = chapter();
            select(*played, 2);
            ASSERT_TRUE(played->saveGames().saveProfile(true));
        }
        const std::string secondsSave = std::string("profile_") + c.second + "_chapter.sav";
        ASSERT_TRUE(exists(secondsSave));
        auto set = chapter();
        KLog::clear();
        call(*set, "reset_profile 2");
        EXPECT_EQ(exists(secondsSave), c.shared);
        EXPECT_EQ(KLog::contents().find("; it stays") != std::string::npos, c.shared) << KLog::contents();
        call(*set, "reset_profile 1");
        EXPECT_FALSE(exists(secondsSave));
        name(*set, 1, c.second);
        select(*set, 1);
        call(*set, "check_savegame chapter");
        EXPECT_FLOAT_EQ(gameNumber(*set, "##savegame_exists"), 0) << "a new " << c.second << " starts anew";
        call(*set, "reset_profile 1");
    }
}

TEST(ProfileNames, CaseIsIgnoredForAsciiAndLatin1Letters) {
    EXPECT_TRUE(sameProfileName("ADA", "Ada"));
    EXPECT_TRUE(sameProfileName("\xC3\x89lise", "\xC3\xA9LISE")); // É / é
    EXPECT_FALSE(sameProfileName("\xC3\x97", "\xC3\xB7"));         // × and ÷ are no letters
    EXPECT_FALSE(sameProfileName("Ada", "Adam"));
    EXPECT_FALSE(sameProfileName(nullptr, "Ada"));
}

// The XML form: the list is a folder; saves go through the writer thread into the profile's
// folder, and a profile switch writes into the new profile's folder.
class XmlProfilesTest : public ProfilesTest {
protected:
    void SetUp() override { start("serialization.xml=1\n"); }
};

TEST_F(XmlProfilesTest, TheCurrentProfileStaysReachable) { checkTheCurrentProfileStaysReachable(); }

TEST_F(XmlProfilesTest, DeleteSavegameLeavesNothingToContinue) { checkDeleteSavegameLeavesNothingToContinue(); }

// A save asked just before a deletion in the same block is still with a writer: the deletion
// waits for it (the set's own writer, or the writer of a set kept by push_content), so the save
// is written whole and then deleted whole, and a new profile of that name finds nothing. The
// writer is held 50 ms on its first document, as a slow disk holds it.
TEST_F(XmlProfilesTest, ADeletionWaitsForWhatEveryWriterHolds) {
    struct Case {
        const char* what;
        const char* deletion;
        bool fromAnotherSet;
        bool held;
    };
    const Case cases[] = {
        {"reset_profile", "reset_profile 1", false, true},
        {"delete_profile", "delete_profile 1", false, true},
        {"reset_profile in another set", "reset_profile 1", true, true},
        {"delete_savegame in another set", "delete_savegame chapter", true, true},
        {"control: the writer done before the reset", "reset_profile 1", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto saving = chapter();
        std::unique_ptr<HoContent> other = c.fromAnotherSet ? chapter() : nullptr;
        HoContent& deleting = other ? *other : *saving;
        for (HoContent* set : {saving.get(), other.get()})
            if (set) {
                name(*set, 1, "Ann");
                select(*set, 1);
            }
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        if (c.held)
            saving->saveGames().writer().beforeWrite = [released](const HoSaveJob&) { released.wait(); };
        ASSERT_TRUE(saving->saveGames().saveProfile(true));
        if (!c.held)
            saving->saveGames().writer().waitIdle();
        std::thread releaser([&release] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            release.set_value();
        });
        KLog::clear();
        call(deleting, c.deletion);
        releaser.join();
        saving->saveGames().writer().waitIdle();
        EXPECT_FALSE(exists("profile_Ann_chapter")) << "nothing of the save is left";
        EXPECT_EQ(KLog::contents().find("Cannot write"), std::string::npos) << KLog::contents();
        name(deleting, 1, "Ann");
        select(deleting, 1);
        call(deleting, "check_savegame chapter");
        EXPECT_FLOAT_EQ(gameNumber(deleting, "##savegame_exists"), 0) << "a new Ann finds nothing";
    }
}

// An XML save is there when its folder holds the global document: without it a load starts a
// new game.
TEST_F(XmlProfilesTest, CheckSavegameLooksForTheGlobalDocument) {
    {
        auto set = chapter();
        name(*set, 1, "Ann");
        select(*set, 1);
        call(*set, "check_savegame");
        EXPECT_FLOAT_EQ(gameNumber(*set, "##savegame_exists"), 0);
        ASSERT_TRUE(set->saveGames().saveProfile(true));
    } // the writer finishes with the set
    auto set = chapter();
    call(*set, "check_savegame chapter");
    EXPECT_FLOAT_EQ(gameNumber(*set, "##savegame_exists"), 1);
    fs::remove(file("profile_Ann_chapter/global.sav"));
    call(*set, "check_savegame chapter");
    EXPECT_FLOAT_EQ(gameNumber(*set, "##savegame_exists"), 0);
}

TEST_F(XmlProfilesTest, SavesGoIntoTheCurrentProfilesFolder) {
    {
        auto set = chapter();
        name(*set, 1, "Ann");
        name(*set, 2, "Bo");
        select(*set, 1);
        ASSERT_TRUE(set->saveGames().saveProfile(true));
        select(*set, 2);
        ASSERT_TRUE(set->saveGames().saveProfile(true));
    } // the writer finishes with the set
    EXPECT_TRUE(exists("profile_Ann_chapter/global.sav"));
    EXPECT_TRUE(exists("profile_Bo_chapter/global.sav"));
    EXPECT_TRUE(exists("profiles/global.sav"));
    auto set = chapter();
    EXPECT_EQ(set->profiles().profileSlot(), 2);
    EXPECT_STREQ(set->profiles().profileName(1)->text(), "Ann");
    EXPECT_TRUE(set->loadProfileFile(file("profile_Ann_chapter")));
    ASSERT_TRUE(set->profiles().deleteProfile(1));
    EXPECT_FALSE(exists("profile_Ann_chapter"));
    EXPECT_TRUE(exists("profile_Bo_chapter/global.sav"));
}

// The list is written by the set's writer thread, not by the save's caller, and the next set
// that reads it waits for what the writer holds: here the writer is held back until a moment
// after the next set has begun to build, and the next set still reads the list saved last.
TEST_F(XmlProfilesTest, TheNextSetReadsTheListSavedLastThoughTheWriterHasNotRunYet) {
    auto set = chapter();
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    set->saveGames().writer().beforeWrite = [released](const HoSaveJob&) { released.wait(); };
    name(*set, 1, "Ann");
    name(*set, 2, "Bo");
    select(*set, 2);
    set->profiles().saveProfiles();
    call(*set, "delete_profile 2");
    EXPECT_FALSE(exists("profiles/global.sav")) << "the writer's, not written on this thread";
    std::thread releaser([&release] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        release.set_value();
    });
    auto next = chapter();
    releaser.join();
    EXPECT_EQ(next->profiles().profileSlot(), 1);
    EXPECT_EQ(next->profiles().profileName(2)->kind(), vtNone);
}

// A damaged XML save is told in one line and its folder kept aside, as the binary form keeps
// its file: nothing is left at the save's place, so the player is told at once and a new game
// saves into a fresh folder; a second damaged save is kept beside the first.
TEST_F(XmlProfilesTest, ADamagedSaveIsKeptAsideAndToldOnce) {
    annSavedTwice();
    const std::string sound = read("profile_Ann_chapter/global.sav");
    ASSERT_GT(sound.size(), 20u);
    HoContent& main = mainInHall();
    ASSERT_NE(main.scenes().activeScene(), nullptr);
    struct Case {
        const char* what;
        std::string global; // what stands in global.sav
        const char* kept;   // the folder it is kept as
    };
    ASSERT_TRUE(KZipWriter::writeSingleEntry(file("broken.zip"), "data.xml", "<CONTENT><MainScene"));
    const Case cases[] = {{"garbage", "damaged", "profile_Ann_chapter.damaged"},
                          {"cut short", sound.substr(0, sound.size() / 2), "profile_Ann_chapter.damaged2"},
                          {"no XML", read("broken.zip"), "profile_Ann_chapter.damaged3"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::writeFile(file("profile_Ann_chapter/global.sav"), c.global);
        main.scenes().activeScene()->scriptContext()->findOrCreateSignal("corrupted_profile")->pending = 0;
        KLog::clear();
        engine->contentThreadMain("chapter");
        ASSERT_NE(engine->next(), nullptr);
        engine->loadProfile();
        EXPECT_EQ(engine->next(), nullptr) << "nothing is left to build again";
        EXPECT_EQ(mainSignal("corrupted_profile"), 1);
        EXPECT_EQ(mainSignal("profile_loaded"), 0);
        EXPECT_FALSE(exists("profile_Ann_chapter"));
        EXPECT_EQ(read(std::string(c.kept) + "/global.sav"), c.global);
        const std::string log = KLog::contents();
        const std::string told = "Profiles: the save '" + file("profile_Ann_chapter") + "' could not be read";
        EXPECT_NE(log.find(told + " (global.sav "), std::string::npos) << log;
        EXPECT_NE(log.find("; it is kept as '" + file(c.kept) + "' and the game starts afresh"), std::string::npos) << log;
        EXPECT_EQ(log.find(told), log.rfind(told)) << log;
        EXPECT_EQ(log.find("Save file"), std::string::npos) << "told once, by the profile: " << log;
    }

    // A new game saves afresh and leaves the kept ones as they are.
    {
        auto set = chapter();
        ASSERT_TRUE(set->saveGames().saveProfile(true));
    } // the writer finishes with the set
    EXPECT_NE(read("profile_Ann_chapter/global.sav"), "damaged");
    EXPECT_EQ(read("profile_Ann_chapter.damaged/global.sav"), "damaged");
}

// A set without task data starts its own from its scenes' tasks: the registries hold them at
// once, the tasks keep them current, and the first save writes them.
TEST_F(XmlProfilesTest, WithoutTaskDataTheSetStartsItsOwnFromTheScenes) {
    fixture.write("data/c/scenes/hall/hall.scene", "O lamp\nW 10\nH 10\n");
    fixture.write("data/c/scenes/hall/hall.script", "task light $lamp {\n on_click 0 { }\n}\ninit {\n enable @light\n}\n");
    {
        auto set = chapter();
        const ETaskInfo* light = set->scenes().findScene("hall")->findTaskInfo(gameNames().intern("light"));
        ASSERT_NE(light, nullptr);
        EXPECT_EQ(light->states, "2");
        fixture.runInScene(*set->scenes().findScene("hall"), "complete @light");
        EXPECT_EQ(light->states, "4");
        name(*set, 1, "Ann");
        select(*set, 1);
        ASSERT_TRUE(set->saveGames().saveProfile(true));
    } // the writer finishes with the set
    pugi::xml_document saved;
    ASSERT_TRUE(loadZippedXml(saved, file("profile_Ann_chapter/tasks_data.sav")));
    const pugi::xml_node hall = saved.first_child().find_child_by_attribute("Scene", "RootSceneName", "hall");
    EXPECT_STREQ(hall.child("hall").child("Task").attribute("Name").value(), "light");
    EXPECT_STREQ(hall.child("hall").child("Task").attribute("States").value(), "4");
    EXPECT_TRUE(saved.first_child().find_child_by_attribute("Scene", "RootSceneName", "garden").child("garden"));
}

} // namespace
