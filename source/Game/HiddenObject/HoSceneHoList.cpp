// A hidden-object scene's item list: layout, found animations, strike-outs and drawing.
#include "Game/HiddenObject/HoSceneHo.h"

#include "Core/App/HoEngine.h"
#include "Core/App/HoGame.h"
#include "Core/App/HoScreen.h"
#include "Core/Resources/HoAuthorReport.h"
#include "Core/Base/Text/EUtf8.h"
#include "Core/Text/HoTextDrawing.h"
#include "Game/Content/HoContent.h"
#include "Platform/Graphics/KGraphic.h"
#include "Platform/Graphics/KRenderer.h"
#include "Platform/System/KLog.h"
#include "Platform/Text/KTrueText.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Element/HoSceneElementHoInfo.h"
#include "SceneObjects/Renderables/HoRenderable.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Lays out the names of a hidden-object search, animates found objects and draws the list with its
// strike-outs. A find travels as flags on element records: updateDisappear counts the timer up and
// trades disappearing for strikingOut, updateStrikeOut lengthens the line, updateItemTexts sets
// strikeWidth to -1 once the line has passed the label, and updateStrikeOut then counts the find.
// The animation flags live on the record of the picked image, or the element's own where it has
// none; strikeWidth and foundIndex live on the element's own record. drawItemList reads these
// records and shares the items' cached labels.
constexpr int kDisappearStart = -70;
constexpr float kLineOverhang = 20; // the strike-out line passes the label by this much
const char* const kDissolveNames[HoSceneElementHoInfo::kDissolveCount] = {"ho_dissolve", "ho_dissolve2",
                                                                          "ho_dissolve3", "ho_dissolve4",
                                                                          "ho_dissolve5"};

// sin t / t, 1 at 0.
float sinc(float t) {
    return t == 0 ? 1.0f : std::sin(t) / t;
}

// The size factor of the swell-and-shrink animation at a disappear timer.
float swellFactor(int timer) {
    // Holds size 1 up to -50, grows by 0.015 a tick to 1.3 at -30, then loses a thirtieth a tick,
    // which leaves 0.3 at 0.
    if (timer <= -50)
        return 1;
    if (timer < -29)
        return 1 + float(timer + 50) * 0.05f * 0.3f;
    return 1.3f - float(timer + 30) * 0.033333335f;
}

// The size factor of the springy dissolve at a disappear timer.
float dissolveFactor(int timer) {
    // With the default settings t is the ticks since -70: the factor starts at (1 + 0.22) * 0.2 +
    // 1 = 1.244 and swings with shrinking amplitude around 1.044.
    const float phase = HoEngine::configuredFloat("hud.ho.disappear_phase", 1);
    const float scale = HoEngine::configuredFloat("hud.ho.disappear_scale", 0.2f);
    const float minX = HoEngine::configuredFloat("hud.ho.disappear_min_x", 0);
    const float clampStart = HoEngine::configuredFloat("hud.ho.disappear_clamp_start", 23);
    const float t = float(timer - kDisappearStart) * phase + minX;
    float s = (sinc(t) + 0.22f) * scale + 1;
    // Past clampStart the remaining swing is faded out towards the value s0 it had there. With the
    // default factor 2, k reaches 0 half a unit after 23, so the size stands still from t = 24 on.
    if (t >= clampStart) {
        const float s0 = (sinc(clampStart) + 0.22f) * scale + 1;
        const float k = std::max(0.0f, 1 - (t - clampStart) * HoEngine::configuredFloat("hud.ho.disappear_clamp_factor", 2));
        s = (s - s0) * k + s0;
    }
    return s;
}


// Tells whether the property exists at all, whatever its value; colourOf also uses propertyAbove0,
// which looks at the value.
bool hasSubzone(ESceneElement* element) {
    static const char* const subzone = HoEngine::intern("subzone");
    return element->findProperty(subzone, false) != nullptr;
}

