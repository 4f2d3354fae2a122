/*
 * Keeps an item's pieces, its place in the strip and its saved state. addPiece builds the piece
 * list and takePiece counts against its size, so a piece added after the last one was taken would
 * come too late to delay completion. fitInCell settles the resting size and the zoom limit, which
 * updateInStrip turns into the transform on each step and render turns into the quad that the
 * silhouette and picked pieces share. The two also share the taken flag: updateInStrip sets it on
 * a click, and render clears it once the item is back. A shrink only starts a timer here;
 * updateInStrip runs it down and marks the item used.
 */
#include "Game/Inventory/HoInventoryIhoItem.h"

#include "Core/App/HoEngine.h"
#include "Core/Base/Names/HoNames.h"
#include "Core/Saves/HoBinaryArchive.h"
#include "Core/Saves/HoXmlArchive.h"
#include "Core/Text/HoTextDrawing.h"
#include "Game/Content/HoContent.h"
#include "Game/HiddenObject/HoSceneIho.h"
#include "Platform/Text/KTrueText.h"
#include "SceneObjects/Effects/HoEffect.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Particles/HoParticleSystemInstance.h"
#include "SceneObjects/Renderables/HoRenderable.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The name after the first "_"; empty for a name without one.
const char* afterFirstUnderscore(const char* name) {
    // Only the first underscore splits the name, so "sil_red_key" gives "red_key". A null name
    // ends as the interned empty string, never as null.
    const char* mark = name ? std::strchr(name, '_') : nullptr;
    return gameNames().intern(mark ? mark + 1 : "");
}

bool showsImage(const ESceneElement* element) {
    return element && element->renderable && element->renderable->getTexture();
}

// Element size over a size, 0 where the size is 0.
float sizeRatio(float elementSize, float size) {
    return size != 0 ? elementSize / size : 0;
}

// The element's hit test as a hud element: pointer coordinates are screen coordinates.
bool hitOnScreen(ESceneElement* element, float x, float y) {
    // The scene is detached only for the length of the test and must be put back before returning,
    // since the element still belongs to it.
    HoScene* own = element->scene;
    element->scene = nullptr;
    const bool hit = element->hitTest(x, y);
    element->scene = own;
    return hit;
}

} // namespace

HoInventoryIhoItem::HoInventoryIhoItem(HoSceneIho* owner, ESceneElement* itemElement)
    : HoInventoryItem(owner ? owner->contentSet() : nullptr, afterFirstUnderscore(itemElement ? itemElement->name : nullptr), kPieces),
      scene(owner), element(itemElement) {
    transform.pivotX.setNumber(0.5f);
    transform.pivotY.setNumber(0.5f);
    if (const HoEngine* engine = HoEngine::instance())
        hoverPointerValue.setNumber(float(engine->configInt("hud.inventory.item_aparatus.hover_pointer",
                                                            int(hoverPointerValue.number()))));
    // An index of 1000 fails the visible-cell test in updateInStrip unless a strip shows more
    // cells than that, so the item can't be hovered before it gets a real index.
    indexValue.setNumber(1000);
    position = -1;
    slot = -1;
    zoom = 1;
    fadeAlpha = fadeTarget = edgeAlpha = 1;
    for (EValue* cell : {&pickedValue, &usedValue, &countValue, &totalCountValue})
        cell->setNumber(0);
    maxCountValue.setNumber(1);
}

void HoInventoryIhoItem::addPiece(ESceneElement* pieceElement) {
    // The total grows before any check, so it can exceed the size of the piece list. Completion
    // and the drawn counter use the list, not this total.
    totalCountValue.setNumber(totalCountValue.number() + 1);
    if (!pieceElement || !pieceElement->scene || !pieceElement->name)
        return;
    // The mark keeps its underscore, so a piece named "a_key" looks for "picked_key" in the scene
    // the piece lies in, which may be a close-up.
    const char* mark = std::strchr(pieceElement->name, '_');
    ESceneElement* picked =
        mark ? pieceElement->scene->findElement((std::string("picked") + mark).c_str()) : nullptr;
    Piece piece;
    piece.source = pieceElement;
    piece.name = pieceElement->name;
    if (showsImage(picked))
        piece.element = picked;
    else if (showsImage(pieceElement))
        piece.element = pieceElement;
    else
        return;
    // Only a piece with an image to draw gets here; one without is left off the list and isn't
    // needed to complete the item.
    pieces.push_back(piece);
}

HoInventoryIhoItem::Piece* HoInventoryIhoItem::findPiece(const char* elementName) {
    // Piece names are interned, so comparing pointers is enough. A name the table doesn't know
    // yields null and matches nothing.
    const char* interned = elementName ? gameNames().findName(elementName) : nullptr;
    for (Piece& piece : pieces)
        if (interned && piece.name == interned)
            return &piece;
    return nullptr;
}

