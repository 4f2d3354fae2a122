#include "Match3BoardFixture.h"
#include "MiniGameFixture.h"

#include "Game/Content/HoContent.h"
#include "MiniGames/Match3Scene/HoScenesMatch3Effects.h"
#include "SceneObjects/Particles/HoParticlePools.h"
#include "Script/Runtime/HoScriptVariable.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A 3 x 3 board its script describes (row 0 refills), in a place to play that opens first.
const char* const kBoardScript = R"(fun props {
}
init {
 set &k0.background $g
 set &k0.foreground 0
 set &k0.color 1
 set &k0.type 0
 set &k0.drop_chance 10
 set &k1.background $g
 set &k1.foreground 0
 set &k1.color 2
 set &k1.type 0
 set &k1.drop_chance 10
 set #figures[0] &k0
 set #figures[1] &k1
 set &props.figures #figures
 set &props.table $table
 set &props.cols 3
 set &props.rows 3
 set &a.figure 0
 set &a.bottom -1
 set &a.top -1
 set &a.type 1
 set &b.figure 1
 set &b.bottom -1
 set &b.top -1
 set &b.type 0
 set #fields[0] &a
 set #fields[1] &a
 set #fields[2] &a
 set #fields[3] &b
 set #fields[4] &b
 set #fields[5] &a
 set #fields[6] &a
 set #fields[7] &a
 set #fields[8] &b
 set &props.fields #fields
 set &props.created 1
 set #mg_match3Properties &props
}
)";

// The save form is the parameter: false binary, true XML.
class Match3Save : public ::testing::TestWithParam<bool> {
protected:
    // With particleGem kind 1 shows the particle element "glow" (a looping effect).
    void start(bool particleGem = false) {
        game = std::make_unique<MiniGameFixture>();
        std::string sceneText = "O table\nW 30\nH 30\nX 1\nK 0 100\nY 1\nK 0 100\nO g\nW 8\nH 8\n";
        std::string script = kBoardScript;
        if (particleGem) {
            game->base.write("data/particles/glow.particles", "E 50\nC 1\nL 0.2 0.3\n");
            game->writePicture("match3_t", "dot.png", 8, 8, 0xFFFFFFFFu);
            sceneText += "O glow:glow.particles\nI dot.png\nW 8\nH 8\n";
            const std::string plain = "set &k1.background $g";
            script.replace(script.find(plain), plain.size(), "set &k1.background $glow");
        }
        game->writeScene("match3_t", sceneText, script);
        game->start({"match3_t"}, std::string("startup=match3_t\nscenes.paths.gameplay=scenes/\nserialization.xml=") +
                                      (GetParam() ? "1" : "0") + "\n");
        scene = &game->sceneAs<HoScenesMatch3>("match3_t");
    }

    std::unique_ptr<MiniGameFixture> game;
    HoScenesMatch3* scene = nullptr;
};

} // namespace

TEST_P(Match3Save, AGameSavedMidBoardLoadsTheSceneAndBuildsTheBoardAfresh) {
    start();
    game->ticks(*scene, 2);
    ASSERT_TRUE(scene->built());
    scene->destroyFigure(scene->cellAt(1, 1)->figure, false, 0);
    game->ticks(*scene, 10); // mid-destruction
    scene->findOrCreateVariable("#visits")->value->setNumber(3);
    const std::string bytes = game->saveContent(GetParam());
    game->restartAndLoad(GetParam(), bytes);
    scene = &game->sceneAs<HoScenesMatch3>("match3_t");
    scene->restoreSavedState();
    EXPECT_EQ(scene->findVariable("#visits")->value->number(), 3);
    EXPECT_FALSE(scene->built());
    game->ticks(*scene, 1);
    ASSERT_TRUE(scene->built());
    int inUse = 0;
    for (const Match3Figure& figure : scene->pool())
        inUse += figure.free ? 0 : 1;
    EXPECT_EQ(inUse, 9); // the fields' figures, nothing of the saved board
    EXPECT_FALSE(scene->cellAt(1, 1)->figure->destroying);
}

// Saved with a particle gem selected, the set goes (its board's instances back in its pools
// before they go: the sanitizer build sees no stray one) and the loaded set's board lends again,
// and gives all back when the board is reset.
TEST_P(Match3Save, AParticleGemSelectedAtTheSaveLeavesNoInstanceBehind) {
    start(true);
    game->ticks(*scene, 2);
    ASSERT_TRUE(scene->built());
    Match3Figure* gem = scene->cellAt(0, 1)->figure; // kind 1
    ASSERT_TRUE(gem->main.particles);
    scene->placeOnScreen(*gem);
    game->pointTo(gem->screenX, gem->screenY);
    game->hold(true);
    game->ticks(*scene, 1);
    ASSERT_EQ(scene->firstSelected(), gem);
    EXPECT_EQ(lentParticleInstances(*scene), 3);
    const std::string bytes = game->saveContent(GetParam());
    game->restartAndLoad(GetParam(), bytes);
    scene = &game->sceneAs<HoScenesMatch3>("match3_t");
    scene->restoreSavedState();
    EXPECT_EQ(scene->firstSelected(), nullptr);
    game->ticks(*scene, 1);
    ASSERT_TRUE(scene->built());
    HoParticlePools& pools = *game->content().particlePools();
    const int lent = lentParticleInstances(*scene);
    EXPECT_EQ(lent, 3);
    const int free = pools.freeInstances();
    scene->reset(nullptr);
    EXPECT_EQ(pools.freeInstances(), free + lent);
}

INSTANTIATE_TEST_SUITE_P(BothForms, Match3Save, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "xml" : "binary"; });
