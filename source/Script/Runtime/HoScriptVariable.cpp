/*
 * Moves a variable's value through binary saves, recognises a held "__hash__" function and reads
 * an array item number from the end of a name.
 */
#include "Script/Runtime/HoScriptVariable.h"

#include "Core/Base/Values/EValue.h"
#include "Core/Saves/HoBinaryArchive.h"
#include "Script/Language/HoScriptFunction.h"

#include <cstring>

bool HoScriptVariable::serializeBinary(HoBinaryArchive& archive) {
    if (archive.version() <= 9)
        return true;
    // A record without a cell still moves its slot, so writer and reader stay in step.
    EValue none;
    return archive.transferValue(value ? *value : none);
}

bool HoScriptVariable::holdsHashFunction() const {
    const HoScriptFunction* function = value ? value->asFunction() : nullptr;
    return function && function->name && std::strncmp(function->name, "__hash__", 8) == 0;
}

int HoScriptVariable::arrayItemSuffix(const char* name) {
    size_t length = std::strlen(name);
    if (length <= 3)
        return -1;
    const char* tail = name + length - 3;
    // "score_07" has the tail "_07" and gives 0 * 10 + 7 = 7; "score_123" has the tail "123",
    // without the "_", and gives -1.
    if (tail[0] != '_' || tail[1] < '0' || tail[1] > '9' || tail[2] < '0' || tail[2] > '9')
        return -1;
    return (tail[1] - '0') * 10 + (tail[2] - '0');
}
