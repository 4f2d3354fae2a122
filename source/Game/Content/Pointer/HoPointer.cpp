/*
 * Chooses, draws and animates the game pointer together with what it carries and its tooltips,
 * reading scenes, input, inventory and settings through content_. In each drawPointer call
 * choosePointer sets kind_ and alpha_, the drawing methods use them, and the anchor left by
 * drawPointerImage places the tooltip. updatePointerEffects advances the light timer and the
 * carried offsets that the next drawing reads. With hardware cursors on, a cursor from cursors_
 * replaces the drawn picture, so loadCursors has to fill that table before makeSystemCursors and
 * cursorFor can find anything in it.
 */
#include "Game/Content/Pointer/HoPointer.h"

#include "Core/App/HoEngine.h"
#include "Core/App/HoGame.h"
#include "Core/App/HoScreen.h"
#include "Core/Base/Text/ENumbers.h"
#include "Core/Graphics/HoTexture.h"
#include "Core/Resources/HoCursorFiles.h"
#include "Core/Text/HoTextDrawing.h"
#include "Game/Content/HoContent.h"
#include "Game/Content/HoQuadDrawing.h"
#include "Game/Content/Scenes/HoSceneValues.h"
#include "Game/Inventory/HoInventoryItem.h"
#include "Game/Inventory/HoPlusInventoryItem.h"
#include "Platform/Text/KTrueText.h"
#include "SceneObjects/Drawing/HoTransform.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Element/HoSceneElementHoInfo.h"
#include "SceneObjects/Particles/HoParticleSystemInstance.h"
#include "SceneObjects/Renderables/HoRenderable.h"
#include "SceneObjects/Renderables/HoSceneImage.h"
#include "SceneObjects/Scene/HoScene.h"
#include "Script/Language/HoScriptFunction.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>

using namespace HoSceneValues;

namespace {

// 255 marks an element without a pointer setting. The fallback then says what the caller's role
// implies: a look element holding 255 gives 1, while one holding 7 gives 7 in any role.
int32_t indexOr(const ESceneElement* element, int32_t fallback) {
    return element->pointerIndex == 255 ? fallback : int32_t(element->pointerIndex);
}

// The element's picture at its current frame over the rectangle whose hot spot is (x, y).
void drawElementPicture(ESceneElement& element, float x, float y, float width, float height, float hotX, float hotY,
                        float alpha) {
    // The element keeps ownership of its picture; the raw pointer is borrowed for this call, and a
    // null one means there is nothing to draw.
    HoRenderable* picture = element.renderable.get();
    if (!picture)
        return;
    float rect[4];
    picture->getFrameRect(element.frameTime(), rect);
    // Corners run clockwise from the top left, in step with the quad below, so that the frame is
    // neither twisted nor mirrored.
    const float source[8] = {rect[0], rect[1], rect[2], rect[1], rect[2], rect[3], rect[0], rect[3]};
    // hotX and hotY are fractions of the size: 0.25 of a height of 40 puts the top edge 10 above
    // y.
    const float left = x - width * hotX, top = y - height * hotY;
    const float quad[8] = {left, top, left + width, top, left + width, top + height, left, top + height};
    picture->draw(&element, alpha, source, quad);
}

// Null stands both for a missing element and for one without a picture, so callers need a single
// test.
HoTexture* elementTexture(const ESceneElement* element) {
    return element && element->renderable ? element->renderable->getTexture() : nullptr;
}

// The flag decides what a missing translation looks like: the key itself, or an empty string that
// callers treat as nothing to show.
std::string localizedOr(const HoEngine& engine, const std::string& key, bool keyWhenMissing) {
    if (const char* text = engine.getLocalizedText(key.c_str()))
        return text;
    return keyWhenMissing ? key : std::string();
}

// The localization key that names an item hovered in the bar.
std::string itemTooltipKey(HoInventoryItem& item) {
    // The key is put together from the kind and the name; a kPieces item called "lamp" becomes
    // "inventory_iho_lamp".
    std::string key = std::string("inventory_") + (item.kind == HoInventoryItem::kPieces ? "iho_" : "") + item.name;
    // A plus item with state pictures names the state it shows.
    if (const HoPlusInventoryItem* plus = HoPlusInventoryItem::of(&item); plus && !plus->stateNumbers.empty()) {
        char state[16];
        // The suffix counts from 1 and has at least two digits, so currentState 2 gives "_s03".
        // The 16 characters hold it for any 32-bit state number.
        std::snprintf(state, sizeof state, "_s%.2d", int(plus->currentState) + 1);
        key += state;
    }
    return key;
}

} // namespace

