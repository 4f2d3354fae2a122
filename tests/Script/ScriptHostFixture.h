#pragma once

#include "Core/Base/Containers/EProducer.h"
#include "Core/Base/Containers/EPropertiesArray.h"
#include "Core/Base/Values/EValue.h"
#include "Script/HoScriptHost.h"
#include "Script/HoScriptScene.h"
#include "Script/Runtime/HoScriptContext.h"
#include "Script/Runtime/HoScriptState.h"
#include "Script/Saves/HoScriptReferenceLink.h"
#include "support/ArchiveMaker.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace scripttest {

// Elements and groups as the script layer sees them: opaque pointers with a value cell, named
// members and a touched mark.
class FakeScene;
struct FakeElement {
    const char* name = nullptr;
    FakeScene* scene = nullptr;
    EValue self;
    EPropertiesArray properties;
    bool touched = false;
};
struct FakeGroup {
    const char* name = nullptr;
    EValue self;
    std::vector<FakeElement*> members;
};

// A scene as the script layer sees it: names, kinds, parent, a value pool, elements and groups.
// Its HoScene pointer is a fake address that only identifies it.
class FakeScene final : public HoScriptScene {
public:
    FakeScene(const char* name, const char* folder, uint32_t kinds = 0, FakeScene* parent = nullptr);
    ~FakeScene() { links.deleteAll(); }

    const char* scriptName() const override { return name_; }
    const char* scriptFolder() const override { return folder_; }
    const char* scriptLocalName() const override { return name_; }
    uint32_t scriptKinds() const override { return kinds_; }
    HoScriptScene* scriptParent() const override { return parent_; }
    EProducer<EValue>& scriptValuePool() override { return pool_; }
    HoScene* scriptScene() override { return reinterpret_cast<HoScene*>(this); }
    HoScriptContext* scriptContext() override { return context; }
    uint32_t scriptLifetime() const override { return lifetime; }
    ESceneElement* findScriptElement(const char* name) override;
    ESceneGroup* findScriptGroup(const char* name) override;
    EValue* sceneMember(const char* name, bool create) override;
    EValue* elementMember(ESceneElement* element, const char* name, bool create) override;
    const char* elementName(ESceneElement* element) override { return fake(element)->name; }
    void touchElement(ESceneElement* element) override { fake(element)->touched = true; }
    void touchGroup(ESceneGroup* group) override;
    EValue* elementValue(ESceneElement* element) override { return &fake(element)->self; }
    EValue* groupValue(ESceneGroup* group) override { return &reinterpret_cast<FakeGroup*>(group)->self; }
    EArray<HoScriptReferenceLink*, 0>* referenceLinks() override { return &links; }
    void addProfileReference(const char* fullName, EValue* parameter) override {
        profileReferences.emplace_back(fullName, parameter);
    }

    FakeElement* addElement(const char* name);
    FakeGroup* addGroup(const char* name, std::vector<FakeElement*> members);
    static FakeElement* fake(ESceneElement* element) { return reinterpret_cast<FakeElement*>(element); }
    static ESceneElement* opaque(FakeElement* element) { return reinterpret_cast<ESceneElement*>(element); }
    static ESceneGroup* opaque(FakeGroup* group) { return reinterpret_cast<ESceneGroup*>(group); }

    std::vector<std::pair<const char*, EValue*>> profileReferences;
    EArray<HoScriptReferenceLink*, 0> links;
    EPropertiesArray properties;

    HoScriptContext* context = nullptr; // set by the host that made the context
    uint32_t lifetime = 0; // the stamp a context made from here on takes (ELifetimes; 0: for ever)

    uint32_t kinds_ = 0;

private:
    const char* name_;
    const char* folder_;
    FakeScene* parent_;
    EProducer<EValue> pool_;
    std::vector<std::unique_ptr<FakeElement>> elements_;
    std::vector<std::unique_ptr<FakeGroup>> groups_;
};

// A content set as the script layer sees it: the shared state, its scenes, the game scene's
// context, and the error texts it was shown.
class FakeHost : public HoScriptHost {
public:
    FakeHost();
    ~FakeHost();

    HoScriptState& scriptState() override { return state; }
    HoScriptScene* findScriptScene(const char* name) override;
    HoScriptScene* scriptSceneOf(HoScene* scene) override { return reinterpret_cast<FakeScene*>(scene); }
    HoScriptContext* gameContext() override { return game.get(); }
    void showScriptError(const char* text) override { errors.push_back(text); }
    HoResourceManager* scriptResources() override { return resources; }
    const char* configText(const char* key) override;
    bool runtimeSoundLoading() override { return runtimeLoading; }
    // Each profile's store is a context of its own.
    HoScriptVariable* profileVariable(int index, const char* name) override;

    // A scene registered with the host, with its context made (not loaded).
    HoScriptContext* addScene(const char* name, const char* folder, uint32_t kinds = 0);
    HoScriptContext* context(const char* name);
    FakeScene* scene(const char* name);
    // One script tick of every context, the game scene's first, with the content set's busy rule.
    void tick();
    // Deletes a scene with its context, as the content set does when it drops a scene.
    void removeScene(const char* name);
    // Makes a scene's context anew (the scene and its pool stay), as clearing a scene does.
    void rebuildContext(const char* name);

    // The errors shown so far, and forgets them.
    std::vector<std::string> takeErrors();

    HoScriptState state;
    std::vector<std::string> errors;
    HoResourceManager* resources = nullptr; // null: sounds compile to nothing
    std::vector<std::pair<std::string, std::string>> config;
    bool runtimeLoading = false;
    std::unique_ptr<FakeScene> gameScene;
    std::unique_ptr<HoScriptContext> game;

private:
    struct Entry {
        std::unique_ptr<FakeScene> scene;
        std::unique_ptr<HoScriptContext> context;
    };
    std::vector<Entry> scenes_;
    std::vector<Entry> profiles_;
};

// While alive, element values name their fake element and its scene, as the scene layer's
// hooks do: in text forms and saves.
class FakeElementNames {
public:
    FakeElementNames();
    ~FakeElementNames();
    FakeElementNames(const FakeElementNames&) = delete;
    FakeElementNames& operator=(const FakeElementNames&) = delete;
};

// What the test table's "record" rows wrote, and the clicks its "on_click" rows react to.
extern std::vector<std::string> recorded;
extern int clicks;

// Registers the test command table once per process.
void registerTestCommands();

// The text of every parameter command gives, joined by blanks ("null" for one that resolves to
// nothing): what "record" writes.
std::string parameterLine(HoScriptContext& context, const HoScriptCommand& command);

// A program folder holding the committed fixture data (tests/Script/fixtures) plus what a
// test writes.
class ScriptFolder : public testsupport::GameFolder {
public:
    ScriptFolder();
};

// The command names of a block's statements, in order.
std::vector<std::string> commandNames(const HoScriptBlock* block);

} // namespace scripttest
