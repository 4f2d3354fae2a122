// A hidden-object scene's silhouette strip: the items as a row of their "sil_" images.
#include "Game/HiddenObject/HoSceneHo.h"

#include "Core/App/HoEngine.h"
#include "Core/Base/Text/ENumbers.h"
#include "Core/Text/HoTextDrawing.h"
#include "Game/Content/HoContent.h"
#include "Platform/Text/KTrueText.h"
#include "SceneObjects/Effects/Breakup/HoEffectSand.h"
#include "SceneObjects/Effects/HoEffect.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Element/HoSceneElementHoInfo.h"
#include "SceneObjects/Particles/HoParticleSystemInstance.h"
#include "SceneObjects/Renderables/HoRenderable.h"
#include "Script/Language/HoScriptFunction.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Moves a hidden-object search's items through a strip of silhouettes, from choosing which ones
// show to drawing them with their counters. Each update works out the cell size, refills
// silhouettes_ from items_, glides the entries towards their cells and plays sand and particles
// over those struck out. The strip holds plain pointers into items_, so clearSilhouettes must run
// before those items go. Script callbacks fire in the middle of the walk, which therefore checks
// its place after each one. Drawing relies on the cell size and transforms left by the last
// update.
constexpr int kSandColumns = 50, kSandRows = 30;
constexpr float kSandSeconds = 1.5f;
constexpr float kMinimumSpeed = 0.1f;
constexpr int kPulsePeriod = 35;

// Tolerates a null cell and a cell of another kind, so callers can pass script variables that may
// not be bound.
bool isNumber(const EValue* cell, float number) {
    return cell && cell->kind() == vtNumber && cell->number() == number;
}

// The pulse of a silhouette while one of its objects plays its found animation: up to about
// 1.17 and back over 35 ticks.
float pulseFactor(int timer) {
    // 71 is two periods plus one, so the phase is timer + 1: timer -1 gives 0 and factor 1, while
    // timer 16 gives 17. Below -71 the remainder turns negative, which the next line folds back
    // into the period.
    const int d = (timer + 71) % kPulsePeriod;
    const float t = float(d < 0 ? d + kPulsePeriod : d);
    // A triangle wave: t rises to 17, then 18 mirrors back to 17. The peak is 17 * 0.5714286,
    // about 9.7 degrees, whose sine is about 0.169.
    const float degrees = (t <= kPulsePeriod * 0.5f ? t : float(kPulsePeriod) - t) * 0.5714286f;
    return 1 + std::sin(degrees * 3.14159265f / 180);
}

// The record of one of the item's objects whose found image is disappearing; null for none.
const HoSceneElementHoInfo* disappearingRecord(const HoSceneHOItem& item) {
    for (ESceneElement* object : item.elements) {
        const HoSceneElementHoInfo* record = object->hoInfo;
        // The record may name another element as the picked one; the disappearing flag is then
        // read from that element's record, not from the object's own.
        ESceneElement* picked = record && record->picked ? record->picked : object;
        if (picked->hoInfo && picked->hoInfo->disappearing)
            return picked->hoInfo;
    }
    return nullptr;
}

} // namespace

// Multiplies the transform's size and leaves sx and sy alone, so the scale set by fitSilhouette
// survives the pulse.
void HoSceneHo::scaleForTick(ESceneElement* element, float factor) {
    element->updateTransform();
    element->transform.width.setNumber(EValue::readNumber(&element->transform.width) * factor);
    element->transform.height.setNumber(EValue::readNumber(&element->transform.height) * factor);
}

// A finished effect still in the list does not count, and null entries are skipped.
bool HoSceneHo::sandRunning(const ESceneElement* element) {
    for (int i = 0; i < element->effects.count(); ++i) {
        const HoEffect* effect = element->effects.at(i);
        if (effect && effect->kind == kEffectSand && !effect->finished)
            return true;
    }
    return false;
}

