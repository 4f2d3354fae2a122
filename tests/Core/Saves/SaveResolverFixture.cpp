/*
 * Keeps a small in-memory content set that answers the save archives' lookups by kind, owning
 * scene and name. Scenes and the things in them are all FakeObject records in one deque, handed
 * out as engine types through `as`, so such a pointer serves only as an identity and must not be
 * used as the real class. The constructor installs name hooks that are static on EValue and the
 * destructor resets them, so only one resolver may be alive at a time. Objects, sounds, values and
 * arrays belong to the resolver, and pointers to them die with it.
 */
#include "SaveResolverFixture.h"

#include "Core/Base/Names/HoNames.h"

#include <algorithm>
#include <cstring>

namespace {

const char* fakeName(const void* object) { return static_cast<const FakeObject*>(object)->name; }

const char* fakeSceneName(const void* object) {
    // A scene has no owner itself, so asking for a scene's own scene name gives null.
    const FakeObject* scene = static_cast<const FakeObject*>(object)->scene;
    return scene ? scene->name : nullptr;
}

} // namespace

FakeSaveResolver::FakeSaveResolver() {
    EValueObjectNames names;
    names.name = fakeName;
    names.sceneName = fakeSceneName;
    // Sounds are not in this list because addSound makes real HoSound objects, which the hooks
    // could not cast to FakeObject.
    for (EValueKind kind : {vtElement, vtGroup, vtScene, vtInventoryItem, vtFunction, vtTask, vtSignal})
        EValue::setObjectNames(kind, names);
}

FakeSaveResolver::~FakeSaveResolver() {
    for (EValueKind kind : {vtElement, vtGroup, vtScene, vtInventoryItem, vtFunction, vtTask, vtSignal})
        EValue::setObjectNames(kind, EValueObjectNames());
}

FakeObject* FakeSaveResolver::addScene(const char* name, bool maySave) {
    // A deque keeps the addresses of its elements when it grows at the end, so the pointers in
    // scenes_, maySave_ and each object's scene field stay valid.
    FakeObject* scene = &objects_.emplace_back(FakeObject{vtScene, gameNames().intern(name), nullptr});
    scenes_.push_back(scene);
    maySave_[scene] = maySave;
    return scene;
}

FakeObject* FakeSaveResolver::add(EValueKind kind, FakeObject* scene, const char* name) {
    return &objects_.emplace_back(FakeObject{kind, gameNames().intern(name), scene});
}

FakeObject* FakeSaveResolver::addItem(const char* name) { return add(vtInventoryItem, nullptr, name); }

HoSound* FakeSaveResolver::addSound(const char* name) {
    HoSound* sound = sounds_.emplace_back(std::make_unique<HoSound>()).get();
    sound->name = gameNames().intern(name);
    return sound;
}

void FakeSaveResolver::removeScene(const char* name) {
    // Only the list of findable scenes shrinks. The record and its objects stay in objects_, so
    // pointers taken earlier can still be read and compared.
    scenes_.erase(std::remove_if(scenes_.begin(), scenes_.end(),
                                 [&](FakeObject* scene) { return std::strcmp(scene->name, name) == 0; }),
                  scenes_.end());
}

int FakeSaveResolver::created(EValueKind kind) const {
    auto found = created_.find(kind);
    return found == created_.end() ? 0 : found->second;
}

// The scene is compared by address, so equal names in two scenes stay apart. With duplicates the
// first one added wins, and a null name matches nothing.
FakeObject* FakeSaveResolver::find(EValueKind kind, FakeObject* scene, const char* name) {
    for (FakeObject& object : objects_)
        if (object.kind == kind && object.scene == scene && name && std::strcmp(object.name, name) == 0)
            return &object;
    return nullptr;
}

FakeObject* FakeSaveResolver::findOrCreate(EValueKind kind, HoScene* scene, const char* name) {
    auto* owner = reinterpret_cast<FakeObject*>(scene);
    if (FakeObject* found = find(kind, owner, name))
        return found;
    // Counts misses only: asking twice for the same new function leaves the count at 1, and
    // objects put in through add are not counted.
    ++created_[kind];
    return add(kind, owner, name);
}

