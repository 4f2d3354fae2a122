/*
 * Saves a scene after simulated play and restores it into fresh ones, through both the binary and
 * the XML archive, to check what is kept, what is left out and how bad input ends. One world is
 * changed by hand, written, and read back into others built from the same fixture folder, so a
 * difference from the fixture must have come through the save. The binary form has to be read
 * strictly in step, while XML can pass over names it doesn't know. Further tests cover finishing
 * pending animations, fades and delayed closures in order of time, and a lazy scene that restores
 * itself when first used.
 */
#include "SceneObjects/Scene/HoScene.h"

#include "Core/Base/Names/HoNames.h"
#include "Core/Saves/HoBinaryArchive.h"
#include "Core/Saves/HoSaveDocument.h"
#include "Core/Saves/HoXmlArchive.h"
#include "Platform/System/KLog.h"
#include "SceneSaveFixture.h"
#include "Script/Runtime/HoScriptClosure.h"
#include "Script/Runtime/HoScriptContext.h"
#include "Script/Runtime/HoScriptFinish.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace {

// Relative to the repository, the file layer's base while a test reads the fixtures.
const char* fixtureFolder() {
    return gameNames().intern("tests/SceneObjects/fixtures/saves");
}

// The scene "hall": a lamp, a chair, a box and the group "crop_window" that clips the box by
// the element of that name. The scripts' records are made directly in its context.
struct World {
    // Building order counts: the folder is set before the backdrop and settings are read from it,
    // and the group is looked up once they have made it.
    World() : hall(host.addScene("hall")) {
        hall.folder = fixtureFolder();
        hall.setupBackdrop();
        hall.applySettings();
        window = hall.findGroup("crop_window");
    }
    ESceneElement* element(const char* name) { return hall.findElement(name); }
    HoScriptContext& context() { return *hall.scriptContext(); }
    // Gives null for a variable that doesn't exist instead of creating it, so a test can tell "not
    // saved" from "saved without a value".
    EValue* variable(const char* name) {
        HoScriptVariable* found = context().findVariable(gameNames().intern(name));
        return found ? found->value : nullptr;
    }

    // Declaration order is needed here: the base folder and the host must exist before hall is
    // bound to a scene made by host.addScene.
    testsupport::BaseFolder base{testsupport::sourceDir()};
    FakeSceneHost host;
    SceneSaveResolver resolver{host};
    HoScene& hall;
    ESceneGroup* window;
};

// What play changed in the saved world: the lamp and box touched (the box not to be saved),
// a score, two function variables, a task, three signals and the window group's members.
void play(World& w) {
    w.element("lamp")->touched = true;
    w.element("lamp")->visible = false;
    w.element("lamp")->findProperty("mood", true)->value.setNumber(7);
    w.element("box")->touched = true;
    // The box is touched and hidden like the lamp, so this setting is the one reason for it to be
    // left out. A loaded box that is still visible proves the point.
    w.element("box")->noSerialize.setNumber(1);
    w.element("box")->visible = false;
    HoScriptContext& c = w.context();
    c.findOrCreateVariable("score")->value->setNumber(5);
    c.findOrCreateVariable("hashed")->value->setFunction(c.findOrCreateFunction("__hash__1"));
    // The name contains "hash" but not the "__hash__" of the one above, so it has to survive the
    // save.
    c.findOrCreateVariable("rehash")->value->setFunction(c.findOrCreateFunction("rehash_fn"));
    HoScriptTask* task = c.findOrCreateTask("open_door");
    task->state = kTaskCompleted;
    task->properties.findOrCreate(gameNames().intern("tries"), true)->value.setNumber(3);
    c.findOrCreateSignal("bell")->delay = 30;
    c.findOrCreateSignal("rung")->pending = 1;
    // Created with neither a delay nor a pending count, which makes it the idle signal that the
    // save must leave out.
    c.findOrCreateSignal("quiet");
    // The member list is edited directly below, so the flag has to be set by hand.
    w.window->changed = true;
    w.window->members.clear();
    w.window->members.append(w.element("chair"));
    w.window->members.append(w.element("lamp"));
}

