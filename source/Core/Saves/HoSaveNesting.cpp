/*
 * Refuses the 65th level of arrays, which the constructor has already counted.
 */
#include "Core/Saves/HoSaveNesting.h"

#include "Platform/System/KLog.h"

bool HoSaveNesting::tooDeep() const {
    if (depth_ <= kMaxDepth)
        return false;
    KLog::print("Save: arrays nested more than %d deep are refused", kMaxDepth);
    return true;
}
