#pragma once

#include "Core/Base/Containers/EArray.h"

class HoEffect;

// The effects of one element, in the order they were attached. The list owns them.
//
// Callbacks run inside update and may remove effects or unload the element (which empties the
// list). Removals while update walks only take the entries out of the walk; the effects are
// deleted when the walk ends, so nothing the walk still uses goes away under it. Effects
// appended meanwhile are stepped in the same walk.
class HoEffectList {
public:
    HoEffectList() = default;
    HoEffectList(const HoEffectList&) = delete;
    HoEffectList& operator=(const HoEffectList&) = delete;
    // Deletes every effect without callbacks.
    ~HoEffectList();

    // Room for count effects before they come.
    void reserve(int count) { effects_.reserve(count); }
    // Takes ownership; null is ignored.
    void append(HoEffect* effect);
    // Deletes the effect without its finish callback; false when it is not listed.
    bool remove(HoEffect* effect);
    // Deletes every effect without callbacks.
    void removeAll();
    // One update step: a finished effect runs onFinished and is deleted; the others step.
    void update();

    // Entries in order; an entry removed during a walk reads null until the walk ends.
    int count() const { return effects_.count(); }
    HoEffect* at(int index) const { return effects_.get(index); }
    bool contains(const HoEffect* effect) const;

private:
    // Deletes what the walk set aside and closes the gaps.
    void sweep();

    EArray<HoEffect*, 0> effects_;
    EArray<HoEffect*, 0> removed_; // set aside during a walk
    bool walking_ = false;
};
