#pragma once

#include <cstdint>
#include <vector>

class HoScriptClosure;
class HoScriptContext;

// The candidates of one finish of what waits (HoScriptFinish), nearest first. No time passes
// while a finish runs, so what waits is ordered once and a run only adds to it: the context's
// delayed list is read whole when the queue begins, its new entries as they are appended, and
// whole again only when something else moved its entries (a tick, a nested finish's end, a
// teardown dropping closures: HoScriptContext::delayedLayout). So a finish over N blocks costs
// N log N, never N per run.
//
// What script may do to the delayed list while a taken block runs: append (read as it comes),
// take or drop entries (another finish, a tick, a teardown: the list's layout changes and the
// queue reads it again), and clear it (the same). An entry is looked up by its index and
// closure, so one that left is passed by. A taken entry leaves a gap (its closure is the
// caller's), so the indices stay; the queue closes the gaps when it ends.
//
// A finish of what waits asked by a block one of the context's tick walks runs also takes what
// those walks still hold (HoScriptContext::TickWalk), due now and so before anything else, the
// innermost walk's first and each in its order, as play would run them; a taken one's place in
// the walk is left null.
class HoFinishQueue {
public:
    // Which delayed block runs first: the nearest (a finish of what waits), or the first made,
    // every delay counting as none (execute_immediately). Equally near, the first made first.
    enum class Order { Nearest, FirstMade };
    struct Entry {
        int64_t due = 0;              // ticks from the finish's start until it runs in play (FirstMade: 0)
        int64_t rank = 0;             // among equally near, lower first: delayed blocks before the caller's
        int32_t index = -1;           // the delayed list's position; -1 for the caller's own kinds
        HoScriptClosure* closure = nullptr; // compared, never followed until found where it was
        void* owner = nullptr;        // the caller's kinds: what holds the closure
        int32_t slot = 0;             // the caller's kinds: which of its closures
        // A tick walk's entry: the walk's due list, index its place there; null for the others.
        std::vector<HoScriptClosure*>* walk = nullptr;
    };

    HoFinishQueue(HoScriptContext& context, Order order);
    ~HoFinishQueue();
    HoFinishQueue(const HoFinishQueue&) = delete;
    HoFinishQueue& operator=(const HoFinishQueue&) = delete;

    // Reads what the delayed list gained since the last call (all of it after a move).
    void readDelayed();
    // A candidate of the caller's own (an element's closure); its rank is 0 or more.
    void push(const Entry& entry);
    bool empty() const { return heap_.empty(); }
    Entry pop();
    // The delayed (or tick walk's) entry's closure when it is still listed where it was; null
    // when it left.
    HoScriptClosure* listed(const Entry& entry) const;
    // Takes the listed closure off its list, leaving a gap; the caller runs it.
    HoScriptClosure* take(const Entry& entry);
    // The tick, counted from the finish's start, at which the listed closure of the entry runs in
    // play: a tick walk's now (0), a delayed one's after its remaining delay.
    static int32_t dueOf(const Entry& entry, const HoScriptClosure& closure);

private:
    static bool later(const Entry& a, const Entry& b);
    // Reads what the context's tick walks under way still hold.
    void readTickWalks();

    HoScriptContext& context_;
    Order order_;
    // Kept per nesting depth and thread (as the tick's due lists), so a finish allocates nothing
    // once they have grown.
    std::vector<Entry>& heap_;
    int32_t read_ = 0;      // delayed entries read
    uint32_t layout_ = 0;   // the list's layout when last read whole
    bool tookAny_ = false;
};
