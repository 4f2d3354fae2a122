#pragma once

#include "SceneObjects/Element/ESceneLink.h"

#include <vector>

class HoScene;

// A piece named bare ("iho_wheel") in a scene that also holds numbered elements of its name
// ("iho_wheel_02"): the script variable $iho_wheel is either that piece or the list of the
// numbered ones, never both, so the generated task over it reaches one kind only and the other
// takes no click. Noted when a scene's pieces are bound; told, once the scenes' tasks are
// declared, at the bare piece's line, which is the one to number.
class HoIhoSharedNames {
public:
    // Notes each piece of scene (among pieces, the elements just bound to an item) that has
    // numbered elements of its name in the same scene.
    void note(HoScene& scene, const std::vector<ESceneElement*>& pieces);
    // Tells each noted piece whose name leaves a counted piece without a task, then forgets them.
    void report();
    void clear() { bare_.clear(); }

private:
    // Pieces lie in close-ups too, which are cleared on their own.
    std::vector<ESceneElementLink> bare_;
};
