#pragma once

#include "Core/Base/Containers/EArray.h"
#include "Core/Base/Containers/ERecycler.h"
#include "Game/Inventory/HoPickingAnimation.h"

#include <cstdint>

class ESceneElement;
class HoContent;
class HoInventoryItem;
class HoScriptSignal;

// The picking flights of a content set: a picked picture flying into the bar (the item is
// credited on landing), to the journal button, or a held item flying back into its slot, with
// their particle effects and the bar's arrival effect. Records come from the part's pool; the
// set that owns the part outlives it and gives it the bar, the effects and the pointer.
class HoPickFlights {
public:
    explicit HoPickFlights(HoContent& content) : content_(content) {}

    // Starts a flight of kind (HoPickingAnimation::Kind): 1 the element's picture flies into
    // the item's slot and the item gets pick(1, part of the element's "_NN" name ending) on
    // landing; 3 it flies to the journal button; 4 the held item flies from the pointer back
    // into its slot without a second credit. item and signal may be null; element may be null
    // for kind 4. A used item is not credited again. The item joins the bar at once (kinds 1
    // and 3) and the next scroll step reveals it. The record stays valid until the tick after
    // it ended.
    HoPickingAnimation* startPickAnimation(int32_t kind, ESceneElement* element, HoInventoryItem* item,
                                           HoScriptSignal* signal);
    // Once a tick from the interface update: every flight advances.
    void updatePickAnimations();
    // The flights over the bar (the scene's inventory drawing calls it).
    void renderPickAnimations();
    // A running flight carries an item (the bar stays open meanwhile).
    bool itemFlying() const;
    // A flight has not landed yet.
    bool anyUnfinished() const;
    // Every flight into the bar lands at once (a save is about to be written).
    void landFlightsIntoBar();
    // Every flight ends (credited when asked) and goes back to the pool.
    void endPickAnimations(bool credit);
    // Running flights, in start order (a finished one leaves by taking the last one's place).
    const EArray<HoPickingAnimation*, 0>& runningPicks() const { return running_; }
    // Makes count records ahead, so the first flights allocate nothing.
    void reserve(int count);

private:
    // false once the record may leave the list.
    bool updatePickAnimation(HoPickingAnimation& pick);
    void finishPickAnimation(HoPickingAnimation& pick);
    void endPickAnimation(HoPickingAnimation& pick);
    void startArrivalEffect(const HoPickingAnimation& pick);

    HoContent& content_;
    ERecycler<HoPickingAnimation> pool_;
    EArray<HoPickingAnimation*, 0> running_;
};