void HoInventoryIhoItem::takePiece(ESceneElement* pieceElement) {
    if (isPicked() || !pieceElement)
        return;
    Piece* piece = findPiece(pieceElement->name);
    // A piece already picked is ignored, so a repeated arrival can't raise the count twice and
    // complete the item early.
    if (!piece || piece->picked)
        return;
    countValue.setNumber(countValue.number() + 1);
    piece->inFlight = false;
    piece->picked = true;
    copyTransformTo(piece->element.get());
    // With three listed pieces, the third arrival makes the count 3 and sets the item picked,
    // which is what lets updateInStrip offer it to the pointer.
    if (int(std::trunc(countValue.number())) >= int(pieces.size()))
        pickedValue.setNumber(1);
}

void HoInventoryIhoItem::copyTransformTo(ESceneElement* target) const {
    if (!target)
        return;
    // The scene must stop drawing the element because render draws it itself, through drawElement
    // with the item's quad.
    target->visible = false;
    for (auto field : {&HoTransform::x, &HoTransform::y, &HoTransform::width, &HoTransform::height,
                       &HoTransform::scaleX, &HoTransform::scaleY, &HoTransform::pivotX, &HoTransform::pivotY,
                       &HoTransform::angle})
        (target->transform.*field).setNumber(EValue::readNumber(&(transform.*field)));
}

void HoInventoryIhoItem::sizeTransform(float w, float h) {
    transform.width.setNumber(w);
    transform.height.setNumber(h);
    const float ew = element ? element->baseWidth : 0, eh = element ? element->baseHeight : 0;
    // The scale is the element's size over the wanted size, not the reverse: an element 100 wide
    // shown at 50 gets 2. A wanted size of 0 gives scale 0 instead of a division by zero.
    transform.scaleX.setNumber(sizeRatio(ew, w));
    transform.scaleY.setNumber(sizeRatio(eh, h));
}

void HoInventoryIhoItem::fitInCell(float cw, float ch, float margin, float stripX, float stripY, float index) {
    const float ew = element ? element->baseWidth : 0, eh = element ? element->baseHeight : 0;
    if (ew <= 0 || eh <= 0) {
        // Nothing to fit: no size, and never zoomed.
        width = height = 0;
        maxZoom = 1;
    } else {
        const float aw = cw - 2 * margin, ah = ch - 2 * margin;
        // The tighter side decides, keeping the proportions. A 100 x 80 cell with margin 10 leaves
        // 80 x 60; a 160 x 60 element has ratios 0.5 and 1, so it becomes 80 x 30.
        if (aw / ew > ah / eh) {
            height = ah;
            width = ah / eh * ew;
        } else {
            width = aw;
            height = aw / ew * eh;
        }
        // Zooming may use up the margin but not leave the cell: for 80 x 30 in a 100 x 80 cell the
        // limit is the smaller of 1.25 and 2.67.
        maxZoom = std::min(sizeRatio(cw, width), sizeRatio(ch, height));
    }
    transform.angle.setNumber(element ? EValue::readNumber(&element->transform.angle) : 0);
    transform.x.setNumber(stripX + index * cw / 2);
    transform.y.setNumber(stripY + ch / 2);
    sizeTransform(width, height);
    transform.pivotX.setNumber(0.5f);
    transform.pivotY.setNumber(0.5f);
    slotX = EValue::readNumber(&transform.x) - width / 2;
    slotY = EValue::readNumber(&transform.y) - height / 2;
}

void HoInventoryIhoItem::refresh() {
    if (element && element->renderable)
        image = element->renderable->getTexture();
    if (scene)
        fitInCell(scene->cellW, scene->cellH, scene->cellMargin, scene->stripX, scene->stripY, indexValue.number());
}

void HoInventoryIhoItem::startShrink() {
    shrinkTime = HoEngine::configuredFloat("hud.inventory_iho.shrink_time", 20);
    // Zero or more means shrinking and -1 means idle. The item is also let go from the pointer, as
    // it can no longer be used.
    shrinkTimer = 0;
    if (content && content->input().record().heldItem == this)
        content->input().deselectInventoryItem();
}

