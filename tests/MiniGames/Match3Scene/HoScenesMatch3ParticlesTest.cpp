#include "Match3BoardFixture.h"
#include "MiniGameFixture.h"

#include "Game/Content/HoContent.h"
#include "MiniGames/Match3Scene/HoScenesMatch3Effects.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Particles/HoParticleSystemInstance.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Boards whose kind 3 shows a particle element that the board's scene reads from the file
// "sparks": "glow" (looping, its "play" at 1 unless given) or "flash" (an effect that is over at
// once). The content set's pools lend the instances.
class Match3ParticleSlots : public ::testing::Test {
protected:
    void SetUp() override {
        game.base.write("data/particles/glow.particles", "E 50\nC 1\nL 0.2 0.3\n");
        game.base.write("data/particles/flash.particles", "Q 0 0 0\nE 50\n");
        game.writePicture("sparks", "dot.png", 8, 8, 0xFFFFFFFFu);
        game.writeScene("sparks",
                        "O glow:glow.particles\nI dot.png\nW 8\nH 8\nO flash:flash.particles\nI dot.png\nW 8\nH 8\n", "");
        game.start({"sparks"});
    }
    // A board of kinds 0-2 with kind 3 ('3' in the layout) showing the element of that name.
    std::unique_ptr<Match3Setup> board(const std::vector<std::string>& layout, const char* name, float play = 1) {
        freeBefore = freeInstances();
        auto setup = std::make_unique<Match3Setup>(layout, 3, 10.0f, &game.content());
        setup->scene->load("data/c/scenes/sparks", "sparks");
        ESceneElement* element = setup->scene->findElement(name);
        if (element)
            element->setup(); // as the content set sets up its scenes' elements
        EXPECT_TRUE(element && element->particleSystem && element->renderable);
        if (element)
            element->play.setNumber(play);
        setup->board->setKindBackground(setup->board->addKind(4, 0, 0), element);
        std::vector<int> kinds;
        for (const std::string& row : layout)
            for (char c : row)
                kinds.push_back(c - '0');
        setup->board->setFields(kinds);
        setup->rebuild();
        return setup;
    }
    int freeInstances() { return game.content().particlePools()->freeInstances(); }

    MiniGameFixture game;
    int freeBefore = 0; // the pools' free instances before the last board's scene took any
};

} // namespace

// Each instance goes back to the pools exactly once: lent and free always add up to the same
// number, whatever ends a slot's particles, and all are free once the scene is gone.
TEST_F(Match3ParticleSlots, EveryInstanceGoesBackOnce) {
    auto setup = board({"301", "312", "023"}, "glow");
    HoScenesMatch3& scene = *setup->scene;
    ASSERT_EQ(lentParticleInstances(scene), 3);
    const int total = freeInstances() + lentParticleInstances(scene);
    // Started with the picture and, "play" being above 0.5, full at once.
    EXPECT_GT(scene.cellAt(0, 0)->figure->main.particles->liveCount(), 0);

    for (int i = 0; i < 50; ++i) {
        scene.reset(nullptr);
        scene.tick();
        ASSERT_EQ(freeInstances() + lentParticleInstances(scene), total) << "reset " << i;
    }
    EXPECT_EQ(lentParticleInstances(scene), 3);

    // Replaced by a plain picture; released by a match (the column 0 1 2 of kind 3 is not one,
    // so destroy one figure outright).
    Match3Figure* changed = scene.cellAt(0, 0)->figure;
    scene.changeKind(*changed, 1);
    EXPECT_FALSE(changed->main.particles);
    scene.destroyFigure(scene.cellAt(0, 1)->figure, false, 0);
    setup->settle();
    EXPECT_EQ(freeInstances() + lentParticleInstances(scene), total);

    setup.reset(); // the scene goes, with the element's own instance
    EXPECT_EQ(freeInstances(), freeBefore);
}

TEST_F(Match3ParticleSlots, AFinishedEffectGoesBackAndItsFigureStaysWithoutParticles) {
    auto setup = board({"301", "120"}, "flash");
    HoScenesMatch3& scene = *setup->scene;
    const int total = freeInstances() + lentParticleInstances(scene);
    scene.tick();
    EXPECT_EQ(lentParticleInstances(scene), 0);
    EXPECT_EQ(freeInstances(), total);
    EXPECT_FALSE(scene.cellAt(0, 0)->figure->free);
}

TEST_F(Match3ParticleSlots, PlayBelowAHalfStartsEmptyAndZeroEmitsNothing) {
    auto setup = board({"30", "12"}, "glow", 0);
    HoScenesMatch3& scene = *setup->scene;
    HoParticleSystemInstance* instance = scene.cellAt(0, 0)->figure->main.particles.get();
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->liveCount(), 0);
    for (int i = 0; i < 30; ++i)
        scene.tick();
    EXPECT_EQ(instance->liveCount(), 0);
}
