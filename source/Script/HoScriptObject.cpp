/*
 * Looks up script object members by interned name, and makes referenceValue point back at the
 * object itself.
 */
#include "Script/HoScriptObject.h"

#include "Core/Base/HoNames.h"

HoScriptObject::HoScriptObject() {
    referenceValue.setObject(this);
}

ENamedValue* HoScriptObject::getMember(const char* memberName, bool create) {
    const char* interned = gameNames().intern(memberName);
    return interned ? properties.findOrCreate(interned, create) : nullptr;
}
