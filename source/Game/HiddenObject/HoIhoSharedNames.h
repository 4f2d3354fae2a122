#pragma once

#include "SceneObjects/Element/ESceneLink.h"

#include <string>
#include <vector>

class HoScene;

// A piece named bare ("iho_wheel") in a scene that also holds numbered pieces of its item
// ("iho_wheel_02"): the script variable $iho_wheel is either that piece or the list of the
// numbered elements, never both, so the generated task over it reaches one kind only and the
// other takes no click. Noted when a scene's pieces are bound; told, once the scenes' tasks are
// declared, at the bare piece's line, which is the one to number. Numbered elements that are
// other items' pieces by their whole name ("iho_wheel_12" of an item wheel_12) are no such clash.
class HoIhoSharedNames {
public:
    // The elements of scene named base and a number ("iho_wheel_02" of "iho_wheel": the items of
    // the list $iho_wheel), in the scene's order.
    static std::vector<ESceneElement*> numberedElements(HoScene& scene, const std::string& base);
    // Whether an element of scene makes the variable $base a list: one named base and a number
    // or more ("iho_wheel_02", and "iho_wheel_12_01", whose list $iho_wheel_12 is item 12 of it).
    static bool makesList(HoScene& scene, const std::string& base);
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
