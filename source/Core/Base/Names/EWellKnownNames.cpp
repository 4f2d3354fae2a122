/*
 * Lists the addresses of the header's inline arrays, so registered pointers equal the EName
 * constants.
 */
#include "Core/Base/Names/EWellKnownNames.h"

namespace EName {

const char* const kAll[] = {
#define HO_NAME(identifier, text) identifier,
#include "Core/Base/Names/EWellKnownNames.inc"
#undef HO_NAME
};

const int kCount = int(sizeof kAll / sizeof kAll[0]);

} // namespace EName
