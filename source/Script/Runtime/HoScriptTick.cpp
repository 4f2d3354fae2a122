// The passes of a context: bind, init, preload, and the five steps of the script tick.
#include "Script/HoScriptHost.h"
#include "Script/HoScriptScene.h"
#include "Script/Objects/HoScriptObjectSaveManager.h"
#include "Script/Runtime/HoScriptCallDepth.h"
#include "Script/Runtime/HoFinishQueue.h"
#include "Script/Runtime/HoScriptContext.h"
#include "Script/Runtime/HoScriptFinish.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

enum class Due { Keep, Run, Drop };

// Each closure step collects its due closures into a list of its own: a step can run inside
// another (a command that runs a delayed pass, init blocks on the content-change thread beside
// the main tick), and the inner one must not empty the outer one's list. Lists are kept per
// nesting depth and thread, so a tick allocates nothing once they have grown. What script may do
// to a list while its walk runs a closure: only take entries (a finish the closure asks takes the
// ones not run yet, leaving nulls, HoScriptContext::TickWalk); nothing is appended, and an inner
// step walks a list of its own.
class DueList {
public:
    DueList() {
        if (static_cast<int>(lists().size()) <= depth())
            lists().push_back(std::make_unique<std::vector<HoScriptClosure*>>());
        list_ = lists()[depth()].get();
        list_->clear();
        ++depth();
    }
    ~DueList() { --depth(); }
    DueList(const DueList&) = delete;
    DueList& operator=(const DueList&) = delete;
    std::vector<HoScriptClosure*>& get() { return *list_; }

private:
    static std::vector<std::unique_ptr<std::vector<HoScriptClosure*>>>& lists() {
        thread_local std::vector<std::unique_ptr<std::vector<HoScriptClosure*>>> kept;
        return kept;
    }
    static int& depth() {
        thread_local int level = 0;
        return level;
    }
    std::vector<HoScriptClosure*>* list_;
};

void destroy(HoScriptClosure* closure) {
    closure->forget();
    delete closure;
}

} // namespace

template <class IsDue>
void HoScriptContext::collectDue(EArray<HoScriptClosure*, 0>& list, std::vector<HoScriptClosure*>& due, IsDue isDue) {
    // The list stays in the order its closures were made, so those due together run first made
    // first, in play as in a finish (HoFinishQueue). Nothing here runs script.
    int kept = 0;
    for (int i = 0; i < list.count(); ++i) {
        HoScriptClosure* closure = list[i];
        const Due verdict = closure ? isDue(closure) : Due::Drop;
        if (verdict == Due::Keep) {
            list[kept++] = closure;
            continue;
        }
        if (verdict == Due::Run)
            due.push_back(closure);
        else if (closure)
            destroy(closure);
    }
    if (kept == list.count())
        return;
    list.truncate(kept);
    ++delayedLayout_;
}

void HoScriptContext::runDue(std::vector<HoScriptClosure*>& due) {
    // Listed as a tick walk, so a finish a closure asks sees what is still due here.
    const TickWalk walk{&due, tickWalks_};
    tickWalks_ = &walk;
    // Index walk with marks: a finish takes entries by nulling them; the running one is nulled
    // first, so no finish takes it again.
    for (size_t i = 0; i < due.size(); ++i) {
        HoScriptClosure* closure = due[i];
        if (!closure)
            continue; // a finish ran it
        due[i] = nullptr;
        closure->run(); // nothing once this context is retired
        destroy(closure);
    }
    tickWalks_ = walk.outer;
    due.clear();
}

void HoScriptContext::addDelayedClosure(HoScriptClosure* closure, int32_t delayTicks) {
    if (!closure)
        return;
    // Made by a run of a finish: its delay counts from the run's game time (HoScriptFinish).
    closure->delay = HoScriptFinish::delayFromNow(delayTicks);
    closure->blockingChain.schedule(*closure, HoScriptFinish::dueOf(delayTicks));
    delayed_.append(closure);
}

void HoScriptContext::addEndedFadeClosure(HoScriptClosure* closure, int32_t due) {
    if (!closure)
        return;
    closure->delay = due;
    delayed_.append(closure);
}

