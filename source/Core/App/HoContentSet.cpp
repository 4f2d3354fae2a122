/*
 * Holds the two installed function pointers as atomics, because a content thread may read the
 * factory while another thread installs one.
 */
#include "Core/App/HoContentSet.h"

#include <atomic>

namespace {
std::atomic<HoContentFactory> installedFactory{nullptr};
std::atomic<HoEngineEndHook> installedEndHook{nullptr};
}

void installContentFactory(HoContentFactory factory) {
    installedFactory = factory;
}

HoContentFactory contentFactory() {
    return installedFactory;
}

void installEngineEndHook(HoEngineEndHook hook) {
    installedEndHook = hook;
}

HoEngineEndHook engineEndHook() {
    return installedEndHook;
}
