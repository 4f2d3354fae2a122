#include "ContentFixture.h"

#include "Core/App/HoEngine.h"
#include "Game/Content/HoContent.h"
#include "Platform/System/KLog.h"
#include "Platform/System/KSystem.h"
#include "SceneObjects/Scene/HoScene.h"
#include "Script/Runtime/HoScriptContext.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// A story (the set "main": start, pier) and a logbook of one page (its start scene). The pier
// pushes the logbook and opens it once it is built; the page's script is the row's.
class PushPopGame {
public:
    void startStory(const std::string& pageScript) {
        const char* const backdrop = "O BACKGROUND\nW 320\nH 240\n";
        fixture.write("data/content.cfg", "main=s\nlogbook=l\n");
        fixture.write("data/game.cfg", "startup=start\nscenes.paths.gameplay=scenes/\nscenes.transition.camera_zoom=0\n");
        fixture.write("data/s/scenes.cfg", "data/s/scenes/start/start\ndata/s/scenes/pier/pier\n");
        fixture.write("data/s/scenes/start/start.scene", backdrop);
        fixture.write("data/s/scenes/start/start.script",
                      "init {\n set #visits 0\n}\non enter {\n add #visits 1\n print story start\n}\n");
        fixture.write("data/s/scenes/pier/pier.scene", backdrop);
        fixture.write("data/s/scenes/pier/pier.script", "init {\n set #count 0\n}\non enter {\n add #count 1\n print pier\n}\n"
                                                        "fun to_log {\n push_content logbook\n}\n"
                                                        "on content_loaded {\n goto\n}\n");
        fixture.write("data/l/scenes.cfg", "data/l/scenes/start/start\n");
        fixture.write("data/l/scenes/start/start.scene", backdrop);
        fixture.write("data/l/scenes/start/start.script", pageScript);
        KSystem::makeStateFolder("Company", "PushPopTest");
        engine = &fixture.startEngine();
        story = &fixture.current();
        framesUntil([&] { return atRest(*story, "start"); });
        story->transition().gotoScene(story->scenes().findScene("pier"), nullptr);
        framesUntil([&] { return atRest(*story, "pier"); });
        ASSERT_TRUE(atRest(*story, "pier"));
    }

    // The running set, at rest in the scene named.
    bool atRest(HoContent& set, const char* scene) const {
        return engine->current() == &set && set.transitionState == kTransitionNone && set.scenes().mainScene() &&
               std::string(set.scenes().mainScene()->fullName) == scene;
    }
    void framesUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 3000 && !done(); ++i) {
            fixture.frame(1);
            if (engine->buildingContent())
                KSystem::sleep(1);
        }
    }
    float number(HoContent& set, const char* scene, const char* variable) {
        return set.scenes().findScene(scene)->scriptContext()->findOrCreateVariable(variable)->value->number();
    }

    static void call(HoScene& scene, const char* function) {
        scene.scriptContext()->findOrCreateFunction(function)->call(false, nullptr);
    }

    // The pier pushes the logbook; once its page is shown, the page calls its function back.
    HoContent* pushThenGoBack() {
        call(*story->scenes().findScene("pier"), "to_log");
        framesUntil([&] {
            auto* running = static_cast<HoContent*>(engine->current());
            return running != story && atRest(*running, "start");
        });
        auto* logbook = static_cast<HoContent*>(engine->current());
        EXPECT_NE(logbook, story);
        EXPECT_STREQ(logbook->name, "logbook");
        fixture.printed();
        KLog::clear();
        call(*logbook->scenes().mainScene(), "back");
        framesUntil([&] { return engine->current() != logbook && engine->current()->transitionState == kTransitionNone; });
        return logbook;
    }

    ContentFixture fixture;
    HoEngine* engine = nullptr;
    HoContent* story = nullptr;
};

} // namespace

// pop_content brings the kept story back as it was, never built anew: its variables and the
// visits of its scenes stay. It comes in as a set that is entered comes in, at its start scene,
// unless the page's content_loaded block names the story's place with `goto <scene> <set> 1`.
// A second pop_content while the story is on its way back is refused at its line.
TEST(PushPop, APopBringsTheKeptSetBackWhereThePageSends) {
    struct Case {
        const char* what;
        const char* page; // the page's content_loaded block
        const char* back; // the page's function back
        const char* landed;
        std::vector<std::string> printed;
        float pierCount;
        float startVisits;
        std::vector<std::string> errors;
    };
    const char* const twice = "Error in script data/l/scenes/start/start.script, line 6: Pushed content is already coming back: pop_content is "
                              "asked once";
    const Case cases[] = {
        {"the page names the pier", " goto pier main 1\n", " pop_content\n", "pier", {"pier"}, 2, 1, {}},
        {"control: the page names no scene", " goto\n", " pop_content\n", "start", {"story start"}, 1, 2, {}},
        {"a second pop in the same block", " goto pier main 1\n", " pop_content\n pop_content\n", "pier", {"pier"}, 2, 1,
         {twice}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PushPopGame game;
        game.startStory(std::string("on content_loaded {\n") + c.page + "}\nfun back {\n" + c.back + "}\n");
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        game.pushThenGoBack();
        HoContent& story = *game.story;
        ASSERT_EQ(game.engine->current(), &story) << "the kept set itself";
        EXPECT_TRUE(game.atRest(story, c.landed));
        EXPECT_EQ(game.fixture.printed(), c.printed);
        EXPECT_FLOAT_EQ(game.number(story, "pier", "#count"), c.pierCount);
        EXPECT_FLOAT_EQ(game.number(story, "start", "#visits"), c.startVisits);
        EXPECT_EQ(ContentFixture::errorLines(), c.errors);
        EXPECT_EQ(game.engine->pushed(), nullptr);
    }
}
