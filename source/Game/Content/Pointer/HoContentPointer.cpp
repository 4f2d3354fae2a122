// The pointer: which shape it shows, what it carries, and the tooltips that name what lies
// under it or what was just picked.
#include "Game/Content/HoContent.h"

#include "Core/App/HoEngine.h"
#include "Core/App/HoGame.h"
#include "Core/App/HoScreen.h"
#include "Core/Base/ENumbers.h"
#include "Core/Graphics/HoTexture.h"
#include "Core/Text/HoTextDrawing.h"
#include "Game/Content/HoQuadDrawing.h"
#include "Game/Content/HoSceneValues.h"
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

// A stored index of 255 means the element names no pointer of its own, so the caller's default
// applies: with a fallback of 5, an element holding 255 gives 5 and one holding 2 gives 2.
int32_t indexOr(const ESceneElement* element, int32_t fallback) {
    return element->pointerIndex == 255 ? fallback : int32_t(element->pointerIndex);
}

// The element's picture at its current frame over the rectangle whose hot spot is (x, y).
void drawElementPicture(ESceneElement& element, float x, float y, float width, float height, float hotX, float hotY,
                        float alpha) {
    // An element can exist without a picture; it then draws nothing.
    HoRenderable* picture = element.renderable;
    if (!picture)
        return;
    float rect[4];
    picture->getFrameRect(element.frameTime(), rect);
    // Both arrays list their corners from the top left clockwise, so each texture corner lands on
    // the matching screen corner. Changing the order in one alone would twist or mirror the
    // picture.
    const float source[8] = {rect[0], rect[1], rect[2], rect[1], rect[2], rect[3], rect[0], rect[3]};
    // The hot spot is a fraction of the size, not a pixel count: with x 100, width 64 and hotX 0.5
    // the left edge lies at 68.
    const float left = x - width * hotX, top = y - height * hotY;
    const float quad[8] = {left, top, left + width, top, left + width, top + height, left, top + height};
    picture->draw(&element, alpha, source, quad);
}

// Accepts a null element, which lets callers pass interface bindings straight in and test only the
// result.
HoTexture* elementTexture(const ESceneElement* element) {
    return element && element->renderable ? element->renderable->getTexture() : nullptr;
}

// With keyWhenMissing the raw key stands in for an absent translation; without it the caller gets
// an empty string and can choose to show nothing.
std::string localizedOr(const HoEngine& engine, const std::string& key, bool keyWhenMissing) {
    if (const char* text = engine.getLocalizedText(key.c_str()))
        return text;
    return keyWhenMissing ? key : std::string();
}

// The localization key that names an item hovered in the bar.
std::string itemTooltipKey(HoInventoryItem& item) {
    // An item of kind kPieces gets an extra "iho_", so one named "key" looks up
    // "inventory_iho_key" instead of "inventory_key".
    std::string key = std::string("inventory_") + (item.kind == HoInventoryItem::kPieces ? "iho_" : "") + item.name;
    // A plus item with state pictures names the state it shows.
    if (const HoPlusInventoryItem* plus = HoPlusInventoryItem::of(&item); plus && !plus->stateNumbers.empty()) {
        // States count from 0 in the code but from 1 in the keys: currentState 0 adds "_s01" and
        // 11 adds "_s12".
        char state[16];
        std::snprintf(state, sizeof state, "_s%.2d", int(plus->currentState) + 1);
        key += state;
    }
    return key;
}

} // namespace