void HoSceneHo::callWithItemName(HoScriptFunction* function, const HoSceneHOItem& item) {
    if (!function)
        return;
    EValue name;
    name.setText(HoEngine::intern(item.name.c_str()));
    function->callWith(&name);
}

// Finishes the particle effects before dropping their pointers, since afterwards nothing here
// could reach them. The timer returns to 0, which refillSilhouettes reads as no page wait begun.
void HoSceneHo::clearSilhouettes() {
    silhouetteTimer = 0;
    silhouettes_.clear();
    for (HoParticleSystemInstance*& effect : foundParticles_)
        finishEffect(effect);
    foundParticles_.clear();
    silhouetteMode = false;
}

void HoSceneHo::pruneFoundParticles() {
    // Runs backwards so that a removal does not shift entries still to be visited.
    for (int i = foundParticles_.count() - 1; i >= 0; --i) {
        HoParticleSystemInstance* live = liveEffect(foundParticles_[i]);
        if (!live || !live->alive)
            foundParticles_.removeAt(i);
    }
}

// Starting and staying on have different tests: a switch of 1 prepares the strip, but once
// silhouetteMode is set any nonzero number keeps it. With 2, a running strip stays and a list of
// names stays too. silhouetteMode is read here, not changed.
void HoSceneHo::syncSilhouetteMode() {
    const bool on = isNumber(silhouetteSwitch_, 1);
    if (silhouetteMode) {
        if (silhouetteSwitch_ && silhouetteSwitch_->kind() == vtNumber && silhouetteSwitch_->number() != 0)
            return;
        // Leaving the strip: its glide has overwritten x and y, so the items go back to their home
        // places.
        for (const auto& item : items_) {
            item->x = item->homeX;
            item->y = item->homeY;
            item->enabled = true;
        }
        return;
    }
    if (!on)
        return;
    for (const auto& item : items_) {
        if (item->silhouette) {
            // Disabled until the item reaches the strip, where updateSilhouettes enables it and
            // tells the script.
            item->enabled = false;
            continue;
        }
        // One item without a silhouette: the whole list shows by name.
        silhouetteSwitch_->setNumber(0);
        // Items before this one were already disabled by the loop, so the whole list is enabled
        // again.
        for (const auto& each : items_)
            each->enabled = true;
        return;
    }
}

int HoSceneHo::silhouetteCells() const {
    const char* key = isZoomZone ? "hud.inventory_mho.sil_visible_items" : "hud.inventory_ho.sil_visible_items";
    const char* const variable = "#e_ho_siluete_visible_items_count";
    const float cells = variableNumber(variable, HoEngine::configuredFloat(key, 5));
    // At least one cell: the strip divides by the count.
    if (roundToInt(cells) < 1) {
        // Tells where the bad value came from. cells rounds below 1 here, so the fallback of 1
        // cannot equal it; a match means the script variable supplied it.
        const bool fromScript = variableNumber(variable, 1) == cells;
        char value[32];
        std::snprintf(value, sizeof value, "%g", double(cells));
        toldCauses().report(fromScript ? scriptFile() : std::string("data/game.cfg"),
                            0, std::string(fromScript ? variable : key) + " is " + value +
                                   ": the silhouette strip needs at least 1 cell and shows 1");
    }
    return std::max(1, roundToInt(cells));
}

// 0, also the result for negative settings, selects filling by whole pages in refillSilhouettes.
int HoSceneHo::silhouetteThreshold() const {
    const float threshold = variableNumber("#sil_refresh_after", HoEngine::configuredFloat("hud.inventory_ho.sil_refresh_after", 0));
    return std::max(0, roundToInt(threshold));
}

