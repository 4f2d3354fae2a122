#pragma once

// The program's own texts for the names code compares against. Once a name table has
// registered them, interning any of these texts returns exactly these pointers, so
// `name == EName::picked` is the whole comparison.
namespace EName {

#define HO_NAME(identifier, text) inline constexpr char identifier[] = text;
#include "Core/Base/Names/EWellKnownNames.inc"
#undef HO_NAME

// Every well-known name, in registration order.
extern const char* const kAll[];
extern const int kCount;

} // namespace EName
