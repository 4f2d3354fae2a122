#pragma once

#include "Core/Base/Values/EValue.h"
#include "Core/Saves/HoSaveJob.h"
#include "Core/Saves/HoSaveResolver.h"

#include <deque>
#include <memory>

// A content set with no scenes: every reference reads as null, and read values and arrays come
// from pools that live as long as the resolver. For tests and fuzz targets of the save archives.
class PoolSaveResolver : public HoSaveResolver {
public:
    HoScene* findScene(const char*) override { return nullptr; }
    std::vector<const char*> sceneNames() override { return {}; }
    bool maySaveScene(HoScene*) override { return false; }
    ESceneElement* findElement(HoScene*, const char*) override { return nullptr; }
    ESceneGroup* findGroup(HoScene*, const char*) override { return nullptr; }
    HoScriptFunction* findOrCreateFunction(HoScene*, const char*) override { return nullptr; }
    HoScriptTask* findOrCreateTask(HoScene*, const char*) override { return nullptr; }
    HoScriptSignal* findOrCreateSignal(HoScene*, const char*) override { return nullptr; }
    HoInventoryItem* findInventoryItem(const char*) override { return nullptr; }
    HoSound* findSound(const char*) override { return nullptr; }
    EValue* newValue() override { return &values_.emplace_back(); }
    EValueArray* newArray() override { return &arrays_.emplace_back(); }
    void queueSave(std::unique_ptr<HoSaveJob>) override {}

private:
    std::deque<EValue> values_;
    std::deque<EValueArray> arrays_;
};
