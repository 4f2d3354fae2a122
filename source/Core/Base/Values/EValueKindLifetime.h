#pragma once

#include "Core/Base/Values/EValue.h"

#include <cstdint>

// The lifetime of an object of a value kind as its kind's hook tells it (EValueObjectNames::
// lifetime, which the layer defining the class installs): the stamp for a handle that a lower
// layer keeps, such as a script task bound to an element. kForever without a hook or object.
template <class T, EValueKind kind>
uint32_t lifetimeOfKind(const T* object) {
    uint32_t (*hook)(const void*) = EValue::objectNames(kind).lifetime;
    return object && hook ? hook(object) : ELifetimes::kForever;
}