void HoSceneHo::fitSilhouette(HoSceneHOItem& item) {
    ESceneElement* element = item.silhouette;
    if (!element || element->baseWidth <= 0 || element->baseHeight <= 0)
        return;
    // The smaller ratio keeps the proportions and fits both sides: a 600 by 200 image in a 300 by
    // 300 cell gets min(0.5, 1.5) = 0.5 and shows as 300 by 100.
    const float scale = std::min(silhouetteCellW / element->baseWidth, silhouetteCellH / element->baseHeight);
    element->sx.setNumber(scale);
    element->sy.setNumber(scale);
    element->markDirty();
}

void HoSceneHo::refillSilhouettes() {
    const int cells = silhouetteCells();
    const int threshold = silhouetteThreshold();
    if (threshold > 0) {
        // Waits until enough cells are free. With 5 cells and a threshold of 2, four silhouettes
        // leave 1 free and nothing happens; three leave 2 and the strip fills up to 5.
        if (cells - silhouettes_.count() < threshold)
            return;
        for (const auto& item : items_) {
            if (silhouettes_.count() >= cells)
                break;
            if (item->isStruckOut() || !item->silhouette || inStrip(item.get()))
                continue;
            fitSilhouette(*item);
            silhouettes_.append(item.get());
        }
        return;
    }
    // Pages: the next one only once the strip is empty.
    if (silhouettes_.count() > 0)
        return;
    int first = -1;
    for (size_t i = 0; i < items_.size() && first < 0; ++i)
        if (!items_[i]->isStruckOut())
            first = int(i);
    if (first < 0)
        return;
    // Pages are fixed blocks of items_, chosen by the first item not struck out: index 7 with 5
    // cells gives page 2, which ends at index 10.
    const int page = first / cells + 1;
    const float delay = variableNumber("#ho_next_slot_delay", 0);
    bool appendNow = page == 1 || !(delay > 0);
    if (!appendNow) {
        // The wait starts once and 0 marks it as not started. A delay of 30 begun at tick 100
        // stores 130, so the page appears at tick 131. The first page does not wait.
        if (silhouetteTimer == 0)
            silhouetteTimer = tickCounter + int(delay);
        appendNow = tickCounter > silhouetteTimer;
    }
    const int end = std::min<int64_t>(int64_t(page) * cells, int64_t(items_.size()));
    // Starting from 0 is enough: everything before the first open item is struck out and skipped,
    // so no earlier page comes back.
    for (int i = 0; i < end; ++i) {
        HoSceneHOItem* item = items_[size_t(i)].get();
        if (item->isStruckOut())
            continue;
        // Checked even while the delay runs. One open item without an image empties the strip,
        // including what this loop has just added, and turns the switch off so that the list goes
        // back to names.
        if (!item->silhouette) {
            silhouettes_.clear();
            silhouetteSwitch_->setNumber(0);
            return;
        }
        if (appendNow) {
            fitSilhouette(*item);
            silhouettes_.append(item);
        }
    }
    // Cleared in the same call that fills the page, because later calls return early while the
    // strip has entries. The next page then starts a wait of its own.
    if (silhouetteTimer != 0 && tickCounter > silhouetteTimer)
        silhouetteTimer = 0;
}