// The version can be lowered to produce an older layout; one test asks for 9.
std::string writeBinary(World& w, int32_t version = HoBinaryArchive::kVersion) {
    HoBinaryArchive writer(&w.resolver);
    writer.beginWrite(version);
    EXPECT_TRUE(w.hall.serializeBinary(writer));
    return writer.bytes();
}

// Reads a scene's records as the content set does: "S" and the name first.
bool readBinary(World& w, const std::string& bytes) {
    HoBinaryArchive reader(&w.resolver);
    EXPECT_TRUE(reader.openReadBytes(bytes));
    uint8_t tag = 0;
    const char* name = nullptr;
    // Writing and reading are not symmetrical. When it writes, serializeBinary puts out the tag
    // and the name itself; when it reads, it expects the caller to have consumed them, so this
    // must happen before the call below.
    EXPECT_TRUE(reader.transferBytes(&tag, 1) && reader.transferString(name));
    EXPECT_EQ(tag, 'S');
    EXPECT_STREQ(name, "hall");
    return w.hall.serializeBinary(reader);
}

// The scene's XML node, printed.
std::string writeXml(World& w, pugi::xml_document& document) {
    HoXmlArchive writer(&w.resolver);
    // The path doesn't matter because save() is never called; the document is taken from memory.
    writer.beginSave("unused");
    EXPECT_TRUE(writer.serializeScene(w.hall, "hall"));
    // Makes a copy, so the result stays valid when the writer goes out of scope.
    document.reset(writer.globalDocument());
    return printSaveDocument(document);
}

void readXml(World& w, const pugi::xml_document& document) {
    HoXmlArchive reader(&w.resolver);
    reader.globalDocument().reset(document);
    // The scene's node is the first child of the global document, and serializeScene starts from
    // the current node.
    reader.setCurrentNode(reader.globalDocument().first_child());
    EXPECT_TRUE(reader.serializeScene(w.hall, "hall"));
}

void loadBothWays(World& saved, World& binary, World& xml) {
    EXPECT_TRUE(readBinary(binary, writeBinary(saved)));
    pugi::xml_document document;
    writeXml(saved, document);
    readXml(xml, document);
}

} // namespace

TEST(SceneSave, ASaveKeepsWhatPlayChanged) {
    World saved, binary, xml;
    play(saved);
    loadBothWays(saved, binary, xml);
    // Both forms have to pass the same checks; the name of the form is added to each message to
    // tell failures apart.
    for (World* loaded : {&binary, &xml}) {
        const char* form = loaded == &binary ? "binary" : "xml";
        EXPECT_FALSE(loaded->element("lamp")->visible) << form;
        EXPECT_EQ(loaded->element("lamp")->findProperty("mood", false)->value.number(), 7) << form;
        EXPECT_TRUE(loaded->element("box")->visible) << form << ": no_serialize 1 is never saved";
        EXPECT_FALSE(loaded->element("chair")->touched) << form << ": untouched elements are not saved";
        ASSERT_NE(loaded->variable("score"), nullptr) << form;
        EXPECT_EQ(loaded->variable("score")->number(), 5) << form;
        EXPECT_EQ(loaded->variable("hashed"), nullptr) << form << ": a __hash__ function is rebuilt, not saved";
        ASSERT_NE(loaded->variable("rehash"), nullptr) << form;
        EXPECT_STREQ(loaded->variable("rehash")->asFunction()->name, "rehash_fn") << form;
        HoScriptTask* task = loaded->context().findOrCreateTask("open_door");
        EXPECT_EQ(task->state, kTaskCompleted) << form;
        HoScriptContext& c = loaded->context();
        EXPECT_EQ(c.findOrCreateSignal("bell")->delay, 30) << form;
        EXPECT_EQ(c.findOrCreateSignal("rung")->pending, 1) << form;
        // Uses find, because findOrCreateSignal would make the very signal whose absence is being
        // checked.
        EXPECT_EQ(c.signals().find(gameNames().intern("quiet")), nullptr) << form << ": an idle signal is not saved";

        // The group holds exactly the saved members in order, stays changed, and its crop
        // links moved from the old member to the restored ones.
        ESceneGroup* window = loaded->window;
        ASSERT_EQ(window->members.count(), 2) << form;
        EXPECT_EQ(window->members[0], loaded->element("chair")) << form;
        EXPECT_EQ(window->members[1], loaded->element("lamp")) << form;
        EXPECT_TRUE(window->changed) << form;
        // The box was a member in the fixture and isn't one in the save, so its crop link must be
        // cleared. The chair has joined the group and gets the link.
        EXPECT_EQ(loaded->element("box")->cropElement, nullptr) << form;
        EXPECT_EQ(loaded->element("chair")->cropElement, loaded->element("crop_window")) << form;
    }
    // Task properties travel only in binary.
    ENamedValue* tries = binary.context().findOrCreateTask("open_door")->properties.findOrCreate(
        gameNames().intern("tries"), false);
    ASSERT_NE(tries, nullptr);
    EXPECT_EQ(tries->value.number(), 3);
}

