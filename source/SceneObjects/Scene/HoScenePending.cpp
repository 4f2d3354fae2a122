// Before a save, the scene's timed actions complete at once, nearest first, so that no
// closure is lost with the state a save cannot hold.
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Scene/HoScene.h"
#include "Script/HoSceneCode.h"
#include "Script/Runtime/HoFinishQueue.h"
#include "Script/Runtime/HoScriptClosure.h"
#include "Script/Runtime/HoScriptContext.h"
#include "Script/Runtime/HoScriptFinish.h"

#include <cmath>

namespace {

enum Slot : int32_t { kCompletion = 0, kFade = 1 };

HoScriptClosure** slotOf(ESceneElement& element, int32_t slot) {
    return slot == kCompletion ? &element.completionClosure : &element.fadeClosure;
}

int64_t distanceOf(const ESceneElement& element, int32_t slot) {
    if (slot == kCompletion)
        return static_cast<int64_t>(std::fabs(float(element.animateTo) - element.currentTime));
    return int64_t(element.fadeLength) - element.fadeCounter;
}

} // namespace

bool HoScene::hasPendingActions() const {
    for (const ESceneElement* element : heldPointers(elements()))
        if (element && (element->completionClosure || element->afterAnimateClosure || element->fadeClosure))
            return true;
    return false;
}

int HoScene::finishPendingActions() {
    // The queue keeps element pointers across runs: the scene's own code runs, so a clear a
    // block asks waits until the finish returns, and elements live until a clear.
    HoSceneCode running(this);
    // Joins the save's finish when one runs (HoScriptFinish).
    HoScriptFinish finish;
    HoScriptContext& context = *scriptContext();
    HoFinishQueue queue(context, HoFinishQueue::Order::Nearest);
    // The elements are read when the finish begins and again after a run that gave one a
    // closure or a fade (noteElementWaits); a closure read twice is found once where it was.
    uint32_t elementsRead = elementWaitChanges_ - 1;
    int completed = 0;
    for (;;) {
        queue.readDelayed();
        if (elementsRead != elementWaitChanges_) {
            elementsRead = elementWaitChanges_;
            // By index, reading the list again: nothing here runs script.
            for (int i = 0; i < elements().count(); ++i) {
                ESceneElement* element = elements()[i].get();
                if (!element)
                    continue;
                if (!element->fadeClosure && element->fadeCounter < element->fadeLength)
                    element->settleFade(); // nothing waits on it: it simply ends
                for (int32_t slot : {kCompletion, kFade})
                    if (HoScriptClosure* closure = *slotOf(*element, slot))
                        queue.push({distanceOf(*element, slot), int64_t(i) * 2 + slot, -1, closure, element, slot});
            }
        }
        if (queue.empty())
            return completed;
        const HoFinishQueue::Entry next = queue.pop();
        auto* element = static_cast<ESceneElement*>(next.owner);
        HoScriptClosure* closure = element ? *slotOf(*element, next.slot) : queue.listed(next);
        if (!closure || closure != next.closure)
            continue; // it ran or went meanwhile
        if (element && distanceOf(*element, next.slot) != next.distance) {
            queue.push({distanceOf(*element, next.slot), next.rank, -1, closure, element, next.slot});
            continue; // a block changed its animation: it waits by its new distance
        }
        if (!finish.takes(*closure))
            continue; // it stays pending with its time
        ++completed;
        if (element && next.slot == kFade) {
            // The transition ends now; its closure runs in a later round, with the delayed ones.
            element->settleFade();
            element->fadeClosure = nullptr;
            context.addDelayedClosure(closure, 0);
            continue;
        }
        if (element)
            *slotOf(*element, next.slot) = nullptr;
        else
            queue.take(next);
        const HoScriptFinish::Step step(finish, *closure);
        runClosure(closure);
    }
}