// Settles pointerKind and pointerAlpha for the frame. The first matching case of a fixed priority
// list picks the shape, then scene variables and the active scene's forced pointer may replace it,
// so the later blocks outrank the earlier ones.
void HoContent::choosePointer() {
    pointerAlpha = 1;
    // Only the alpha changes on this way out; pointerKind keeps the value of the previous choice.
    if (!mainScene || isNonZero(cell(mainScene, "#no_pointer"))) {
        pointerAlpha = 0;
        return;
    }
    const HoSceneInputRecord& in = input_;
    const HoInventoryBar& bar = inventoryBar;
    // The penalty shape yields to the pause: with paused at 1 or more the choice goes on below
    // even while the countdown runs.
    if (in.penaltyCountdown > 0 && !(numberOr(cells.paused, 0) >= 1)) {
        pointerKind = 14;
    } else if (waiting && transitionState == kTransitionNone) {
        // Waiting dims the pointer only while no transition runs; during a transition the normal
        // choice below is made.
        pointerKind = 0;
        pointerAlpha = 0.33f;
    } else {
        pointerKind = 0;
        auto itemPointer = [](const HoInventoryItem* item) { return roundToInt(numberOr(&item->hoverPointerValue, 0)); };
        // Bar items come before anything in the scene. An item that is hovered but not clickable
        // keeps its shape and is dimmed to a third.
        if (bar.clickableItem) {
            pointerKind = itemPointer(bar.clickableItem);
        } else if (bar.hoveredItem) {
            pointerKind = itemPointer(bar.hoveredItem);
            pointerAlpha = 0.33f;
        } else if (in.lookElement) {
            pointerKind = indexOr(in.lookElement, 1);
        } else if (in.pickElement) {
            pointerKind = indexOr(in.pickElement, 4);
        } else if (in.useHoverElement) {
            pointerKind = indexOr(in.useHoverElement, 5);
        } else if (in.gotoElement) {
            // Use targets count only while something is held or carried, and they are reached only
            // if no look, pick, use or goto element was found first.
            pointerKind = indexOr(in.gotoElement, 0);
        } else if ((in.heldItem || in.carriedElement) && in.useTargetElement) {
            pointerKind = indexOr(in.useTargetElement, 5);
        } else if (ESceneElement* other = in.pressedElement  ? in.pressedElement
                                          : in.hoverElement ? in.hoverElement
                                                            : in.slideElement) {
            pointerKind = indexOr(other, 0);
        }
        // A numeric "##pointer_take" replaces whatever the list chose while an item is held. A
        // value of another kind is ignored, and pointerAlpha stays as set above.
        if (in.heldItem) {
            const EValue* take = cell(gameScene, "##pointer_take");
            if (take && take->kind() == vtNumber)
                pointerKind = roundToInt(take->number());
        }
    }
    // While this is on, shapes other than 2, 3, 6 and 7 fall back to 0, the penalty's 14 included,
    // and the scene's forced pointer is not consulted. Otherwise a forced pointer other than -1
    // wins over everything chosen so far.
    if (holds(cell(gameScene, "##pointers_disabled"), 1)) {
        if (pointerKind != 2 && pointerKind != 3 && pointerKind != 6 && pointerKind != 7)
            pointerKind = 0;
    } else if (activeScene_ && activeScene_->getForcedPointer() != -1) {
        pointerKind = activeScene_->getForcedPointer();
    }
}

// Draws the held inventory item or, failing that, the carried scene element, with the alpha from
// choosePointer, which therefore has to run first.
void HoContent::drawCarried() {
    const HoSceneInputRecord& in = input_;
    // A search scene can hold an element further from the pointer ("#<name>_delta").
    if (in.carriedElement && in.carriedElement->name && activeScene_ && activeScene_->isHo) {
        const EValue* delta = cell(activeScene_, (std::string("#") + in.carriedElement->name + "_delta").c_str());
        // One number replaces both offsets, so the element is shifted equally across and down. It
        // is written to the members and so outlasts this call.
        if (isNonZero(delta))
            carriedOffsetX = carriedOffsetY = delta->number();
    }
    const float cx = pointerX - screenLeft + carriedOffsetX, cy = pointerY - screenTop + carriedOffsetY;
    if (HoInventoryItem* item = in.heldItem) {
        // The zoom's sign does not matter, only its size: zoom -1 with the default 0.3 gives a
        // scale of 1.3, so an item 100 wide reaches 65 to each side of the centre.
        const float s = 1 + std::fabs(item->zoom) * engine->configFloat("hud.inventory.upscale_size", 0.3f);
        const float w = item->width * 0.5f * s, h = item->height * 0.5f * s;
        const float quad[8] = {cx - w, cy - h, cx + w, cy - h, cx + w, cy + h, cx - w, cy + h};
        item->renderHeld(quad, pointerAlpha);
        return;
    }
    const ESceneElement* carried = in.carriedElement;
    if (!carried)
        return;
    // The grabbed spot stays under the pointer; a search scene shows the record's picture.
    const float x = cx - carried->grabOffsetX, y = cy - carried->grabOffsetY;
    if (activeScene_ && activeScene_->isHo && carried->hoInfo && carried->hoInfo->picked)
        carried = carried->hoInfo->picked;
    const float w = EValue::readNumber(&carried->transform.width) / 2;
    const float h = EValue::readNumber(&carried->transform.height) / 2;
    const float quad[8] = {x - w, y - h, x + w, y - h, x + w, y + h, x - w, y + h};
    HoInventoryItem::drawImage(elementTexture(carried), quad, pointerAlpha);
}