void HoSceneHo::updateSilhouettes() {
    if (isNumber(disableItems_, 1))
        return;
    float centreX = 0, centreY = 0, gap = 0, speed = 0;
    if (isZoomZone) {
        bindMhoBackground();
        if (!mhoBackground)
            return;
        const int cells = std::max(1, roundToInt(HoEngine::configuredFloat("hud.inventory_mho.sil_visible_items", 5)));
        gap = HoEngine::configuredFloat("hud.inventory_mho.sil_dist", 0);
        centreX = EValue::readNumber(&mhoBackground->x);
        centreY = EValue::readNumber(&mhoBackground->y);
        // Nine tenths of the background's scaled width, less the gaps, shared among the cells:
        // 1000 wide with 5 cells and a gap of 10 gives (900 - 40) / 5 = 172.
        silhouetteCellW = (mhoBackground->baseWidth * EValue::readNumber(&mhoBackground->sx) * 0.9f -
                           float(cells - 1) * gap) /
                          float(cells);
        silhouetteCellH = (mhoBackground->baseHeight - EValue::readNumber(&mhoBackground->transform.height) * 0.2f) *
                          EValue::readNumber(&mhoBackground->sy);
        speed = HoEngine::configuredFloat("hud.inventory_mho.scroll_speed", 10);
    } else {
        centreX = HoEngine::configuredFloat("hud.inventory_ho.sil_x", 650);
        centreY = HoEngine::configuredFloat("hud.inventory_ho.sil_y", 512);
        gap = HoEngine::configuredFloat("hud.inventory_ho.sil_dist", 0);
        silhouetteCellW = HoEngine::configuredFloat("hud.inventory_ho.sil_w", 300);
        silhouetteCellH = HoEngine::configuredFloat("hud.inventory_ho.sil_h", 300);
        speed = HoEngine::configuredFloat("hud.inventory_ho.scroll_speed", 1);
    }
    // A positive speed keeps the items moving, and std::clamp below needs its lower bound, -speed,
    // not to exceed the upper one.
    speed = std::max(speed, kMinimumSpeed);
    gap = variableNumber("#e_ho_siluete_distance", gap);
    // Must follow the cell size above, since fitSilhouette scales new entries to it.
    refillSilhouettes();

    const int m = silhouettes_.count();
    // Centres the row on the entries present, not on the number of cells. Three cells of 300 with
    // gaps of 20 around 650 give left = 650 - 450 - 20 = 180 and targets 330, 650 and 970.
    float left = centreX - float(m) * silhouetteCellW * 0.5f;
    if (m > 1)
        left -= float(m - 1) * gap * 0.5f;
    // A Walk, by index. A callback may replace the search or take the item off the strip: the
    // walk stops there (the next tick lays the strip out again).
    const Walk walk(*this);
    // The order matters: the walk is tested first, then the index, then the entry. The item is
    // compared as a pointer, not read, so it may already be gone.
    auto stillAt = [&](const HoSceneHOItem* item, int k) {
        return walk.stands() && k < silhouettes_.count() && silhouettes_[k] == item;
    };
    // k advances at the foot of the loop, because a removal brings the next entry into the same
    // index.
    for (int k = 0; k < silhouettes_.count();) {
        HoSceneHOItem* item = silhouettes_[k];
        ESceneElement* element = item->silhouette;
        if (!item->enabled) {
            item->enabled = true; // before the callback: told once, wherever it moves the item
            callWithItemName(onEnableItem_, *item);
            if (!stillAt(item, k))
                return;
        }
        float target = float(k) * silhouetteCellW + left + silhouetteCellW * 0.5f;
        if (k > 0)
            target += float(k) * gap;
        // Moves at most speed per tick and lands exactly on the target, since a shorter remainder
        // is taken whole. Neighbours close up gradually after a removal.
        item->x += std::clamp(target - item->x, -speed, speed);
        item->y = centreY;
        element->x.setNumber(item->x);
        element->y.setNumber(item->y);
        element->updateTransform();
        if (item->isStruckOut()) {
            // Counted before the callback, as above.
            if (item->pulseCount++ == 0) {
                auto* sand = new HoEffectSand(element, kSandColumns, kSandRows, kSandSeconds);
                sand->onFinish.setSceneOperation(
                    static_cast<HoEffectCallback::SceneOperation>(&HoSceneHo::onSilhouetteSandFinished));
                element->effects.append(sand);
                element->visible = false;
                if (HoParticleSystemInstance* found = startEffect("ho_siluete_found", this, element, 0, 0))
                    foundParticles_.append(found);
                callWithItemName(onRemoveSilhouette_, *item);
                if (!stillAt(item, k))
                    return;
            }
            // The struck-out item keeps its cell until its sand ends. This also removes it if
            // onSilhouetteSandFinished has not already done so.
            if (!sandRunning(element)) {
                silhouettes_.removeAt(k);
                continue;
            }
        } else if (const HoSceneElementHoInfo* record = disappearingRecord(*item)) {
            scaleForTick(element, pulseFactor(record->timer));
        }
        ++k;
    }
    for (HoParticleSystemInstance*& effect : foundParticles_) {
        HoParticleSystemInstance* live = liveEffect(effect);
        bool onStrip = false;
        for (HoSceneHOItem* item : silhouettes_)
            onStrip = onStrip || (live && live->anchor == static_cast<HoParticleOwner*>(item->silhouette));
        // An effect whose silhouette has left the strip is finished here; entries no longer live
        // are left for pruneFoundParticles.
        if (live && !onStrip)
            finishEffect(effect);
    }
}