// The alpha is the caller's; the configured colours give just red, green and blue. Without an
// engine the default HoColor is used.
HoTextColor colourOf(ESceneElement* element, const HoSceneHOItem& item, float alpha) {
    HoEngine* engine = HoEngine::instance();
    HoColor colour;
    if (engine) {
        const bool subzone = HoSceneHo::propertyAbove0(element, "subzone");
        if (item.hasTarget)
            colour = subzone ? engine->hoColorSubzone : engine->hoColorComplex;
        else if (HoSceneHo::propertyAbove0(element, "concealed"))
            colour = engine->hoColorHidden;
        else
            colour = subzone ? engine->hoColorSubzone : engine->hoColorNormal;
        // Runs last on purpose of precedence: a subzone property that merely exists overrides the
        // complex and hidden colours chosen above.
        if (hasSubzone(element))
            colour = engine->hoColorSubzone;
    }
    return HoTextColor{colour.r, colour.g, colour.b, alpha};
}

// Counts characters, not bytes, since decodeUtf8 moves the pointer past a whole sequence: a
// two-byte letter counts once. The reveal in drawItemList needs this unit for its cut.
int characterCount(const std::string& text) {
    int count = 0;
    for (const char* at = text.c_str(); *at; ++count)
        decodeUtf8(at);
    return count;
}

} // namespace

// --- Labels and cells ---

const char* HoSceneHo::labelKey(const std::string& itemName) const {
    // The result points into itemName or into the shared labelKey_ buffer, so use it before the
    // next call and while itemName lives. A parent scene "attic" and item "ho_key" give
    // "attic_ho_key".
    if (!parent)
        return itemName.c_str();
    labelKey_.assign(parent->scriptName());
    labelKey_ += '_';
    labelKey_ += itemName;
    return labelKey_.c_str();
}

std::string HoSceneHo::labelText(const HoSceneHOItem& item) const {
    std::string text;
    makeLabel(item, text);
    return text;
}

void HoSceneHo::makeLabel(const HoSceneHOItem& item, std::string& text) const {
    HoEngine* engine = HoEngine::instance();
    // Without a translation the label is the item's name, less a leading "ho_": "ho_key" shows as
    // "key".
    const char* localized = engine ? engine->getLocalizedText(labelKey(item.name)) : nullptr;
    if (localized)
        text.assign(localized);
    else
        text.assign(item.name, item.name.rfind("ho_", 0) == 0 ? 3 : 0);
    // An item made of several elements tells how many are still missing: three elements with one
    // found add " (2)". The suffix goes once all are found, and a single element never gets one.
    const int count = item.elements.count();
    if (count > 1 && item.foundCount < count) {
        char missing[16];
        std::snprintf(missing, sizeof missing, " (%d)", count - item.foundCount);
        text += missing;
    }
}

// The label and its measured width are cached against foundCount. That is the sole thing compared
// here, so a change of text or font alone does not rebuild them.
void HoSceneHo::refreshLabel(HoSceneHOItem& item) const {
    if (item.labelFoundCount == item.foundCount)
        return;
    makeLabel(item, item.label);
    item.labelWidth = labelWidth(item.label);
    item.labelFoundCount = item.foundCount;
}

KTrueText* HoSceneHo::labelFont() const {
    HoEngine* engine = HoEngine::instance();
    return engine ? engine->getFont(engine->configInt("hud.ho.inventory_font", 0)) : nullptr;
}

// The font's width is divided by the global scale to match the list's coordinates: 300 at scale
// 1.5 gives 200. A scale of 0 or less counts as 1, and without a font the width is 0.
float HoSceneHo::labelWidth(const std::string& text) const {
    KTrueText* font = labelFont();
    const float scale = globalScale > 0 ? globalScale : 1;
    return font ? font->getStringWidth(text) / scale : 0;
}

// Needs exactly one item as well as the variable, so a search with two names is drawn as a list
// even when the variable is 1.
bool HoSceneHo::riddleMode() const {
    return items_.size() == 1 && variableNumber("#ho_is_riddle", 0) == 1;
}

// Each source is the fallback of the next: the configured width, then #e_inventory_ho_dw where it
// exists, then, outside zoom zones, #e_inventory_ho_w.
float HoSceneHo::cellWidth(bool zoomZone) {
    float w = HoEngine::configuredFloat("hud.inventory_ho.w", 168);
    if (HoSceneVariable* dw = findVariable("#e_inventory_ho_dw")) {
        dw->saved = 0;
        w = variableNumber("#e_inventory_ho_dw", w);
    }
    return zoomZone ? w : variableNumber("#e_inventory_ho_w", w);
}

