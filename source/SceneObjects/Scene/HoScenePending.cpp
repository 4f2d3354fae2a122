// Before a save, the scene's timed actions complete at once in the order they would come in play,
// up to the finish's horizon, so that no closure is lost with the state a save cannot hold.
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Scene/HoScene.h"
#include "Script/HoSceneCode.h"
#include "Script/Runtime/HoFinishQueue.h"
#include "Script/Runtime/HoScriptClosure.h"
#include "Script/Runtime/HoScriptContext.h"
#include "Script/Runtime/HoScriptFinish.h"

#include <algorithm>

namespace {

enum Slot : int32_t { kCompletion = 0, kFade = 1 };

HoScriptClosure** slotOf(ESceneElement& element, int32_t slot) {
    return slot == kCompletion ? &element.completionClosure : &element.fadeClosure;
}

// The ticks until the slot's closure comes in play: an animation steps animateSpeed frames a
// tick, a fade a tick a tick.
int64_t ticksLeft(const ESceneElement& element, int32_t slot) {
    if (slot == kFade)
        return std::max<int64_t>(1, int64_t(element.fadeLength) - element.fadeCounter);
    return ESceneElement::runTicks(element.animateSpeed, element.animateFrom, element.currentTime, element.animateTo);
}

// A finishPendingActions under way in a scene: the elements noted meanwhile are listed for it.
class FinishingScene {
public:
    explicit FinishingScene(int& depth, std::vector<ESceneElement*>& changed) : depth_(depth), changed_(changed) {
        ++depth_;
    }
    ~FinishingScene() {
        if (--depth_ == 0)
            changed_.clear();
    }
    FinishingScene(const FinishingScene&) = delete;
    FinishingScene& operator=(const FinishingScene&) = delete;

private:
    int& depth_;
    std::vector<ESceneElement*>& changed_;
};

} // namespace

bool HoScene::hasPendingActions() const {
    for (const ESceneElement* element : heldPointers(elements()))
        if (element)
            for (const HoScriptClosure* closure :
                 {element->completionClosure, element->afterAnimateClosure, element->fadeClosure})
                if (closure && closure->holdsTheGame())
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
    const FinishingScene finishing(finishing_, waitsChanged_);
    // Equally due elements come in the order they were read, after the delayed blocks.
    int64_t order = 0;
    auto read = [&](ESceneElement* element) {
        if (!element)
            return;
        if (!element->fadeClosure && element->fadeCounter < element->fadeLength)
            element->settleFade(); // nothing waits on it: it simply ends
        for (int32_t slot : {kCompletion, kFade})
            if (HoScriptClosure* closure = *slotOf(*element, slot))
                queue.push({finish.madeAt(*closure) + ticksLeft(*element, slot), order++, -1, closure, element, slot});
    };
    // By index, reading the list again: nothing here runs script. Later, only the elements noted
    // since (a closure given, a fade begun) are read again, so a finish costs what it runs.
    for (int i = 0; i < elements().count(); ++i)
        read(elements()[i].get());
    size_t changedRead = waitsChanged_.size();
    int completed = 0;
    for (;;) {
        queue.readDelayed();
        for (; changedRead < waitsChanged_.size(); ++changedRead)
            read(waitsChanged_[changedRead]);
        if (queue.empty())
            return completed;
        const HoFinishQueue::Entry next = queue.pop();
        auto* element = static_cast<ESceneElement*>(next.owner);
        HoScriptClosure* closure = element ? *slotOf(*element, next.slot) : queue.listed(next);
        if (!closure || closure != next.closure)
            continue; // it ran or went meanwhile
        int64_t due = HoFinishQueue::dueOf(next, *closure);
        if (element) {
            due = finish.madeAt(*closure) + ticksLeft(*element, next.slot);
            if (due != next.due) {
                queue.push({due, next.rank, -1, closure, element, next.slot});
                continue; // a block changed its animation: it waits by its new time
            }
        }
        const int32_t at = int32_t(std::min<int64_t>(due, HoScriptFinish::kHorizon + 1));
        if (!finish.takes(*closure, at))
            continue; // it stays pending with its time
        ++completed;
        if (element && next.slot == kFade) {
            // The transition ends now; its closure runs in a later round, with the delayed ones,
            // at the fade's end.
            element->settleFade();
            element->fadeClosure = nullptr;
            context.addEndedFadeClosure(closure, at);
            continue;
        }
        if (element)
            *slotOf(*element, next.slot) = nullptr;
        else
            queue.take(next);
        const HoScriptFinish::Step step(finish, *closure, at);
        runClosure(closure);
    }
}