// Registered through a cast to the callback's general scene operation type, hence the isHo test
// before the strip is used. An element no longer on the strip is ignored, as updateSilhouettes may
// have removed it first.
void HoSceneHo::onSilhouetteSandFinished(HoEffect* effect) {
    if (!isHo || !effect || !effect->element)
        return;
    for (int k = 0; k < silhouettes_.count(); ++k)
        if (silhouettes_[k]->silhouette == effect->element) {
            silhouettes_.removeAt(k);
            return;
        }
}

std::string HoSceneHo::silhouetteCounter(const HoSceneHOItem& item) {
    const int count = item.elements.count();
    // An item of a single object needs no count; drawSilhouettes skips the empty text. Two found
    // of three gives "2/3".
    if (count <= 1)
        return {};
    char text[32];
    std::snprintf(text, sizeof text, "%d/%d", int(item.foundCount), count);
    return text;
}

void HoSceneHo::drawSilhouettes() {
    HoEngine* engine = HoEngine::instance();
    if (!engine)
        return;
    const HoSceneVariable* runtimeLoading = findVariable("#runtime_loading");
    if (isNumber(runtimeLoading ? runtimeLoading->value : nullptr, 1) || loadsResourcesOnActivation)
        for (HoSceneHOItem* item : silhouettes_)
            if (!item->silhouette->loadedOnDemand) {
                // Loaded when first drawn on the strip; loadedOnDemand keeps later frames from
                // loading again.
                item->silhouette->loadResources();
                item->silhouette->loadedOnDemand = true;
            }
    // Sends out what was batched earlier, so the particles go over it. They are rendered before
    // the silhouettes and so lie beneath them.
    engine->flushBatch();
    for (HoParticleSystemInstance* effect : foundParticles_)
        if (HoParticleSystemInstance* live = liveEffect(effect))
            live->render(1, false);
    KTrueText* font = engine->getFont(engine->configInt("hud.inventory.font", 0));
    for (HoSceneHOItem* item : silhouettes_) {
        ESceneElement* element = item->silhouette;
        // A render object that draws the element itself replaces the plain image; otherwise the
        // current frame's rectangle is drawn through the transform's quad.
        if (element->renderObject && element->renderObject->rendersElement) {
            element->renderObject->render(1);
        } else if (element->renderable) {
            float quad[8], source[4];
            element->transform.getQuad(quad);
            getEffectFrameRect(element, source);
            element->drawImage(element->renderable.get(), 1, quad, source);
        }
        const std::string counter = silhouetteCounter(*item);
        if (!counter.empty() && font) {
            // A fifth of a cell to the right of the silhouette's x; half the text width is taken
            // off when drawing. With a 300 cell at x 650 and no offset the text centres on 710, so
            // 40 wide text starts at 690.
            const float x = silhouetteCellW * 0.2f + EValue::readNumber(&element->x) + counterOffsetX;
            const float y = silhouetteCellH * 0.5f + EValue::readNumber(&element->y) - 27 + counterOffsetY;
            engine->drawText(font, counter.c_str(), x - font->getStringWidth(counter) / 2, y, HoTextColor{});
        }
        engine->flushBatch();
    }
}
