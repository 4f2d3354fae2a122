#pragma once

class HoScriptCommand;
class HoScriptContext;

// The event blocks of tasks and actions. The run pass calls them for an enabled task (or
// sub-task) bound to an element, in one of three modes: the scene's declaration pass (each
// block marks its element, so that the pointer pass knows what a hit means), the hint search
// (each offers its element, or the scene it leads to, to the content set) and the run itself,
// where a block reacts when the content set's input record names its element. An
// interaction puts the task into state 3, runs the body and finishes the interaction; the
// other blocks just run their body. Without an element, or without an input record, a block
// does nothing.
namespace HoEventBlocks {

void cmdOnHint(HoScriptContext& context, HoScriptCommand& command);
void cmdOnLook(HoScriptContext& context, HoScriptCommand& command);
void cmdOnPick(HoScriptContext& context, HoScriptCommand& command);
void cmdOnGoto(HoScriptContext& context, HoScriptCommand& command);
void cmdOnStartMove(HoScriptContext& context, HoScriptCommand& command);
void cmdOnMove(HoScriptContext& context, HoScriptCommand& command);
void cmdOnEndMove(HoScriptContext& context, HoScriptCommand& command);
void cmdOnRotate(HoScriptContext& context, HoScriptCommand& command);
void cmdOnClick(HoScriptContext& context, HoScriptCommand& command);
void cmdOnPressed(HoScriptContext& context, HoScriptCommand& command);
void cmdOnReleased(HoScriptContext& context, HoScriptCommand& command);
void cmdOnHover(HoScriptContext& context, HoScriptCommand& command);
void cmdOnHovering(HoScriptContext& context, HoScriptCommand& command);
void cmdOnMouseOut(HoScriptContext& context, HoScriptCommand& command);
// An item used on the element, or a tool (an element carried on the pointer) dropped on it;
// a click with nothing held is a dummy use.
void cmdOnUse(HoScriptContext& context, HoScriptCommand& command);
void cmdOnDummyUse(HoScriptContext& context, HoScriptCommand& command);
// A drag from the task's element along a direction: an arrow shows the way and fills as the
// pointer goes; at the distance the body runs.
void cmdOnSlide(HoScriptContext& context, HoScriptCommand& command);

} // namespace HoEventBlocks
