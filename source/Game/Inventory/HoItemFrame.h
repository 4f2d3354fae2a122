#pragma once

#include <memory>

class ESceneElement;
class HoFigure;
class HoScene;

// Frames drawn around an inventory item: copies of one group of a template scene ("inventory_frame",
// "inventory_plus"), sized so that the template's ROOT covers the item's box.
namespace HoItemFrame {

// The figure of the template's group groupName: an empty root of ROOT's scaled size with one child
// per parentless member, placed relative to ROOT, each child figure made on childScene (null:
// the template). The root is then resized by ROOT's size over the item's, which rescales the
// children to the item. Null when the group does not exist or the item has no size yet.
std::unique_ptr<HoFigure> build(HoScene& frameScene, ESceneElement& root, const char* groupName, HoScene* childScene,
                                float itemWidth, float itemHeight);

// Scales the figure by scale (not below 0), centres it on (cx, cy) and draws it with alpha; nothing
// for a null figure.
void draw(HoFigure* figure, float cx, float cy, float scale, float alpha);

} // namespace HoItemFrame
