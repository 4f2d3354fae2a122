#pragma once

#include "Game/Content/Transitions/EMiniSceneInfo.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class ESceneElement;
class HoContent;
class HoScene;

// The mini scenes open over the main scene (close-ups, plus views, menus): the bottom list under
// the hud and the top list over it, their opening and closing, the zoom of a zoom zone with its
// bounce and the main scene's camera following it, and the zoom zone a save asks to open again
// after the next fade-in. The set owns the part and outlives it.
class HoMiniScenes {
public:
    using List = std::vector<std::unique_ptr<EMiniSceneInfo>>;

    explicit HoMiniScenes(HoContent& content) : content_(content) {}

    // Opens a scene over the main scene, or brings it to the front when it is open. Nothing
    // while the main scene fades out.
    void openMiniScene(HoScene* scene, ESceneElement* element, bool transparent);
    // Starts closing (null: the front-most); ticks < 0: the scene's close time, 0: at once.
    void closeMiniScene(HoScene* scene, int32_t ticks);
    // Closes every mini scene whose "#e_block_autoclose" is not set.
    void closeAllMiniScenes();
    // Closes every mini scene at once, top list first.
    void closeEveryMiniScene();
    // The scene is being cleared (reloaded or torn down): its records close at once, with no
    // event, as what would hear one goes; nothing of it ticks or draws afterwards.
    void sceneClearing(const HoScene* scene);
    // Once a tick: opening and closing, the zoom and alpha of each; closed records go.
    void updateMiniScenes();
    // A fully open mini scene that is not "#non_blocking" hides the main scene from the tick.
    bool isMainSceneCovered() const;
    // How far the mini scenes opened from scene are open (0 to 1).
    float fadeOver(const HoScene* scene) const;

    // Open records, last = front-most; the top list draws over the hud.
    const List& bottom() const { return bottom_; }
    const List& top() const { return top_; }
    // The front-most record's scene (top list first); null when none is open.
    HoScene* front() const;
    // The front-most record's scene that is not closing: the one input goes to once the
    // closing ones have gone; null when none stays (the main scene's turn).
    HoScene* frontStaying() const;
    // The open record of scene; null when it is not open.
    EMiniSceneInfo* find(const HoScene* scene);
    // Records still opening or closing.
    int changingCount() const;

    // A zoom zone to open again after the next fade-in into its parent (a loaded save); null
    // when none.
    void reopenAfterFadeIn(HoScene* zone, ESceneElement* element) {
        zoneToReopen_ = zone;
        zoneElementToReopen_ = element;
    }
    HoScene* zoneToReopen() const { return zoneToReopen_; }
    // The fade-in into mainScene ended: the zone to reopen opens when it belongs there.
    void fadeInEnded(HoScene* mainScene);

private:
    void updateMiniScene(EMiniSceneInfo& record, bool firstBottom);
    void keepZoneOnScreen(HoScene* scene, float gx, float gy, float p);
    float bounce(float p) const;
    // A plus scene opens from its item: the centre of the item's box in the bar. False for any
    // other scene and for a plus scene without its item.
    bool spotOfPlusScene(HoScene* scene, float& x, float& y) const;

    HoContent& content_;
    List bottom_;
    List top_;
    // Read from the settings each time a mini scene opens.
    bool zoomZoneBounce_ = false;
    float bounceCoefficients_[5] = {-0.3f, 5.1f, -5, 2.5475f, -1.3475f};
    HoScene* zoneToReopen_ = nullptr;
    ESceneElementLink zoneElementToReopen_; // null once its scene is cleared
};