// Unlike cellWidth, the script variable counts in zoom zones alone; the ordinary list keeps the
// configured height.
float HoSceneHo::cellHeight(bool zoomZone) {
    float h = HoEngine::configuredFloat("hud.inventory_ho.h", 23);
    if (!zoomZone)
        return h;
    if (HoSceneVariable* dh = findVariable("#e_inventory_ho_dh")) {
        dh->saved = 0;
        h = variableNumber("#e_inventory_ho_dh", h);
    }
    return h;
}

// On false, x and y are left untouched, so the caller must check the result before using them. In
// a zoom zone the background element is looked up again first.
bool HoSceneHo::listCentre(float& x, float& y) {
    if (!isZoomZone) {
        x = HoEngine::configuredFloat("hud.inventory_ho.x", 512);
        y = HoEngine::configuredFloat("hud.inventory_ho.y", 711);
        return true;
    }
    bindMhoBackground();
    if (!mhoBackground)
        return false;
    x = EValue::readNumber(&mhoBackground->cx);
    y = EValue::readNumber(&mhoBackground->cy);
    return true;
}

void HoSceneHo::bindMhoBackground() {
    if (!isZoomZone)
        return;
    mhoBackground = findElement("inventory_mho_background");
    if (!mhoBackground) {
        // Looked for at every draw of the list: told once a set-up of the scene.
        if (toldCauses().first("inventory_mho_background"))
            HoAuthorReport::tell(sceneFile(), 0,
                                 "the search of zoom zone " + std::string(scriptName() ? scriptName() : "") +
                                     " has no element inventory_mho_background, which places and draws its list: "
                                     "the list is not drawn");
        return;
    }
    // The cast stores a HoSceneHo method in a pointer of the base scene's type, so the override
    // must be called on this scene, never on one of another class.
    mhoBackground->drawOverride = static_cast<ESceneElementDrawOverride>(&HoSceneHo::drawListOverride);
}

void HoSceneHo::drawListOverride(ESceneElement*) {
    drawItemList();
}

void HoSceneHo::layoutItems() {
    HoEngine* engine = HoEngine::instance();
    HoScene* hud = content_ ? content_->scenes().layers().hud : nullptr;
    ESceneElement* area = hud ? hud->findElement("_ho_hud_list") : nullptr;
    // A grid of six columns and two rows centred on the HUD area. For an area 600 by 80, item 7
    // falls in column 1, row 1: x is 100 + cx - 250 = cx - 150 and y is cy + 20 - 40 = cy - 20.
    if (engine && engine->game && engine->game->settings.iPhone && area) {
        const float w = EValue::readNumber(&area->transform.width) / 6;
        const float h = EValue::readNumber(&area->transform.height) * 0.5f;
        const float cx = EValue::readNumber(&area->cx), cy = EValue::readNumber(&area->cy);
        for (const auto& item : items_) {
            item->x = float(item->index % 6) * w + (cx - w * 5 * 0.5f);
            item->y = cy + h * 0.5f - float(item->index / 6) * h;
        }
        return;
    }
    // Outside zoom zones the items keep the places they already have.
    if (!isZoomZone || !mhoBackground)
        return;
    const int slots = int(items_.size());
    int columns = 1, rows = 1;
    HoSceneHOItem::gridOf(slots, columns, rows);
    const float w = cellWidth(true), h = cellHeight(true);
    const float cx = EValue::readNumber(&mhoBackground->cx), cy = EValue::readNumber(&mhoBackground->cy);
    for (int i = 0; i < slots; ++i)
        items_[size_t(i)]->place(i, columns, rows, w, h, cx, cy);
}

// --- Per tick ---