void HoScriptContext::addWaitingClosure(HoScriptClosure* closure, HoScriptSignal* signal) {
    if (!closure)
        return;
    closure->waitSignal = EWeak<HoScriptSignal>(signal, signal && signal->owner ? signal->owner->lifetime()
                                                                                : ELifetimes::kForever);
    closure->armedAt = HoScriptSignal::lastFiring();
    closure->blockingChain.schedule(*closure, 0);
    // One let go as a loop does not hold the game.
    if (signal && closure->holdsTheGame())
        signal->waited = 1;
    waiting_.append(closure);
}

void HoScriptContext::tickDelayedClosures() {
    DueList due;
    collectDue(delayed_, due.get(), [this](HoScriptClosure* closure) {
        if (--closure->delay <= 0)
            return Due::Run;
        if (closure->holdsTheGame())
            ++state_->activityCounter;
        return Due::Keep;
    });
    runDue(due.get());
}

void HoScriptContext::fireWaitingClosures(const HoScriptContext* owner) {
    DueList due;
    collectDue(waiting_, due.get(), [owner](HoScriptClosure* closure) {
        const HoScriptSignal* signal = closure->waitSignal.get();
        // Outside this context's own wait step only waits on owner's signals are looked at.
        if (owner && (!signal || signal->owner != owner))
            return Due::Keep;
        if (!signal)
            return Due::Drop;
        // Its chain holds the game a tick more, up to the one in which it runs.
        if (!owner && closure->holdsTheGame())
            closure->blockingChain.hold(1);
        // A firing reaches the waits armed before it, once (HoScriptSignal), whichever step
        // runs them; the block goes on with the chain of what raised the signal.
        const HoScriptSignal* fired = signal->firedSince(closure->armedAt);
        if (!fired)
            return Due::Keep;
        closure->blockingChain.wake(*closure, fired->chain);
        return Due::Run;
    });
    runDue(due.get());
}

HoScriptClosure* HoScriptContext::takeDelayedClosure(int index) {
    HoScriptClosure* closure = delayed_[index];
    delayed_[index] = nullptr;
    return closure;
}

void HoScriptContext::closeDelayedGaps() {
    int kept = 0;
    for (int i = 0; i < delayed_.count(); ++i)
        if (delayed_[i])
            delayed_[kept++] = delayed_[i];
    if (kept == delayed_.count())
        return;
    delayed_.truncate(kept);
    ++delayedLayout_;
}

void HoScriptContext::flushDelayedClosures(HoScriptFinish::Takes takes) {
    HoScriptFinish finish(takes);
    HoFinishQueue queue(*this, HoFinishQueue::Order::Nearest);
    runDelayedClosures(queue, finish);
}

void HoScriptContext::settleDelayedClosures() {
    HoScriptFinish finish;
    {
        HoFinishQueue queue(*this, HoFinishQueue::Order::Nearest);
        runDelayedClosures(queue, finish);
    }
    DueList none;
    collectDue(delayed_, none.get(), [&finish](HoScriptClosure* closure) {
        finish.drop(*closure);
        return Due::Drop;
    });
}

void HoScriptContext::runBlockAtOnce(HoScriptCommand& command, int parameter) {
    HoScriptFinish finish(HoScriptFinish::Takes::WhatItMakes);
    // Read before the block runs: what is listed now keeps its time.
    HoFinishQueue queue(*this, HoFinishQueue::Order::FirstMade);
    queue.readDelayed();
    {
        const HoScriptFinish::Step step(finish, &command);
        command.runBlockParameter(*this, parameter, false);
    }
    runDelayedClosures(queue, finish);
}

void HoScriptContext::runDelayedClosures(HoFinishQueue& queue, HoScriptFinish& finish) {
    for (;;) {
        if (retired())
            return;
        queue.readDelayed();
        if (queue.empty())
            return;
        const HoFinishQueue::Entry next = queue.pop();
        HoScriptClosure* closure = queue.listed(next);
        const int32_t due = closure ? HoFinishQueue::dueOf(next, *closure) : 0;
        if (!closure || !finish.takes(*closure, due))
            continue; // gone, or it stays listed with its time
        queue.take(next);
        {
            const HoScriptFinish::Step step(finish, *closure, due);
            closure->run();
        }
        destroy(closure);
    }
}

void HoScriptContext::tickSignals() {
    for (HoScriptSignal* signal : signals_) {
        if (signal->delay > 0 && --signal->delay == 0)
            signal->pending = 1;
        if (signal->pending)
            signal->fire();
    }
}