// Works in two stages: a priority list picks a shape from the input record and the bar, then the
// scenes may overrule it. Code that adds a case has to respect both, since a shape set in the
// first stage can still be replaced in the second.
void HoPointer::choosePointer() {
    alpha_ = 1;
    // A hidden pointer is expressed by alpha 0 alone; kind_ is not reset and still holds the last
    // choice.
    if (!content_.scenes().mainScene() || isNonZero(cell(content_.scenes().mainScene(), "#no_pointer"))) {
        alpha_ = 0;
        return;
    }
    const HoSceneInputRecord& in = content_.input().record();
    const HoInventoryBar& bar = content_.inventory().bar();
    // A running penalty countdown beats every hover state, unless the paused cell is at least 1.
    if (in.penaltyCountdown > 0 && !(numberOr(content_.cells().paused(), 0) >= 1)) {
        // This shape is not final: the disabled and forced pointer checks at the end apply to it
        // as well.
        kind_ = 14;
    } else if (content_.tickState().waiting() && content_.transitionState == kTransitionNone) {
        kind_ = 0;
        alpha_ = 0.33f;
    } else {
        // Shape 0 is the starting point, so it remains if nothing in the list matches.
        kind_ = 0;
        auto itemPointer = [](const HoInventoryItem* item) { return roundToInt(numberOr(&item->hoverPointerValue, 0)); };
        // The bar outranks the scene. The dimmed alpha for a merely hovered item tells it apart
        // from one that can be clicked.
        if (bar.clickableItem) {
            kind_ = itemPointer(bar.clickableItem);
        } else if (bar.hoveredItem) {
            kind_ = itemPointer(bar.hoveredItem);
            alpha_ = 0.33f;
        } else if (in.lookElement) {
            kind_ = indexOr(in.lookElement, 1);
        } else if (in.pickElement) {
            kind_ = indexOr(in.pickElement, 4);
        } else if (in.useHoverElement) {
            kind_ = indexOr(in.useHoverElement, 5);
        } else if (in.gotoElement) {
            // A use target matters only with something in hand. After it come the pressed, hovered
            // and slide elements, in that order, sharing the default shape 0.
            kind_ = indexOr(in.gotoElement, 0);
        } else if ((in.heldItem || in.carriedElement) && in.useTargetElement) {
            kind_ = indexOr(in.useTargetElement, 5);
        } else if (ESceneElement* other = in.pressedElement  ? in.pressedElement
                                          : in.hoverElement ? in.hoverElement
                                                            : in.slideElement) {
            kind_ = indexOr(other, 0);
        }
        // This runs after the list on purpose: a number in "##pointer_take" overrides even a bar
        // item's shape, but leaves alpha_ alone.
        if (in.heldItem) {
            const EValue* take = cell(content_.scenes().gameScene(), "##pointer_take");
            if (take && take->kind() == vtNumber)
                kind_ = roundToInt(take->number());
        }
    }
    // The two overrides exclude each other: with pointers disabled, a forced pointer is ignored
    // and only shapes 2, 3, 6 and 7 survive. The value -1 means that the scene forces nothing.
    if (holds(cell(content_.scenes().gameScene(), "##pointers_disabled"), 1)) {
        if (kind_ != 2 && kind_ != 3 && kind_ != 6 && kind_ != 7)
            kind_ = 0;
    } else if (content_.scenes().activeScene() && content_.scenes().activeScene()->getForcedPointer() != -1) {
        kind_ = content_.scenes().activeScene()->getForcedPointer();
    }
}

