/*
 * Builds a frame figure for an inventory item out of a template group and draws it at a given
 * place. The build turns scene positions into offsets from ROOT, and the finished figure can then
 * be drawn repeatedly, since drawing sets its scale and position anew.
 */
#include "Game/Inventory/HoItemFrame.h"

#include "Core/Base/Values/EValue.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Figures/HoFigure.h"
#include "SceneObjects/Scene/ESceneGroup.h"
#include "SceneObjects/Scene/HoScene.h"

#include <algorithm>

namespace HoItemFrame {

std::unique_ptr<HoFigure> build(HoScene& frameScene, ESceneElement& root, const char* groupName, HoScene* childScene,
                                float itemWidth, float itemHeight) {
    ESceneGroup* group = frameScene.findGroup(groupName);
    // An item that was never laid out has no box to fit the frame to.
    if (!group || !(itemWidth > 0) || !(itemHeight > 0))
        return nullptr;
    const float rootWidth = root.baseWidth * EValue::readNumber(&root.sx);
    const float rootHeight = root.baseHeight * EValue::readNumber(&root.sy);
    const float rootX = EValue::readNumber(&root.x), rootY = EValue::readNumber(&root.y);
    auto figure = std::make_unique<HoFigure>(&frameScene, nullptr, nullptr);
    figure->width = rootWidth;
    figure->height = rootHeight;
    for (ESceneElement* member : heldPointers(group->members)) {
        if (!member || member->parent)
            continue;
        auto child = std::make_unique<HoFigure>(childScene ? childScene : &frameScene, member, figure.get());
        child->setX(EValue::readNumber(&member->x) - rootX);
        child->setY(EValue::readNumber(&member->y) - rootY);
        // Folds the child's scale into its size, so a member 40 wide at scale 0.5 is set to 20.
        child->setWidth(child->width * child->scaleX);
        child->setHeight(child->height * child->scaleY);
        figure->addChild(std::move(child));
    }
    // Comes after the last addChild so that the resize reaches all the children.
    figure->setWidth(figure->width * figure->scaleX * (rootWidth / itemWidth));
    figure->setHeight(figure->height * figure->scaleY * (rootHeight / itemHeight));
    return figure;
}

void draw(HoFigure* figure, float cx, float cy, float scale, float alpha) {
    if (!figure)
        return;
    // A negative scale would mirror the figure, so it is held at 0.
    figure->setScaleX(std::max(scale, 0.0f));
    figure->setScaleY(std::max(scale, 0.0f));
    figure->setX(cx);
    figure->setY(cy);
    figure->render(alpha);
}

} // namespace HoItemFrame
