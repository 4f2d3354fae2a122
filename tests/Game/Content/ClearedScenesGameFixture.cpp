/*
 * Writes a complete game folder as text files and small pictures, covering the scene kinds that
 * clearing has to deal with. The scenes, item list and pictures are fixed; game.cfg and the
 * scripts vary with the caller's settings and texts. They are written by a function of their own,
 * which the full writer calls too, so a folder can be reused with new scripts without writing the
 * rest again. Object names in the scenes and scripts must agree, since the scripts refer to them
 * as $name.
 */
#include "ClearedScenesGameFixture.h"

#include "Platform/Images/KPngWriter.h"
#include "support/SpinePuppet.h"
#include "support/TestEnvironment.h"

#include <cstdint>
#include <vector>

// The folder must already hold the scenes from writeClearedScenesGame(). The same files are
// written each time, so texts of an earlier case do not linger: an empty script leaves just the
// fixed part.
void writeClearedScenesScripts(const std::filesystem::path& folder, const std::string& settings,
                               const ClearedScenesScripts& scripts) {
    auto write = [&](const char* path, const std::string& text) { testsupport::writeFile(folder / path, text); };
    // The settings are appended after the last fixed line, so they must be whole key=value lines.
    write("data/game.cfg", "startup=room\nscenes.paths.gameplay=scenes/\nscenes.paths.common=common/\n"
                           "scenes.paths.inventory=inventory/\nscenes.transition.camera_zoom=0\n" +
                               settings);
    // The hud's functions act in its own context on what they are given or name.
    write("data/c/common/hud/hud.script", "task kt {\n}\nfun spin %f {\n effect_rotate $face_icon 90 5 %f %f\n}\n"
                                          "fun ramp {\n effect_tick $room:v 100 20\n}\ninit {\n}\n" + scripts.hud);
    // roomInit lands inside the init block and may hold plain commands, while room follows the
    // closing brace and must hold top-level blocks.
    write("data/c/scenes/room/room.script",
          "fun hovered {\n print hovered\n}\ninit {\n" + scripts.roomInit + "\n}\n" + scripts.room);
    // count starts at 1 and f adds 1, so after two calls of f it is 3. $hv refers to the chest,
    // giving tests a variable that points at an object of this scene.
    write("data/c/scenes/hall/hall.script",
          "fun hf {\n print hf\n}\nfun f {\n add $count 1\n}\ntask ht $chest {\n}\non hs {\n}\n"
          "init {\n set $hv $chest\n set $hn 0\n set $count 1\n}\n" + scripts.hall);
    write("data/c/inventory/box/box.script", "fun always_check {\n set ##checked 1\n}\n" + scripts.box);
}

