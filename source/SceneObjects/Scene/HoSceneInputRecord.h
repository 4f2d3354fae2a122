#pragma once

#include "Core/Base/Containers/EArray.h"

#include <cstdint>

class ESceneElement;
class HoInventoryItem;

// What the pointer found in one tick, and what the pointer carries. The content set owns one
// and hands it to its scenes through HoSceneHost::inputRecord; the scenes' input passes
// (HoScene::handleInput) fill the per-tick slots and the carrying operations of the elements
// (take, pick, untake) change carriedElement. Every pointer is borrowed: elements stay valid
// while their scene is set up, items while the content set lives.
//
// Per tick: the content set's routing step keeps the hover element as previousHover, calls
// clearPointerRecords, sets click, ends or moves a drag, then runs the input passes; the slots
// then tell the script pass what was found.
struct HoSceneInputRecord {
    // Empties the per-tick slots (the drag, carrying, use targets and counters stay).
    void clearPointerRecords() {
        lookElement = lookClick = pickElement = pickClick = nullptr;
        useHoverElement = useClickElement = useTargetElement = useTargetClick = nullptr;
        usedItem = useHoverItem = nullptr;
        gotoElement = gotoClick = slideElement = slideClick = nullptr;
        moveElement = dragPress = hoverElement = highlightElement = clickElement = nullptr;
        startMoveElement = endMoveElement = hoverEnterElement = mouseOutElement = nullptr;
        outsideClick = useHandled = false;
    }
    // Any slot that a pointer pass fills is set: the pass took the input.
    bool anyTarget() const {
        return lookElement || pickElement || useHoverElement || useTargetElement || gotoElement || moveElement ||
               slideElement || hoverElement || clickElement;
    }
    // A click landed on a target this tick.
    bool anyClickTarget() const {
        return lookClick || pickClick || useClickElement || useTargetClick || gotoClick || slideClick ||
               clickElement || dragPress;
    }

    bool click = false; // the tick has a left click (set by the content set)

    // Per-tick slots (null for none). The "click" twin of a slot is set in a tick with a click.
    ESceneElement* lookElement = nullptr;      // on_look
    ESceneElement* lookClick = nullptr;
    ESceneElement* pickElement = nullptr;      // on_pick (and findable hidden-object elements)
    ESceneElement* pickClick = nullptr;
    ESceneElement* useHoverElement = nullptr;  // marked usable
    ESceneElement* useClickElement = nullptr;
    ESceneElement* useTargetElement = nullptr; // a target of the held item or the carried element
    ESceneElement* useTargetClick = nullptr;
    HoInventoryItem* usedItem = nullptr;       // the held item, when a target of it was clicked
    ESceneElement* gotoElement = nullptr;      // on_goto
    ESceneElement* gotoClick = nullptr;
    ESceneElement* slideElement = nullptr;     // on_slide
    ESceneElement* slideClick = nullptr;
    ESceneElement* moveElement = nullptr;      // on_move / on_rotate under the pointer
    ESceneElement* dragPress = nullptr;        // the move element, clicked: its drag starts
    ESceneElement* hoverElement = nullptr;     // reacts to the pointer
    // The element whose highlight rises: the hover element, or while input waits the input
    // scene's element under the pointer (HoScene::restingHover). Set by the content set.
    ESceneElement* highlightElement = nullptr;
    ESceneElement* clickElement = nullptr;     // the hover element, clicked
    // Written by the content set: a drag's first held tick and its release; the hover element
    // that appeared or went away this tick, and the hover element of the previous tick.
    ESceneElement* startMoveElement = nullptr;
    ESceneElement* endMoveElement = nullptr;
    ESceneElement* hoverEnterElement = nullptr;
    ESceneElement* mouseOutElement = nullptr;
    ESceneElement* previousHover = nullptr;
    // A click made outside the input scene while something is held or carried: the miss
    // click the game flow handles after the script pass.
    bool outsideClick = false;
    // The miss-click handling used the click.
    bool useHandled = false;

    // Empties every slot that names an element going (per tick, drag, carrying, the press an
    // "on_released" waits for, the drop targets); a drag whose element goes ends.
    template <class Going>
    void forgetElements(Going going) {
        for (ESceneElement** slot :
             {&lookElement, &lookClick, &pickElement, &pickClick, &useHoverElement, &useClickElement,
              &useTargetElement, &useTargetClick, &gotoElement, &gotoClick, &slideElement, &slideClick,
              &moveElement, &dragPress, &hoverElement, &highlightElement, &clickElement, &startMoveElement,
              &endMoveElement, &hoverEnterElement, &mouseOutElement, &previousHover, &pressedElement,
              &carriedElement, &eventPressElement})
            if (*slot && going(*slot))
                *slot = nullptr;
        if (!pressedElement)
            dragStarted = false;
        for (int i = dropTargets.count() - 1; i >= 0; --i)
            if (going(dropTargets[i]))
                dropTargets.removeAt(i);
    }

    // Ends the drag at once, outside the tick's routing: the element that was dragged, or null.
    ESceneElement* takeDrag() {
        ESceneElement* dragged = pressedElement;
        pressedElement = nullptr;
        dragStarted = false;
        return dragged;
    }

    // Dragging: set by a click on a movable element, kept until the content set ends the drag.
    ESceneElement* pressedElement = nullptr;
    float dragStartX = 0, dragStartY = 0;   // the pointer at the press
    float dragOffsetX = 0, dragOffsetY = 0; // the element's absolute position minus the pointer
    bool dragStarted = false;

    // Carrying: one element on the pointer, or one inventory item held.
    ESceneElement* carriedElement = nullptr;
    HoInventoryItem* heldItem = nullptr;
    // Elements a carried element may be dropped on (game flow's list).
    EArray<ESceneElement*, 0> dropTargets;

    // Written by the event blocks: the item the use target under the pointer takes (per tick),
    // and the element whose "on_pressed" ran, kept until its "on_released" sees the release (not
    // the drag's pressedElement, which the drag ends before the script pass).
    HoInventoryItem* useHoverItem = nullptr;
    ESceneElement* eventPressElement = nullptr;

    // Click handling of hidden-object scenes: a click on a target clears both.
    int32_t missClickCount = 0;
    int32_t penaltyCountdown = 0;
};
