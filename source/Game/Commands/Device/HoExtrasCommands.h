#pragma once

#include <string>

class HoScriptCommand;
class HoScriptContext;

// Files the game gives the player: screenshots and the collector's-edition extras, written into
// "<documents>/<safe name>CE" (the state folder when there is no documents folder). Names that
// come from scripts or data pass KSystem::isSafeFileName first; a refused name is reported.
namespace HoExtrasCommands {

// The extras folder, created when missing; empty (reported through context) when it cannot be
// had.
std::string extrasFolder(HoScriptContext& context);

// Asks the frame loop to write its next drawing of the screen as a PNG of (screenWidth +
// screenLeft) x (screenHeight + screenTop): "<content>_<scene>_<ms>.png" when the flag is a
// number other than 0 and the name is safe, else "screenshoot_<ms>.png". Main thread only.
void cmdScreenshoot(HoScriptContext& context, HoScriptCommand& command);
// "<prefix>_wallpaper0<number>_<size>.jpg" from the game folder's "CE/wallpapers" (size index
// 1 to 6: 800x600, 1024x768, 1280x800, 1280x960, 1366x768, 1920x1080); "on_wallpaper_saved"
// gets the copy's path. A number or size of 0, or a size past 6, copies nothing.
void cmdSaveWallpapers(HoScriptContext& context, HoScriptCommand& command);
// Every file of the game folder's "CE/soundtrack" into the extras' "soundtrack" folder, then
// "on_soundtrack_saved" with that folder (also when a copy failed).
void cmdSaveSoundtrack(HoScriptContext& context, HoScriptCommand& command);

} // namespace HoExtrasCommands
