#pragma once

#include "Core/Base/Containers/EArray.h"
#include "Core/Base/Containers/EProducer.h"
#include "Core/Base/Values/EValue.h"

// A script value under an interned name; a new one holds no value.
struct ENamedValue {
    EValue value;
    const char* name = nullptr;
};

// The named values of a scene, element, item, function, task, signal or script object, in
// insertion order; the values come from the array's own pool and die with it.
class EPropertiesArray {
public:
    EPropertiesArray() = default;
    EPropertiesArray(const EPropertiesArray&) = delete;
    EPropertiesArray& operator=(const EPropertiesArray&) = delete;
    virtual ~EPropertiesArray() = default;

    // The value named name (compared by address); when absent, a new one when create is set,
    // else null.
    ENamedValue* findOrCreate(const char* name, bool create);

    // Forgets every value and frees them: no cell of them may be held past this.
    void clear() {
        values_.clear();
        pool_.releaseAll();
    }

    int count() const { return values_.count(); }
    ENamedValue* at(int index) const { return values_.get(index); }
    const EArray<ENamedValue*, 0>& values() const { return values_; }

private:
    EArray<ENamedValue*, 0> values_;
    EProducer<ENamedValue> pool_;
};