void HoSceneHo::updateItemTexts() {
    KTrueText* font = labelFont();
    const bool riddleText = riddleMode() && !silhouetteMode;
    for (ESceneElement* element : heldPointers(elements())) {
        HoSceneElementHoInfo* record = element->hoInfo;
        HoSceneHOItem* item = record ? record->item : nullptr;
        if (!item || item->index >= shownCount)
            continue;
        // This branch must come before the label is measured: without a font the width would be 0
        // and no label would set the line's end.
        if (!font) {
            // Nothing to strike through: the line ends at once.
            const HoSceneElementHoInfo* picked = record->picked ? record->picked->hoInfo : nullptr;
            if ((picked && picked->strikingOut) || record->strikingOut)
                record->strikeWidth = -1;
            continue;
        }
        if (riddleText)
            continue;
        // The same choice as in drawItemList: one element stands for the item's label, the first
        // one met while nothing is found, afterwards the one with the latest foundIndex.
        if (!silhouetteMode && !item->shownThisFrame &&
            (item->foundCount == 0 || record->foundIndex == item->pickedCount))
            item->shownThisFrame = true;
        refreshLabel(*item);
        // -1 marks a finished line: updateStrikeOut takes it as the moment to count the find, and
        // drawItemList draws it at full length. For a label 100 wide that is at 120, or 60 ticks
        // from 0 at the default speed of 2.
        if (record->strikeWidth >= item->labelWidth + kLineOverhang)
            record->strikeWidth = -1;
    }
}

void HoSceneHo::updateDisappear() {
    // A nonzero number in the override wins over the configuration. Type 2 swells and shrinks the
    // image, type 3 waits without scaling, and other values take the sweeping dissolve below.
    const int overridden = overridePick_ && overridePick_->kind() == vtNumber ? int(overridePick_->number()) : 0;
    const int type = overridden != 0 ? overridden : int(HoEngine::configuredFloat("hud.ho.disappear_type", 1));
    // Runs no script: the blocks of the fades it ends run after the walk.
    FadeBlocks blocks;
    // Back to its own depth once the found image is done.
    auto endPickDrawing = [&blocks](ESceneElement* picked) {
        picked->forcedZ = false;
        picked->z.setNumber(picked->savedZ);
        setShown(picked, false, blocks);
    };
    for (int at = 0; at < elements().count(); ++at) {
        ESceneElement* element = elements()[at].get();
        HoSceneElementHoInfo* record = element->hoInfo;
        if (!record || !record->item)
            continue;
        // An element without an image of its own is animated itself, and its record then plays
        // both parts.
        ESceneElement* picked = record->picked ? record->picked : element;
        HoSceneElementHoInfo* p = picked->hoInfo;
        if (!p)
            continue;
        // The object is hidden once its separate image is fully opaque, so that no gap shows while
        // the image is still fading in.
        const bool pickedShows = picked != element && EValue::readNumber(&picked->alpha) == 1;
        if (type == 3 || type == 2) {
            if (!p->disappearing)
                continue;
            ++p->timer;
            p->mode = type;
            if (pickedShows)
                setShown(element, false, blocks);
            if (type == 2) {
                HoSceneHo::scaleForTick(picked, swellFactor(p->timer));
                // True on the first tick of a timer that starts at -70, so the effects are started
                // once rather than at each tick.
                if (p->timer == kDisappearStart + 1)
                    for (int i = 0; i < HoSceneElementHoInfo::kDissolveCount; ++i)
                        p->dissolveParticles[i] = startEffect(kDissolveNames[i], nullptr, picked, 0, 0);
            }
            // Types 2 and 3 end when the timer reaches 0, 70 ticks after a start at -70. The
            // strike-out takes over from here.
            if (p->timer >= 0) {
                if (type == 2) {
                    for (auto*& effect : p->dissolveParticles)
                        finishEffect(effect);
                    endPickDrawing(picked);
                }
                p->disappearing = false;
                p->strikingOut = true;
            }
            continue;
        }
        if (p->disappearing) {
            ++p->timer;
            p->mode = 1;
            HoSceneHo::scaleForTick(picked, dissolveFactor(p->timer));
            // A hidden element, or one already fading out, is left alone; otherwise the fade would
            // be started anew at each tick.
            if (pickedShows && element->visible && !(element->fadeRunning && !element->fadeTarget))
                setShown(element, false, blocks, 20);
            // These effects get no anchor, because the end of the loop moves them along with the
            // sweep.
            if (p->timer == 0)
                for (int i = 0; i < HoSceneElementHoInfo::kDissolveCount; ++i)
                    p->dissolveParticles[i] = startEffect(kDissolveNames[i], nullptr, nullptr, 0, 0);
        }
        // The quad holds x at even and y at odd places. Its upright bounds are refreshed even for
        // images at rest, so they are ready when the sweep begins.
        float quad[8];
        picked->transform.getQuad(quad);
        p->minX = std::min({quad[0], quad[2], quad[4], quad[6]});
        p->maxX = std::max({quad[0], quad[2], quad[4], quad[6]});
        p->minY = std::min({quad[1], quad[3], quad[5], quad[7]});
        p->maxY = std::max({quad[1], quad[3], quad[5], quad[7]});
        if (!p->disappearing || p->timer < 0)
            continue;
        const float speed = variableNumber("#e_ho_disappear_speed", HoEngine::configuredFloat("hud.ho.disappear_speed", 1));
        // The sweep moves one hundredth of the image's width a tick at speed 1: an upright image
        // 200 wide is at 100 when the timer is 50 and done at 100. The end is measured on the
        // bounds, so a rotated image can take a different time.
        p->sweep = float(p->timer) * 0.01f * speed * EValue::readNumber(&picked->transform.width);
        if (p->sweep >= p->maxX - p->minX) {
            for (auto*& effect : p->dissolveParticles)
                finishEffect(effect);
            endPickDrawing(picked);
            p->disappearing = false;
            p->strikingOut = true;
            // Names waiting beyond the shown slots get no sparkle. It starts near the left end of
            // the cell, and drawItemList then moves it with the tip of the line.
            if (record->item->index < shownCount) {
                HoSceneHOItem* item = record->item;
                finishEffect(record->foundParticle);
                record->foundParticle = startEffect("ho_found", content_ ? content_->scenes().layers().hud : nullptr, nullptr,
                                                    item->x - item->w * 0.5f + 10, item->y);
            }
            continue;
        }
        // The effects follow the edge of the sweep at mid-height. Their vertical spread grows with
        // the root of the height: 80 gives sqrt(16) * 3.5 = 14.
        for (HoParticleSystemInstance* effect : p->dissolveParticles) {
            if (!(effect = liveEffect(effect)))
                continue;
            effect->offsetX = p->minX + p->sweep;
            effect->offsetY = (p->minY + p->maxY) * 0.5f;
            effect->spawnLimitX = (p->maxX - p->minX) * 0.5f;
            effect->spawnLimitY = std::sqrt(std::max(0.0f, (p->maxY - p->minY) * 0.2f)) * 3.5f;
        }
    }
    runFadeBlocks(blocks);
}