// A held item takes precedence over a carried element and ends the method. Both are placed around
// the pointer plus the carried offsets that updatePointerEffects maintains.
void HoPointer::drawCarried() {
    const HoSceneInputRecord& in = content_.input().record();
    // A search scene can hold an element further from the pointer ("#<name>_delta").
    if (in.carriedElement && in.carriedElement->name && content_.scenes().activeScene() && content_.scenes().activeScene()->isHo) {
        const EValue* delta = cell(content_.scenes().activeScene(), (std::string("#") + in.carriedElement->name + "_delta").c_str());
        if (isNonZero(delta))
            carriedOffsetX_ = carriedOffsetY_ = delta->number();
    }
    const float cx = content_.input().pointerX() - screenLeft + carriedOffsetX_, cy = content_.input().pointerY() - screenTop + carriedOffsetY_;
    if (HoInventoryItem* item = in.heldItem) {
        // Half sizes are scaled around the centre: zoom 0.5 with the default 0.3 gives 1.15, so an
        // item 80 wide extends 46 to each side.
        const float s = 1 + std::fabs(item->zoom) * content_.engine()->configFloat("hud.inventory.upscale_size", 0.3f);
        const float w = item->width * 0.5f * s, h = item->height * 0.5f * s;
        const float quad[8] = {cx - w, cy - h, cx + w, cy - h, cx + w, cy + h, cx - w, cy + h};
        item->renderHeld(quad, alpha_);
        return;
    }
    const ESceneElement* carried = in.carriedElement;
    if (!carried)
        return;
    // The grabbed spot stays under the pointer; a search scene shows the record's picture.
    const float x = cx - carried->grabOffsetX, y = cy - carried->grabOffsetY;
    // The swap comes after x and y are worked out, since the grab offset has to be that of the
    // grabbed element and not of its picked record.
    if (content_.scenes().activeScene() && content_.scenes().activeScene()->isHo && carried->hoInfo && carried->hoInfo->picked)
        carried = carried->hoInfo->picked;
    const float w = EValue::readNumber(&carried->transform.width) / 2;
    const float h = EValue::readNumber(&carried->transform.height) / 2;
    const float quad[8] = {x - w, y - h, x + w, y - h, x + w, y + h, x - w, y + h};
    HoInventoryItem::drawImage(elementTexture(carried), quad, alpha_);
}

// Tells whether a light still has frames to show; drawPointerImage drops the light as soon as this
// is false.
bool HoPointer::lightPlaying(ESceneElement& light) const {
    const auto* sheet = dynamic_cast<const HoSceneImage*>(light.renderable.get());
    // A light without a frame rate has nothing to play: it ends at once.
    if (!sheet || sheet->framesPerSecond <= 0)
        return false;
    // The limit is frames * 100 / framesPerSecond: 12 frames at 24 per second last until
    // currentTime passes 50. A grid with a zero side counts as one frame.
    const float frames = float(std::max(1, sheet->columns * sheet->rows));
    return light.currentTime <= frames * 100 / sheet->framesPerSecond;
}

