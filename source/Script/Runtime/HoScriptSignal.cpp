#include "Script/Runtime/HoScriptSignal.h"

#include "Core/Base/Names/EWellKnownNames.h"
#include "Script/Runtime/HoScriptContext.h"

void HoScriptSignal::init(HoScriptContext* context, const char* internedName) {
    owner = context;
    name = internedName;
    if (internedName)
        nameValue.setText(internedName);
    selfValue.setSignal(this);
    active.setNumber(1);
}

EValue* HoScriptSignal::getMember(const char* internedName) {
    if (internedName == EName::name)
        return &nameValue;
    if (internedName == EName::scene)
        return &owner->sceneValue;
    if (internedName == EName::active)
        return &active;
    return nullptr;
}

const HoScriptSignal* HoScriptSignal::whichFired() const {
    // A parent chain is data: stop at a length no sane script reaches, in case it loops.
    int guard = 0;
    for (const HoScriptSignal* signal = this; signal && guard < 1000; signal = signal->parent, ++guard)
        if (signal->fired)
            return signal;
    return nullptr;
}