bool HoContent::lightPlaying(ESceneElement& light) const {
    // The cast gives null for a missing picture or one that is not a HoSceneImage, and such a
    // light counts as finished.
    const auto* sheet = dynamic_cast<const HoSceneImage*>(light.renderable);
    // A light without a frame rate has nothing to play: it ends at once.
    if (!sheet || sheet->framesPerSecond <= 0)
        return false;
    // Playing time is counted in hundredths of a second: a sheet of 4 by 2 frames at 10 frames per
    // second plays until currentTime passes 80. The minimum of 1 keeps a sheet without columns or
    // rows at one frame.
    const float frames = float(std::max(1, sheet->columns * sheet->rows));
    return light.currentTime <= frames * 100 / sheet->framesPerSecond;
}

// Returns true if it drew a picture and then leaves the picture's top left corner in the anchor.
// On false the anchor stays at the pointer's own position, so drawTooltip has a usable point
// either way.
bool HoContent::drawPointerImage(float& anchorX, float& anchorY) {
    anchorX = pointerX - screenLeft;
    anchorY = pointerY - screenTop;
    // The kind can come from scene variables, items and elements, so it is checked here before it
    // indexes the binding arrays below.
    if (pointerKind < 0 || pointerKind >= HoInterfaceBindings::kPointerCount)
        return false;
    if (engine->game && HoGameOptions::wholeValue(engine->game->options.hardware_cursor) != 0) {
        // Without a cursor of its own or a shape-0 one the system arrow shows.
        selectedCursor = pointerKind;
        // The cursor is shown in place of a drawn picture, so pointerAlpha has no effect on this
        // path.
        if (const KCursor* cursor = cursorFor(pointerKind))
            cursor->show();
        return false;
    }
    ESceneElement* sheet = interfaceBindings.pointers;
    HoTexture* sheetTexture = elementTexture(sheet);
    // The shared sheet is required even for a shape with a picture of its own; without its texture
    // nothing is drawn.
    if (!sheetTexture)
        return false;
    ESceneElement* shape = interfaceBindings.pointer[pointerKind];
    // A light belongs to the shape it was started for, so changing shape cancels it. After the
    // range check pointerKind is at least 0, so an idle lightIndex of -1 cannot match below.
    if (lightIndex >= 0 && lightIndex != pointerKind)
        lightIndex = -1;
    if (lightIndex == pointerKind) {
        ESceneElement* light = interfaceBindings.pointerLight[pointerKind];
        if (light && lightPlaying(*light))
            shape = light;
        else
            lightIndex = -1;
    }
    // A shape with its own picture is placed by its pivot, and the anchor moves back by the same
    // amount to the picture's corner.
    if (shape && shape->renderable) {
        const float w = EValue::readNumber(&shape->transform.width), h = EValue::readNumber(&shape->transform.height);
        const float hotX = EValue::readNumber(&shape->transform.pivotX), hotY = EValue::readNumber(&shape->transform.pivotY);
        drawElementPicture(*shape, anchorX, anchorY, w, h, hotX, hotY, pointerAlpha);
        anchorX -= w * hotX;
        anchorY -= h * hotY;
        return true;
    }
    // The sheet is a grid of 4 by 4 cells, filled row by row: kind 14 is column 2, row 3, so in a
    // 256 by 256 texture its cell starts at (128, 192). The size on screen comes from the sheet's
    // transform and is centred on the pointer.
    const float cellW = sheetTexture->width / 4, cellH = sheetTexture->height / 4;
    const float u = cellW * float(pointerKind % 4), v = cellH * float(pointerKind / 4);
    const float w = EValue::readNumber(&sheet->transform.width), h = EValue::readNumber(&sheet->transform.height);
    const float source[8] = {u, v, u + cellW, v, u + cellW, v + cellH, u, v + cellH};
    const float left = anchorX - w / 2, top = anchorY - h / 2;
    const float quad[8] = {left, top, left + w, top, left + w, top + h, left, top + h};
    sheet->renderable->draw(sheet, pointerAlpha, source, quad);
    anchorX = left;
    anchorY = top;
    return true;
}