// The anchor is an output in both outcomes: the picture's top left corner on true, the bare
// pointer position on false. The tooltip is laid out from it even when no picture was drawn.
bool HoPointer::drawPointerImage(float& anchorX, float& anchorY) {
    anchorX = content_.input().pointerX() - screenLeft;
    anchorY = content_.input().pointerY() - screenTop;
    // Guards the table lookups that follow, as kind_ may hold a number taken from a scene, an item
    // or an element.
    if (kind_ < 0 || kind_ >= HoInterfaceBindings::kPointerCount)
        return false;
    if (content_.engine()->game && HoGameOptions::wholeValue(content_.engine()->game->options.hardware_cursor) != 0) {
        // Without a cursor of its own or a shape-0 one the system arrow shows.
        selectedCursor_ = kind_;
        // cursorFor may still give null when shape 0 has no cursor either. The return value is
        // false because no picture was drawn by this method.
        if (const KCursor* cursor = cursorFor(kind_))
            cursor->show();
        return false;
    }
    ESceneElement* sheet = content_.interfaceBindings().pointers();
    HoTexture* sheetTexture = elementTexture(sheet);
    if (!sheetTexture)
        return false;
    ESceneElement* shape = content_.interfaceBindings().pointer(kind_);
    // A light started for one shape must not carry over to another, so a mismatch ends it before
    // the comparison below.
    if (lightIndex_ >= 0 && lightIndex_ != kind_)
        lightIndex_ = -1;
    if (lightIndex_ == kind_) {
        ESceneElement* light = content_.interfaceBindings().pointerLight(kind_);
        // A finished or missing light frees lightIndex_, which lets updatePointerEffects count
        // towards the next one.
        if (light && lightPlaying(*light))
            shape = light;
        else
            lightIndex_ = -1;
    }
    // The shape's pivot serves as its hot spot; subtracting the same share from the anchor gives
    // the picture's corner.
    if (shape && shape->renderable) {
        const float w = EValue::readNumber(&shape->transform.width), h = EValue::readNumber(&shape->transform.height);
        const float hotX = EValue::readNumber(&shape->transform.pivotX), hotY = EValue::readNumber(&shape->transform.pivotY);
        drawElementPicture(*shape, anchorX, anchorY, w, h, hotX, hotY, alpha_);
        anchorX -= w * hotX;
        anchorY -= h * hotY;
        return true;
    }
    // Without a picture of its own, the shape is cut from a sheet of four columns and rows: kind 6
    // is column 2, row 1, so with cells 32 wide and high it starts at (64, 32).
    const float cellW = sheetTexture->width / 4, cellH = sheetTexture->height / 4;
    const float u = cellW * float(kind_ % 4), v = cellH * float(kind_ / 4);
    const float w = EValue::readNumber(&sheet->transform.width), h = EValue::readNumber(&sheet->transform.height);
    const float source[8] = {u, v, u + cellW, v, u + cellW, v + cellH, u, v + cellH};
    const float left = anchorX - w / 2, top = anchorY - h / 2;
    const float quad[8] = {left, top, left + w, top, left + w, top + h, left, top + h};
    sheet->renderable->draw(sheet, alpha_, source, quad);
    anchorX = left;
    anchorY = top;
    return true;
}

// An item hovered in the bar is tried first and may pass the question on when it has no text. A
// scene element may not: the first one present settles the answer, even if that answer is empty.
std::string HoPointer::pointerTooltipText() const {
    const HoSceneInputRecord& in = content_.input().record();
    if (!in.heldItem && !in.carriedElement && content_.inventory().bar().hoveredItem) {
        std::string text = localizedOr(*content_.engine(), itemTooltipKey(*content_.inventory().bar().hoveredItem), false);
        if (!text.empty())
            return text;
    }
    for (ESceneElement* element :
         {in.lookElement, in.pickElement, in.useTargetElement, in.useHoverElement, in.hoverElement, in.gotoElement}) {
        if (!element)
            continue;
        // An inactive tooltip gives an empty text, which makes updatePointerTooltip hide what is
        // showing unless startsAnew accepts it.
        if (!element->tooltip.empty() && roundToInt(numberOr(&element->tooltipActive, 0)) >= 1)
            return localizedOr(*content_.engine(), element->tooltip, true);
        return std::string();
    }
    return std::string();
}

// The hook and show run only when startsAnew accepts the text, so a steady hover does not trigger
// them on every frame. The text is moved into show and must not be read after that.
void HoPointer::updatePointerTooltip() {
    std::string text = pointerTooltipText();
    if (content_.tooltips().startsAnew(text)) {
        if (content_.inventory().bar().hoveredItem)
            content_.inventory().callInventoryHook(kHookHoverInventoryItem, nullptr);
        content_.tooltips().show(std::move(text));
    } else if (text.empty()) {
        content_.tooltips().hide();
    }
}

