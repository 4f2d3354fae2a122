#include "Script/Runtime/HoFinishQueue.h"

#include "Script/Runtime/HoScriptClosure.h"
#include "Script/Runtime/HoScriptContext.h"
#include "Script/Runtime/HoScriptFinish.h"

#include <algorithm>
#include <memory>

namespace {

// Delayed blocks rank below every rank of the caller's own kinds, a tick walk's below those.
constexpr int64_t kDelayedRanks = int64_t(1) << 40;
constexpr int64_t kWalkRanks = int64_t(1) << 50;

thread_local std::vector<std::unique_ptr<std::vector<HoFinishQueue::Entry>>> tQueueHeaps;
thread_local size_t tQueueDepth = 0;

std::vector<HoFinishQueue::Entry>& heapOfDepth() {
    if (tQueueHeaps.size() <= tQueueDepth)
        tQueueHeaps.push_back(std::make_unique<std::vector<HoFinishQueue::Entry>>());
    std::vector<HoFinishQueue::Entry>& heap = *tQueueHeaps[tQueueDepth++];
    heap.clear();
    return heap;
}

} // namespace

HoFinishQueue::HoFinishQueue(HoScriptContext& context, Order order)
    : context_(context), order_(order), heap_(heapOfDepth()), layout_(context.delayedLayout()) {
    // execute_immediately takes only what its own block makes.
    if (order == Order::Nearest)
        readTickWalks();
}

HoFinishQueue::~HoFinishQueue() {
    heap_.clear();
    --tQueueDepth;
    if (tookAny_)
        context_.closeDelayedGaps();
}

bool HoFinishQueue::later(const Entry& a, const Entry& b) {
    return a.due != b.due ? a.due > b.due : a.rank > b.rank;
}

void HoFinishQueue::push(const Entry& entry) {
    heap_.push_back(entry);
    std::push_heap(heap_.begin(), heap_.end(), later);
}

HoFinishQueue::Entry HoFinishQueue::pop() {
    std::pop_heap(heap_.begin(), heap_.end(), later);
    Entry entry = heap_.back();
    heap_.pop_back();
    return entry;
}

void HoFinishQueue::readTickWalks() {
    // Nothing is appended to a walk's list while it runs, and a walk begun later (inside a block
    // this finish runs) runs its own list: the walks under way now are read once.
    int64_t rank = -kWalkRanks;
    for (const HoScriptContext::TickWalk* walk = context_.tickWalks(); walk; walk = walk->outer)
        for (size_t i = 0; i < walk->due->size(); ++i)
            if (HoScriptClosure* closure = (*walk->due)[i]) {
                Entry entry;
                entry.rank = rank++;
                entry.index = int32_t(i);
                entry.closure = closure;
                entry.walk = walk->due;
                push(entry);
            }
}

int32_t HoFinishQueue::dueOf(const Entry& entry, const HoScriptClosure& closure) {
    return entry.walk ? 0 : HoScriptFinish::dueOf(closure.delay);
}

void HoFinishQueue::readDelayed() {
    const EArray<HoScriptClosure*, 0>& delayed = context_.delayedClosures();
    if (context_.delayedLayout() != layout_) {
        // Entries moved: what was read of the list is read again, the caller's kinds and the tick
        // walks' kept.
        std::erase_if(heap_, [](const Entry& entry) { return entry.index >= 0 && !entry.walk; });
        std::make_heap(heap_.begin(), heap_.end(), later);
        layout_ = context_.delayedLayout();
        read_ = 0;
    }
    for (; read_ < delayed.count(); ++read_) {
        HoScriptClosure* closure = delayed[read_];
        if (!closure)
            continue;
        Entry entry;
        entry.index = read_;
        entry.closure = closure;
        if (order_ == Order::Nearest)
            entry.due = HoScriptFinish::dueOf(closure->delay);
        // The list is in the order its blocks were made: first made first, as in play.
        entry.rank = int64_t(read_) - kDelayedRanks;
        push(entry);
    }
}

HoScriptClosure* HoFinishQueue::listed(const Entry& entry) const {
    if (entry.walk) {
        // Still listed while its walk stands (a list is reused once its walk ended).
        for (const HoScriptContext::TickWalk* walk = context_.tickWalks(); walk; walk = walk->outer)
            if (walk->due == entry.walk)
                return size_t(entry.index) < entry.walk->size() && (*entry.walk)[entry.index] == entry.closure
                           ? entry.closure
                           : nullptr;
        return nullptr;
    }
    const EArray<HoScriptClosure*, 0>& delayed = context_.delayedClosures();
    // The layout is the one read: a gap is never filled again, so the same pointer at the same
    // place is the same closure.
    if (context_.delayedLayout() != layout_ || entry.index >= delayed.count() || delayed[entry.index] != entry.closure)
        return nullptr;
    return entry.closure;
}

HoScriptClosure* HoFinishQueue::take(const Entry& entry) {
    if (!listed(entry))
        return nullptr;
    if (entry.walk) {
        (*entry.walk)[entry.index] = nullptr; // the walk passes it by
        return entry.closure;
    }
    tookAny_ = true;
    return context_.takeDelayedClosure(entry.index);
}
