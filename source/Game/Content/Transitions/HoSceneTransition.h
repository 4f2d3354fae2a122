#pragma once

#include "SceneObjects/Camera/HoCameraPlacement.h"
#include "SceneObjects/Element/ESceneLink.h"
#include "Script/Runtime/HoDepartureHold.h"

#include <cstdint>
#include <string>
#include <vector>

class ESceneElement;
class HoContent;
class HoScene;

// The main scene's transition: the fade-out (the camera zooming into the element that led
// there), the switch with its wait on the transition scene and the lazy location's set-up, the
// fade-in, and the content change's fade. Its state is the set's transitionState and fadeAlpha
// (what the engine reads) and the target kept here. The set owns the part and outlives it.
class HoSceneTransition {
public:
    explicit HoSceneTransition(HoContent& content);

    // "camera_bounce" and its curve, read with the set's settings.
    void readSettings();

    // Starts the transition to scene (none: the start scene of "data/game.cfg"); element is what
    // led there (the camera zooms into it), may be null. Closes the mini scenes that allow it.
    void gotoScene(HoScene* scene, ESceneElement* element);
    // The state machine, once a tick: fade-out, switch, fade-in, content fade.
    void updateTransition();
    // The main scene's linked scene is the target: a direct cross-fade.
    bool crossFadesToTarget() const;

    // The scene the transition leads to; null when none.
    HoScene* target() const { return target_; }
    // A loaded save's scene, opened by the next switch.
    void restoreTarget(HoScene* scene) { target_ = scene; }
    // The element the transition started from; null when none.
    ESceneElement* element() const { return element_.get(); }
    // The element is going: the camera no longer zooms into it.
    void forgetElement() { element_ = {}; }
    // Ticks of the current fade so far, and its length.
    int32_t elapsed() const { return elapsed_; }
    int32_t total() const { return total_; }

private:
    // False while the switch waits (transition scene, a set still being built).
    bool switchScene();
    void fadeOutStep();
    void fadeInStep();
    bool contentChangeFadeStep();
    void cameraZoom();
    // A lazy location's first switch: unload marks, its tree set up, other trees torn down.
    void loadLazyLocation(HoScene* location);
    // Sets up every scene an element of scene leads to (portals, zoom zones).
    void setUpLinkedScenes(HoScene* scene);
    // The set has no scene named by game.cfg's startup, so it would open at nothing.
    void reportMissingStartScene() const;
    bool isMarkedForUnload(HoScene* scene) const;

    HoContent& content_;
    HoScene* target_ = nullptr;
    ESceneElementLink element_; // null once its scene is cleared
    int32_t elapsed_ = 0;
    int32_t total_ = 0;
    // Ticks the switch still waits on the transition scene; -1 before the wait starts.
    int32_t wait_ = -1;
    bool inGotoScene_ = false;
    bool musicStartedByFade_ = false;
    std::string startSceneName_; // game.cfg "startup"
    bool cameraBounce_ = false;  // "camera_bounce": a zoom into an element ends in a bounce
    HoCameraBounceSettings cameraBounceSettings_;
    // Scenes marked for unloading by the unload helper, torn down at the next location switch.
    std::vector<HoScene*> unloadMarks_;
    // The transition under way waits for the game's blocks, at most so long (HoDepartureHold).
    HoDepartureHold hold_;
};
