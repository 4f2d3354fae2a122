// Loading a scene's script files into its context: the fixed file order, includes, texts.
#include "Core/Resources/EFileBuffer.h"
#include "Platform/Files/KDataPath.h"
#include "Script/HoScriptScene.h"
#include "Script/Language/HoIncludePath.h"
#include "Script/Language/HoScriptParser.h"
#include "Script/Runtime/HoScriptContext.h"

#include <cstring>
#include <string>

namespace {

// Deeper includes than this are taken for a cycle.
constexpr size_t kMaxIncludeDepth = 16;

struct CommonScript {
    uint32_t kinds; // loaded when the scene has any of these kinds (0: always)
    uint32_t unless; // ...and none of these
    const char* name;
};

// In load order; the scene's own script goes between the last two groups.
constexpr CommonScript kBefore[] = {
    {0, 0, "common_pre"},
    {kSceneGameplay, 0, "common_gameplay"},
    {kSceneZoomZone, 0, "common_zz"},
    {kSceneMiniGame, 0, "common_mg"},
};

} // namespace

void HoScriptContext::loadScripts() {
    const uint32_t kinds = scene_->scriptKinds();
    auto load = [this](const char* name) {
        std::string path = std::string("data/scripts/") + name + ".script";
        parseFile(path.c_str(), topBlock_);
    };
    for (const CommonScript& common : kBefore)
        if (common.kinds == 0 || (kinds & common.kinds))
            load(common.name);
    if (kinds & kSceneHiddenObject)
        load(kinds & kSceneZoomZone ? "common_mho" : "common_ho");
    if (kinds & kSceneInventoryHiddenObject)
        load("common_iho");
    if (kinds & kSceneKho)
        load("common_kho");
    if (kinds & kSceneDialogue)
        load("common_dia");
    const char* folder = scene_->scriptFolder();
    const char* local = scene_->scriptLocalName();
    std::string own = std::string(folder ? folder : "") + "/" + (local ? local : "") + ".script";
    parseFile(own.c_str(), topBlock_);
    load("common_post");
}

bool HoScriptContext::parseFile(const char* path, HoScriptBlock* block) {
    EFileBuffer file;
    if (!path || !file.loadText(path))
        return false;
    // Errors name the file, as the author finds it under the game's folder.
    openFiles_.push_back(path);
    parseText(file.text(), block, path, false);
    openFiles_.pop_back();
    return true;
}

void HoScriptContext::parseText(const char* text, HoScriptBlock* block, const char* sourceName, bool insertAtFront) {
    HoScriptParser parser(*this, text ? text : "", sourceName);
    parser.parseTopLevel(block ? block : topBlock_, insertAtFront);
}

void HoScriptContext::includeFile(const char* name, HoScriptBlock* block, const char* sourceName, int line) {
    const std::string path = includePath(name, openFiles_.empty() ? std::string_view() : openFiles_.back());

    // A name that would leave the program's folder is refused by the file layer: say so here,
    // where the script's author sees it.
    if (!KDataPath::entryName(path)) {
        reportError((std::string("Include refused: ") + name).c_str(), sourceName, line);
        return;
    }
    bool open = openFiles_.size() >= kMaxIncludeDepth;
    for (const std::string& file : openFiles_)
        open = open || *KDataPath::entryName(file) == *KDataPath::entryName(path);
    if (open) {
        reportError((std::string("Include cycle: ") + name).c_str(), sourceName, line);
        return;
    }
    if (!parseFile(path.c_str(), block))
        reportError("Include file " + path + " does not exist", sourceName, line);
}