void HoSceneHo::updateStrikeOut() {
    const float speed = variableNumber("#e_ho_strikeout_speed", 2);
    const bool riddle = riddleMode();
    for (ESceneElement* element : heldPointers(elements())) {
        HoSceneElementHoInfo* record = element->hoInfo;
        HoSceneHOItem* item = record ? record->item : nullptr;
        ESceneElement* picked = item ? (record->picked ? record->picked : element) : nullptr;
        HoSceneElementHoInfo* p = picked ? picked->hoInfo : nullptr;
        if (!p || !p->strikingOut)
            continue;
        // A riddle has no line to wait for, so its find counts at once.
        if (riddle || record->strikeWidth < 0) {
            finishEffect(record->foundParticle);
            p->strikingOut = false;
            record->found = true;
            // An index given earlier is kept, so that pickedCount does not count the same element
            // twice. The first find gets 1, which leaves 0 to mean none.
            if (record->foundIndex == 0)
                record->foundIndex = ++item->pickedCount;
            // This change also makes refreshLabel rebuild the label with the new number of missing
            // elements.
            ++item->foundCount;
            // Alpha 0 stops the coloured label; the grey one in drawItemList does not depend on
            // it.
            if (item->foundCount == item->elements.count())
                item->alpha = 0;
        } else {
            record->strikeWidth += speed;
            item->alpha = 1;
        }
    }
    // A struck-out item gives its slot to the first one waiting beyond the shown slots.
    const int visible = std::min(int(items_.size()), shownCount);
    // With no names waiting there is nothing to swap in.
    if (int(items_.size()) <= shownCount)
        return;
    for (int i = 0; i < visible; ++i) {
        if (!items_[size_t(i)]->isStruckOut())
            continue;
        for (size_t j = size_t(shownCount); j < items_.size(); ++j) {
            if (items_[j]->isStruckOut())
                continue;
            // With 12 slots and 15 names, a struck-out name in slot 3 changes places with the
            // first open one of 12 to 14. Both are laid out again for their new positions; if none
            // is open, the struck-out name stays.
            std::swap(items_[size_t(i)], items_[j]);
            items_[size_t(i)]->layout(i, visible);
            items_[j]->layout(int(j), visible);
            break;
        }
    }
}