void HoInventoryIhoItem::updateInStrip(float cellX, float cellY, bool inputAllowed) {
    if (isUsed())
        return;
    // The effect is made once, on the first step where the particle layer has that element; until
    // then each step tries again.
    if (!hoverParticles && content && content->scenes().layers().particles &&
        content->scenes().layers().particles->findElement("iho_hover"))
        hoverParticles = content->emitEffectByName("iho_hover", cellX, cellY, false);
    if (shrinkTimer >= 0) {
        // Testing the end first also covers a configured time of 0, which marks the item used at
        // once and never reaches the division below.
        if (shrinkTimer >= shrinkTime) {
            stripIndex = scene ? scene->stepCount - 1 : 0;
            usedValue.setNumber(1);
            return;
        }
        // The factor applies to the resting size, so it doesn't compound: with a time of 20 it is
        // 1 at timer 0, 0.5 at 10 and 0.05 at 19. Returning here leaves a shrinking item in place
        // and out of reach of the pointer.
        const float f = 1 - shrinkTimer / shrinkTime;
        sizeTransform(width * f, height * f);
        shrinkTimer += 1;
        return;
    }
    if (growTimer >= 0) {
        const float f = growTime > 0 ? growTimer / growTime : 1;
        sizeTransform(width * f, height * f);
        growTimer += 1;
        if (growTimer >= growTime)
            growTimer = -1;
        return;
    }
    // The default speed of 3 changes the zoom by 0.03 a step, so growing from 1 to a limit of 1.25
    // takes nine steps.
    const float step = HoEngine::configuredFloat("hud.inventory_iho.upscale_speed", 3) * 0.01f;
    const int place = int(std::trunc(indexValue.number()));
    bool hit = false;
    if (isPicked() && scene && place >= 0 && place < scene->visibleCells && element) {
        // The hit test reads the element's own transform, so the item's must be copied first. It
        // is the one left by the previous step, as the new placement comes further down.
        copyTransformTo(element);
        HoScene* active = content ? content->scenes().activeScene() : nullptr;
        // Close-ups count as well: the active scene may be the owner or a child of it.
        const bool inScene = active && (active == scene || active->parent == scene);
        if (inputAllowed && content && scene->scrollLeft <= 0 && inScene && !taken &&
            hitOnScreen(element, content->input().pointerX(), content->input().pointerY())) {
            hit = true;
            HoSceneInputRecord& input = content->input().record();
            // A click takes the item only with an empty pointer. The item is already held when the
            // hook runs, so the script sees it in hand.
            if (!input.heldItem && input.click) {
                input.heldItem = this;
                EValue self;
                self.setInventoryItem(this);
                content->inventory().callInventoryHook(kHookTakeInventoryItem, &self);
                taken = true;
            }
            zoom = std::min(zoom + step, maxZoom);
            highlighted = true;
            content->inventory().setHover(this, this);
        }
    }
    // Every step without a hit, including one where the item can't be hovered at all, eases the
    // zoom back to 1 and no further.
    if (!hit) {
        zoom = std::max(zoom - step, 1.0f);
        highlighted = false;
    }
    sizeTransform(zoom * width, zoom * height);
    const float cw = scene ? scene->cellW : 0, ch = scene ? scene->cellH : 0;
    transform.x.setNumber(cellX + cw / 2);
    transform.y.setNumber(cellY + ch / 2);
    const float tx = EValue::readNumber(&transform.x), ty = EValue::readNumber(&transform.y);
    if (hoverParticles) {
        hoverParticles->offsetX = tx;
        hoverParticles->offsetY = ty;
        hoverParticles->update(highlighted ? 2 : 0);
    }
    maxCountValue.setNumber(1);
    // The corner comes from the unzoomed size and so stays still while the item zooms, whereas
    // xValue and yValue hold the centre. A cell at 200, 100 wide, with an item 80 wide gives
    // centre 250 and corner 210.
    x = slotX = tx - width / 2;
    y = slotY = ty - height / 2;
    xValue.setNumber(tx);
    yValue.setNumber(ty);
}

void HoInventoryIhoItem::drawElement(ESceneElement* drawn, const float quad[8]) const {
    if (!drawn || !drawn->renderable)
        return;
    float source[4];
    getEffectFrameRect(drawn, source);
    drawn->drawImage(drawn->renderable.get(), 1, quad, source);
}

void HoInventoryIhoItem::drawFlyingPieces(const float quad[8], bool returning) const {
    // An outward flight carries the pieces still on their way; a returning one carries those
    // already collected, since they travel with the item.
    for (const Piece& piece : pieces)
        if (returning ? piece.picked : piece.inFlight)
            drawElement(piece.element.get(), quad);
}

