#include "Script/Runtime/HoScriptFinish.h"

#include "Platform/System/KLog.h"
#include "Script/Runtime/HoScriptClosure.h"

#include <algorithm>

namespace {

thread_local HoScriptFinish* tCurrentFinish = nullptr;
thread_local uint64_t tFinishesBegun = 0;

} // namespace

HoScriptFinish::HoScriptFinish(Takes takes) : root_(this), outer_(tCurrentFinish), takes_(takes) {
    if (takes == Takes::WhatWaits && outer_ && outer_->root_->takes_ == Takes::WhatWaits)
        root_ = outer_->root_;
    else
        id_ = ++tFinishesBegun;
    tCurrentFinish = this;
}

HoScriptFinish::~HoScriptFinish() {
    tCurrentFinish = outer_;
}

const void* HoScriptFinish::originOf(const HoScriptClosure& closure) {
    return closure.statement ? static_cast<const void*>(closure.statement) : static_cast<const void*>(closure.body);
}

const HoScriptChain* HoScriptFinish::chainOf(const HoScriptClosure& closure) const {
    return closure.chain && closure.chain->finish == root_->id_ ? closure.chain.get() : nullptr;
}

int HoScriptFinish::roundsOf(const void* origin, const HoScriptChain* chain) {
    // The nearest run of the same statement holds the count: a loop of a few blocks is found
    // within a few links.
    for (const HoScriptChain* link = chain; link; link = link->parent.get())
        if (link->origin == origin)
            return link->round;
    return 0;
}

bool HoScriptFinish::takes(const HoScriptClosure& closure) {
    HoScriptFinish& root = *root_;
    const HoScriptChain* chain = chainOf(closure);
    if (!chain)
        return root.takes_ != Takes::WhatItMakes; // pending when the finish began
    if (root.takes_ == Takes::WhatWaitsOnce || spent())
        return false;
    if (roundsOf(originOf(closure), chain) < kMaxRounds)
        return true;
    if (std::find(root.toldCuts_.begin(), root.toldCuts_.end(), chain->chain) == root.toldCuts_.end()) {
        root.toldCuts_.push_back(chain->chain);
        KLog::print("Pending blocks: a block that schedules itself ran %d rounds at once; its next round keeps its "
                    "time",
                    kMaxRounds);
    }
    return false;
}

std::shared_ptr<const HoScriptChain> HoScriptFinish::enter(const void* origin,
                                                           std::shared_ptr<const HoScriptChain> parent) {
    HoScriptFinish& root = *root_;
    if (parent && ++root.runs_ == kMaxRuns)
        KLog::print("Pending blocks keep coming: finishing them stopped after %d runs", kMaxRuns);
    auto link = std::make_shared<HoScriptChain>();
    link->finish = root.id_;
    link->chain = parent ? parent->chain : ++root.chains_;
    link->origin = origin;
    link->round = roundsOf(origin, parent.get()) + 1;
    link->parent = std::move(parent);
    std::shared_ptr<const HoScriptChain> saved = std::move(root.running_);
    root.running_ = std::move(link);
    return saved;
}

HoScriptFinish::Step::Step(HoScriptFinish& finish, const HoScriptClosure& closure)
    : root_(*finish.root_), saved_(finish.enter(originOf(closure), finish.chainOf(closure) ? closure.chain : nullptr)) {}

HoScriptFinish::Step::Step(HoScriptFinish& finish, const void* statement)
    : root_(*finish.root_), saved_(finish.enter(statement, nullptr)) {}

HoScriptFinish::Step::~Step() {
    root_.running_ = std::move(saved_);
}

std::shared_ptr<const HoScriptChain> HoScriptFinish::currentChain() {
    return tCurrentFinish ? tCurrentFinish->root_->running_ : nullptr;
}