// The right parameter is the end of the stretched middle piece, not of the plate; the right piece
// lies beyond it. The set number chooses the pictures, 0 for the pointer's tooltip and 1 for the
// item's.
void HoPointer::drawTooltipPanel(int set, float x, float y, float height, float right, bool leftOnly,
                                 const float colour[3], float alpha) {
    ESceneElement* pieces[] = {content_.interfaceBindings().tooltipLeft(set), content_.interfaceBindings().tooltipBack(set),
                               content_.interfaceBindings().tooltipRight(set)};
    HoTexture* left = elementTexture(pieces[0]);
    auto draw = [&](ESceneElement* piece, float x1, float x2) {
        HoTexture* texture = elementTexture(piece);
        // A set may lack a piece; it is skipped and the others keep their places.
        if (!texture)
            return;
        const float tw = texture->width, th = texture->height;
        const float source[8] = {1, 1, tw - 1, 1, tw - 1, th - 1, 1, th - 1};
        const float quad[8] = {x1, y - 5, x2, y - 5, x2, y + height + 5, x1, y + height + 5};
        drawTexturedQuad(texture, source, quad, colour[0], colour[1], colour[2], alpha);
    };
    draw(pieces[0], x - 2 - (left ? left->width : 0), x - 2);
    if (leftOnly)
        return;
    draw(pieces[1], x - 2, right);
    HoTexture* rightPiece = elementTexture(pieces[2]);
    draw(pieces[2], right, right + (rightPiece ? rightPiece->width : 0));
}

void HoPointer::drawTooltip(float anchorX, float anchorY) {
    KTrueText* font = content_.engine()->getFont(content_.engine()->configInt("hud.tooltip.font", 0));
    if (!font)
        return;
    const int kind = content_.engine()->configInt("tooltip_type", 0);
    const float w = font->getStringWidth(content_.tooltips().text()) / (globalScale > 0 ? globalScale : 1);
    const float h = content_.engine()->configFloat("tooltip.plane.height", 22);
    // The lesser of the wanted place and the edge limit is taken. With screenHeight 768, screenTop
    // 0 and a font 20 high, y stops at 742.
    const float x = std::min(anchorX + content_.engine()->configFloat("pointer.tooltip.offset_x", 40),
                             screenWidth - 2 * screenLeft - w - 16);
    const float y = std::min(anchorY + content_.engine()->configFloat("pointer.tooltip.offset_y", 20),
                             screenHeight - screenTop - float(font->getHeight()) - 6);
    const float alpha = HoTooltips::tooltipAlpha(content_.tooltips().typingTicks(), float(content_.tooltips().fadeTicks()));
    if (content_.scenes().mainScene()) {
        // The plate's size is stored in the main scene under these names on each draw, after the
        // tooltip's alpha has been worked out.
        content_.scenes().mainScene()->findOrCreateVariable("#tooltip_plane_w")->value->setNumber(w);
        content_.scenes().mainScene()->findOrCreateVariable("#tooltip_plane_h")->value->setNumber(h);
    }
    // The setting swaps the prefix, so colour and alpha are both read from the portal group or
    // both from the plain one.
    const bool portal = content_.engine()->configFloat("tooltip.portal.custom.color", 0) != 0;
    const char* prefix = portal ? "tooltip.portal.plane." : "tooltip.plane.";
    const float colour[3] = {content_.engine()->configFloat((std::string(prefix) + "color_r").c_str(), 1),
                             content_.engine()->configFloat((std::string(prefix) + "color_g").c_str(), 1),
                             content_.engine()->configFloat((std::string(prefix) + "color_b").c_str(), 1)};
    const float panelAlpha = alpha * content_.engine()->configFloat((std::string(prefix) + "alpha").c_str(), 1);
    // In type 1 the plate's width follows the alpha, while the other types use the full text width
    // from the start: at alpha 0.25 and width 120 the middle ends at x + 36.
    const float right = kind == 1 ? x + alpha * w + 6 : x + w + 6;
    drawTooltipPanel(0, x, y, h, right, kind != 0 && kind != 1, colour, panelAlpha);
    // Only type 1 uses this value; once its tooltip is no longer showing, it counts characters
    // from the fade ticks. Other types keep to the typing ticks.
    const float ticks = float(content_.tooltips().showing() ? content_.tooltips().typingTicks() : content_.tooltips().fadeTicks());
    const int shown =
        content_.tooltips().typedCharacters(content_.tooltips().text(), kind == 1 ? ticks : float(content_.tooltips().typingTicks()), alpha, kind);
    // Quads still waiting in the batch are sent first, so that the text comes out over the plate.
    content_.engine()->flushBatch();
    content_.engine()->drawOutlinedText(font, content_.textRecoder().recodeText(content_.tooltips().text().c_str(), shown, 1), x, y, 0, HoTextColor{0, 0, 0, alpha},
                             tooltipColour(alpha));
}

