#pragma once

class HoScriptCommand;
class HoScriptContext;

// Scene-flow commands beside the transitions and mini scenes of the content set.
namespace HoNavigationCommands {

// Reloads a scene and its direct children from their files and goes there. The target is a
// scene, or a scene name and a content name (that set is switched to at once); with a next set
// already built, the name of one of its scenes, which also becomes its start scene. The old
// scripts are retired, not deleted: a reload asked for by code of a reloaded scene finishes
// that statement, the rest of its block and its closures never run, and the old elements go
// after the tick. Each reloaded scene runs its init with "#singleplay" 1.
void cmdGotoClean(HoScriptContext& context, HoScriptCommand& command);
// The tasks left in a scene (or the scene named; none: "##check_location_name") go into the
// target: 0 some are open, -1 none.
void cmdCheckLocationTasks(HoScriptContext& context, HoScriptCommand& command);
// Resolves its group (marking the members touched) and nothing more: no group drives the
// camera's pan.
void cmdClearPanTarget(HoScriptContext& context, HoScriptCommand& command);

} // namespace HoNavigationCommands