// --- Effects ---

HoParticleSystemInstance* HoSceneHo::liveEffect(HoParticleSystemInstance* instance) const {
    // The pointer is looked up among the running effects by address and not dereferenced, so
    // callers may pass one whose effect has already ended.
    if (!instance || !content_)
        return nullptr;
    const auto& running = content_->particlePools()->runningEffects();
    return std::find(running.begin(), running.end(), instance) != running.end() ? instance : nullptr;
}

// A live effect is told to stop looping and emitting instead of being removed at once. The
// caller's pointer is cleared in either case, so calling again does nothing.
void HoSceneHo::finishEffect(HoParticleSystemInstance*& instance) {
    if (HoParticleSystemInstance* live = liveEffect(instance)) {
        live->looping = false;
        live->emissionDone = true;
    }
    instance = nullptr;
}

void HoSceneHo::dropParticles(HoSceneElementHoInfo& record) {
    for (auto*& effect : record.dissolveParticles)
        finishEffect(effect);
    finishEffect(record.foundParticle);
}

// Returns null when the particle layer or a template with a particle definition is not there.
// Callers store the result unchecked, as liveEffect and finishEffect accept null.
HoParticleSystemInstance* HoSceneHo::startEffect(const char* templateName, HoScene* inScene, ESceneElement* anchor,
                                                 float x, float y) {
    HoScene* layer = content_ ? content_->scenes().layers().particles : nullptr;
    ESceneElement* source = layer ? layer->findElement(templateName) : nullptr;
    if (!source || !source->particleDefinition())
        return nullptr;
    return content_->particlePools()->emitEffect(source, false, inScene, anchor, x, y, -1, true);
}

// --- Drawing ---