void HoInventoryIhoItem::render(float) {
    if (isUsed() || !shown || growTimer == 0)
        return;
    float quad[8];
    rotatedQuad(EValue::readNumber(&transform.x), EValue::readNumber(&transform.y),
                EValue::readNumber(&transform.width), EValue::readNumber(&transform.height),
                EValue::readNumber(&transform.pivotX), EValue::readNumber(&transform.pivotY),
                EValue::readNumber(&transform.angle), quad);
    // Drawn before the silhouette, so the particles lie behind the item.
    if (hoverParticles)
        hoverParticles->render(1, false);
    HoEngine* engine = HoEngine::instance();
    if (showsImage(element)) {
        drawElement(element, quad);
        if (engine)
            engine->flushBatch();
    }
    const bool flying = content && content->flights().itemFlying();
    const bool selected = content && content->input().record().heldItem == this;
    // While a taken item is held or a flight is under way, its pieces stay out of the cell. Once
    // neither holds, the flag drops, which shows the pieces again and lets updateInStrip accept a
    // new hover.
    if (!taken || (!flying && !selected)) {
        taken = false;
        for (const Piece& piece : pieces)
            if (piece.picked) {
                copyTransformTo(piece.element.get());
                drawElement(piece.element.get(), quad);
            }
    }
    KTrueText* font = engine && pieces.size() >= 2 ? engine->getFont(engine->configInt("hud.inventory.font", 0)) : nullptr;
    if (!font)
        return;
    char counter[48];
    std::snprintf(counter, sizeof counter, "%1.0f/%d", double(countValue.number()), int(pieces.size()));
    const float cw = scene ? scene->cellW : 0, ch = scene ? scene->cellH : 0;
    // The transform's x is the cell's centre, so adding half the cell reaches its right edge and
    // the text is centred 30 to the left of that. Likewise cy starts 23 above the bottom edge,
    // before the configured offsets.
    const float cx = cw / 2 + EValue::readNumber(&transform.x) - 30 + HoEngine::configuredFloat("hud.inventory.iho.num.counter.x", 0);
    const float cy = ch / 2 + EValue::readNumber(&transform.y) - 23 + HoEngine::configuredFloat("hud.inventory.iho.num.counter.y", 0);
    engine->drawText(font, counter, cx - font->getStringWidth(counter) / 2, cy, HoTextColor{});
}

void HoInventoryIhoItem::settleBeforeSave() {
    // The shrink timer isn't among the values transferred below, so an item caught halfway is
    // stored as already used.
    if (shrinkTimer > -1 && !isUsed())
        usedValue.setNumber(1);
}

bool HoInventoryIhoItem::serializeBinary(HoBinaryArchive& archive) {
    settleBeforeSave();
    if (!HoInventoryItem::serializeBinary(archive))
        return false;
    int32_t count = int32_t(pieces.size());
    if (!archive.transferInt(count))
        return false;
    // The count is checked before the loop because the loop indexes the piece list with it.
    if (!archive.isWriting() && count != int32_t(pieces.size()))
        return false;
    for (int32_t i = 0; i < count; ++i) {
        // Name and flag go through locals, so reading can't overwrite the piece at this index. The
        // flag is then stored by name, which allows the saved order to differ; an unknown name
        // fails the read, with earlier flags already applied.
        const char* name = pieces[size_t(i)].name;
        uint8_t picked = pieces[size_t(i)].picked ? 1 : 0;
        if (!archive.transferString(name) || !archive.transferBytes(&picked, 1))
            return false;
        if (archive.isWriting())
            continue;
        Piece* piece = findPiece(name);
        if (!piece)
            return false;
        piece->picked = picked != 0;
    }
    return true;
}

bool HoInventoryIhoItem::serializeXml(HoXmlArchive& archive) {
    settleBeforeSave();
    if (!HoInventoryItem::serializeXml(archive))
        return false;
    int32_t count = int32_t(pieces.size());
    archive.transferInt(count, "Count");
    if (count != int32_t(pieces.size()))
        return false;
    pugi::xml_node itemNode = archive.currentNode();
    // Without a current node there is nowhere to put or find the pieces; this counts as success
    // and leaves their flags as they are.
    if (!itemNode)
        return true;
    if (archive.isWriting()) {
        pugi::xml_node list = itemNode.append_child("PIECES");
        for (Piece& piece : pieces) {
            archive.setCurrentNode(list.append_child("Piece"));
            const char* name = piece.name;
            archive.transferString(name, "PiecesName");
            archive.transferBool(piece.picked, "PieceIsPicked");
        }
    } else {
        // More lenient than the binary form: an unknown name is skipped, and a piece the list
        // doesn't mention keeps its flag.
        for (pugi::xml_node node : itemNode.child("PIECES").children("Piece")) {
            archive.setCurrentNode(node);
            const char* name = nullptr;
            archive.transferString(name, "PiecesName");
            if (Piece* piece = findPiece(name))
                archive.transferBool(piece->picked, "PieceIsPicked");
        }
    }
    // Both branches moved the archive to a piece's node, so it is set back to the item's for
    // whatever the caller transfers next.
    archive.setCurrentNode(itemNode);
    return true;
}
