#include "Script/Runtime/HoScriptFinish.h"

#include "Platform/System/KLog.h"
#include "Script/Runtime/HoScriptClosure.h"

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

std::shared_ptr<const HoScriptChain> HoScriptFinish::chainOf(const HoScriptClosure& closure) const {
    return closure.chain && closure.chain->finish == root_->id_ ? closure.chain : nullptr;
}

bool HoScriptFinish::takes(const HoScriptClosure& closure) const {
    if (spent())
        return false;
    const HoScriptChain* chain = chainOf(closure).get();
    if (!chain)
        return root_->takes_ == Takes::WhatWaits; // pending when the finish began
    if (chain->depth >= kMaxChainDepth)
        return false;
    const void* origin = originOf(closure);
    for (const HoScriptChain* link = chain; link; link = link->parent.get())
        if (link->origin == origin)
            return false; // the next round of a block of its own chain
    return true;
}

std::shared_ptr<const HoScriptChain> HoScriptFinish::enter(const void* origin,
                                                           std::shared_ptr<const HoScriptChain> parent) {
    HoScriptFinish& root = *root_;
    if (++root.runs_ == kMaxRuns)
        KLog::print("Pending blocks keep coming: finishing them stopped after %d runs", kMaxRuns);
    auto link = std::make_shared<HoScriptChain>();
    link->finish = root.id_;
    link->origin = origin;
    link->depth = parent ? parent->depth + 1 : 1;
    link->parent = std::move(parent);
    std::shared_ptr<const HoScriptChain> saved = std::move(root.running_);
    root.running_ = std::move(link);
    return saved;
}

HoScriptFinish::Step::Step(HoScriptFinish& finish, const HoScriptClosure& closure)
    : root_(*finish.root_), saved_(finish.enter(originOf(closure), finish.chainOf(closure))) {}

HoScriptFinish::Step::Step(HoScriptFinish& finish, const void* statement)
    : root_(*finish.root_), saved_(finish.enter(statement, nullptr)) {}

HoScriptFinish::Step::~Step() {
    root_.running_ = std::move(saved_);
}

std::shared_ptr<const HoScriptChain> HoScriptFinish::currentChain() {
    return tCurrentFinish ? tCurrentFinish->root_->running_ : nullptr;
}
