#pragma once

#include "SceneObjects/Scene/HoSceneInputRecord.h"

#include <cstdint>
#include <functional>

class ESceneElement;
class HoContent;
class HoParticleSystemInstance;
class HoScene;

// The input of a content set: the tick's pointer and click routed to one scene, drags, the
// element the pointer carries, miss clicks and the over-click penalty. It owns the input record
// the scenes fill and read. The set that owns the part outlives it and gives it the scenes, the
// interface, the inventory and the hooks.
class HoContentInput {
public:
    explicit HoContentInput(HoContent& content) : content_(content) {}
    HoContentInput(const HoContentInput&) = delete;
    HoContentInput& operator=(const HoContentInput&) = delete;

    HoSceneInputRecord& record() { return record_; }
    const HoSceneInputRecord& record() const { return record_; }
    // The pointer in game screen coordinates, taken once a tick by the routing step.
    float pointerX() const { return pointerX_; }
    float pointerY() const { return pointerY_; }
    // The pointer stands there until the next tick reads it again.
    void placePointer(float x, float y) {
        pointerX_ = x;
        pointerY_ = y;
    }
    bool pointerInViewport() const;

    // --- Each tick (HoContentInput.cpp, HoContentDrag.cpp) ---
    // The hover mark of every element of the scenes the pointer can reach.
    void resetHovers();
    // The polled pointer and button edges become at most one click, handed to a high-layer
    // overlay ("#layer" 2 or more), the interface or the active scene; then drags, Escape, the
    // generic-click hook, the over-click penalty and the hover changes. The window's return and
    // Escape wait for the scenes: kept while input waits, answered once by the first tick that
    // takes input.
    void routeInput();
    // After the scripts: a click that hit nothing while an item is held or an element carried
    // sends the item flying back, gives "on_invalid_use" the miss key and ends the hold
    // (HoContentMissClick.cpp).
    void handleMissClick();
    // The hover sound of every element the pointer can reach.
    void updateHoverSounds();
    void raiseWheelSignals();
    // The first of the look, pick, held-use target, use, hover and goto records; null when
    // the pointer is over nothing interactive.
    ESceneElement* hoverTarget() const;
    // The selected inventory item is no longer held.
    void deselectInventoryItem() { record_.heldItem = nullptr; }

    // --- The over-click penalty effect on the pointer ("ho_punishment" of "particles") ---
    void startPenaltyEffect();
    void updatePenaltyEffect();
    void renderPenaltyEffect();

    // --- Carrying (HoContentCarry.cpp) ---
    // Puts a carried element back (no longer carried).
    void putBackCarriedElement();
    // A click while an element is carried puts it back when it belongs to scene (or its take
    // record's target does); true whenever the tick has a click and an element is carried.
    bool dropCarriedElement(HoScene* scene);
    // A resource reference on the carried element's image (in a hidden-object scene, the image
    // of its record's picked element): taken when it goes onto the pointer, dropped when it
    // comes off. Nothing without a carried element or image.
    void acquireCarriedImage();
    void releaseCarriedImage();
    // The game's "on_untake_element" with the element put back (no hidden-object record).
    void untakeHook(ESceneElement* element);

private:
    void forEachHoverScene(const std::function<void(HoScene&)>& operation);
    void readPointer();
    void sendGenericClick();
    // Input waits for the scenes: the tick's settled wait, or a transition under way (a set just
    // swapped in runs its first tick before the wait is counted).
    bool inputWaits() const;
    void handleWindowReturn();
    void handleEscape();
    // The interface's input; true when it took the input.
    bool handleHudInput();
    void checkOverclick();
    // The active scene's function of that name when it has a body, else the game scene's.
    void callActiveOrGameHook(const char* functionName);
    // A focused text-input field of the active scene lets go of the focus (a click on the field
    // gives it back in the scene's own update).
    void dropTextInputFocus();
    // The drag of the pressed element: its end, its start and its move inside its area.
    void updateDrag();
    void moveInsideArea(ESceneElement& element, const ESceneElement& area);

    HoContent& content_;
    HoSceneInputRecord record_;
    float pointerX_ = 0;
    float pointerY_ = 0;
    // Ticks until the last miss click no longer counts as recent.
    int32_t overclickTimeout_ = 0;
    // Escape was pressed while input waited; answered once when the wait ends.
    bool escapeKept_ = false;
    // Moved, stepped and drawn by the interface itself; null without "ho_punishment".
    HoParticleSystemInstance* penaltyEffect_ = nullptr;
};