void HoSceneHo::drawItemList() {
    if (disableItems_ && disableItems_->kind() == vtNumber && disableItems_->number() == 1)
        return;
    // updateItemTexts sets the same flag, so it has to be cleared before the walk or labels would
    // be skipped.
    for (const auto& item : items_)
        item->shownThisFrame = false;
    if (silhouetteMode)
        drawSilhouettes();
    KTrueText* font = labelFont();
    HoEngine* engine = HoEngine::instance();
    if (!font || !engine)
        return;
    const bool riddle = riddleMode();
    // Blocking leaves out the coloured labels and the strike-out image; the riddle text and the
    // grey label are still drawn.
    const bool blocked = blockRender_ && blockRender_->kind() == vtNumber && blockRender_->number() != 0;
    for (ESceneElement* element : heldPointers(elements())) {
        HoSceneElementHoInfo* record = element->hoInfo;
        HoSceneHOItem* item = record ? record->item : nullptr;
        if (!item || item->index >= shownCount)
            continue;
        refreshLabel(*item);
        const std::string& text = item->label;
        const float width = item->labelWidth;
        const float x = std::round(item->x - width * 0.5f);
        const float y = item->y - 10;
        const HoTextColor none{0, 0, 0, 0};
        if (riddle && !silhouetteMode) {
            // The riddle text belongs to the item, so its first element alone draws it; otherwise
            // it would be drawn once per element.
            if (item->elements.count() == 0 || item->elements[0] != element)
                continue;
            KTrueText* riddleFont = engine->getFont(
                engine->configInt("hud.ho_riddle.inventory_font", engine->configInt("hud.ho.inventory_font", 0)));
            const float listX = HoEngine::configuredFloat("hud.inventory_ho.x", 512), listY = HoEngine::configuredFloat("hud.inventory_ho.y", 711);
            const float dx = variableNumber("#e_inventory_ho_dx", HoEngine::configuredFloat("hud.inventory_ho.dx", 300));
            const float dy = variableNumber("#e_inventory_ho_dy", HoEngine::configuredFloat("hud.inventory_ho.dy", 30));
            // By default the box runs from 512 - 300 = 212 to 812. The script variable moves just
            // the left edge, not the right one.
            const float left = variableNumber("#e_inventory_ho_x", listX - dx);
            if (riddleFont)
                engine->drawCenteredTextBox(riddleFont, text.c_str(), left, listX + dx, listY - dy, none,
                                            colourOf(element, *item, 1), 0, true);
            continue;
        }
        if (!silhouetteMode && !item->shownThisFrame &&
            (item->foundCount == 0 || record->foundIndex == item->pickedCount)) {
            if (item->alpha > 0 && !blocked) {
                const HoTextColor colour = colourOf(element, *item, item->alpha);
                if (items_.size() == 1 && mhoBackground) {
                    const float half = EValue::readNumber(&mhoBackground->transform.width) * 0.5f;
                    const float centre = EValue::readNumber(&mhoBackground->cx);
                    engine->drawOutlinedTextBox(font, text.c_str(), centre - half, centre + half,
                                                EValue::readNumber(&mhoBackground->cy), none, colour, 0, true);
                } else {
                    engine->drawText(font, text.c_str(), x, y, colour);
                }
            }
            // Set even when the label was blocked or transparent, so that a later element of the
            // item does not draw it instead.
            item->shownThisFrame = true;
        }
        const float full = width + kLineOverhang;
        const float line = record->strikeWidth < 0 ? full : record->strikeWidth;
        if (HoParticleSystemInstance* sparkle = liveEffect(record->foundParticle)) {
            // The sparkle rides the tip of the line: for an item at 500 with a label 100 wide it
            // goes from 440 to 560.
            sparkle->offsetX = item->x - full * 0.5f + line;
            sparkle->offsetY = item->y;
        }
        // Passes just the element found last, whose index equals the number of elements, so an
        // item with several is struck through once, at its final find.
        if (record->foundIndex != item->elements.count() || silhouetteMode || !(line > 0))
            continue;
        // The found label shows in grey as far as the line has come.
        const int characters = characterCount(text);
        // The 10 units are half the overhang. With 10 characters over a width of 100, a line of 60
        // reveals 5; the full 120 would give 11, which the clamp cuts to 10, and a line under 10
        // reveals none.
        int shown = width > 0 ? int((line - 10) * float(characters) / width) : 0;
        shown = std::clamp(shown, 0, characters);
        const float grey = HoEngine::configuredFloat("hud.ho.found_alpha", 0.5f);
        const char* revealed = content_ ? content_->textRecoder().recodeText(text.c_str(), shown, kEncodingUtf8) : nullptr;
        if (revealed && shown > 0)
            engine->drawText(font, revealed, x, y, HoTextColor{grey, grey, grey, 1});
        if (blocked)
            continue;
        HoScene* hud = content_ ? content_->scenes().layers().hud : nullptr;
        ESceneElement* strike = hud ? hud->findElement("ho_strikeout") : nullptr;
        KGraphic* graphic = strike && strike->renderable ? strike->renderable->getGraphic() : nullptr;
        if (!graphic)
            continue;
        // What is batched so far, the grey text included, must go out before the graphic's
        // blending and colour are set directly.
        engine->flushBatch();
        const float offset = HoEngine::configuredFloat("hud.ho.strikeout_offset_y", 0);
        graphic->setBlendFactors(K_BLEND_SRC_ALPHA, K_BLEND_INV_SRC_ALPHA);
        graphic->setColor(1, 1, 1, 1);
        graphic->stretchBlit(0, 0, graphic->getWidth(), graphic->getHeight(), x, y + offset, x + line,
                             y + offset + graphic->getHeight());
        // The graphic belongs to the ho_strikeout element, so its own blend mode is put back after
        // the plain alpha blending used here.
        graphic->setBlendMode(strike->renderable->blendMode);
    }
}
