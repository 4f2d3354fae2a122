#pragma once

class HoScene;

// The eight events a scene gets from the game flow, in the order of a scene change
// (leaving, leave, enter, entered) and of a mini scene (open, opened, close, closed).
enum class HoSceneEvent { Enter, Entered, Leaving, Leave, Open, Opened, Close, Closed };

// Raises the scene's signal of the event's name (made when missing), which fires in the scene's
// next signal pass. Enter and open activate the scene first; leave and closed deactivate it.
// Nothing for a null scene.
void raiseSceneEvent(HoScene* scene, HoSceneEvent event);
