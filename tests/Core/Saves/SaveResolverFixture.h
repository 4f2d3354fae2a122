#pragma once

#include "Core/Saves/HoSaveJob.h"
#include "Core/Saves/HoSaveResolver.h"
#include "Core/Media/HoSound.h"

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Stand-ins for the scenes, elements, groups, items and script objects of the upper layers.
// The archives see them only as pointers and through the names hooks, which the resolver
// installs for every reference kind.
struct FakeObject {
    EValueKind kind = vtNone;
    const char* name = nullptr; // interned
    FakeObject* scene = nullptr; // null for scenes and items
};

class FakeSaveResolver;

// One pointer of every reference kind, as a saved class holds them.
struct SavedReferences {
    ESceneElement* element = nullptr;
    ESceneGroup* group = nullptr;
    HoScene* scene = nullptr;
    HoInventoryItem* item = nullptr;
    HoSound* sound = nullptr;
    HoScriptFunction* function = nullptr;
    HoScriptTask* task = nullptr;
    HoScriptSignal* signal = nullptr;

    // Makes an object of every kind (those of a scene in the given one) and refers to them.
    static SavedReferences make(FakeSaveResolver& resolver, FakeObject* scene);
    bool operator==(const SavedReferences&) const = default;
};

// The array of three slots with the middle one empty: 1, nothing, "three".
struct ThreeSlotArray {
    ThreeSlotArray();
    EValue first, third;
    EValueArray array;
};

// The content set as the save archives see it: scenes with their objects, inventory items,
// sounds, value and array pools, and the queued save jobs.
class FakeSaveResolver : public HoSaveResolver {
public:
    FakeSaveResolver();
    ~FakeSaveResolver() override;

    FakeObject* addScene(const char* name, bool maySave = true);
    // An element, group, function, task or signal of a scene.
    FakeObject* add(EValueKind kind, FakeObject* scene, const char* name);
    FakeObject* addItem(const char* name);
    HoSound* addSound(const char* name);
    // The scene is gone with everything in it (a scene no longer in the game).
    void removeScene(const char* name);
    // Objects of this kind made by a find-or-create since the resolver was made.
    int created(EValueKind kind) const;

    template <class T>
    static T* as(FakeObject* object) {
        return reinterpret_cast<T*>(object);
    }

    HoScene* findScene(const char* fullName) override;
    std::vector<const char*> sceneNames() override;
    bool maySaveScene(HoScene* scene) override;
    ESceneElement* findElement(HoScene* scene, const char* name) override;
    ESceneGroup* findGroup(HoScene* scene, const char* name) override;
    HoScriptFunction* findOrCreateFunction(HoScene* scene, const char* name) override;
    HoScriptTask* findOrCreateTask(HoScene* scene, const char* name) override;
    HoScriptSignal* findOrCreateSignal(HoScene* scene, const char* name) override;
    HoInventoryItem* findInventoryItem(const char* name) override;
    HoSound* findSound(const char* name) override;
    EValue* newValue() override;
    EValueArray* newArray() override;
    void queueSave(std::unique_ptr<HoSaveJob> job) override;

    std::vector<std::unique_ptr<HoSaveJob>> jobs;

private:
    FakeObject* find(EValueKind kind, FakeObject* scene, const char* name);
    FakeObject* findOrCreate(EValueKind kind, HoScene* scene, const char* name);

    std::deque<FakeObject> objects_;
    std::vector<FakeObject*> scenes_;
    std::map<FakeObject*, bool> maySave_;
    std::deque<std::unique_ptr<HoSound>> sounds_;
    std::deque<EValue> values_;
    std::deque<EValueArray> arrays_;
    std::map<EValueKind, int> created_;
};
