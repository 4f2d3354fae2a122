#pragma once

#include "Core/Base/Containers/EArray.h"

#include <type_traits>

// An array of pointers to objects that carry an interned name, either as a member `name`
// or through a `name()` accessor. find compares names by address, never by text.
template <class T>
class ENamedArray : public EArray<T, 0> {
    static_assert(std::is_pointer_v<T>, "ENamedArray holds pointers to named objects");

public:
    T find(const char* name) const {
        for (T item : *this)
            if (item && nameOf(item) == name)
                return item;
        return nullptr;
    }

    static const char* nameOf(T item) {
        if constexpr (requires { item->name(); })
            return item->name();
        else
            return item->name;
    }
};
