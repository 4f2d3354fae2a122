#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

class HoConfiguration;
class HoContent;
class HoEngine;
class HoScene;

// The name is word itself, or word followed by "_" and anything.
bool isOrPrefixed(std::string_view text, std::string_view word);
// The one name rule of hidden-object scenes and their tasks: "ho" or "mho", alone or with "_".
bool isHiddenObjectName(std::string_view name);

// Makes a new scene of one class for a content set; null when it cannot.
using HoSceneCreator = std::unique_ptr<HoScene> (*)(HoContent* content);

// One rule of the scene-kind factory.
class ESceneTypeResolverHandler {
public:
    virtual ~ESceneTypeResolverHandler() = default;
    // A new scene for the scene name, or null; handled is set when the handler decides
    // without making one (no handler here does).
    virtual std::unique_ptr<HoScene> createScene(const char* name, HoContent* content, bool& handled) = 0;
};

// "data/templates.cfg": scene name = class name; the first entry whose key is the name
// (exact, case-sensitive) decides, for the four template classes only.
class ETemplateSceneTypeResolverHandler : public ESceneTypeResolverHandler {
public:
    explicit ETemplateSceneTypeResolverHandler(HoEngine* engine);
    ~ETemplateSceneTypeResolverHandler() override;
    std::unique_ptr<HoScene> createScene(const char* name, HoContent* content, bool& handled) override;
    // Forgets the configuration without releasing it (its engine is gone).
    void abandon();

private:
    HoEngine* engine_;
    HoConfiguration* templates_ = nullptr; // a reference held until the handler goes
};

// The built-in rules by scene name (mini-games, hidden-object scenes).
class EDefaultSceneTypeResolverHandler : public ESceneTypeResolverHandler {
public:
    std::unique_ptr<HoScene> createScene(const char* name, HoContent* content, bool& handled) override;
};

// The scene-kind factory: chooses the class of a scene by its local name.
//
// Scene classes are creators registered under their class key ("HoSceneHo", "ESceneCredits",
// "NSMatch3::EMatch3", ...) by the layers that build them, at start-up on the main thread before
// any content set exists; a class whose creator is not registered gives a plain HoScene.
// The resolver object is made by the first content set's registration (on the main thread),
// read-only after that, and dropped when the engine goes (dropForEngine), since its template
// handler holds a configuration of that engine.
class SceneTypeResolver {
public:
    explicit SceneTypeResolver(HoEngine* engine);

    // Registers (or, with null, removes) the creator of a class key.
    static void registerCreator(const char* classKey, HoSceneCreator creator);
    // A new scene of the class: its creator's result (may be null), or a plain HoScene when no
    // creator is registered.
    static std::unique_ptr<HoScene> create(const char* classKey, HoContent* content);

    // The program's resolver for the engine, made on first use.
    static SceneTypeResolver& forEngine(HoEngine* engine);
    // Deletes the resolver; the engine's destructor calls it before its resources go.
    static void dropForEngine();

    // The handlers in order; the first that makes a scene or sets handled decides. When none
    // does, a plain HoScene. Null only when a registered creator fails.
    std::unique_ptr<HoScene> resolve(const char* name, HoContent* content);

private:
    void abandon();

    HoEngine* engine_;
    ETemplateSceneTypeResolverHandler* templates_; // one of handlers_
    std::vector<std::unique_ptr<ESceneTypeResolverHandler>> handlers_;
};