TEST(SceneSave, BinaryRestoreStopsAtWhatItCannotReadInStep) {
    World saved;
    play(saved);
    {
        World renamed;
        // The name changes in the reading world alone. The saved record for "lamp" then matches no
        // element, and since its length isn't stored, the reader can't find where the next record
        // begins and has to give up.
        renamed.element("lamp")->name = gameNames().intern("lantern");
        KLog::clear();
        EXPECT_FALSE(readBinary(renamed, writeBinary(saved))) << "an element record has no length to skip";
    }
    {
        // A stream with a tag no writer makes, then a record the reader must not take for a tag.
        HoBinaryArchive writer(&saved.resolver);
        writer.beginWrite();
        const char* name = "hall";
        const char* score = "score";
        // The stream becomes S, "hall", Q, V, "score", X. The reader must stop at Q: if it went
        // on, V and the name after it would create the variable "score", which the last check
        // rules out.
        uint8_t tags[] = {'S', 'Q', 'V', 'X'};
        writer.transferBytes(&tags[0], 1);
        writer.transferString(name);
        writer.transferBytes(&tags[1], 1);
        writer.transferBytes(&tags[2], 1);
        writer.transferString(score);
        writer.transferBytes(&tags[3], 1);
        World loaded;
        KLog::clear();
        EXPECT_FALSE(readBinary(loaded, writer.bytes()));
        EXPECT_NE(KLog::contents().find("Unknown serialization type"), std::string::npos);
        EXPECT_EQ(loaded.variable("score"), nullptr);
    }
    {
        // Version 9 files hold variable names only, and no element state.
        World loaded;
        EXPECT_TRUE(readBinary(loaded, writeBinary(saved, 9)));
        ASSERT_NE(loaded.variable("score"), nullptr);
        // The variable exists, because its name was in the file, but it has no value. The lamp
        // stays visible for the same reason: the old layout carries no element state.
        EXPECT_EQ(loaded.variable("score")->kind(), vtNone);
        EXPECT_TRUE(loaded.element("lamp")->visible);
    }
    {
        // Cut anywhere, a save gives false and keeps the engine up.
        const std::string bytes = writeBinary(saved);
        // Tries prefixes of 12, 19, 26 bytes and so on, stopping short of the full size, which
        // would load properly. Each needs a new world, since a failed restore may already have
        // changed part of the scene.
        for (size_t size = 12; size < bytes.size(); size += 7) {
            World loaded;
            HoBinaryArchive reader(&loaded.resolver);
            uint8_t tag = 0;
            const char* name = nullptr;
            // The && chain stops at the first step that fails, so a cut in the header is accepted
            // as well as one in the records.
            EXPECT_FALSE(reader.openReadBytes(bytes.substr(0, size)) && reader.transferBytes(&tag, 1) &&
                         reader.transferString(name) && loaded.hall.serializeBinary(reader))
                << size;
        }
    }
}

