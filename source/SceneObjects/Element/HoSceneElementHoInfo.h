#pragma once

#include <cstdint>

class ESceneElement;
class HoParticleSystemInstance;
class HoSceneHOItem;

// An element's hidden-object record: plain data pooled by the scene, filled by the game flow's
// hidden-object scenes (Game/HiddenObject). Every pointer is borrowed; the particle instances
// belong to the content set's particle pools and are checked against its running effects
// before use.
struct HoSceneElementHoInfo {
    static constexpr int kDissolveCount = 5;

    // Everything cleared but wasInLastHo; picked is the element itself and the disappear box
    // the whole screen.
    void init(ESceneElement* owner, float screenW, float screenH) {
        const bool keep = wasInLastHo;
        *this = HoSceneElementHoInfo();
        wasInLastHo = keep;
        picked = owner;
        maxX = screenW;
        maxY = screenH;
        mode = 1;
    }

    // Where the dissolve sweep has reached as a fraction of the image width: the left part
    // that is no longer drawn. 0 unless the dissolve animation runs.
    float sweepFraction() const {
        const float width = maxX - minX;
        if (!disappearing || mode != 1 || !(width > 0))
            return 0;
        const float fraction = sweep / width;
        return fraction < 0 ? 0 : fraction > 1 ? 1 : fraction;
    }

    bool found = false;
    bool disappearing = false;  // the found animation runs on this (picked) element
    bool strikingOut = false;   // its label's strike-out line grows
    bool foundTriggered = false;
    int32_t mode = 0;           // 1 once initialised; the disappear type while disappearing
    bool wasInLastHo = false;
    HoSceneHOItem* item = nullptr;    // null when the element stands for no item
    int32_t foundIndex = 0;           // 1 up in its item's finding order; 0 not yet
    ESceneElement* target = nullptr;  // "target_<name>"; null when none
    ESceneElement* source = nullptr;  // on a target's record: whose target it is; null otherwise
    ESceneElement* picked = nullptr;  // "picked_<name>", else the element itself
    float strikeWidth = 0;            // -1 once the line passed the label
    HoParticleSystemInstance* foundParticle = nullptr; // null when none
    int32_t timer = 0;                // -70 when a pick starts the found animation
    float sweep = 0;
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    HoParticleSystemInstance* dissolveParticles[kDissolveCount] = {};
    bool autoPicked = false;
};
