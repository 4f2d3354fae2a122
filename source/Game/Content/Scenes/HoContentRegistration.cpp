// Scene discovery, registration and the interface layers of a content set.
#include "Game/Content/HoContent.h"

#include "Core/App/EContentInfo.h"
#include "Core/App/HoEngine.h"
#include "Core/Base/Text/EStartsWith.h"
#include "Core/Resources/HoAuthorReport.h"
#include "Core/Resources/HoConfiguration.h"
#include "Core/Resources/HoConfigurationValue.h"
#include "Core/Resources/HoResourceManager.h"
#include "Game/Content/Scenes/GameScriptsCheck.h"
#include "Game/Content/Scenes/SceneTypeResolver.h"
#include "Platform/Files/KResource.h"
#include "SceneObjects/Scene/HoScene.h"

#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// One line of a scene list split at its last "/"; skipped (false) without one.
bool splitScenePath(const char* path, std::string& folder, std::string& name) {
    std::string_view text(path ? path : "");
    size_t slash = text.rfind('/');
    if (slash == std::string_view::npos)
        return false;
    folder = text.substr(0, slash);
    name = text.substr(slash + 1);
    return true;
}

// Tells the author about each listed scene that has nothing to load: no scene file, no script
// (a scene may be made of a script alone) and no template of its name.
void reportMissingSceneFiles(const HoConfiguration& list, const std::string& listPath) {
    std::string sceneFolder, sceneName;
    for (const HoConfigurationValue* line : list.values) {
        if (!splitScenePath(line->text(), sceneFolder, sceneName))
            continue;
        const std::string file = sceneFolder + "/" + sceneName;
        const std::string templateFile = "data/templates/" + sceneName;
        bool found = false;
        for (const std::string& path : {file + ".scene", file + ".sceneb", file + ".script", templateFile + ".scene",
                                        templateFile + ".sceneb"})
            found = found || KResource::exists(path);
        if (!found)
            HoAuthorReport::report(listPath, line->line,
                                   "scene " + sceneName + " is listed but neither " + file + ".scene nor " + file +
                                       ".script exists");
    }
}

// A set whose folder content.cfg misnames has no scene to open: told at its content.cfg line.
void reportMissingSceneList(const HoEngine& engine, const char* setName, const std::string& listPath) {
    const EContentInfo* listed = engine.findContent(setName);
    const std::string name = setName ? setName : "";
    HoAuthorReport::noteCause(HoAuthorReport::contentCause(name));
    HoAuthorReport::report("data/content.cfg", listed ? listed->line : 0,
                           "set " + name + " has no scenes: " + listPath + " does not exist");
}

// The folder path after its second "/" (all of it with fewer).
std::string_view comparePath(std::string_view folder) {
    size_t first = folder.find('/');
    size_t second = first == std::string_view::npos ? first : folder.find('/', first + 1);
    return second == std::string_view::npos ? folder : folder.substr(second + 1);
}

// A folder is inside another when the other, followed by "/", begins it.
bool folderInside(const char* folder, const char* parentFolder) {
    if (!folder || !parentFolder)
        return false;
    size_t length = std::strlen(parentFolder);
    return std::strncmp(folder, parentFolder, length) == 0 && folder[length] == '/';
}

// The kind a gameplay child scene takes from its local name; the first rule that matches wins.
struct ChildRule {
    const char* word;
    bool prefixOnly; // "zz_" and "mg_": only as a prefix
    bool zoomZone, miniGame, hiddenObject, kho, dialogue;
};

constexpr ChildRule kChildRules[] = {
    {"zz", true, true, false, false, false, false},   {"mg", true, false, true, false, false, false},
    {"ho", false, false, false, true, false, false},  {"iho", false, false, false, false, false, false},
    {"mho", false, true, false, true, false, false},  {"kho", false, false, false, false, true, false},
    {"dia", false, false, false, false, false, true},
};

const ChildRule* childRuleFor(std::string_view name) {
    for (const ChildRule& rule : kChildRules) {
        bool matches = rule.prefixOnly ? startsWith(name, std::string(rule.word) + "_") : isOrPrefixed(name, rule.word);
        if (matches)
            return &rule;
    }
    return nullptr;
}

// A record of the scene list while a generated content chooses what it keeps.
struct SceneFound {
    std::string folder;
    std::string name;
    int parent = -1;
    bool registered = false;
};

// From scene up through its parents, the first whose folder encloses sceneFolder; null when none.
HoScene* findEnclosingScene(HoScene* from, const char* sceneFolder) {
    for (HoScene* scene = from; scene; scene = scene->parent)
        if (folderInside(sceneFolder, scene->folder))
            return scene;
    return nullptr;
}

