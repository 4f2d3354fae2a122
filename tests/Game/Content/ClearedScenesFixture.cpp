#include "ClearedScenesFixture.h"

#include "Game/Content/HoContent.h"
#include "Game/Inventory/HoInventoryItem.h"
#include "Platform/Images/KPngWriter.h"
#include "SceneObjects/Scene/HoScene.h"
#include "support/SpinePuppet.h"

#include <cstdint>
#include <utility>

void ClearedScenesStage::start(const std::string& settings) {
    set_ = nullptr;
    owned_.reset();
    owned_ = std::make_unique<ContentFixture>();
    ContentFixture& game = *owned_;
    game.write("data/content.cfg", "main=c\n");
    game.write("data/game.cfg", "startup=room\nscenes.paths.gameplay=scenes/\nscenes.paths.common=common/\n"
                                "scenes.paths.inventory=inventory/\nscenes.transition.camera_zoom=0\n" +
                                    settings);
    game.write("data/c/scenes.cfg", "data/c/common/hud/hud\ndata/c/scenes/room/room\ndata/c/scenes/hall/hall\n");
    game.write("data/c/inventory/inventory.cfg", "coin\n");
    const std::string at = "\nI pic.png\nW 40\nH 40\nX 1\nK 0 ";
    // Keyed over 20 frames, so that its frame animation loops: frame 0 comes every 20 ticks.
    const std::string spinner = "\nI pic.png\nW 20\nH 20\nX 2\nK 0 300\nK 20 310\nY 1\nK 0 ";
    game.write("data/c/common/hud/hud.scene", "O inventory_background\nW 320\nH 40\nX 1\nK 0 160\nY 1\nK 0 220\nZ 1\nK 0 10\n"
                                              "O face_icon:pic.png" + at + "20\nY 1\nK 0 20\n"
                                              "O spinner:pic.png" + spinner + "20\n");
    game.write("data/c/scenes/room/room.scene", "O lamp:pic.png" + at + "100\nY 1\nK 0 100\n"
                                                "O coin:inventory" + at + "200\nY 1\nK 0 100\n"
                                                "O dial:pic.png" + spinner + "100\nC rg\nc lamp\n");
    game.write("data/c/scenes/room/room.script", "fun hovered {\n print hovered\n}\ninit {\n}\n");
    game.write("data/c/scenes/hall/hall.scene", "O chest:pic.png" + at + "60\nY 1\nK 0 60\n"
                                                "O chest2:pic.png" + at + "260\nY 1\nK 0 60\n"
                                                "O sparks:sparks.particles\nI spark.png\nW 8\nH 8\nC hg\nc chest\n");
    game.write("data/c/scenes/hall/sparks.particles", "E 50\nL 1\nI spark.png 1 1 0 0 0\n");
    game.write("data/c/scenes/hall/hall.script", "fun hf {\n print hf\n}\nfun f {\n add $count 1\n}\n"
                                                 "task ht $chest {\n}\non hs {\n}\n"
                                                 "init {\n set $hv $chest\n set $count 1\n}\n");
    // The hud's functions act in its own context on what they are given or name.
    game.write("data/c/common/hud/hud.script", "fun spin %f {\n effect_rotate $face_icon 90 5 %f %f\n}\n"
                                               "fun ramp {\n effect_tick $room:v 100 20\n}\n");
    testsupport::writeSpinePuppet(game.folder());
    const std::vector<uint32_t> solid(8 * 8, 0xFFFF8000u);
    for (const char* folder : {"data/c/common/hud/", "data/c/scenes/room/", "data/c/scenes/hall/"})
        for (const char* name : {"pic.png", "spark.png"})
            KPngWriter::writeFile((game.folder() / folder / name).string(), 8, 8, solid.data());
    game.startEngine();
    set_ = &game.current();
    settle();
    game.printed();
}

HoScene* ClearedScenesStage::scene(const char* name) { return set_->scenes().findScene(name); }

void ClearedScenesStage::walkTo(const char* name) {
    set_->transition().gotoScene(scene(name), nullptr);
    settle();
}

void ClearedScenesStage::settle() {
    for (int i = 0; i < 1000 && (set_->transitionState != kTransitionNone || !set_->scenes().activeScene()); ++i) {
        set_->tick();
        set_->render();
    }
    set_->tick();
}

void ClearedScenesStage::run(const char* sceneName, const std::string& text) {
    if (!text.empty())
        owned_->runInScene(*scene(sceneName), text);
}

void ClearedScenesStage::frames(int count) {
    std::vector<std::pair<float, float>> places{{100, 100}, {200, 100}, {160, 220}};
    if (HoInventoryItem* coin = set_->inventory().findItemNamed("coin"))
        places.emplace_back(coin->x + coin->width / 2, coin->y + coin->height / 2);
    for (const auto& [x, y] : places)
        for (int i = 0; i < count; ++i) {
            pointer_.moveTo(x, y);
            set_->tick();
            set_->render();
        }
}

std::vector<std::string> ClearedScenesStage::printed() { return owned_->printed(); }