HoTextColor HoPointer::tooltipColour(float alpha) const {
    // Settings are given on a scale of 255, so 51 becomes 0.2. Alpha comes from the caller and is
    // not configurable here.
    if (content_.engine()->configInt("tooltip.font.custom_color", 0) == 1)
        return {content_.engine()->configFloat("tooltip.font.color_r", 255) / 255, content_.engine()->configFloat("tooltip.font.color_g", 255) / 255,
                content_.engine()->configFloat("tooltip.font.color_b", 255) / 255, alpha};
    return {0.78f, 0.67f, 0.54f, alpha};
}

// Shows the name beside an item in the bar, so it needs the bar to be shown, a running timer, a
// translation and the item itself. If one is absent, nothing is drawn.
void HoPointer::drawItemTooltip() {
    const char* itemName = content_.tooltips().itemName();
    const float timer = content_.tooltips().itemTimer();
    if (timer <= 0 || !itemName || !content_.inventory().barShown())
        return;
    KTrueText* font = content_.engine()->getFont(content_.engine()->configInt("hud.tooltip.font", 0));
    HoInventoryItem* item = content_.inventory().findItem(itemName);
    const std::string text = localizedOr(*content_.engine(), std::string("inventory_") + itemName, false);
    if (!font || text.empty() || !item)
        return;
    const float x = item->x - screenLeft + content_.engine()->configFloat("item_tooltip.offset_x", 0);
    const float y = item->y + content_.engine()->configFloat("item_tooltip.offset_y", 0);
    // Only the last kFadeTicks of the timer use tooltipAlpha; before that the text and plate are
    // at full strength.
    const float alpha = timer < HoTooltips::kFadeTicks ? HoTooltips::tooltipAlpha(content_.tooltips().itemTicks(), timer) : 1;
    const float w = font->getStringWidth(text) / (globalScale > 0 ? globalScale : 1);
    const float h = content_.engine()->configFloat("tooltip.plane.height", 22);
    // The test uses the plate's middle piece with its margins of 2, 6 and 5. screenLeft, taken off
    // x for drawing, is added back so that both rectangles are in the same coordinates. An overlap
    // leaves the tooltip out for this frame.
    if (coversMessage(x + screenLeft - 2, y - 5, x + screenLeft + w + 6, y + h + 5))
        return;
    const float colour[3] = {content_.engine()->configFloat("tooltip.plane.color_r", 1), content_.engine()->configFloat("tooltip.plane.color_g", 1),
                             content_.engine()->configFloat("tooltip.plane.color_b", 1)};
    drawTooltipPanel(1, x, y, h, x + w + 6, false, colour, alpha * content_.engine()->configFloat("tooltip.plane.alpha", 1));
    content_.engine()->flushBatch();
    content_.engine()->drawText(font, content_.textRecoder().recodeText(text.c_str(), content_.tooltips().typedCharacters(text, float(content_.tooltips().itemTicks()), alpha, 0), 1), x, y,
                     tooltipColour(alpha));
}

// Checks the given rectangle against the message on the HUD, measured by its back plate or,
// without one, by its text element.
bool HoPointer::coversMessage(float left, float top, float right, float bottom) const {
    const HoInterfaceBindings& ui = content_.interfaceBindings();
    ESceneElement* plate = ui.messageBack() ? ui.messageBack() : ui.messageText();
    if (!plate || !content_.hudMessage().showing())
        return false;
    float quad[8];
    plate->transform.getQuad(quad);
    // Taking the extremes of the four corners gives an upright box even for a turned plate. Even
    // indexes hold x, odd ones y.
    const float minX = std::min({quad[0], quad[2], quad[4], quad[6]}), maxX = std::max({quad[0], quad[2], quad[4], quad[6]});
    const float minY = std::min({quad[1], quad[3], quad[5], quad[7]}), maxY = std::max({quad[1], quad[3], quad[5], quad[7]});
    // The comparisons are strict, so rectangles that merely touch do not count: a right edge of
    // 200 against a minX of 200 gives false.
    return left < maxX && minX < right && top < maxY && minY < bottom;
}

