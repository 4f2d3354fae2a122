#pragma once

#include "Core/Base/EPropertiesArray.h"
#include "Core/Base/EValue.h"

class HoScriptContext;

// A named bag of properties that scripts create and fill freely: any member access on it finds
// or creates the property. Pooled by its context and alive as long as it.
class HoScriptObject {
public:
    HoScriptObject();
    virtual ~HoScriptObject() = default;

    // The property of that name (interned here); created (kind 0) when missing and create is
    // set, else null.
    virtual ENamedValue* getMember(const char* name, bool create);

    const char* name = nullptr; // interned
    EPropertiesArray properties;
    EValue ownValue;            // what scripts write when they assign to the object itself
    EValue referenceValue;      // kind 19, this object: what reading the object gives
    HoScriptContext* owner = nullptr;
};