bool HoScriptContext::runRaisedSignals(const std::function<void()>& waitsElsewhere) {
    if (retired())
        return false;
    std::vector<HoScriptSignal*> firedBefore;
    std::vector<HoScriptSignal*> raised;
    for (HoScriptSignal* signal : signals_) {
        if (signal->fired)
            firedBefore.push_back(signal);
        signal->fired = 0;
        if (signal->pending) {
            raised.push_back(signal);
            signal->fire();
        }
    }
    if (!raised.empty()) {
        fireWaitingClosures();
        if (waitsElsewhere)
            waitsElsewhere();
        HoScriptTask* task = state_->currentTask;
        HoScriptCommand* command = currentCommand;
        runTopBlock(true);
        setCurrentTask(task);
        currentCommand = command;
    }
    for (HoScriptSignal* signal : raised)
        signal->fired = 0;
    for (HoScriptSignal* signal : firedBefore)
        signal->fired = 1;
    return !raised.empty();
}

void HoScriptContext::run() {
    runTopBlock(false);
}

void HoScriptContext::runTopBlock(bool signalBlocksOnly) {
    if (retired())
        return;
    HoScriptCallDepth depth;
    if (!depth.allowed()) {
        reportError("Call depth limit reached: run pass");
        return;
    }
    const HoScriptState::OwnCode own(*state_, scene_);
    ++runPasses_;
    if (signalBlocksOnly)
        topBlock_->runSignalBlocks(*this);
    else
        topBlock_->run(*this);
    --runPasses_;
}

void HoScriptContext::endTick() {
    for (HoScriptSignal* signal : signals_) {
        // Its blocks have run: a chain it carried ends here, unless one of them raised it again.
        if (signal->fired && !signal->pending && signal->delay == 0)
            signal->chain = HoBlockingChain();
        signal->fired = 0;
    }
    // Only a task whose statement is bound settles (the statement's walk does it): one a load left
    // completed without a declaration would keep every tick busy for good.
    for (HoScriptTask* task : tasks_)
        if (task->state == kTaskCompleted && task->statementBound())
            ++state_->completedTasks;
}

void HoScriptContext::tick() {
    if (retired())
        return;
    // Store writes that finished since the last tick tell their objects.
    HoScriptObjectSaveManager::deliverFinished();
    tickDelayedClosures();
    if (retired())
        return;
    tickSignals();
    fireWaitingClosures();
    if (retired())
        return;
    run();
    endTick();
}

bool HoScriptContext::isBusy() const {
    // What holds the game holds it until it runs, whether a finish made it or not, as in play.
    auto holds = [](const EArray<HoScriptClosure*, 0>& list) {
        return std::any_of(list.begin(), list.end(),
                           [](const HoScriptClosure* closure) { return closure && closure->holdsTheGame(); });
    };
    if (holds(delayed_) || holds(waiting_))
        return true;
    for (const HoScriptSignal* signal : signals_)
        if (signal->waited)
            return true;
    for (const HoScriptTask* task : tasks_)
        if (holds(task->pendingClosures))
            return true;
    return false;
}

void HoScriptContext::setPassScenes(bool on) {
    HoScriptScene* active = on ? scene_ : nullptr;
    HoScriptScene* main = active && active->scriptParent() ? active->scriptParent() : active;
    HoScriptScene* root = main && main->scriptParent() ? main->scriptParent() : main;
    auto mirror = [](EValue* cell, HoScriptScene* scene) {
        if (cell)
            cell->setScene(scene ? scene->scriptScene() : nullptr);
    };
    mirror(state_->activeSceneCell, active);
    mirror(state_->mainSceneCell, main);
    mirror(state_->rootSceneCell, root);
    if (host_)
        host_->setPassScenes(active, main, root);
}

void HoScriptContext::bind() {
    setPassScenes(true);
    topBlock_->bindCommands(*this);
    topBlock_->bindDeclarations(*this, nullptr);
    setPassScenes(false);
}

void HoScriptContext::runInit() {
    const HoScriptState::OwnCode own(*state_, scene_);
    setPassScenes(true);
    topBlock_->runInit(*this);
    setPassScenes(false);
    for (HoScriptTask* task : tasks_)
        task->taskInfo = task->name ? scene_->findTaskInfo(task->name) : nullptr;
}

void HoScriptContext::preload() {
    topBlock_->preloadSounds(*this);
}
