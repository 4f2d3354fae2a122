/*
 * Counts loads and unloads as changes of state: a second load adds a fault, an unload while
 * unloaded is ignored, and a finished play is reported once.
 */
#include "Resources/TestResourceFixture.h"

void TestResource::load(HoResourceManager&) {
    if (loaded)
        ++faults;
    loaded = true;
    ++loads;
    if (journal)
        *journal += std::string("+") + name + " ";
}

void TestResource::unload(HoResourceManager&) {
    if (!loaded)
        return;
    loaded = false;
    ++unloads;
    if (journal)
        *journal += std::string("-") + name + " ";
}

bool TestResource::takeFinishedPlay(bool) {
    if (!finished)
        return false;
    finished = false;
    return true;
}

