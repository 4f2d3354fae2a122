#pragma once

class HoScriptCommand;
class HoScriptContext;

// Changing task states, adding elements to tasks, listing a scene's tasks, and two element
// commands that live beside them. A missing task, element or scene makes a command do nothing.
namespace HoTaskCommands {

// "disable", "enable", "complete": the task (none: the current task), or its sub-task bound
// to the element when it has one. A task of a lazy scene not built yet builds that scene first.
// The current scene is marked changed. Completing while scenes load lazily queues the changed
// scenes for saving.
void cmdDisable(HoScriptContext& context, HoScriptCommand& command);
void cmdEnable(HoScriptContext& context, HoScriptCommand& command);
void cmdComplete(HoScriptContext& context, HoScriptCommand& command);
// Enabled tasks (or actions) of a scene, sub-tasks too, are disabled for a while and marked;
// enabling turns the marked ones that are still disabled back on. The state is written
// directly: "is_enabled" and the task-info digit are not updated.
void cmdTmpDisableAllTasks(HoScriptContext& context, HoScriptCommand& command);
void cmdEnableTmpDisabledTasks(HoScriptContext& context, HoScriptCommand& command);
void cmdTmpDisableAllActions(HoScriptContext& context, HoScriptCommand& command);
void cmdEnableTmpDisabledActions(HoScriptContext& context, HoScriptCommand& command);
// A sub-task for an element, for each member of a group or each element of an array.
void cmdTaskAdd(HoScriptContext& context, HoScriptCommand& command);
// Appends the scene's tasks (not its actions) to the array in the target (made when it holds none).
void cmdGetTasksForScene(HoScriptContext& context, HoScriptCommand& command);
// A copy of the element in the current scene under the whole new name.
void cmdCloneElement(HoScriptContext& context, HoScriptCommand& command);
// The element's depth follows its parent's.
void cmdForceInheritZ(HoScriptContext& context, HoScriptCommand& command);

} // namespace HoTaskCommands
