#pragma once

class HoScriptCommand;
class HoScriptContext;

// Script objects: making, emptying and dumping them, keeping them in data stores, and "hash"
// dictionaries.
namespace HoObjectCommands {

void cmdNewObject(HoScriptContext& context, HoScriptCommand& command);
void cmdResetObj(HoScriptContext& context, HoScriptCommand& command);
void cmdStoreToObj(HoScriptContext& context, HoScriptCommand& command);
void cmdObjToStore(HoScriptContext& context, HoScriptCommand& command);
void cmdDump(HoScriptContext& context, HoScriptCommand& command);
void cmdHash(HoScriptContext& context, HoScriptCommand& command);

} // namespace HoObjectCommands
