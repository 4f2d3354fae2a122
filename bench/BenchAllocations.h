#pragma once

// Counts every C++ heap allocation of a benchmark program. Include it in the program's one
// source file: it replaces the global operator new and delete.
//
// After benchalloc::countFramesOfThisThread(), only the calling thread's allocations count (the
// sound, video and rasterizer threads allocate on their own time), and one made while the
// graphics driver runs (its stack passes through the driver's or its shader compiler's library)
// counts in gDriverAllocations instead: a software rasterizer compiles and allocates inside draw
// calls, which is not the engine's own allocation.
//
// To find where they come from: with HO_BENCH_ALLOC_STACKS set, each engine allocation made
// while benchalloc::traceAllocations(true) holds prints its stack to standard error.
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#include <dlfcn.h>
#include <execinfo.h>
#include <unistd.h>

inline std::atomic<long> gAllocations{0};
inline std::atomic<long> gDriverAllocations{0};
inline std::atomic<bool> gSplitDriverAllocations{false};
inline std::atomic<bool> gTraceAllocations{false};
inline std::atomic<bool> gCountingPaused{false};

namespace benchalloc {

inline thread_local bool tCountedThread = false;

inline void countFramesOfThisThread() {
    tCountedThread = true;
    gSplitDriverAllocations = true;
}

// While paused (a benchmark's set-up, whose allocations it does not report), the counted
// thread's allocations are not looked at: telling the driver's apart walks the stack of each.
inline void pauseCounting(bool paused) {
    gCountingPaused.store(paused, std::memory_order_relaxed);
}

inline bool isDriverLibrary(const char* path) {
    static const char* const kDriverNames[] = {"_dri.so", "libLLVM", "libgallium", "libGLX", "libEGL", "libGL."};
    for (const char* name : kDriverNames)
        if (path && std::strstr(path, name))
            return true;
    return false;
}

inline bool calledFromDriver() {
    // backtrace and dladdr may allocate themselves: those allocations are not looked at.
    thread_local bool inside = false;
    if (inside)
        return false;
    inside = true;
    void* frames[48];
    const int count = backtrace(frames, 48);
    bool driver = false;
    for (int i = 2; i < count && !driver; ++i) {
        Dl_info info{};
        driver = dladdr(frames[i], &info) != 0 && isDriverLibrary(info.dli_fname);
    }
    inside = false;
    return driver;
}

// Only with HO_BENCH_ALLOC_STACKS set; the stack goes to standard error unsymbolised beyond what
// the dynamic symbols give (c++filt makes it readable).
inline void traceAllocations(bool on) {
    static const bool wanted = std::getenv("HO_BENCH_ALLOC_STACKS") != nullptr;
    gTraceAllocations.store(on && wanted, std::memory_order_relaxed);
}

[[gnu::noinline]] inline void printStack() {
    thread_local bool inside = false;
    if (inside)
        return;
    inside = true;
    void* frames[24];
    const int count = backtrace(frames, 24);
    static const char kLine[] = "-- allocation\n";
    [[maybe_unused]] const ssize_t written = write(2, kLine, sizeof kLine - 1);
    backtrace_symbols_fd(frames + 2, count - 2, 2);
    inside = false;
}

} // namespace benchalloc

// The replaced operators pair malloc with free; GCC cannot see that through inlining.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    if (!gSplitDriverAllocations.load(std::memory_order_relaxed))
        gAllocations.fetch_add(1, std::memory_order_relaxed);
    else if (benchalloc::tCountedThread && !gCountingPaused.load(std::memory_order_relaxed)) {
        const bool driver = benchalloc::calledFromDriver();
        (driver ? gDriverAllocations : gAllocations).fetch_add(1, std::memory_order_relaxed);
        if (!driver && gTraceAllocations.load(std::memory_order_relaxed))
            benchalloc::printStack();
    }
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop
