#pragma once

class HoBlockingChain;
class HoScene;

// The eight events a scene gets from the game flow, in the order of a scene change
// (leaving, leave, enter, entered) and of a mini scene (open, opened, close, closed).
enum class HoSceneEvent { Enter, Entered, Leaving, Leave, Open, Opened, Close, Closed };

// The scene's own event (HoScene::onEnter ... onClosed): it raises the signal of the event's
// name, which fires in the scene's next signal pass, and does the event's scene work. Nothing
// for a null scene. raiser, when given, is the chain of blocks holding the game that made the
// engine raise it (the block whose "open" or "close" it follows), which the signal carries to its
// "on" blocks and waits (HoBlockingChain); without it the signal keeps the chain it has.
void raiseSceneEvent(HoScene* scene, HoSceneEvent event, const HoBlockingChain* raiser = nullptr);
