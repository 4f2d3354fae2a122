#include "Game/Content/Scenes/GameScriptsCheck.h"

#include "Core/App/HoEngine.h"
#include "Core/Resources/HoAuthorReport.h"
#include "Core/Resources/HoConfiguration.h"
#include "Core/Resources/HoConfigurationValue.h"
#include "Core/Resources/HoResourceManager.h"
#include "Core/Text/HoLocalization.h"
#include "Game/Content/HoContentInit.h"
#include "Platform/Files/KResource.h"
#include "Script/Language/HoEngineNames.h"
#include "Script/Language/HoScriptVariableCheck.h"

#include <set>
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
        if (!read.insert(paths[at]).second || !KResource::loadText(paths[at], text))
            continue;
        for (std::string& included : check.addScript(paths[at], text))
            paths.push_back(std::move(included));
    }
    // Every localization key is also a game variable of its text, and a numbered key
    // ("hint_01") makes the variable of its stem ("##hint") too.
    std::set<std::string, std::less<>> keys;
    if (const HoLocalization* texts = engine.localization.get()) {
        for (const HoLocalization::HoLocalizationEntry* entry : texts->entries()) {
            if (!entry->key)
                continue;
            keys.emplace(entry->key);
            if (const std::string_view stem = HoContentInit::numberedStem(entry->key); !stem.empty())
                keys.emplace(stem);
        }
    }
    check.report([&keys](std::string_view name) {
        return HoEngineNames::setsVariable(name) || (name.starts_with("##") && keys.count(name.substr(2)));
    });
    std::vector<std::string_view> engineSignals;
    for (const HoEngineName& name : HoEngineNames::all())
        if (name.kind == HoEngineNameKind::Signal)
            engineSignals.push_back(name.name);
    check.reportSignals(engineSignals);
    std::vector<std::string_view> engineFunctions;
    for (const HoEngineName& name : HoEngineNames::all())
        if (name.kind == HoEngineNameKind::Function && !std::string_view(name.name).ends_with('*'))
            engineFunctions.push_back(name.name);
    check.reportCallbacks(engineFunctions);
}
