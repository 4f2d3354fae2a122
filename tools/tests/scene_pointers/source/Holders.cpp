#include "Holders.h"

namespace {
ESceneElement* lastElement = nullptr;
}

void BareHolder::keep(ESceneElement* element) {
    static EValue* seen = nullptr;
    auto local = [element] { return element; };
    local();
    schedule([element, this]() { use(element); });
    std::sort(list.begin(), list.end(), [element](int a, int b) { return a < b; });
    [element] { use(element); }();
}
