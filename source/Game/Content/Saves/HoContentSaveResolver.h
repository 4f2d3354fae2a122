#pragma once

#include "Core/Saves/HoSaveResolver.h"

class HoContent;

// How the save archives reach a content set: its registered scenes and what is in them, its
// items and pools, and its save writer. Main thread only, like the archives.
class HoContentSaveResolver : public HoSaveResolver {
public:
    explicit HoContentSaveResolver(HoContent& content) : content_(content) {}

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
    HoContent& content_;
};
