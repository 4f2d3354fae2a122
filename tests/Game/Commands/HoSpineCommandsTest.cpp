/*
 * Runs the sp_ script commands on a puppet skeleton written to a temporary game folder, then looks
 * at the animation state, slots, bones and reported errors. SpineRoom joins a scene stage with an
 * engine and normally loads the puppet onto the lamp. The tests then run commands in init blocks
 * and step the scene where time has to pass. The commands' answers come back through script
 * variables, and callbacks through the list that "record" fills. Skeletons have to be gone before
 * the engine, which the room's destructor sees to.
 */
#include "Core/App/HoEngine.h"
#include "Core/Graphics/HoTexture.h"
#include "Core/Media/HoSpineAtlasResource.h"
#include "Core/Resources/HoResourceManager.h"
#include "Platform/Files/KResource.h"
#include "Platform/Spine/Animation.h"
#include "Platform/Spine/AnimationState.h"
#include "Platform/Spine/Atlas.h"
#include "Platform/Spine/Skeleton.h"
#include "SceneCommandsFixture.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Spine/SpineAnimation.h"
#include "support/SpinePuppet.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using scenecommands::SceneStage;
using scenecommands::init;
using Lines = std::vector<std::string>;

namespace {

// The room with an engine and the puppet skeleton in a game folder; "sp_load lamp puppet" has
// run unless asked not to.
struct SpineRoom {
    explicit SpineRoom(bool load = true) {
        // After the scene: a scene set up under an engine looks for the engine's game.
        engine = std::make_unique<HoEngine>(nullptr);
        testsupport::writeSpinePuppet(dir.path());
        KResource::setBaseFolder(dir.path().string());
        HoSpineAtlasResource::installRuntimeHooks(nullptr);
        if (load) {
            stage.run(init("sp_load lamp puppet"));
            EXPECT_TRUE(lamp.spineLoaded);
        }
    }
    ~SpineRoom() {
        // The skeletons hold resources of the engine's manager, which goes first.
        const auto& elements = stage.scene->elements();
        // Goes through all elements, not just the lamp, since tests also put animations on others
        // by sp_copy_animation and sp_load.
        for (int i = 0; i < elements.count(); ++i)
            elements[i]->spine.reset();
    }
    SpineAnimation& animation() { return *lamp.spine; }
    // Gives the name of the animation on track 0, or an empty string when the track has no entry.
    // Needs a loaded animation, as the state is used unchecked.
    std::string playing() {
        const spine::TrackEntry* entry = lamp.spine->state->getCurrent(0);
        return entry ? entry->animation().name() : "";
    }

    testsupport::TempDir dir;
    SceneStage stage;
    ESceneElement& lamp = stage.element("lamp");
    // Declared last, so it is destroyed first, before the stage and its elements. That is why the
    // destructor body has to drop the animations itself.
    std::unique_ptr<HoEngine> engine;
};

} // namespace

TEST(HoSpineCommands, animateAnswersOneZeroOrMinusOneAndQueuesBeforeTheLoad) {
    SpineRoom room(false);
    // Put on the element by hand and not yet loaded, which gives sp_animate something to queue its
    // request on.
    room.lamp.spine = std::make_unique<SpineAnimation>("data/spine/puppet/puppet.atlas",
                                                       "data/spine/puppet/puppet.json", "room");
    room.stage.run(init("sp_animate lamp wave 1 -1 $early"));
    EXPECT_EQ(room.stage.variable("$early")->number(), 1);
    room.lamp.loadResources();
    ASSERT_TRUE(room.lamp.spineLoaded);
    room.stage.step();
    EXPECT_EQ(room.playing(), "wave") << "replayed at the first update once drawable";

    // The three answers side by side: nod exists and gives 1, an unknown name gives 0, and 7 is a
    // number and not a name and gives -1. The two failures leave nod playing.
    room.stage.runAlone(init("sp_animate lamp nod 0 -1 $found\nsp_animate lamp missing 1 -1 $missing\n"
                             "sp_animate lamp 7 1 -1 $nameless"));
    EXPECT_EQ(room.stage.variable("$found")->number(), 1);
    EXPECT_EQ(room.stage.variable("$missing")->number(), 0);
    EXPECT_EQ(room.stage.variable("$nameless")->number(), -1);
    EXPECT_EQ(room.stage.takeErrors(), (Lines{"Error: Cannot find animation: missing", "Error: There is no name"}));
    EXPECT_EQ(room.playing(), "nod");
}

TEST(HoSpineCommands, showAndHideTruthTables) {
    SpineRoom room;
    // The two commands read their flag in opposite senses. For sp_show_slot 1 or no value hides
    // and 0 shows; for sp_show_parent_slot 1 or no value shows and 0 hides, together with the
    // slots below.
    const struct {
        const char* command;
        bool hidden;
    } cases[] = {
        {"sp_show_slot lamp arm 1", true},         {"sp_show_slot lamp arm 0", false},
        {"sp_show_slot lamp arm", true},           {"sp_show_parent_slot lamp arm 1", false},
        {"sp_show_parent_slot lamp arm 0", true},  {"sp_show_parent_slot lamp arm", false},
    };
    for (const auto& c : cases) {
        // Each row starts with nothing hidden, so a row cannot pass on what the one before it
        // left.
        room.animation().hiddenSlots.clear();
        room.stage.runAlone(init(c.command));
        EXPECT_EQ(room.animation().hiddenSlots["arm"] == 1, c.hidden) << c.command;
        if (std::string(c.command).find("parent") != std::string::npos) {
            EXPECT_EQ(room.animation().hiddenSlots["hand"] == 1, c.hidden) << c.command << ": the hand hangs on the arm";
        }
    }
    // Both commands name a slot that does not exist, yet one error is expected: one of the two
    // stays silent.
    room.stage.runAlone(init("sp_show_slot lamp nothing 0\nsp_show_parent_slot lamp nothing 0"));
    EXPECT_EQ(room.stage.takeErrors(), (Lines{"Error: Cannot find slot: nothing"}));
}

