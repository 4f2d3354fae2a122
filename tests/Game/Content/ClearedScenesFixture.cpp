#include "ClearedScenesFixture.h"

#include "Game/Content/HoContent.h"
#include "Game/Inventory/HoInventoryItem.h"
#include "Platform/Images/KPngWriter.h"
#include "SceneObjects/Scene/HoScene.h"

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
    game.write("data/c/scenes.cfg", "data/c/common/hud/hud\ndata/c/common/inventory_frame/inventory_frame\n"
                                    "data/c/common/inventory_plus/inventory_plus\ndata/c/scenes/room/room\n"
                                    "data/c/scenes/hall/hall\ndata/c/scenes/iho_shed/iho_shed\n"
                                    "data/c/scenes/mg_untangle/mg_untangle\ndata/c/inventory/box/box\n");
    game.write("data/c/inventory/inventory.cfg", "coin\nbox\n");
    const std::string at = "\nI pic.png\nW 40\nH 40\nX 1\nK 0 ";
    game.write("data/c/common/hud/hud.scene", "O inventory_background\nW 320\nH 40\nX 1\nK 0 160\nY 1\nK 0 220\nZ 1\nK 0 10\n"
                                              "O face_icon:pic.png" + at + "20\nY 1\nK 0 20\n");
    game.write("data/c/scenes/room/room.scene", "O lamp:pic.png" + at + "100\nY 1\nK 0 100\n"
                                                "O coin:inventory" + at + "200\nY 1\nK 0 100\nC rg\nc lamp\n");
    game.write("data/c/scenes/room/room.script", "fun hovered {\n print hovered\n}\ninit {\n}\n");
    game.write("data/c/common/hud/hud.script", "task kt {\n}\n");
    // The frames of the bar's items and of items with a close-up: a back and a counter plate.
    for (const char* frame : {"inventory_frame", "inventory_plus"})
        game.write(std::string("data/c/common/") + frame + "/" + frame + ".scene",
                   "O ROOT\nW 40\nH 40\nO frame_b:pic.png\nI pic.png\nW 60\nH 60\nO frame_c:pic.png\nI pic.png\nW 20\n"
                   "H 20\nC back\nc frame_b\nC count\nc frame_c\nC front_active\nc frame_c\nC front_inactive\nc frame_c\n");
    game.write("data/c/inventory/box/box.scene", "");
    game.write("data/c/inventory/box/box.script", "fun always_check {\n set ##checked 1\n}\n");
    game.write("data/c/scenes/iho_shed/iho_shed.scene", "O sil_key:pic.png" + at + "60\nY 1\nK 0 60\n");
    game.write("data/c/scenes/mg_untangle/mg_untangle.scene",
               "O untangle_pin_01" + at + "60\nY 1\nK 0 60\nO untangle_pin_02" + at + "160\nY 1\nK 0 60\n"
               "O untangle_string:pic.png" + at + "100\nY 1\nK 0 150\n"
               "O untangle_string_tangled:pic.png" + at + "100\nY 1\nK 0 180\n");
    game.write("data/c/scenes/hall/hall.scene", "O chest:pic.png" + at + "60\nY 1\nK 0 60\n"
                                                "O chest2:pic.png" + at + "260\nY 1\nK 0 60\n"
                                                "O sparks:sparks.particles\nI spark.png\nW 8\nH 8\nC hg\nc chest\n");
    game.write("data/c/scenes/hall/sparks.particles", "E 50\nL 1\nI spark.png 1 1 0 0 0\n");
    game.write("data/c/scenes/hall/hall.script", "fun hf {\n print hf\n}\ntask ht $chest {\n}\non hs {\n}\n"
                                                 "init {\n set $hv $chest\n}\n");
    const std::vector<uint32_t> solid(8 * 8, 0xFFFF8000u);
    for (const char* folder : {"data/c/common/hud/", "data/c/common/inventory_frame/", "data/c/common/inventory_plus/",
                               "data/c/scenes/room/", "data/c/scenes/hall/", "data/c/scenes/iho_shed/",
                               "data/c/scenes/mg_untangle/", "data/c/inventory/"})
        for (const char* name : {"pic.png", "spark.png", "box.png"})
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
    for (int i = 0; i < 1000 && (set_->transitionState != kTransitionNone || !set_->scenes().activeScene()); ++i)
        set_->tick();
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
