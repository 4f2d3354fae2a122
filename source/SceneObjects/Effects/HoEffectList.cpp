#include "SceneObjects/Effects/HoEffectList.h"

#include "SceneObjects/Effects/HoEffect.h"

HoEffectList::~HoEffectList() {
    removeAll();
}

void HoEffectList::append(HoEffect* effect) {
    if (effect)
        effects_.append(effect);
}

bool HoEffectList::remove(HoEffect* effect) {
    const int index = effect ? effects_.indexOf(effect) : -1;
    if (index < 0)
        return false;
    if (walking_) {
        effects_[index] = nullptr;
        removed_.append(effect);
    } else {
        effects_.removeAt(index);
        delete effect;
    }
    return true;
}

void HoEffectList::removeAll() {
    if (walking_) {
        for (HoEffect*& effect : effects_)
            if (effect) {
                removed_.append(effect);
                effect = nullptr;
            }
        return;
    }
    // Taken out first: a destructor may reach this list again.
    EArray<HoEffect*, 0> doomed = std::move(effects_);
    doomed.deleteAll();
}

bool HoEffectList::contains(const HoEffect* effect) const {
    return effect && effects_.indexOf(const_cast<HoEffect*>(effect)) >= 0;
}

void HoEffectList::update() {
    // A callback that steps the same element again waits for the next update.
    if (walking_)
        return;
    walking_ = true;
    const int present = effects_.count();
    for (int i = 0; i < effects_.count(); ++i) {
        HoEffect* effect = effects_[i];
        if (!effect)
            continue;
        if (effect->finished) {
            // One that a callback of this walk started and that ended at once (a newer one of its
            // kind cancelled it) ends in the next update: its callback may start it again.
            if (i >= present)
                continue;
            // Out of the list before its callback runs, so the callback cannot remove it twice.
            effects_[i] = nullptr;
            effect->onFinished();
            delete effect;
        } else {
            effect->step();
        }
    }
    walking_ = false;
    sweep();
}

void HoEffectList::sweep() {
    for (int i = effects_.count() - 1; i >= 0; --i)
        if (!effects_[i])
            effects_.removeAt(i);
    EArray<HoEffect*, 0> doomed = std::move(removed_);
    doomed.deleteAll();
}
