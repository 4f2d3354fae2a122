#pragma once

#include "Core/Saves/HoSaveJob.h"
#include "Core/Saves/HoSaveResolver.h"
#include "SceneHostFixture.h"

#include <deque>
#include <memory>
#include <vector>

// The content set as the save archives see it, over the scenes of a FakeSceneHost: names
// resolve to its scenes and their elements, groups and script records; queued save jobs are
// written at once.
class SceneSaveResolver : public HoSaveResolver {
public:
    explicit SceneSaveResolver(FakeSceneHost& host) : host_(host) {}

    HoScene* findScene(const char* fullName) override;
    std::vector<const char*> sceneNames() override;
    bool maySaveScene(HoScene*) override { return true; }
    ESceneElement* findElement(HoScene* scene, const char* name) override;
    ESceneGroup* findGroup(HoScene* scene, const char* name) override;
    HoScriptFunction* findOrCreateFunction(HoScene* scene, const char* name) override;
    HoScriptTask* findOrCreateTask(HoScene* scene, const char* name) override;
    HoScriptSignal* findOrCreateSignal(HoScene* scene, const char* name) override;
    HoInventoryItem* findInventoryItem(const char*) override { return nullptr; }
    HoSound* findSound(const char*) override { return nullptr; }
    EValue* newValue() override { return host_.values.allocate(); }
    EValueArray* newArray() override;
    void queueSave(std::unique_ptr<HoSaveJob> job) override { written.push_back(job->write()); }

    std::vector<bool> written; // the result of each queued job's write, in order

private:
    FakeSceneHost& host_;
    std::deque<EValueArray> arrays_;
};
