/*
 * Chooses the class of a scene from its local name and makes the object. resolve() asks the
 * handlers in turn: first the data's template table, then the built-in name rules; a plain HoScene
 * is the last resort. Both handlers go through create(), which looks the class key up among the
 * creators registered at start-up. One resolver is shared for the current engine and replaced when
 * another engine asks; it holds the template configuration from its construction until it is
 * dropped.
 */
#include "Game/Content/Scenes/SceneTypeResolver.h"

#include "Core/App/HoEngine.h"
#include "Core/Base/Text/EStartsWith.h"
#include "Core/Base/Text/ETextDistance.h"
#include "Core/Base/Names/HoNames.h"
#include "Core/Resources/HoAuthorReport.h"
#include "Core/Resources/HoConfiguration.h"
#include "Core/Resources/HoConfigurationValue.h"
#include "Core/Resources/HoResourceManager.h"
#include "Game/Content/HoContent.h"
#include "Game/Content/Scenes/GameScriptsCheck.h"
#include "SceneObjects/Scene/HoScene.h"

#include <cstring>
#include <set>
#include <sstream>
#include <string_view>

namespace {

// registerCreator() keeps one row for each key and stores no null creator, so create() can call
// the first match directly.
struct CreatorRow {
    std::string classKey;
    HoSceneCreator creator;
};

// Filled at start-up before any content set exists; read-only afterwards.
std::vector<CreatorRow>& creators() {
    static std::vector<CreatorRow> rows;
    return rows;
}

// Guards the shared slot while it is filled, replaced or dropped; the creator table and resolve()
// are used outside it.
std::mutex& resolverLock() {
    static std::mutex lock;
    return lock;
}

std::unique_ptr<SceneTypeResolver>& resolverSlot() {
    static std::unique_ptr<SceneTypeResolver> resolver;
    return resolver;
}

// The only classes a template line may name. The message in reportTemplateMistakes() spells them
// out again, so a new entry belongs there too.
const char* const kTemplateClasses[] = {"HoSceneStrategyGuide", "ESceneCredits", "NSMatch3::EMatch3",
                                        "HoSceneMahjong"};

// The class the built-in rules give a scene name; null for none.
const char* defaultClassOf(std::string_view name) {
    if (name == "alt_ho_match3" || startsWith(name, "match3_"))
        return "HoScenesMatch3";
    if (name == "zuma")
        return "HoSceneZuma";
    if (name == "bubbleshooter")
        return "HoSceneBubbleShooter";
    if (name == "mg_untangle" || name == "zz_untangle")
        return "HoSceneUntangle";
    if (isHiddenObjectName(name))
        return "HoSceneHo";
    if (isOrPrefixed(name, "iho"))
        return "HoSceneIho";
    return nullptr;
}

// The local names of the scenes every set's scenes.cfg lists.
std::set<std::string> listedSceneNames(HoEngine& engine) {
    std::set<std::string> names;
    forEachListedScene(engine, [&names](const char* path) {
        std::string_view text = path;
        // Keeps the part after the last "/": "data/scenes/kitchen/mg_tiles" gives "mg_tiles". A
        // path without a slash adds nothing.
        if (size_t slash = text.rfind('/'); slash != std::string_view::npos)
            names.emplace(text.substr(slash + 1));
    });
    return names;
}

// A class the table cannot make gives a plain scene, and a scene no set lists is never made:
// either leaves the author's scene without its game.
void reportTemplateMistakes(HoEngine& engine, const HoConfiguration& templates) {
    const char* const file = "data/templates.cfg";
    const std::set<std::string> listed = listedSceneNames(engine);
    for (const HoConfigurationValue* entry : templates.values) {
        if (!entry->key || !entry->key[0]) {
            // A line without "=" names no scene: its class is never made.
            const std::string written = entry->text();
            std::istringstream words(written);
            std::string scene, sceneClass, more;
            // The third word only shows whether there is more: the hint is given for exactly two
            // words, so "attic HoSceneMahjong" suggests "attic=HoSceneMahjong".
            words >> scene >> sceneClass >> more;
            HoAuthorReport::report(
                file, entry->line,
                "\"" + written + "\" has no \"=\": a line is scene=class" +
                    (!sceneClass.empty() && more.empty() ? "; did you mean " + scene + "=" + sceneClass + "?" : ""));
            continue;
        }
        const std::string_view classKey = entry->text();
        const char* meant = nullptr;
        bool known = false;
        for (const char* templateClass : kTemplateClasses) {
            known = known || classKey == templateClass;
            // The first close class in table order is kept as the hint, while the loop runs on
            // because an exact match may still follow.
            if (!meant && closeMisspelling(classKey, templateClass))
                meant = templateClass;
        }
        if (!known)
            HoAuthorReport::report(file, entry->line,
                                   "class " + std::string(classKey) + " of scene " + entry->key +
                                       " names no scene kind" +
                                       (meant ? "; did you mean " + std::string(meant) + "?"
                                              : " (HoSceneStrategyGuide, ESceneCredits, NSMatch3::EMatch3, "
                                                "HoSceneMahjong)"));
        // With no listed scenes at all there is nothing to check against, and every entry would be
        // reported.
        if (!listed.empty() && !listed.count(entry->key)) {
            // A child's full name (kitchen_mg_tiles) is the likely slip for its own name.
            const std::string key = entry->key;
            std::string own;
            // The longest listed ending wins: with both "tiles" and "mg_tiles" listed,
            // "kitchen_mg_tiles" suggests "mg_tiles". At least one character must stand before the
            // joining underscore.
            for (const std::string& name : listed)
                if (key.size() > name.size() + 1 && key.ends_with("_" + name) && name.size() > own.size())
                    own = name;
            HoAuthorReport::report(file, entry->line,
                                   "scene " + key + " is in no set's scenes.cfg" +
                                       (own.empty() ? ""
                                                    : "; a line names a scene by the last part of its folder: did "
                                                      "you mean " + own + "?"));
        }
    }
}

} // namespace

