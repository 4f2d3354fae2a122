/*
 * Works out the lifetime a scene link uses for a script record or array; a null pointer gives
 * kForever.
 */
#include "Script/Runtime/HoScriptLinks.h"

#include "Core/Base/Values/EValue.h"
#include "Script/Language/HoScriptFunction.h"
#include "Script/Runtime/HoScriptContext.h"
#include "Script/Runtime/HoScriptSignal.h"
#include "Script/Runtime/HoScriptTask.h"

namespace {

// Tasks and signals take the lifetime of their owning context, so a record with no owner also
// gives kForever.
template <class T>
uint32_t ownerLifetimeOf(const T* record) {
    return record && record->owner ? record->owner->lifetime() : ELifetimes::kForever;
}

} // namespace

uint32_t scriptLifetimeOf(const HoScriptFunction* function) {
    return function ? function->memoryLifetime() : ELifetimes::kForever;
}
uint32_t scriptLifetimeOf(const HoScriptTask* task) { return ownerLifetimeOf(task); }
uint32_t scriptLifetimeOf(const HoScriptSignal* signal) { return ownerLifetimeOf(signal); }
uint32_t arrayLifetimeOf(const EValueArray* array) { return array ? array->lifetime() : ELifetimes::kForever; }
