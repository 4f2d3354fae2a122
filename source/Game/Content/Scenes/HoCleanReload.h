#pragma once

#include <vector>

class HoContent;
class HoScene;

// goto_clean's reload: a scene and its direct children emptied (their old scripts retired) and
// built again from their files, each step for all of them before the next.
namespace HoCleanReload {

// The scenes a reload of target empties: target, then its children.
std::vector<HoScene*> scenesOf(HoScene& target, HoContent& owner);
// Reloads them now, or, while code of one of them runs, stops their scripts after the current
// statement and leaves the rest to that scene's safe point (HoSceneHost::reloadScene): false then.
bool reload(HoScene& target, HoContent& owner);

} // namespace HoCleanReload