// Steps depend on each other: the shape is chosen before anything uses it, the carried picture is
// drawn before the pointer that covers it, and the anchor is filled before the tooltip reads it.
// The penalty effect comes first and lies beneath them all.
void HoPointer::drawPointer() {
    content_.resetView();
    content_.input().renderPenaltyEffect();
    choosePointer();
    drawCarried();
    float anchorX = 0, anchorY = 0;
    drawPointerImage(anchorX, anchorY);
    content_.engine()->flushBatch();
    updatePointerTooltip();
    if (content_.tooltips().visible())
        drawTooltip(anchorX, anchorY);
}

// One step counter serves every HoPointer, as the member is static.
float HoPointer::carriedEaseStep_ = 0;

// Each call is one step of a hundredth of a configured second, both for the light timer and for
// the glide of the carried object.
void HoPointer::updatePointerEffects() {
    const float lightTimeout = content_.engine()->configFloat("pointers.lights.timeout", 0) * 100;
    // The increment sits last in the condition, so the timer stands still while a light plays or
    // when the timeout is 0.
    if (lightIndex_ < 0 && lightTimeout > 0 && ++lightTimer_ >= lightTimeout) {
        lightTimer_ = 0;
        ESceneElement* light =
            kind_ >= 0 && kind_ < HoInterfaceBindings::kPointerCount ? content_.interfaceBindings().pointerLight(kind_)
                                                                                : nullptr;
        // A shape without a light leaves the index at -1, and the wait begins again from zero.
        lightIndex_ = light ? kind_ : -1;
        if (light)
            light->currentTime = 0;
    }
    // Resetting the step here makes the next carried object glide out from the pointer again.
    if (!content_.input().record().heldItem && !content_.input().record().carriedElement) {
        carriedEaseStep_ = 0;
        return;
    }
    const float ox = content_.engine()->configFloat("pointer.element.offset_x", 5);
    const float oy = content_.engine()->configFloat("pointer.element.offset_y", 5);
    if (content_.engine()->configInt("pointer.element.move.allowed", 0) != 1) {
        carriedOffsetX_ = ox;
        carriedOffsetY_ = oy;
        return;
    }
    const float length = content_.engine()->configFloat("pointer.element.move.time", 0.5f) * 100;
    if (carriedEaseStep_ < length) {
        // The sine covers a quarter turn, quick at first and gentle at the end: with 50 steps,
        // step 10 gives about 0.31 of the offset. The check above also keeps a length of 0 from
        // being divided by.
        const float f = std::sin(carriedEaseStep_ / length * std::numbers::pi_v<float> / 2);
        carriedEaseStep_ += 1;
        carriedOffsetX_ = f * ox;
        carriedOffsetY_ = f * oy;
    }
}

// Looks up one file per shape, "cursors\pointer_05.cur" for shape 5. Without the cursor files
// every entry becomes null, which the other methods accept.
void HoPointer::loadCursors() {
    HoCursorFiles* files = content_.engine()->cursors.get();
    for (int kind = 0; kind < HoInterfaceBindings::kPointerCount; ++kind) {
        char name[32];
        std::snprintf(name, sizeof name, "cursors\\pointer_%.2d.cur", kind);
        cursors_[kind] = files ? files->find(name) : nullptr;
    }
}

// Works on whatever loadCursors has stored, so it has no effect before that call.
void HoPointer::makeSystemCursors() {
    for (KCursor* cursor : cursors_)
        if (cursor)
            cursor->makeSystemCursor();
}

// Falls back to shape 0 for a number out of range or a shape without a cursor. The result can be
// null, and the caller has to test it.
const KCursor* HoPointer::cursorFor(int kind) const {
    if (kind >= 0 && kind < HoInterfaceBindings::kPointerCount && cursors_[kind])
        return cursors_[kind];
    return cursors_[0];
}