TEST(SceneSave, XmlSkipsUnknownElementsAndGroupsAndMakesScriptRecords) {
    World saved;
    play(saved);
    pugi::xml_document document;
    const std::string text = writeXml(saved, document);
    // The quotes make this match a whole attribute value, not a longer name that contains the
    // word.
    EXPECT_EQ(text.find("\"box\""), std::string::npos);
    EXPECT_EQ(text.find("quiet"), std::string::npos);

    FakeSceneHost host;
    // No folder and no settings: the scene has none of the saved elements or groups, so their
    // nodes must be skipped while the script records are created from scratch.
    HoScene& bare = host.addScene("hall");
    SceneSaveResolver resolver(host);
    HoXmlArchive reader(&resolver);
    reader.globalDocument().reset(document);
    reader.setCurrentNode(reader.globalDocument().first_child());
    EXPECT_TRUE(reader.serializeScene(bare, "hall"));
    HoScriptContext& c = *bare.scriptContext();
    EXPECT_NE(c.findVariable(gameNames().intern("score")), nullptr);
    EXPECT_NE(c.tasks().find(gameNames().intern("open_door")), nullptr);
    EXPECT_EQ(c.findOrCreateSignal("bell")->delay, 30);
}

// A scene that records the closures it is handed to run, over closures the test owns.
struct PendingStage {
    // Every run schedules another delayed closure when rescheduling is set.
    struct Scene : RecordingScene {
        Scene(HoSceneHost* host, PendingStage& stage) : RecordingScene(host), stage(stage) {}
        void runClosure(HoScriptClosure* closure) override {
            RecordingScene::runClosure(closure);
            // Checked after the base class has recorded the run, so a rescheduled closure appears
            // in the list before its successor is queued.
            if (stage.rescheduling)
                scriptContext()->addDelayedClosure(stage.closure(), 1);
        }
        // The context would otherwise delete closures that belong to the stage's deque. Taking one
        // out leaves a gap and not a shorter list, so the index stays valid during the loop, and
        // the gaps are closed once at the end.
        ~Scene() override {
            // The stage's, not the context's.
            for (int i = 0; i < scriptContext()->delayedCount(); ++i)
                scriptContext()->takeDelayedClosure(i);
            scriptContext()->closeDelayedGaps();
        }
        PendingStage& stage;
    };

    PendingStage() {
        // Pushed into the host's list directly, because the scene has to be of the derived type
        // that overrides runClosure.
        host.scenes.push_back(std::make_unique<Scene>(&host, *this));
        scene = static_cast<Scene*>(host.scenes.back().get());
    }
    // The pointers stay valid as more closures are added, because a deque doesn't move its
    // elements when it grows at the end; a vector would.
    HoScriptClosure* closure() { return &closures.emplace_back(scene->scriptContext(), nullptr, nullptr); }

    std::deque<HoScriptClosure> closures; // outlives the scene
    FakeSceneHost host;
    Scene* scene = nullptr;
    bool rescheduling = false;
};