// A scene listed before the scene whose folder holds it becomes no child of it (a close-up
// that its place's doors never reach): told at its line, and the doors to the child's full
// name follow from it.
void reportChildrenBeforeTheirPlace(const std::vector<std::pair<const HoConfigurationValue*, HoScene*>>& listed,
                                    const std::string& listPath) {
    for (size_t at = 0; at < listed.size(); ++at) {
        HoScene* child = listed[at].second;
        const HoConfigurationValue* place = nullptr;
        HoScene* placeScene = nullptr;
        for (size_t later = at + 1; later < listed.size(); ++later) {
            HoScene* candidate = listed[later].second;
            if (folderInside(child->folder, candidate->folder) &&
                (!placeScene || folderInside(candidate->folder, placeScene->folder))) {
                place = listed[later].first;
                placeScene = candidate;
            }
        }
        if (!placeScene || (child->parent && folderInside(child->parent->folder, placeScene->folder)))
            continue;
        const std::string meant = std::string(placeScene->fullName) + "_" + child->localName;
        HoAuthorReport::noteCause(HoAuthorReport::sceneCause(meant));
        HoAuthorReport::report(listPath, listed[at].first->line,
                               "scene " + std::string(child->localName) + " is listed before " + placeScene->localName +
                                   " (line " + std::to_string(place->line) +
                                   "), whose folder holds it: it is made a scene of its own, not " + meant +
                                   "; list it after " + placeScene->localName);
    }
}

void registerListedScenes(HoContent& content, const HoConfiguration& list, const std::string& listPath) {
    HoScene* previous = nullptr;
    std::string sceneFolder, sceneName;
    std::vector<std::pair<const HoConfigurationValue*, HoScene*>> listed;
    for (const HoConfigurationValue* line : list.values) {
        if (!splitScenePath(line->text(), sceneFolder, sceneName))
            continue;
        const char* interned = HoEngine::intern(sceneFolder.c_str());
        if (HoScene* scene =
                content.registerScene(interned, findEnclosingScene(previous, interned), sceneName.c_str(), false)) {
            previous = scene;
            listed.emplace_back(line, scene);
        }
    }
    reportChildrenBeforeTheirPlace(listed, listPath);
}

// A generated content keeps the trees of the common folder and of its listed scenes.
void registerGeneratedScenes(HoContent& content, const HoConfiguration& list, const EGeneratedContentInfo& generated) {
    std::vector<SceneFound> found;
    std::string sceneFolder, sceneName;
    for (const HoConfigurationValue* line : list.values) {
        if (!splitScenePath(line->text(), sceneFolder, sceneName))
            continue;
        SceneFound record{sceneFolder, sceneName};
        for (int at = static_cast<int>(found.size()) - 1; at >= 0; at = found[at].parent) {
            std::string inside = found[at].folder + "/";
            if (startsWith(sceneFolder, inside)) {
                record.parent = at;
                break;
            }
        }
        found.push_back(record);
    }
    auto topmost = [&found](int at) {
        while (found[at].parent >= 0)
            at = found[at].parent;
        return at;
    };
    // Registers a record and its descendants (records after it in the list), each under its parent.
    std::vector<HoScene*> made(found.size(), nullptr);
    auto registerTree = [&](int root) {
        for (int at = root; at < static_cast<int>(found.size()); ++at) {
            int up = at;
            while (up >= 0 && up != root)
                up = found[up].parent;
            if (up != root || found[at].registered)
                continue;
            found[at].registered = true;
            HoScene* parentScene = found[at].parent >= 0 ? made[found[at].parent] : nullptr;
            made[at] = content.registerScene(HoEngine::intern(found[at].folder.c_str()), parentScene,
                                     found[at].name.c_str(), false);
        }
    };
    const EContentInfo* common = content.engine()->findContent(HoEngine::intern("common"));
    if (common && common->folder) {
        std::string commonFolder = std::string("data/") + common->folder;
        for (size_t at = 0; at < found.size(); ++at)
            if (startsWith(found[at].folder, commonFolder))
                registerTree(topmost(static_cast<int>(at)));
    }
    for (const char* kept : generated.scenes) {
        for (size_t at = 0; at < found.size(); ++at) {
            if (kept && found[at].name == kept) {
                registerTree(topmost(static_cast<int>(at)));
                break;
            }
        }
    }
}

} // namespace

std::string HoContent::sceneListPath() const {
    return std::string("data/") + (folder ? folder : "") + "/scenes.cfg";
}