std::string HoContent::pointerTooltipText() const {
    const HoSceneInputRecord& in = input_;
    // Bar items are named only with empty hands. If the item has no text, the search goes on to
    // the scene elements.
    if (!in.heldItem && !in.carriedElement && inventoryBar.hoveredItem) {
        std::string text = localizedOr(*engine, itemTooltipKey(*inventoryBar.hoveredItem), false);
        if (!text.empty())
            return text;
    }
    // The first element present decides alone: if it has no active tooltip the result is empty,
    // and those after it are not asked. The order differs from choosePointer's, with use targets
    // ahead of hovered use elements.
    for (ESceneElement* element :
         {in.lookElement, in.pickElement, in.useTargetElement, in.useHoverElement, in.hoverElement, in.gotoElement}) {
        if (!element)
            continue;
        if (!element->tooltip.empty() && roundToInt(numberOr(&element->tooltipActive, 0)) >= 1)
            return localizedOr(*engine, element->tooltip, true);
        return std::string();
    }
    return std::string();
}

// Starts, keeps or hides the tooltip. If the text is not empty and startsAnew declines it, neither
// branch runs and the tooltip is left as it stands, so the hover hook is not called again.
void HoContent::updatePointerTooltip() {
    std::string text = pointerTooltipText();
    if (tooltips_.startsAnew(text)) {
        if (inventoryBar.hoveredItem)
            callInventoryHook(kHookHoverInventoryItem, nullptr);
        tooltips_.show(std::move(text));
    } else if (text.empty()) {
        tooltips_.hide();
    }
}

