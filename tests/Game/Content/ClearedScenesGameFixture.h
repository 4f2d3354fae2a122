#pragma once

#include <filesystem>
#include <string>

// The game of the cleared-scene tests and of the scene-clearing fuzz target, written into a game
// folder (game.xml is the caller's). Scenes: a hud (the bar's "inventory_background", a face
// icon, the keyframed "spinner" and "dial", whose frame 0 comes every 20 ticks; "spin %f" turns
// the icon with %f as step and finish callbacks, "ramp" ticks $room:v toward 100), the frame and plus templates "inventory_frame" and
// "inventory_plus", a room (a pictured lamp, the keyframed "wheel", a coin to pick, group "rg",
// function "hovered", the keyframed "dial" as the hud's) with the untangle close-up "zz_untangle", a hall (pictured chests "chest" and "chest2", a spark source, group "hg",
// functions "hf" and "f" (which counts its calls in "count", 1 at init), task "ht" on the chest, signal "hs", variable "hv" holding the chest, the number "hn"), the
// iho scene "iho_shed" with the item "key", the untangle scene "mg_untangle" with two pins, and the
// close-up "box" of the item "box" (its "always_check" sets ##checked). The hud has the task "kt". Items "coin" and "box";
// the "puppet" skeleton under data/spine. Each scene's script ends with its text from scripts,
// and roomInit is the room's own init code; settings go to game.cfg.
struct ClearedScenesScripts {
    std::string hud, room, hall, box;
    std::string roomInit;
};

void writeClearedScenesGame(const std::filesystem::path& folder, const std::string& settings,
                            const ClearedScenesScripts& scripts = {});

// Rewrites only game.cfg and the scripts: the rest of a game folder written before stays.
void writeClearedScenesScripts(const std::filesystem::path& folder, const std::string& settings,
                               const ClearedScenesScripts& scripts);
