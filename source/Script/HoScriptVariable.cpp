#include "Script/HoScriptVariable.h"

#include "Core/Base/EValue.h"
#include "Core/Saves/HoBinaryArchive.h"

bool HoScriptVariable::serializeBinary(HoBinaryArchive& archive) {
    if (archive.version() <= 9)
        return true;
    // A record without a cell still moves its slot, so writer and reader stay in step.
    EValue none;
    return archive.transferValue(value ? *value : none);
}
