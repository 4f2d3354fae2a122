/*
 * Counts the guards alive on the current thread: the 200th nested one is allowed, the 201st is
 * not.
 */
#include "Script/Runtime/HoScriptCallDepth.h"

namespace {

thread_local int tDepth = 0;

} // namespace

HoScriptCallDepth::HoScriptCallDepth() : allowed_(++tDepth <= kLimit) {}

HoScriptCallDepth::~HoScriptCallDepth() {
    --tDepth;
}
