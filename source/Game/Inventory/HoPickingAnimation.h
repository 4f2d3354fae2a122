#pragma once

#include "SceneObjects/Element/ESceneLink.h"

#include <cstdint>

class HoInventoryItem;
class HoParticleSystemInstance;
class HoScriptSignal;
class HoTexture;

// One flight of a picture into the inventory bar (or to the journal button): the picked
// element's image rises on a low arc from its place to the item's slot and the item is credited
// when it lands. Records come from the content set's pool and stay in its running list until
// their "object_found" effect has died (see HoContent::startPickAnimation).
//
// Links: the element and the signal are held through their scene's lifetime (a flight whose element's scene is
// cleared flies on and credits the item, leaving the element alone); the item belongs to the
// content set; the image
// carries one resource reference that ending the flight gives back; the effects come from the
// content set's particle pools and go back there.
struct HoPickingAnimation {
    enum Kind : int32_t {
        kEnded = 0,
        kIntoBar = 1,     // a picked element flies into its item's slot
        kToJournal = 3,   // a journal entry flies to the journal button
        kBackToBar = 4,   // the held item goes back into the bar (no second credit)
    };
    enum Phase : int32_t { kNone = 0, kFlying = 1, kArrival = 2 };
    static constexpr int kFoundEffects = 4;
    // The arrival effect ("pickup_back" and "pickup_front") lasts this many ticks.
    static constexpr int32_t kArrivalTicks = 79;

    int32_t kind = kEnded;
    HoInventoryItem* item = nullptr;  // null for a journal entry
    bool granted = false;             // the pick was applied, or must not be
    bool released = false;            // flightsInProgress was lowered again
    // Raised when the flight ends; null for none and once the signal's context is cleared.
    EWeak<HoScriptSignal> signal;
    HoTexture* image = nullptr;       // referenced; null when nothing flies
    ESceneElementLink element; // the picked element; null for kind 4 and once its scene is cleared
    float startX = 0, startY = 0, startWidth = 0, startHeight = 0;
    float startPivotX = 0, startPivotY = 0, startAngle = 0;
    float endX = 0, endY = 0, endWidth = 0, endHeight = 0;
    float endPivotX = 0, endPivotY = 0, endAngle = 0;
    float elementScaleX = 0, elementScaleY = 0;
    // The element shrinks in place before the flight while the countdown runs (0: no shrink).
    int32_t shrinkSteps = 0, shrinkLength = 0;
    HoParticleSystemInstance* clickParticles = nullptr;
    int32_t phase = kNone;
    int32_t duration = 0, tick = 0;
    HoParticleSystemInstance* foundParticles[kFoundEffects] = {};
    HoParticleSystemInstance* pieceParticles = nullptr;
    int32_t particleMode = 0; // 0 until first drawn, then 2
    bool finished = false;

    // Where the flight is at its current tick: centre, size, pivot, angle and alpha.
    struct Pose {
        float x = 0, y = 0, width = 0, height = 0, pivotX = 0, pivotY = 0, angle = 0, alpha = 1;
    };
    Pose pose() const;
};
