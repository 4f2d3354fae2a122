#pragma once

#include "Core/Saves/HoSaveResolver.h"

template <class T>
class EProducer;
class EValue;
class HoContentScenes;
class HoInventory;
class HoSaveGames;

// How the save archives reach a content set: its registered scenes and what is in them, its
// items and value pool, and its save writer; the set owns all of them and this, and outlives
// it. Main thread only, like the archives.
class HoContentSaveResolver : public HoSaveResolver {
public:
    HoContentSaveResolver(const HoContentScenes& scenes, const HoInventory& inventory, EProducer<EValue>& values,
                          HoSaveGames& saveGames)
        : scenes_(scenes), inventory_(inventory), values_(values), saveGames_(saveGames) {}

    HoScene* findScene(const char* fullName) override;
    std::vector<const char*> sceneNames() override;
    // A lazy scene's document is written only while the scene is set up.
    bool maySaveScene(HoScene* scene) override;
    ESceneElement* findElement(HoScene* scene, const char* name) override;
    ESceneGroup* findGroup(HoScene* scene, const char* name) override;
    HoScriptFunction* findOrCreateFunction(HoScene* scene, const char* name) override;
    HoScriptTask* findOrCreateTask(HoScene* scene, const char* name) override;
    HoScriptSignal* findOrCreateSignal(HoScene* scene, const char* name) override;
    HoInventoryItem* findInventoryItem(const char* name) override;
    EValue* newValue() override;
    // From the game scene's context; null without a game scene.
    EValueArray* newArray() override;
    void queueSave(std::unique_ptr<HoSaveJob> job) override;

private:
    const HoContentScenes& scenes_;
    const HoInventory& inventory_;
    EProducer<EValue>& values_;
    HoSaveGames& saveGames_;
};
