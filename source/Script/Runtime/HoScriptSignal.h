#pragma once

#include "Core/Base/Containers/EPropertiesArray.h"
#include "Core/Base/Values/EValue.h"
#include "Script/Runtime/HoBlockingChain.h"

#include <cstdint>

class HoScriptContext;

// A named one-tick event. Pooled by its context and alive as long as it. The signal step of
// the tick turns a pending signal into a fired one; the end of the tick clears fired.
//
// Which waits a firing reaches is decided here, once: each firing takes a number of its own, a
// "wait" notes the last number given when it is armed (HoScriptClosure::armedAt), and a firing
// reaches only the waits armed before it (firedSince). So a "wait" that a firing's own blocks
// arm (a listener that arms itself again) waits for the next firing, however many steps look at
// the fired signal in that tick (the scene's own wait step, the waits on a closing close-up's
// signals, a close ended early), and each of them runs a wait at most once a firing.
class HoScriptSignal {
public:
    virtual ~HoScriptSignal() = default;

    void init(HoScriptContext* context, const char* internedName);
    // The cell of "name", "scene" or "active"; null for other names.
    virtual EValue* getMember(const char* internedName);
    // Fired this tick, itself or (recursively) through its parent.
    bool hasFired() const { return whichFired() != nullptr; }
    // The one of them that fired: itself or a parent; null when none.
    const HoScriptSignal* whichFired() const;
    // Pending turns into fired, under a new firing number.
    void fire();
    // The number of the last firing of any signal: a wait armed now is reached by later ones.
    static uint64_t lastFiring();
    // The one of itself or its parents that fired this tick in a firing after armed; null when
    // none.
    const HoScriptSignal* firedSince(uint64_t armed) const;

    HoScriptContext* owner = nullptr;
    const char* name = nullptr;
    EValue nameValue;
    EValue selfValue;
    uint8_t fired = 0;
    uint8_t pending = 0;
    uint8_t waited = 0;
    uint64_t firing = 0; // the number of its last firing
    int32_t delay = 0; // ticks until it becomes pending; 0: none
    HoScriptSignal* parent = nullptr; // null when none
    EValue active;     // "on" blocks run only while it rounds above 0
    // The blocks holding the game that raised it, until it has fired: its "on" blocks go on with
    // them (a signal whose block raises it again is a loop like any other), and so do its waits
    // (HoBlockingChain::wake). Empty when nothing that holds the game raised it.
    HoBlockingChain chain;
    EPropertiesArray properties;
};
