/*
 * Matches a content name exactly, case included, against three known names, after cutting it to 32
 * characters.
 */
#include "Game/Content/EContentType.h"

#include <cstring>

namespace {
constexpr size_t kNameLength = 32;
}

// The name must not be null; strnlen lets a full 32-byte name lack a terminator.
EContentType::EContentType(const char* contentName) : name(contentName, strnlen(contentName, kNameLength)) {
    if (name == "se")
        kind = kSpecialEdition;
    else if (name == "ce")
        kind = kCollectorsEdition;
    else if (name == "main")
        kind = kMain;
}