TEST(HoSpineCommands, rotateSlotDefaultsToOneDegreeAndSeekSetsTheTrackTime) {
    SpineRoom room;
    room.stage.runAlone(init("sp_rotate_slot lamp arm\nsp_rotate_slot lamp nothing 5"));
    const spine::Bone& arm = room.animation().skeleton->findSlot("arm")->bone();
    // No angle was given, so the setup rotation ends exactly 1 degree above the bone's rotation.
    EXPECT_FLOAT_EQ(arm.setupRotation(), arm.rotation + 1);
    EXPECT_EQ(room.stage.takeErrors(), (Lines{"Error: Cannot find slot: nothing"}));

    // The negative seek is ignored, so the track time stays at 0.3. No step is run before the
    // check, as it would move the time on.
    room.stage.runAlone(init("sp_animate lamp wave 1\nsp_seek lamp 0.3\nsp_seek lamp -1"));
    EXPECT_FLOAT_EQ(room.animation().state->getCurrent(0)->trackTime(), 0.3f);
}

TEST(HoSpineCommands, afterAnimateKeepsOnlyTheLastBlockAndRunsItOnceTheEndIsReported) {
    SpineRoom room;
    room.stage.runAlone(init("sp_animate lamp nod 0\nsp_after_animate lamp { record first }\n"
                             "sp_after_animate lamp { record second }"));
    // 19 steps stop short of the end of nod and 29 lie past it, so the block must run somewhere in
    // the next ten.
    room.stage.step(19);
    EXPECT_TRUE(room.stage.taken().empty()) << "nod lasts 0.2 s";
    room.stage.step(10);
    EXPECT_EQ(room.stage.taken(), (Lines{"second"}));
    room.stage.step(30);
    EXPECT_TRUE(room.stage.taken().empty());
}

TEST(HoSpineCommands, afterLoopGetsThePassCountAndAfterEventTheEventsFloat) {
    SpineRoom room;
    // Defined in a run of their own, so that the later scripts can name them as &looped and &beat.
    room.stage.run("fun looped %n {\n record loop %n\n}\nfun beat %v {\n record beat %v\n}\n");
    room.stage.runAlone(init("sp_animate lamp idle 1\nsp_after_loop lamp &looped"));
    room.stage.step(105);
    EXPECT_EQ(room.stage.taken(), (Lines{"loop 1", "loop 2"}));

    // The first "beat" is the event in the skeleton, the second the script function. The event's
    // float reaches the function as its argument, recorded as 2.50.
    room.stage.runAlone(init("sp_animate lamp wave 1\nsp_after_event lamp beat &beat"));
    room.stage.step(60);
    EXPECT_EQ(room.stage.taken(), (Lines{"beat 2.50"})) << "animate cleared the loop function";
}

TEST(HoSpineCommands, unloadCopyAndFailures) {
    SpineRoom room;
    // Taken before the unload and read again after it, to watch the use count go from 1 to 0.
    auto* texture = static_cast<HoTexture*>(room.animation().atlas->pages().front()->rendererObject);
    EXPECT_EQ(texture->useCount, 1);

    ESceneElement& box = room.stage.element("box");
    room.lamp.sx.setNumber(2);
    room.stage.runAlone(init("sp_copy_animation lamp $box"));
    ASSERT_NE(box.spine, nullptr);
    EXPECT_TRUE(box.spineLoaded);
    EXPECT_TRUE(box.spine->loaded);
    // The copy takes its base scale from the lamp's sx, which was set to 2 just before.
    EXPECT_EQ(box.spine->baseScale, 2);
    EXPECT_EQ(box.renderable, nullptr);

    room.stage.runAlone(init("sp_unload lamp"));
    EXPECT_EQ(room.lamp.spine, nullptr);
    EXPECT_FALSE(room.lamp.spineLoaded);
    EXPECT_EQ(texture->useCount, 0);

    ESceneElement& cup = room.stage.element("cup");
    room.stage.runAlone(init("sp_load cup nowhere"));
    ASSERT_NE(cup.spine, nullptr) << "a failing load leaves the unloaded animation";
    EXPECT_FALSE(cup.spineLoaded);

    // Drops what the failed load reported, so the list below holds only the errors of the next
    // script.
    room.stage.takeErrors();
    // The vase has no animation, the box has the copy and the cup an unloaded one. Nine commands
    // give eight errors in the order written; the last, sp_after_animate on the cup, adds none.
    room.stage.runAlone(init("sp_mix_all vase\nsp_seek vase 1\nsp_animate vase wave\nsp_set_skin box missing\n"
                             "sp_attach_element box\nsp_attach_element box lamp\nsp_set_mix box wave\n"
                             "sp_after_event cup beat\nsp_after_animate cup { record never }"));
    EXPECT_EQ(room.stage.takeErrors(),
              (Lines{"Error: First parameter must be a spine animation", "Error: Not spine element.",
                     "Error: Something is wrong with the element", "Error: Cannot find skin: missing",
                     "Error: There is no element to attach", "Error: There is no slot defined", "Error: There is no name",
                     "Error: Spine element not ready for after event"}));
}
