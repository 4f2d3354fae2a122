/*
 * Checks the scene registry: it takes ownership of scenes, finds them by full name and hands out
 * roles such as main, active and game. Setting the main or active role also writes the script
 * cells that the state points to, so the tests compare the registry's answer with the cell. A
 * fixture owns the state, the cells and the registry, and binds the cells before a test sets a
 * role. Tests on unbound cells, duplicate names, layers and clearing cover the edges.
 */
#include "Core/Base/Values/EValue.h"
#include "Core/Base/Names/HoNames.h"
#include "Game/Content/Scenes/HoContentScenes.h"
#include "SceneObjects/Scene/HoScene.h"
#include "Script/Runtime/HoScriptState.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A role list of a few bare scenes, with the role cells bound as init binds them.
struct SceneRolesFixture {
    HoScriptState state;
    // Declared before the registry, so the cells and the state outlive it on destruction.
    EValue activeCell, mainCell, rootCell;
    HoContentScenes scenes{state};

    SceneRolesFixture() {
        state.activeSceneCell = &activeCell;
        state.mainSceneCell = &mainCell;
        state.rootSceneCell = &rootCell;
    }

    // Name and parent are set before the scene is handed over. The registry then owns it, and the
    // returned raw pointer serves until clear().
    HoScene* add(const char* fullName, HoScene* parent = nullptr) {
        auto scene = std::make_unique<HoScene>(nullptr);
        scene->fullName = gameNames().intern(fullName);
        scene->parent = parent;
        return scenes.add(std::move(scene));
    }
};

TEST(ContentScenes, RolesWriteTheCellsThatNameThem) {
    SceneRolesFixture fixture;
    HoScene* room = fixture.add("roles_room");
    HoScene* closeUp = fixture.add("roles_room_zz_desk", room);

    // The close-up has room as parent, so the root cell gets room. Room has no parent, so as main
    // scene it is its own root.
    fixture.scenes.setMainScene(closeUp);
    EXPECT_EQ(fixture.scenes.mainScene(), closeUp);
    EXPECT_EQ(fixture.mainCell.asScene(), closeUp);
    EXPECT_EQ(fixture.rootCell.asScene(), room) << "a child scene's root is its parent";
    fixture.scenes.setMainScene(room);
    EXPECT_EQ(fixture.rootCell.asScene(), room);

    fixture.scenes.setActiveScene(closeUp);
    EXPECT_EQ(fixture.activeCell.asScene(), closeUp);
    fixture.scenes.setActiveScene(nullptr);
    EXPECT_EQ(fixture.scenes.activeScene(), nullptr);
    EXPECT_TRUE(fixture.activeCell.isNone()) << "no active scene leaves no scene in the cell";
}

// Here the state's cell pointers are never set, so the setters must keep the role without writing
// through them.
TEST(ContentScenes, RolesBeforeTheCellsAreBoundAreKeptAlone) {
    HoScriptState state;
    HoContentScenes scenes{state};
    HoScene* scene = scenes.add(std::make_unique<HoScene>(nullptr));
    scenes.setMainScene(scene);
    scenes.setActiveScene(scene);
    EXPECT_EQ(scenes.mainScene(), scene);
    EXPECT_EQ(scenes.activeScene(), scene);
    // A null scene is refused and not counted, so the size stays 1.
    EXPECT_EQ(scenes.add(nullptr), nullptr);
    EXPECT_EQ(scenes.size(), 1u);
}

TEST(ContentScenes, FindsRegisteredScenesByFullNameWithoutInterning) {
    SceneRolesFixture fixture;
    HoScene* first = fixture.add("find_hall");
    // A second scene under the same name is accepted, but a look-up still returns the earlier one.
    fixture.add("find_hall");
    HoScene* study = fixture.add("find_study");

    EXPECT_EQ(fixture.scenes.findScene("find_hall"), first) << "the first registered of a name";
    EXPECT_EQ(fixture.scenes.findScene("find_study"), study);
    EXPECT_EQ(fixture.scenes.findScene(nullptr), nullptr);
    EXPECT_EQ(fixture.scenes.findScene("find_never_registered"), nullptr);
    EXPECT_EQ(gameNames().findName("find_never_registered"), nullptr) << "a look-up interns nothing";
}

TEST(ContentScenes, LayersAreFoundByNameAndTheParticlesStayLoaded) {
    SceneRolesFixture fixture;
    HoScene* hud = fixture.add("hud");
    HoScene* particles = fixture.add("particles");
    // Set to true beforehand so that the check after bindLayers() shows the flag being cleared.
    particles->lazy = true;

    fixture.scenes.bindLayers();
    const HoContentLayers& layers = fixture.scenes.layers();
    EXPECT_EQ(layers.hud, hud);
    EXPECT_EQ(layers.particles, particles);
    EXPECT_EQ(layers.pointers, nullptr) << "a layer the data lacks is null";
    EXPECT_FALSE(particles->lazy);
    EXPECT_TRUE(particles->isSystem);
}

TEST(ContentScenes, ClearingForgetsEveryRole) {
    SceneRolesFixture fixture;
    HoScene* game = fixture.add("clear_game");
    fixture.add("hud");
    fixture.scenes.setGameScene(game);
    fixture.scenes.setMainScene(game);
    fixture.scenes.setActiveScene(game);
    fixture.scenes.bindLayers();

    // The scenes are destroyed with the list, so a role left behind would dangle. From here game
    // must not be dereferenced.
    fixture.scenes.clear();
    EXPECT_EQ(fixture.scenes.size(), 0u);
    EXPECT_EQ(fixture.scenes.gameScene(), nullptr);
    EXPECT_EQ(fixture.scenes.gameContext(), nullptr);
    EXPECT_EQ(fixture.scenes.mainScene(), nullptr);
    EXPECT_EQ(fixture.scenes.activeScene(), nullptr);
    EXPECT_EQ(fixture.scenes.layers().hud, nullptr);
}

} // namespace
