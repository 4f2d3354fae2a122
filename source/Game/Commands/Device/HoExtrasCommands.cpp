/*
 * Writes pictures and music to a folder in the user's documents: screen captures, and copies of
 * the wallpapers and soundtrack files kept under CE/. Each command asks extrasFolder for the
 * destination, which creates it on demand, and gives up when the answer is empty. The two copying
 * commands then call a script function by name with the resulting path, while a screenshot is only
 * requested from the engine here. File names built from script or content text go through safeName
 * before they join a path.
 */
#include "Game/Commands/Device/HoExtrasCommands.h"

#include "Core/App/HoEngine.h"
#include "Core/App/HoGame.h"
#include "Core/App/HoScreen.h"
#include "Game/Commands/HoCommandArguments.h"
#include "Game/Content/HoContent.h"
#include "Game/Content/HoContentCommands.h"
#include "Platform/Files/KResource.h"
#include "Platform/Files/KSafeFile.h"
#include "Platform/System/KSystem.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

using namespace HoCommandArguments;

namespace {

// A steady clock does not jump when the system time is changed, but its starting point is
// unspecified, so the number serves as a stamp in file names and not as a date.
long long milliseconds() {
    using namespace std::chrono;
    return duration_cast<std::chrono::milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool makeFolder(const std::string& folder) {
    // The error code overloads keep a failure from throwing. The result of create_directories is
    // ignored because it is also false for a folder that already exists; asking is_directory
    // afterwards covers both cases.
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    return std::filesystem::is_directory(folder, error);
}

// The file name when it is safe; reported and empty otherwise.
std::string safeName(HoScriptContext& context, const std::string& name) {
    if (KSystem::isSafeFileName(name))
        return name;
    context.reportError("Refused file name \"" + name + "\"");
    return std::string();
}

// Copies a file of the game folder to path, replacing what is there.
bool copyGameFile(const std::string& from, const std::string& to) {
    std::string bytes;
    // The whole file is read into memory first, and nothing is written when that read fails, so an
    // existing target stays untouched.
    return KResource::loadFile(from, bytes) && KSafeFile::write(to, bytes);
}

void callWithPath(HoScriptContext& context, const char* function, const std::string& path) {
    EValue argument;
    argument.setText(HoEngine::intern(path.c_str()));
    context.findOrCreateFunction(function)->callWith(&argument);
}

} // namespace

namespace HoExtrasCommands {

std::string extrasFolder(HoScriptContext& context) {
    HoEngine* engine = HoEngine::instance();
    const char* gameName = engine && engine->game ? engine->game->getSafeName() : nullptr;
    // The check covers the folder's last part with its suffix, so a game named "Abc" is tested as
    // "AbcCE".
    if (!gameName || safeName(context, std::string(gameName) + "CE").empty())
        return std::string();
    // The state folder stands in when the system gives no documents folder.
    std::string base = KSystem::getDocumentsFolder();
    if (base.empty())
        base = KSystem::stateFolder();
    const std::string folder = base + "/" + gameName + "CE";
    // An empty base must be tested before makeFolder, or the path would start at the root of the
    // file system.
    if (base.empty() || !makeFolder(folder)) {
        context.reportError("The folder \"" + folder + "\" could not be made");
        return std::string();
    }
    return folder;
}

void cmdScreenshoot(HoScriptContext& context, HoScriptCommand& command) {
    HoEngine* engine = HoEngine::instance();
    if (!engine)
        return;
    if (!engine->isMainThread()) {
        context.reportError("screenshoot: not on the main thread");
        return;
    }
    const int width = truncated(screenWidth + screenLeft);
    const int height = truncated(screenHeight + screenTop);
    const std::string folder = extrasFolder(context);
    if (folder.empty() || width <= 0 || height <= 0)
        return;
    const std::string stamp = std::to_string(milliseconds());
    std::string name;
    const EValue* named = read(context, command, 0);
    HoContent* content = HoContentCommands::contentOf(context);
    // The longer name needs a nonzero number in parameter 0 and names for both the content and its
    // main scene: "Game", "Hall" and stamp 5000 give "Game_Hall_5000.png".
    if (named && named->kind() == vtNumber && named->number() != 0 && content && content->name &&
        content->scenes().mainScene() && content->scenes().mainScene()->fullName)
        name =
            safeName(context, std::string(content->name) + "_" + content->scenes().mainScene()->fullName + "_" + stamp + ".png");
    // Reached when the longer name was not asked for, could not be built or was refused, so a
    // capture still gets a name.
    if (name.empty())
        name = "screenshoot_" + stamp + ".png";
    engine->requestCapture(folder + "/" + name, width, height);
}

void cmdSaveWallpapers(HoScriptContext& context, HoScriptCommand& command) {
    static const char* const kSizes[] = {"800x600", "1024x768", "1280x800", "1280x960", "1366x768", "1920x1080"};
    const int number = truncated(numberOr(read(context, command, 1), 0));
    const int size = truncated(numberOr(read(context, command, 2), 0));
    // Sizes count from 1 and index kSizes after subtracting 1, so this range must follow the
    // table's length. Prefix "Abc", number 2 and size 2 give "Abc_wallpaper02_1024x768.jpg".
    if (number == 0 || size < 1 || size > 6)
        return;
    const char* prefix = textOf(read(context, command, 0));
    const std::string name = safeName(context, std::string(prefix ? prefix : "") + "_wallpaper0" +
                                                   std::to_string(number) + "_" + kSizes[size - 1] + ".jpg");
    if (name.empty())
        return;
    const std::string folder = extrasFolder(context);
    if (folder.empty())
        return;
    const std::string target = folder + "/" + name;
    // The same name is used for source and target, and the script function is called only after a
    // successful copy.
    if (copyGameFile("CE/wallpapers/" + name, target))
        callWithPath(context, "on_wallpaper_saved", target);
}

void cmdSaveSoundtrack(HoScriptContext& context, HoScriptCommand&) {
    const std::string folder = extrasFolder(context);
    if (folder.empty())
        return;
    const std::string target = folder + "/soundtrack";
    if (!makeFolder(target)) {
        context.reportError("The folder \"" + target + "\" could not be made");
        return;
    }
    std::vector<std::string> files;
    std::error_code error;
    // A folder that cannot be opened sets the error and ends the loop at once, leaving the list
    // empty.
    for (std::filesystem::directory_iterator it(KResource::fullPath("CE/soundtrack"), error), end;
         !error && it != end; it.increment(error))
        if (!it->is_directory(error))
            files.push_back(it->path().filename().string());
    // Directory order is unspecified, so sorting makes the copies run in the same order each time.
    std::sort(files.begin(), files.end());
    for (const std::string& file : files)
        copyGameFile("CE/soundtrack/" + file, target + "/" + file);
    // The script receives the folder, not the single files, and is called even when the list was
    // empty.
    callWithPath(context, "on_soundtrack_saved", target);
}

} // namespace HoExtrasCommands
