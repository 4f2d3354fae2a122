/*
 * Looks names up by a linear walk, adding pooled values on request.
 */
#include "Core/Base/Containers/EPropertiesArray.h"

ENamedValue* EPropertiesArray::findOrCreate(const char* name, bool create) {
    for (ENamedValue* value : values_)
        if (value->name == name)
            return value;
    if (!create)
        return nullptr;
    ENamedValue* value = pool_.allocate();
    // Only the pointer is kept: the text must outlive the value.
    value->name = name;
    return values_.append(value);
}
