/*
 * Draws an inventory item between two layers of hud decoration, back group first, then the item,
 * then the front group, flushing the batch after each group so that the layers keep this order.
 */
#include "Game/Inventory/HoAparatusInventoryItem.h"

#include "Core/App/HoEngine.h"
#include "Game/Content/HoContent.h"
#include "SceneObjects/Drawing/HoTransform.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Particles/HoParticleSystemInstance.h"
#include "SceneObjects/Renderables/HoRenderable.h"
#include "SceneObjects/Scene/ESceneGroup.h"
#include "SceneObjects/Scene/HoScene.h"

HoAparatusInventoryItem::HoAparatusInventoryItem(HoContent* owner, const char* itemName)
    : HoInventoryItem(owner, itemName, kAparatus) {
    overrideHoverPointer("hud.inventory.item_aparatus.hover_pointer");
}

void HoAparatusInventoryItem::drawGroupAround(ESceneGroup* group) {
    if (!group)
        return;
    // The centre comes from the item's unzoomed cell, and the opacity is the item's own, so the
    // decoration fades together with it.
    const float cx = x + width / 2, cy = y + height / 2;
    const float alpha = renderAlpha();
    for (ESceneElement* element : heldPointers(group->members)) {
        if (!element || !element->renderable)
            continue;
        if (element->hasParticles) {
            if (!element->particleInstance)
                continue;
            HoTransform& placed = element->transform;
            // The elements belong to the hud scene and are only borrowed for this draw. Element
            // and transform positions are both moved to the centre and must both be put back
            // afterwards, or the effect would stay at the item's place.
            const EValue saved[4] = {element->x, element->y, placed.x, placed.y};
            for (EValue* cell : {&element->x, &placed.x})
                cell->setNumber(cx);
            for (EValue* cell : {&element->y, &placed.y})
                cell->setNumber(cy);
            element->particleInstance->render(alpha, false);
            element->x = saved[0];
            element->y = saved[1];
            placed.x = saved[2];
            placed.y = saved[3];
            continue;
        }
        float quad[8], source[4];
        // Only the size is taken from the element's transform; its position in the hud plays no
        // part.
        rotatedQuad(cx, cy, EValue::readNumber(&element->transform.width), EValue::readNumber(&element->transform.height),
                    0.5f, 0.5f, 0, quad);
        element->renderable->getFrameRect(element->frameTime(), source);
        element->drawImage(element->renderable.get(), alpha, quad, source);
    }
}

void HoAparatusInventoryItem::render(float zoomFactor) {
    // Without content or a hud scene both groups are null and only the plain item is drawn.
    HoScene* hud = content ? content->scenes().layers().hud : nullptr;
    if (ESceneGroup* back = hud ? hud->findGroup("inventory_aparatus_back") : nullptr) {
        drawGroupAround(back);
        content->engine()->flushBatch();
    }
    HoInventoryItem::render(zoomFactor);
    if (ESceneGroup* front = hud ? hud->findGroup("inventory_aparatus_front") : nullptr) {
        drawGroupAround(front);
        content->engine()->flushBatch();
    }
}