// The word must stand alone or end at an underscore: for "ho", both "ho" and "ho_attic" match, but
// "house" does not. The size test comes before the index, which keeps the read inside the view.
bool isOrPrefixed(std::string_view text, std::string_view word) {
    return text == word || (startsWith(text, word) && text.size() > word.size() && text[word.size()] == '_');
}

bool isHiddenObjectName(std::string_view name) {
    return isOrPrefixed(name, "ho") || isOrPrefixed(name, "mho");
}

ETemplateSceneTypeResolverHandler::ETemplateSceneTypeResolverHandler(HoEngine* engine) : engine_(engine) {
    if (engine_ && engine_->resources)
        templates_ = engine_->resources->getConfiguration("data/templates.cfg", true);
    if (templates_)
        reportTemplateMistakes(*engine_, *templates_);
}

ETemplateSceneTypeResolverHandler::~ETemplateSceneTypeResolverHandler() {
    if (templates_ && engine_ && engine_->resources)
        engine_->resources->release(templates_);
}

// With the pointer forgotten, the destructor releases nothing and createScene() finds no template.
void ETemplateSceneTypeResolverHandler::abandon() {
    templates_ = nullptr;
}

void SceneTypeResolver::abandon() {
    if (templates_)
        templates_->abandon();
}

std::unique_ptr<HoScene> ETemplateSceneTypeResolverHandler::createScene(const char* name, HoContent* content,
                                                                        bool& handled) {
    (void)handled;
    if (!templates_ || !name)
        return nullptr;
    // The first entry with this key decides. If its class is not in the table the result is null
    // with handled still false, so resolve() goes on to the built-in rules: "zuma" with an unknown
    // class still becomes HoSceneZuma.
    for (const HoConfigurationValue* entry : templates_->values) {
        if (!entry->key || std::strcmp(entry->key, name) != 0)
            continue;
        for (const char* classKey : kTemplateClasses)
            if (std::strcmp(entry->text(), classKey) == 0)
                return SceneTypeResolver::create(classKey, content);
        return nullptr;
    }
    return nullptr;
}

std::unique_ptr<HoScene> EDefaultSceneTypeResolverHandler::createScene(const char* name, HoContent* content,
                                                                       bool& handled) {
    (void)handled;
    const char* classKey = name ? defaultClassOf(name) : nullptr;
    return classKey ? SceneTypeResolver::create(classKey, content) : nullptr;
}

SceneTypeResolver::SceneTypeResolver(HoEngine* engine) : engine_(engine) {
    // Handler order is priority: a template entry overrides the built-in rule for the same name.
    // templates_ only borrows the handler that handlers_ owns, so that abandon() can reach it.
    auto templates = std::make_unique<ETemplateSceneTypeResolverHandler>(engine);
    templates_ = templates.get();
    handlers_.push_back(std::move(templates));
    handlers_.push_back(std::make_unique<EDefaultSceneTypeResolverHandler>());
}

// Registering a key again replaces its creator, and a null creator removes the row.
void SceneTypeResolver::registerCreator(const char* classKey, HoSceneCreator creator) {
    if (!classKey)
        return;
    auto& rows = creators();
    for (auto it = rows.begin(); it != rows.end(); ++it) {
        if (it->classKey == classKey) {
            if (creator)
                it->creator = creator;
            else
                rows.erase(it);
            return;
        }
    }
    if (creator)
        rows.push_back({classKey, creator});
}

// A key without a registered creator gives a plain scene rather than null, so the handler's choice
// still ends the search. classKey must not be null, since it is compared as text.
std::unique_ptr<HoScene> SceneTypeResolver::create(const char* classKey, HoContent* content) {
    for (const CreatorRow& row : creators())
        if (row.classKey == classKey)
            return row.creator(content);
    return std::make_unique<HoScene>(sceneHostOf(content));
}

// The returned reference outlives the lock: it holds until dropForEngine() or a call with a
// different engine destroys the resolver.
SceneTypeResolver& SceneTypeResolver::forEngine(HoEngine* engine) {
    std::lock_guard guard(resolverLock());
    auto& slot = resolverSlot();
    // A resolver left by an engine that went without dropping it: its configuration went with
    // that engine's resources, so it is forgotten, not released.
    if (slot && slot->engine_ != engine) {
        // Must come before the reset, whose destructor would otherwise release the configuration
        // through the old engine pointer.
        slot->abandon();
        slot.reset();
    }
    if (!slot)
        slot = std::make_unique<SceneTypeResolver>(engine);
    return *slot;
}

// Call it while the engine and its resources still exist, because destroying the resolver releases
// the template configuration through them.
void SceneTypeResolver::dropForEngine() {
    std::lock_guard guard(resolverLock());
    resolverSlot().reset();
}

// Null from a handler means "ask the next one" unless it sets handled, which would end the search
// with no scene; the two handlers here leave it false.
std::unique_ptr<HoScene> SceneTypeResolver::resolve(const char* name, HoContent* content) {
    for (const auto& handler : handlers_) {
        bool handled = false;
        std::unique_ptr<HoScene> scene = handler->createScene(name, content, handled);
        if (scene || handled)
            return scene;
    }
    return std::make_unique<HoScene>(sceneHostOf(content));
}