void HoContent::discoverScenes() {
    checkGameScripts(*engine_);
    const EGeneratedContentInfo* generated = engine_->findGeneratedContent(name);
    scenes_.setGameScene(registerScene("data", nullptr, "game", true));
    const std::string listPath = sceneListPath();
    if (!KResource::exists(listPath))
        reportMissingSceneList(*engine_, generated ? generated->baseName : name, listPath);
    HoConfiguration* list = engine_->resources->getConfiguration(listPath.c_str(), true);
    if (!list)
        return;
    reportMissingSceneFiles(*list, listPath);
    if (generated)
        registerGeneratedScenes(*this, *list, *generated);
    else
        registerListedScenes(*this, *list, listPath);
    engine_->resources->release(list);
}

HoScene* HoContent::registerScene(const char* folderPath, HoScene* parent, const char* sceneName, bool system) {
    std::unique_ptr<HoScene> made = SceneTypeResolver::forEngine(engine_).resolve(sceneName, this);
    if (!made)
        return nullptr;
    HoScene* scene = made.get();
    scene->localName = HoEngine::intern(sceneName);
    scene->localNameCell.setText(scene->localName);
    std::string full = parent ? std::string(parent->fullName) + "_" + sceneName : std::string(sceneName);
    scene->fullName = HoEngine::intern(full.c_str());
    scene->nameCell.setText(scene->fullName);
    scene->parent = parent;
    if (parent)
        scene->parentCell.setScene(parent);
    scene->folder = HoEngine::intern(folderPath ? folderPath : "");

    std::string_view compare = comparePath(scene->folder);
    const char* commonPrefix = engine_->configText("scenes.paths.common", "common/");
    const char* gameplayPrefix = engine_->configText("scenes.paths.gameplay", "data/scenes/");
    const char* cutscenePrefix = engine_->configText("scenes.paths.cutscenes", "data/cutscenes/");
    const char* inventoryPrefix = engine_->configText("scenes.paths.inventory", "data/inventory/");

    bool customSystem = engine_->configInt("scenes.custom_system_scenes", 0) == 1;
    scene->isSystem = startsWith(compare, commonPrefix);
    // A list that is missing (the resource manager gives an empty one) holds nothing to check against.
    if (scene->isSystem && customSystem && engine_->systemScenesConfig && engine_->systemScenesConfig->values.count() > 0) {
        scene->isSystem = false;
        for (const HoConfigurationValue* listed : engine_->systemScenesConfig->values)
            if (std::strcmp(listed->text(), scene->folder) == 0)
                scene->isSystem = true;
    }
    if (system)
        scene->isSystem = true;
    scene->loadsResourcesOnActivation = customSystem && !scene->isSystem;

    if (startsWith(compare, gameplayPrefix))
        scene->isGameplay = true;
    if (startsWith(compare, cutscenePrefix))
        scene->isCutscene = scene->isGameplay = true;
    if (startsWith(compare, inventoryPrefix))
        scene->isZoomZone = scene->isPlus = true;

    if (scene->isGameplay && parent) {
        if (const ChildRule* rule = childRuleFor(sceneName)) {
            scene->isZoomZone |= rule->zoomZone;
            scene->isMiniGame |= rule->miniGame;
            scene->isHo |= rule->hiddenObject;
            scene->isKho |= rule->kho;
            scene->isDia |= rule->dialogue;
            parent->properties.findOrCreate(scene->localName, true)->value.setScene(scene);
        }
    }
    scene->isTopLevelLocation = !parent && !scene->isZoomZone;

    const struct {
        const char* property;
        bool value;
    } kindProperties[] = {{"is_system", scene->isSystem},   {"is_gameplay", scene->isGameplay},
                          {"is_zoom_zone", scene->isZoomZone}, {"is_mini_game", scene->isMiniGame},
                          {"is_ho", scene->isHo},            {"is_iho", scene->isIho},
                          {"is_kho", scene->isKho},          {"is_dia", scene->isDia},
                          {"is_plus", scene->isPlus},        {"is_cutscene", scene->isCutscene}};
    for (const auto& kind : kindProperties)
        scene->properties.findOrCreate(HoEngine::intern(kind.property), true)->value.setNumber(kind.value ? 1 : 0);

    scene->lazy = options_.lazyLoad && !scene->isSystem && !scene->isPlus;
    // The list can make even a plus scene lazy.
    if (engine_->lazyLoadedScenesConfig)
        if (const HoConfigurationValue* listed = engine_->lazyLoadedScenesConfig->find(scene->fullName))
            if (listed->integer == 1)
                scene->lazy = true;
    // The items' frames: every item of the bar keeps figures of their elements.
    if (std::strcmp(scene->fullName, "inventory_frame") == 0 || std::strcmp(scene->fullName, "inventory_plus") == 0)
        scene->keepForTheSet();

    return scenes_.add(std::move(made));
}
