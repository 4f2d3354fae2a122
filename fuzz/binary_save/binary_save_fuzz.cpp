// A binary save file as the game reads it: the header, then records until one fails, driven the
// way the scene and game-flow readers drive it (tags, strings, ints, references and values).
// Random bytes almost never pass the check bytes, so an input whose first byte is even is not
// taken as the file itself: its bytes are cut into records (a length byte, then the bytes) that the
// archive's own writer stores, which reaches the length, count and nesting checks behind them.
#include "../SaveFuzzResolver.h"
#include "Core/Saves/HoBinaryArchive.h"
#include "Platform/System/KLog.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void readRecords(HoBinaryArchive& archive) {
    for (bool ok = true; ok;) {
        uint8_t tag = 0;
        const char* name = nullptr;
        int32_t number = 0;
        int64_t time = 0;
        EValue value;
        ok = archive.transferBytes(&tag, 1);
        switch (tag % 4) {
        case 0:
            ok = ok && archive.transferString(name) && archive.transferValue(value);
            break;
        case 1:
            ok = ok && archive.transferInt(number) && archive.transferInt64(time);
            break;
        case 2: {
            EValueArray array;
            ok = ok && archive.transferValueArray(array);
            break;
        }
        default: {
            ESceneElement* element = nullptr;
            HoScriptTask* task = nullptr;
            ok = ok && archive.transferElementRef(element) && archive.transferTaskRef(task);
            break;
        }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    KLog::setEcho(false);
    if (size == 0)
        return 0;
    std::string file = saveFileFromInput(data, size);
    PoolSaveResolver resolver;
    HoBinaryArchive archive(&resolver);
    if (archive.openReadBytes(std::move(file)))
        readRecords(archive);
    archive.close();
    return 0;
}
