#include "Game/Content/Scenes/GameScriptsCheck.h"

#include "Core/App/HoEngine.h"
#include "Core/Resources/HoAuthorReport.h"
#include "Core/Resources/HoConfiguration.h"
#include "Core/Resources/HoConfigurationValue.h"
#include "Core/Resources/HoResourceManager.h"
#include "Core/Text/HoLocalization.h"
#include "Platform/Files/KResource.h"
#include "Script/Language/HoEngineNames.h"
#include "Script/Language/HoScriptVariableCheck.h"

#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr const char* kCheckedCause = "the game's scripts were looked over";

// The files every scene may load besides its own: the game scene's, the common scripts of the
// scene kinds and the scripts of the tasks that element names make (their includes follow).
std::vector<std::string> sharedScripts() {
    std::vector<std::string> paths = {"data/game.script"};
    for (const char* shared : {"common_pre", "common_gameplay", "common_zz", "common_mg", "common_ho", "common_mho",
                               "common_iho", "common_kho", "common_dia", "common_post", "task_iz", "task_inventory",
                               "task_portal", "task_ho", "task_dia", "task_iho", "task_kho", "task_zz", "task_mho",
                               "task_dialog"})
        paths.push_back(std::string("data/scripts/") + shared + ".script");
    return paths;
}

// The files a text includes ("include name" lines).
void addIncludes(const std::string& text, std::vector<std::string>& paths) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string command, name;
        if (words >> command >> name && command == "include")
            paths.push_back("data/scripts/" + name + ".script");
    }
}

} // namespace

void forEachListedScene(HoEngine& engine, const std::function<void(const char* path)>& visit) {
    if (!engine.contentConfig)
        return;
    for (const HoConfigurationValue* set : engine.contentConfig->values) {
        const std::string listPath = std::string("data/") + set->text() + "/scenes.cfg";
        HoConfiguration* list = engine.resources->getConfiguration(listPath.c_str(), true);
        if (!list)
            continue;
        for (const HoConfigurationValue* line : list->values)
            visit(line->text());
        engine.resources->release(list);
    }
}

void checkGameScripts(HoEngine& engine) {
    // The first set is made on the main thread as the engine starts: the look is taken there,
    // never on the thread that builds a later set while the game runs.
    if (!engine.isMainThread() || HoAuthorReport::causeTold(kCheckedCause))
        return;
    HoAuthorReport::noteCause(kCheckedCause);
    std::vector<std::string> paths = sharedScripts();
    forEachListedScene(engine, [&paths](const char* scene) { paths.push_back(std::string(scene) + ".script"); });
    HoScriptVariableCheck check;
    std::set<std::string> read;
    for (size_t at = 0; at < paths.size(); ++at) {
        std::string text;
        if (!read.insert(paths[at]).second || !KResource::loadFile(paths[at], text))
            continue;
        addIncludes(text, paths);
        check.addScript(paths[at], text);
    }
    const HoLocalization* texts = engine.localization.get();
    check.report([texts](std::string_view name) {
        // Every localization key is also a game variable of its text.
        return HoEngineNames::setsVariable(name) ||
               (texts && texts->findText(std::string(name.substr(2)).c_str()));
    });
}
