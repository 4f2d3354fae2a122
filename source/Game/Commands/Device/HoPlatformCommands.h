#pragma once

class HoScriptCommand;
class HoScriptContext;

// The store and device hooks that answer on this platform: the rating and tell-a-friend
// requests go to the engine's message callback; the network is always there.
namespace HoPlatformCommands {

void cmdNuvRate(HoScriptContext& context, HoScriptCommand& command);
void cmdNuvTellFriend(HoScriptContext& context, HoScriptCommand& command);
void cmdIosNetworkState(HoScriptContext& context, HoScriptCommand& command);

} // namespace HoPlatformCommands
