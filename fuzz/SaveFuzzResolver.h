#pragma once

#include "Core/Saves/HoBinaryArchive.h"
#include "Core/Saves/HoSaveJob.h"
#include "Core/Saves/HoSaveResolver.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

// A content set with no scenes, for the save archive fuzz targets: every reference reads as
// null, and read values and arrays come from pools that live for one input.
class SaveFuzzResolver : public HoSaveResolver {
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

// The save file a fuzz input stands for. Random bytes almost never pass the check bytes, so an
// input whose first byte is even is not taken as the file itself: its bytes are cut into records
// (a length byte, then the bytes) that the archive's own writer stores.
inline std::string saveFileFromInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return std::string();
    if (data[0] & 1)
        return std::string(reinterpret_cast<const char*>(data + 1), size - 1);
    HoBinaryArchive writer(nullptr);
    writer.beginWrite();
    for (size_t i = 1; i < size;) {
        size_t length = data[i++];
        length = length < size - i ? length : size - i;
        writer.transferBytes(const_cast<uint8_t*>(data + i), static_cast<int>(length));
        i += length;
    }
    return writer.bytes();
}