TEST(SceneSave, PendingActionsFinishNearestFirst) {
    PendingStage stage;
    auto& scene = *stage.scene;
    std::map<int32_t, HoScriptClosure*> byFrames;
    // Timed animations of 30, 10 and 20 ticks (frames count down from 0 a tick a frame).
    for (int32_t frames : {30, 10, 20}) {
        ESceneElement& element = addElement(scene, ("e" + std::to_string(frames)).c_str());
        // With frames counting down from 0 by one a tick, a target of -10 is reached after 10
        // ticks. The elements are created in the order 30, 10, 20, so running 10, 20, 30 can't be
        // creation order.
        element.animateTo = -frames;
        element.completionClosure = byFrames[frames] = stage.closure();
    }
    EXPECT_TRUE(scene.hasPendingActions());
    EXPECT_EQ(scene.finishPendingActions(), 3);
    EXPECT_EQ(scene.ran, (std::vector<HoScriptClosure*>{byFrames[10], byFrames[20], byFrames[30]}));
    EXPECT_FALSE(scene.hasPendingActions());

    // A fade's closure waits a round among the delayed closures; a fade without one just ends.
    scene.ran.clear();
    ESceneElement& fading = addElement(scene, "fading");
    HoScriptClosure* faded = stage.closure();
    fading.setVisible(false, 10, false, faded);
    ESceneElement& plain = addElement(scene, "plain");
    plain.setVisible(false, 50, false, nullptr);
    ESceneElement& near = addElement(scene, "near");
    near.animateTo = -5;
    HoScriptClosure* nearer = stage.closure();
    near.completionClosure = nearer;
    // Three actions are counted although two closures run. The 5 tick animation comes before the
    // 10 tick fade even though its element was added last.
    EXPECT_EQ(scene.finishPendingActions(), 3);
    EXPECT_EQ(scene.ran, (std::vector<HoScriptClosure*>{nearer, faded}));
    EXPECT_FALSE(fading.visible);
    EXPECT_FALSE(plain.visible);
    EXPECT_EQ(scene.scriptContext()->delayedCount(), 0);
}

// A round a tick: the rounds due within the horizon run, and the next waits with its time.
TEST(SceneSave, AClosureThatReschedulesItselfRunsUpToTheHorizonAndItsNextRoundWaits) {
    PendingStage stage;
    stage.rescheduling = true;
    stage.scene->scriptContext()->addDelayedClosure(stage.closure(), 1);
    // Without a limit this would never end, as each run queues another. Round k falls due at tick
    // k, so kHorizon rounds run and the next is left with a delay of kHorizon + 1, marked as
    // ahead. That mark goes with the 0 returned by the second call.
    EXPECT_EQ(stage.scene->finishPendingActions(), HoScriptFinish::kHorizon);
    ASSERT_EQ(stage.scene->scriptContext()->delayedCount(), 1);
    EXPECT_EQ(stage.scene->scriptContext()->delayedClosures()[0]->delay, HoScriptFinish::kHorizon + 1);
    EXPECT_TRUE(stage.scene->scriptContext()->delayedClosures()[0]->ahead);
    EXPECT_EQ(stage.scene->finishPendingActions(), 0) << "a later finish leaves it to its time";
}

TEST(SceneSave, ALazySceneRestoresItselfFromItsDocumentWhenSetUp) {
    // Declared outside the block below, so the saved files are still there when the second half
    // loads them, after the world that wrote them is gone.
    testsupport::TempDir profile;
    {
        World saved;
        play(saved);
        HoXmlArchive archive(&saved.resolver);
        archive.beginSave(profile.path().string());
        // Points the archive at the scene's own document, so that the scene isn't written into the
        // global one. The lazy restore later reads from that document.
        archive.setCurrentNode(*archive.sceneDocument("hall"));
        archive.serializeScene(saved.hall, "hall");
        EXPECT_TRUE(archive.save());
        EXPECT_EQ(saved.resolver.written, (std::vector<bool>{true, true}));
    }
    testsupport::BaseFolder base(testsupport::sourceDir());
    FakeSceneHost host;
    host.lazy = true;
    HoScene& hall = host.addScene("hall");
    hall.folder = fixtureFolder();
    SceneSaveResolver resolver(host);
    HoXmlArchive archive(&resolver);
    archive.load(profile.path().string(), false);
    // Has to be in place before anything uses the scene, because the findElement call on the next
    // line sets it up and restores it in one go.
    host.xmlArchive = &archive;
    ASSERT_NE(hall.findElement("lamp"), nullptr) << "the first use sets the scene up";
    EXPECT_FALSE(hall.findElement("lamp")->visible);
    EXPECT_EQ(hall.findVariable("score")->value->number(), 5);
    EXPECT_FALSE(archive.sceneDocument("hall")->first_child()) << "the document is emptied";
}
