#pragma once

class HoScene;

// The eight events a scene gets from the game flow, in the order of a scene change
// (leaving, leave, enter, entered) and of a mini scene (open, opened, close, closed).
enum class HoSceneEvent { Enter, Entered, Leaving, Leave, Open, Opened, Close, Closed };

// The scene's own event (HoScene::onEnter ... onClosed): it raises the signal of the event's
// name, which fires in the scene's next signal pass, and does the event's scene work. Nothing
// for a null scene.
void raiseSceneEvent(HoScene* scene, HoSceneEvent event);
