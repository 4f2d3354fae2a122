#pragma once

#include "SceneObjects/Element/ESceneLink.h"
#include "Script/Runtime/HoBlockingChain.h"

#include <cstdint>

class ESceneElement;
class HoScene;

// One open mini scene (a close-up, a plus view, a menu): owned by the content set's bottom or
// top list. The scene and element are borrowed; the scene becomes null once it has closed and
// had its last script tick, and the record is freed in the same tick.
struct EMiniSceneInfo {
    enum State : int32_t { kSteady = 0, kClosing = 1, kOpening = 3 };

    HoScene* scene = nullptr;
    ESceneElementLink element; // the element it was opened from; null for none and once its scene is cleared
    int32_t state = kOpening;
    int32_t elapsed = 0;
    int32_t total = 1;
    float progress = 0; // 0 closed, 1 fully open
    float alpha = 0;
    bool transparent = false; // drawn without the dark backdrop
    uint64_t walk = 0; // the last of the tick's walks that reached it (HoMiniScenes::Walk)
    // Its close is ending: the signals it raised fire before the closed event (HoMiniScenes).
    bool ending = false;
    // Its close came to its end: the closed event was raised.
    bool closed = false;
    // Since its close ended, its scene's script steps ran once (its "on closed"): the record goes
    // at the next update.
    bool lastTickRun = false;
    // The chain of blocks holding the game whose "open", then whose "close", asked it (empty: the
    // player or the engine): its events' signals go on with it (HoBlockingChain).
    HoBlockingChain asked;
};