void writeClearedScenesGame(const std::filesystem::path& folder, const std::string& settings,
                            const ClearedScenesScripts& scripts) {
    auto write = [&](const char* path, const std::string& text) { testsupport::writeFile(folder / path, text); };
    write("data/content.cfg", "main=c\n");
    // Parents come before their children, as with room and room/zz_untangle. A scene written below
    // but left out of this list would not be part of the set.
    write("data/c/scenes.cfg", "data/c/common/hud/hud\ndata/c/common/inventory_frame/inventory_frame\n"
                               "data/c/common/inventory_plus/inventory_plus\ndata/c/scenes/room/room\n"
                               "data/c/scenes/room/zz_untangle/zz_untangle\ndata/c/scenes/hall/hall\n"
                               "data/c/scenes/iho_shed/iho_shed\ndata/c/scenes/mg_untangle/mg_untangle\n"
                               "data/c/scenes/ho_den/ho_den\n"
                               "data/c/inventory/box/box\n");
    // Both items have a picture in data/c/inventory, but only box also has a scene and a script.
    write("data/c/inventory/inventory.cfg", "coin\nbox\n");
    // These fragments stop in the middle of a key line, and the text added next supplies the
    // number. With at, adding "100\nY 1\nK 0 100\n" puts one X key and one Y key at 100. The digit
    // after X or Y is the number of K lines that follow, so a key added to a fragment needs that
    // digit raised as well.
    const std::string at = "\nI pic.png\nW 40\nH 40\nX 1\nK 0 ";
    // Two keys 50 hundredths apart: an animation a frame event can sit in.
    const std::string turning = "\nI pic.png\nW 20\nH 20\nY 1\nK 0 20\nX 2\nK 0 ";
    // Keyed over 20 frames, so that its frame animation loops: frame 0 comes every 20 ticks.
    const std::string dial = "\nI pic.png\nW 20\nH 20\nX 2\nK 0 300\nK 20 310\nY 1\nK 0 ";
    // The bar lies at (160, 220), where ClearedScenesStage::frames() rests the pointer. The
    // spinner's fragment ends in its first X key, so "300\nK 50 280" moves it from 300 to 280.
    write("data/c/common/hud/hud.scene", "O inventory_background\nW 320\nH 40\nX 1\nK 0 160\nY 1\nK 0 220\nZ 1\nK 0 10\n"
                                         "O face_icon:pic.png" + at + "20\nY 1\nK 0 20\n"
                                         "O spinner:pic.png" + turning + "300\nK 50 280\n"
                                         "O dial:pic.png" + dial + "40\n");
    // C opens a group and each c line adds a member; here the groups are back and count, with one
    // object each.
    write("data/c/common/inventory_frame/inventory_frame.scene",
          "O ROOT\nW 40\nH 40\nO frame_b:pic.png\nI pic.png\nW 60\nH 60\nO frame_c:pic.png\nI pic.png\nW 20\nH 20\n"
          "C back\nc frame_b\nC count\nc frame_c\n");
    write("data/c/common/inventory_plus/inventory_plus.scene",
          "O ROOT\nW 40\nH 40\nO frame_back:pic.png\nI pic.png\nW 60\nH 60\nO frame_active:pic.png\nI pic.png\nW 10\nH 10\n"
          "O frame_inactive:pic.png\nI pic.png\nW 10\nH 10\nC back\nc frame_back\nC front_active\nc frame_active\n"
          "C front_inactive\nc frame_inactive\n");
    // The lamp at (100, 100) and the coin at (200, 100) are places ClearedScenesStage::frames()
    // visits, so moving them means changing the points there.
    write("data/c/scenes/room/room.scene", "O lamp:pic.png" + at + "100\nY 1\nK 0 100\n"
                                           "O coin:inventory" + at + "200\nY 1\nK 0 100\n"
                                           "O wheel:pic.png" + turning + "20\nK 50 40\n"
                                           "O dial:pic.png" + dial + "100\nC rg\nc lamp\n");
    // The group hg holds only chest, so chest2 is a pictured object outside any group.
    write("data/c/scenes/hall/hall.scene", "O chest:pic.png" + at + "60\nY 1\nK 0 60\n"
                                           "O chest2:pic.png" + at + "260\nY 1\nK 0 60\n"
                                           "O sparks:sparks.particles\nI spark.png\nW 8\nH 8\nC hg\nc chest\n");
    write("data/c/scenes/hall/sparks.particles", "E 50\nL 1\nI spark.png 1 1 0 0 0\n");
    write("data/c/scenes/room/zz_untangle/zz_untangle.scene",
          "O back:pic.png" + at + "160\nY 1\nK 0 120\nZ 1\nK 0 100\nO untangle_string:pic.png" + at + "200\nY 1\nK 0 230\n");
    write("data/c/scenes/iho_shed/iho_shed.scene", "O sil_key:pic.png" + at + "60\nY 1\nK 0 60\n");
    write("data/c/scenes/ho_den/ho_den.scene", "O ho_key:pic.png" + at + "60\nY 1\nK 0 60\n");
    // This script takes no text from the caller, so it is written here and stays when the other
    // scripts are rewritten.
    write("data/c/scenes/ho_den/ho_den.script", "init {\n call ho_do_init\n}\n");
    write("data/c/scenes/mg_untangle/mg_untangle.scene",
          "O untangle_pin_01" + at + "60\nY 1\nK 0 60\nO untangle_pin_02" + at + "160\nY 1\nK 0 60\n"
          "O untangle_string:pic.png" + at + "100\nY 1\nK 0 150\n"
          "O untangle_string_tangled:pic.png" + at + "100\nY 1\nK 0 180\n");
    write("data/c/inventory/box/box.scene", "O lid:pic.png" + at + "160\nY 1\nK 0 120\n");
    writeClearedScenesScripts(folder, settings, scripts);
    // The buffer holds 8 * 8 = 64 pixels, and writeFile below is told 8 by 8; the three sizes have
    // to change together.
    const std::vector<uint32_t> solid(8 * 8, 0xFFFF8000u);
    // Scenes name their pictures without a folder, so each folder gets its own copy. A new scene
    // folder that uses pic.png needs an entry here.
    for (const char* picture :
         {"data/c/common/hud/pic.png", "data/c/common/inventory_frame/pic.png", "data/c/common/inventory_plus/pic.png",
          "data/c/scenes/room/pic.png", "data/c/scenes/room/spark.png", "data/c/scenes/hall/pic.png", "data/c/scenes/room/zz_untangle/pic.png",
          "data/c/scenes/hall/spark.png", "data/c/scenes/iho_shed/pic.png", "data/c/scenes/mg_untangle/pic.png", "data/c/scenes/ho_den/pic.png",
          "data/c/inventory/box/pic.png", "data/c/inventory/coin.png",
          "data/c/inventory/box.png"})
        KPngWriter::writeFile((folder / picture).string(), 8, 8, solid.data());
    testsupport::writeSpinePuppet(folder);
}
