/*
 * Two of these script commands pass a fixed text to the engine, and the third answers a network
 * query by storing 1 in the script's target.
 */
#include "Game/Commands/Device/HoPlatformCommands.h"

#include "Core/App/HoEngine.h"
#include "Game/Commands/HoCommandArguments.h"

using namespace HoCommandArguments;

namespace {

// Without an engine instance the text is dropped.
void tellEngine(const char* text) {
    if (HoEngine* engine = HoEngine::instance())
        engine->reportError(text);
}

} // namespace

namespace HoPlatformCommands {

void cmdNuvRate(HoScriptContext&, HoScriptCommand&) {
    tellEngine("NUV rate game");
}

void cmdNuvTellFriend(HoScriptContext&, HoScriptCommand&) {
    tellEngine("NUV Tell a friend");
}

void cmdIosNetworkState(HoScriptContext& context, HoScriptCommand& command) {
    if (EValue* target = write(context, command, 0))
        target->setNumber(1);
}

} // namespace HoPlatformCommands
