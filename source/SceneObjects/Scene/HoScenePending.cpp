// Before a save, the scene's timed actions complete at once, nearest first, so that no
// closure is lost with the state a save cannot hold.
#include "Platform/System/KLog.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Scene/HoScene.h"
#include "Script/Runtime/HoScriptClosure.h"
#include "Script/Runtime/HoScriptContext.h"
#include "Script/Runtime/HoScriptFinish.h"

#include <cmath>

namespace {

// The action of one round: a delayed closure (by index), or an element's closure.
struct PendingAction {
    int64_t distance = 9999999;
    int delayedIndex = -1;
    ESceneElement* element = nullptr;
    HoScriptClosure** slot = nullptr; // the element's closure field; null for a delayed closure

    // A later candidate must be strictly nearer to win.
    void offer(int64_t candidate, int index, ESceneElement* owner, HoScriptClosure** field) {
        if (candidate >= distance)
            return;
        distance = candidate;
        delayedIndex = index;
        element = owner;
        slot = field;
    }
    bool found() const { return delayedIndex >= 0 || slot; }
};

} // namespace

bool HoScene::hasPendingActions() const {
    for (const ESceneElement* element : heldPointers(elements()))
        if (element && (element->completionClosure || element->afterAnimateClosure || element->fadeClosure))
            return true;
    return false;
}

int HoScene::finishPendingActions() {
    // Joins the save's finish when one runs: what waits runs with what it chains, never the next
    // round of a block that reschedules itself, which stays pending with its own time.
    HoScriptFinish finish;
    HoScriptContext& context = *scriptContext();
    int completed = 0;
    while (!finish.spent()) {
        PendingAction next;
        const EArray<HoScriptClosure*, 0>& delayed = context.delayedClosures();
        for (int i = delayed.count() - 1; i >= 0; --i)
            if (delayed[i] && finish.takes(*delayed[i]))
                next.offer(delayed[i]->delay, i, nullptr, nullptr);
        for (ESceneElement* element : heldPointers(elements())) {
            if (!element)
                continue;
            if (element->completionClosure && finish.takes(*element->completionClosure))
                next.offer(static_cast<int64_t>(std::fabs(float(element->animateTo) - element->currentTime)), -1,
                           element, &element->completionClosure);
            if (element->fadeClosure) {
                if (finish.takes(*element->fadeClosure))
                    next.offer(int64_t(element->fadeLength) - element->fadeCounter, -1, element, &element->fadeClosure);
            } else if (element->fadeCounter < element->fadeLength) {
                element->settleFade(); // nothing waits on it: it simply ends
            }
        }
        if (!next.found())
            return completed;
        ++completed;
        if (next.element && next.slot == &next.element->fadeClosure) {
            // The transition ends now; its closure runs in a later round, with the delayed ones.
            next.element->settleFade();
            HoScriptClosure* closure = next.element->fadeClosure;
            next.element->fadeClosure = nullptr;
            context.addDelayedClosure(closure, 0);
            continue;
        }
        HoScriptClosure* closure = nullptr;
        if (next.slot) {
            closure = *next.slot;
            *next.slot = nullptr;
        } else {
            closure = context.takeDelayedClosure(next.delayedIndex);
        }
        const HoScriptFinish::Step step(finish, *closure);
        runClosure(closure);
    }
    return completed;
}
