#include "Core/App/HoContentSet.h"

#include <atomic>

namespace {
std::atomic<HoContentFactory> installedFactory{nullptr};
}

void installContentFactory(HoContentFactory factory) {
    installedFactory = factory;
}

HoContentFactory contentFactory() {
    return installedFactory;
}
