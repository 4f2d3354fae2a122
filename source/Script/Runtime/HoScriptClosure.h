#pragma once

#include "Core/Base/Containers/EArray.h"
#include "Core/Base/Values/EValue.h"
#include "Core/Base/Values/EWeak.h"
#include "Script/Runtime/HoBlockingChain.h"
#include "Script/Runtime/HoScriptFinish.h"

#include <cstdint>
#include <memory>

class HoScriptBlock;
class HoScriptCommand;
class HoScriptContext;
class HoScriptSignal;
class HoScriptTask;

// Whether a context may still run code. Shared by the context and every closure made in it, so
// a closure held elsewhere (an element, an effect, another scene) can tell that its context was
// retired or deleted without touching it.
struct HoScriptLiveness {
    bool alive = true;
};

// A block that runs later ("after", "wait", element and effect callbacks) with the task and the
// local values that were current when it was made. A heap object of its own: the context deletes
// the closures of its delayed and waiting lists when they have run or when it dies; whoever
// else holds one deletes it.
//
// A closure made while a task of another scene's context is current (a function of this scene
// called from that scene's code) points at that task: the task's context tracks it, and drops
// it when its scene is torn down or the context dies (HoScriptContext::dropForeignClosures).
class HoScriptClosure {
public:
    HoScriptClosure(HoScriptContext* owner, HoScriptCommand* statement, HoScriptBlock* body);
    ~HoScriptClosure();
    HoScriptClosure(const HoScriptClosure&) = delete;
    HoScriptClosure& operator=(const HoScriptClosure&) = delete;

    // Runs the body under the captured task and locals; nothing when the owning context was
    // retired or deleted, or when the call depth limit is reached. Removes the closure from its
    // task's pending closures.
    void run();
    // Exchanges the captured values with the captured block's locals.
    void swapArguments();
    bool alive() const { return liveness_ && liveness_->alive; }
    // Takes the closure off its task's pending list (after a run, or for one that never runs).
    void forget();
    // Whether forget may touch the task. The owner's own tasks go when the owner is deleted,
    // which may follow its retirement at any time; a task of another context is there while
    // that context tracks the closure (its teardown or death disarms it).
    bool taskReachable() const { return task && (alive() || taskContext); }
    // Lets go of the task (whose context must still be alive) and never runs again; whoever
    // holds the closure still deletes it.
    void disarm();

    HoScriptContext* owner = nullptr;
    HoScriptCommand* statement = nullptr;
    HoScriptBlock* body = nullptr;
    HoScriptTask* task = nullptr;          // null when made outside any task
    HoScriptBlock* capturedBlock = nullptr; // null when made outside any block
    EArray<EValue, 0> captured;
    int32_t delay = 0;                     // ticks
    // Unset unless waiting; the signal may be another scene's, so it reads null once that
    // scene is cleared (the closure is then dropped unrun).
    EWeak<HoScriptSignal> waitSignal;
    // Waiting: the last signal firing when it was armed; only a later firing runs it.
    uint64_t armedAt = 0;
    bool nonBlocking = false;
    // The context of the task when it is not the owner; null otherwise.
    HoScriptContext* taskContext = nullptr;
    // Made while a finish ran another closure: that run's chain (HoScriptFinish); null otherwise.
    std::shared_ptr<const HoScriptChain> chain;
    // Made by a run of a finish that keeps game time (HoScriptFinish::makesAhead): its time
    // comes when the game's time catches up, or at a later finish it falls due within the
    // horizon of; such a finish that leaves it again does not tell it again. What it makes when
    // it runs in play is normal.
    bool ahead = false;
    // Whether it holds the game while it waits: a blocking block, whether a finish made it or
    // not, as in play.
    bool holdsTheGame() const { return !nonBlocking; }
    // The blocks holding the game that led to it in play (a clock written with "after" is let go).
    HoBlockingChain blockingChain;

private:
    std::shared_ptr<HoScriptLiveness> liveness_;
};