// Builds the plate from three pieces around text that starts at x: the end pieces keep their
// texture's width and the middle one stretches from x - 2 to right. All reach 5 beyond the height
// above and below. With x 100 and a left texture 20 wide, that piece spans 78 to 98.
void HoContent::drawTooltipPanel(int set, float x, float y, float height, float right, bool leftOnly,
                                 const float colour[3], float alpha) {
    ESceneElement* pieces[] = {interfaceBindings.tooltipLeft[set], interfaceBindings.tooltipBack[set],
                               interfaceBindings.tooltipRight[set]};
    HoTexture* left = elementTexture(pieces[0]);
    auto draw = [&](ESceneElement* piece, float x1, float x2) {
        HoTexture* texture = elementTexture(piece);
        if (!texture)
            return;
        const float tw = texture->width, th = texture->height;
        // The source is drawn in by one texel on each side, which keeps the texture's outermost
        // rows and columns out of the plate.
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

void HoContent::drawTooltip(float anchorX, float anchorY) {
    KTrueText* font = engine->getFont(engine->configInt("hud.tooltip.font", 0));
    if (!font)
        return;
    const int kind = engine->configInt("tooltip_type", 0);
    // The font's width is divided by the global scale to match the units of the layout; a scale of
    // 0 or less counts as 1.
    const float w = font->getStringWidth(tooltips_.text()) / (globalScale > 0 ? globalScale : 1);
    const float h = engine->configFloat("tooltip.plane.height", 22);
    // The tooltip is pushed back from the right and bottom edges. With screenWidth 1024,
    // screenLeft 0 and a text 200 wide, x cannot exceed 808.
    const float x = std::min(anchorX + engine->configFloat("pointer.tooltip.offset_x", 40),
                             screenWidth - 2 * screenLeft - w - 16);
    const float y = std::min(anchorY + engine->configFloat("pointer.tooltip.offset_y", 20),
                             screenHeight - screenTop - float(font->getHeight()) - 6);
    const float alpha = HoTooltips::tooltipAlpha(tooltips_.typingTicks(), float(tooltips_.fadeTicks()));
    if (mainScene) {
        // The measured size is published as main scene variables, which are created on first use.
        mainScene->findOrCreateVariable("#tooltip_plane_w")->value->setNumber(w);
        mainScene->findOrCreateVariable("#tooltip_plane_h")->value->setNumber(h);
    }
    const bool portal = engine->configFloat("tooltip.portal.custom.color", 0) != 0;
    const char* prefix = portal ? "tooltip.portal.plane." : "tooltip.plane.";
    const float colour[3] = {engine->configFloat((std::string(prefix) + "color_r").c_str(), 1),
                             engine->configFloat((std::string(prefix) + "color_g").c_str(), 1),
                             engine->configFloat((std::string(prefix) + "color_b").c_str(), 1)};
    const float panelAlpha = alpha * engine->configFloat((std::string(prefix) + "alpha").c_str(), 1);
    // Type 1 unrolls the plate with the alpha: at 0.5 a text 200 wide ends the middle piece at x +
    // 106. Types other than 0 and 1 draw just the left piece.
    const float right = kind == 1 ? x + alpha * w + 6 : x + w + 6;
    drawTooltipPanel(0, x, y, h, right, kind != 0 && kind != 1, colour, panelAlpha);
    const float ticks = float(tooltips_.showing() ? tooltips_.typingTicks() : tooltips_.fadeTicks());
    const int shown =
        tooltips_.typedCharacters(tooltips_.text(), kind == 1 ? ticks : float(tooltips_.typingTicks()), alpha, kind);
    // The plate has to go out before the text, or the text could end up beneath it.
    engine->flushBatch();
    engine->drawOutlinedText(font, recodeText(tooltips_.text().c_str(), shown, 1), x, y, 0, HoTextColor{0, 0, 0, alpha},
                             tooltipColour(alpha));
}

HoTextColor HoContent::tooltipColour(float alpha) const {
    // Configured colours run from 0 to 255 and are scaled to 0 to 1; the built-in colour is
    // already in that range.
    if (engine->configInt("tooltip.font.custom_color", 0) == 1)
        return {engine->configFloat("tooltip.font.color_r", 255) / 255, engine->configFloat("tooltip.font.color_g", 255) / 255,
                engine->configFloat("tooltip.font.color_b", 255) / 255, alpha};
    return {0.78f, 0.67f, 0.54f, alpha};
}

void HoContent::drawItemTooltip() {
    const char* itemName = tooltips_.itemName();
    const float timer = tooltips_.itemTimer();
    if (timer <= 0 || !itemName)
        return;
    KTrueText* font = engine->getFont(engine->configInt("hud.tooltip.font", 0));
    HoInventoryItem* item = findScriptItem(itemName);
    const std::string text = localizedOr(*engine, std::string("inventory_") + itemName, false);
    // An item without a translation gets no tooltip here, whereas a scene element's tooltip falls
    // back to its key.
    if (!font || text.empty() || !item)
        return;
    const float x = item->x - screenLeft + engine->configFloat("item_tooltip.offset_x", 0);
    const float y = item->y + engine->configFloat("item_tooltip.offset_y", 0);
    // The tooltip is fully opaque until the timer drops below kFadeTicks, and from there
    // tooltipAlpha sets the fade.
    const float alpha = timer < HoTooltips::kFadeTicks ? HoTooltips::tooltipAlpha(tooltips_.itemTicks(), timer) : 1;
    const float w = font->getStringWidth(text) / (globalScale > 0 ? globalScale : 1);
    const float colour[3] = {engine->configFloat("tooltip.plane.color_r", 1), engine->configFloat("tooltip.plane.color_g", 1),
                             engine->configFloat("tooltip.plane.color_b", 1)};
    drawTooltipPanel(1, x, y, engine->configFloat("tooltip.plane.height", 22), x + w + 6, false, colour,
                     alpha * engine->configFloat("tooltip.plane.alpha", 1));
    engine->flushBatch();
    engine->drawText(font, recodeText(text.c_str(), tooltips_.typedCharacters(text, float(tooltips_.itemTicks()), alpha, 0), 1), x, y,
                     tooltipColour(alpha));
}

void HoContent::startPenaltyEffect() {
    // Without the layer or the element no effect starts, and penaltyEffect_ keeps what it held.
    ESceneElement* source = particlesLayer ? particlesLayer->findElement("ho_punishment") : nullptr;
    if (source)
        penaltyEffect_ = particlePools()->emitEffect(source, true, hudLayer, nullptr, pointerX, pointerY, -1, false);
}

// The order sets both the stacking and the data flow: choosePointer supplies shape and alpha, the
// carried picture goes beneath the pointer, and drawPointerImage fills the anchor that drawTooltip
// needs. The tooltip comes last and lies on top.
void HoContent::drawPointer() {
    resetView();
    if (penaltyEffect_)
        penaltyEffect_->render(1, false);
    choosePointer();
    drawCarried();
    float anchorX = 0, anchorY = 0;
    drawPointerImage(anchorX, anchorY);
    engine->flushBatch();
    updatePointerTooltip();
    if (tooltips_.visible())
        drawTooltip(anchorX, anchorY);
}

// Static, so the easing progress is shared by all HoContent objects.
float HoContent::carriedEaseStep = 0;

void HoContent::updatePointerEffects() {
    // The setting is in seconds at 100 calls each, so 3 means 300 calls. The timer advances only
    // while no light plays, and a setting of 0 turns lights off.
    const float lightTimeout = engine->configFloat("pointers.lights.timeout", 0) * 100;
    if (lightIndex < 0 && lightTimeout > 0 && ++lightTimer >= lightTimeout) {
        lightTimer = 0;
        ESceneElement* light =
            pointerKind >= 0 && pointerKind < HoInterfaceBindings::kPointerCount ? interfaceBindings.pointerLight[pointerKind]
                                                                                : nullptr;
        lightIndex = light ? pointerKind : -1;
        // Rewinding is needed because lightPlaying would otherwise find the time already past the
        // end and stop the light at once.
        if (light)
            light->currentTime = 0;
    }
    // Empty hands reset the easing, so the next thing picked up starts its glide from the
    // beginning.
    if (!input_.heldItem && !input_.carriedElement) {
        carriedEaseStep = 0;
        return;
    }
    const float ox = engine->configFloat("pointer.element.offset_x", 5);
    const float oy = engine->configFloat("pointer.element.offset_y", 5);
    if (engine->configInt("pointer.element.move.allowed", 0) != 1) {
        carriedOffsetX = ox;
        carriedOffsetY = oy;
        return;
    }
    const float length = engine->configFloat("pointer.element.move.time", 0.5f) * 100;
    // A quarter sine wave starts fast and slows towards the full offset: at step 25 of 50, f is
    // about 0.71 and an offset of 5 gives about 3.5. A length of 0 skips the branch and so the
    // division; after the last step the offsets are no longer touched here.
    if (carriedEaseStep < length) {
        const float f = std::sin(carriedEaseStep / length * std::numbers::pi_v<float> / 2);
        carriedEaseStep += 1;
        carriedOffsetX = f * ox;
        carriedOffsetY = f * oy;
    }
}
