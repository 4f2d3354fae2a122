#include "Script/Runtime/HoScriptSignal.h"

#include "Core/Base/Names/EWellKnownNames.h"
#include "Script/Runtime/HoScriptContext.h"

#include <atomic>

namespace {

// One count for every context: only its order matters, and sets built on the content-change
// thread fire signals too.
std::atomic<uint64_t> gFirings{0};

} // namespace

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
    return firedSince(0);
}

void HoScriptSignal::fire() {
    fired = 1;
    pending = 0;
    waited = 0;
    firing = ++gFirings;
}

uint64_t HoScriptSignal::lastFiring() {
    return gFirings.load();
}

const HoScriptSignal* HoScriptSignal::firedSince(uint64_t armed) const {
    // A parent chain is data: stop at a length no sane script reaches, in case it loops.
    int guard = 0;
    for (const HoScriptSignal* signal = this; signal && guard < 1000; signal = signal->parent, ++guard)
        if (signal->fired && signal->firing > armed)
            return signal;
    return nullptr;
}