HoScene* FakeSaveResolver::findScene(const char* fullName) {
    for (FakeObject* scene : scenes_)
        if (fullName && std::strcmp(scene->name, fullName) == 0)
            return as<HoScene>(scene);
    return nullptr;
}

std::vector<const char*> FakeSaveResolver::sceneNames() {
    std::vector<const char*> names;
    for (FakeObject* scene : scenes_)
        names.push_back(scene->name);
    return names;
}

// A scene that did not come from addScene, null included, gets a new false entry and so may not be
// saved.
bool FakeSaveResolver::maySaveScene(HoScene* scene) { return maySave_[reinterpret_cast<FakeObject*>(scene)]; }

ESceneElement* FakeSaveResolver::findElement(HoScene* scene, const char* name) {
    return as<ESceneElement>(find(vtElement, reinterpret_cast<FakeObject*>(scene), name));
}

ESceneGroup* FakeSaveResolver::findGroup(HoScene* scene, const char* name) {
    return as<ESceneGroup>(find(vtGroup, reinterpret_cast<FakeObject*>(scene), name));
}

HoScriptFunction* FakeSaveResolver::findOrCreateFunction(HoScene* scene, const char* name) {
    return as<HoScriptFunction>(findOrCreate(vtFunction, scene, name));
}

HoScriptTask* FakeSaveResolver::findOrCreateTask(HoScene* scene, const char* name) {
    return as<HoScriptTask>(findOrCreate(vtTask, scene, name));
}

HoScriptSignal* FakeSaveResolver::findOrCreateSignal(HoScene* scene, const char* name) {
    return as<HoScriptSignal>(findOrCreate(vtSignal, scene, name));
}

// Items are stored with a null scene, so null is part of their lookup key.
HoInventoryItem* FakeSaveResolver::findInventoryItem(const char* name) {
    return as<HoInventoryItem>(find(vtInventoryItem, nullptr, name));
}

HoSound* FakeSaveResolver::findSound(const char* name) {
    for (auto& sound : sounds_)
        if (name && std::strcmp(sound->name, name) == 0)
            return sound.get();
    return nullptr;
}

EValue* FakeSaveResolver::newValue() { return &values_.emplace_back(); }

EValueArray* FakeSaveResolver::newArray() { return &arrays_.emplace_back(); }

// Takes ownership and only stores the job; nothing runs until a test takes it from jobs.
void FakeSaveResolver::queueSave(std::unique_ptr<HoSaveJob> job) { jobs.push_back(std::move(job)); }

// The objects go in through add, so the created counts stay at 0. Equality compares pointers, so a
// load gives equal references only if it finds these same objects again.
SavedReferences SavedReferences::make(FakeSaveResolver& resolver, FakeObject* scene) {
    SavedReferences refs;
    refs.element = FakeSaveResolver::as<ESceneElement>(resolver.add(vtElement, scene, "door"));
    refs.group = FakeSaveResolver::as<ESceneGroup>(resolver.add(vtGroup, scene, "keys"));
    refs.scene = FakeSaveResolver::as<HoScene>(scene);
    refs.item = FakeSaveResolver::as<HoInventoryItem>(resolver.addItem("key"));
    refs.sound = resolver.addSound("data/sounds/creak.ogg");
    refs.function = FakeSaveResolver::as<HoScriptFunction>(resolver.add(vtFunction, scene, "open"));
    refs.task = FakeSaveResolver::as<HoScriptTask>(resolver.add(vtTask, scene, "find_key"));
    refs.signal = FakeSaveResolver::as<HoScriptSignal>(resolver.add(vtSignal, scene, "opened"));
    return refs;
}

ThreeSlotArray::ThreeSlotArray() {
    first.setNumber(1);
    third.setText("three");
    array.append(EWeak<EValue>(&first, ELifetimes::kForever));
    // A default weak pointer still takes up a slot, which keeps "three" at index 2.
    array.append(EWeak<EValue>());
    array.append(EWeak<EValue>(&third, ELifetimes::kForever));
}
