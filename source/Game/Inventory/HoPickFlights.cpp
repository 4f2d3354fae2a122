/*
 * Runs the flights of picked things to the bar, to the journal or back to the bar. Starting one
 * takes a record from the pool and puts it in running_; the tick's walk then takes it through an
 * optional shrinking of the scene element, the flight and, for the bar, an arrival effect. Landing
 * credits the item and raises the script's signal. An ended record can stay listed while its
 * particles die out, then goes back to the pool. Hooks run at the credit may start or end flights,
 * so the walks that can cause a credit go by index.
 */
#include "Game/Inventory/HoPickFlights.h"

#include "Core/App/HoEngine.h"
#include "Core/Base/Text/ENumbers.h"
#include "Core/Base/Names/HoNames.h"
#include "Core/Graphics/HoTexture.h"
#include "Core/Resources/HoResourceManager.h"
#include "Game/Content/HoContent.h"
#include "Game/Inventory/HoInventoryIhoItem.h"
#include "Game/Inventory/HoInventoryItem.h"
#include "Game/Inventory/HoPickingAnimation.h"
#include "Platform/Files/KResource.h"
#include "SceneObjects/Drawing/HoTransform.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Particles/HoParticleSystemInstance.h"
#include "SceneObjects/Renderables/HoRenderable.h"
#include "SceneObjects/Scene/HoScene.h"
#include "Script/Runtime/HoScriptContext.h"
#include "Script/Runtime/HoScriptSignal.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

namespace {

constexpr const char* kFoundEffectNames[HoPickingAnimation::kFoundEffects] = {"object_found", "object_found2",
                                                                                "object_found3", "object_found4"};

// The part number of a name ending in "_" and two digits; 0 for any other name.
int32_t partOfName(const char* name) {
    // "key_07" gives 7 and "_12" gives 12, while "key_7" gives 0. A name ending in "_00" gives 0
    // as well and can't be told from one without a part. The casts are needed because isdigit is
    // undefined for negative char values.
    const size_t length = name ? std::strlen(name) : 0;
    if (length < 3 || name[length - 3] != '_' || !std::isdigit(static_cast<unsigned char>(name[length - 2])) ||
        !std::isdigit(static_cast<unsigned char>(name[length - 1])))
        return 0;
    return (name[length - 2] - '0') * 10 + (name[length - 1] - '0');
}

HoTexture* shownTexture(const ESceneElement* element) {
    return element && element->renderable ? element->renderable->getTexture() : nullptr;
}

// Marks the signal if it is still alive and lets go of it, so a second call for the same flight
// does nothing. A flight into the bar relies on this: its signal is raised at landing and
// finishPickAnimation comes to it again.
void raise(EWeak<HoScriptSignal>& signal) {
    if (HoScriptSignal* live = signal.get())
        live->pending = 1;
    signal.reset();
}

// Stops emitting; what is out fades as usual.
void stopEmitting(HoParticleSystemInstance* instance) {
    if (instance)
        instance->emissionDone = true;
}

} // namespace

// Computes the picture's place at the current tick from the start and end values alone; it changes
// nothing, so drawing can call it freely. A duration of 0 counts as the end of the flight.
HoPickingAnimation::Pose HoPickingAnimation::pose() const {
    Pose at;
    const float g = duration > 0 ? std::min(float(tick) / float(duration), 1.0f) : 1.0f;
    // The arc is 0 at both ends and 0.25 halfway, so the path there runs 100 above the straight
    // line and the picture, unless it goes back to the bar, is at twice its size.
    const float arc = g - g * g;
    at.x = startX + (endX - startX) * g;
    at.y = startY + (endY - startY) * g - arc * 400;
    // A start box of 0 x 0 has no shape to keep: nothing is drawn for it.
    if (startWidth > startHeight) {
        at.width = startWidth + (endWidth - startWidth) * g;
        at.height = at.width * startHeight / startWidth;
    } else if (startHeight > 0) {
        at.height = startHeight + (endHeight - startHeight) * g;
        at.width = at.height * startWidth / startHeight;
    }
    if (kind != kBackToBar) {
        at.width *= 1 + 4 * arc;
        at.height *= 1 + 4 * arc;
    }
    // Pivot and angle run ahead of the position: halfway through the flight they have covered 0.75
    // of their change.
    const float e = 2 * g - g * g;
    at.pivotX = startPivotX + (endPivotX - startPivotX) * e;
    at.pivotY = startPivotY + (endPivotY - startPivotY) * e;
    at.angle = startAngle + (endAngle - startAngle) * e;
    // A flight into the bar stays opaque. The others hold full alpha until g is 0.85 and then fade
    // to 0 at the end.
    at.alpha = kind == kIntoBar ? 1 : std::clamp((1 - g) * 6.6666665f, 0.0f, 1.0f);
    return at;
}

// Sets up a flight and returns its record. The item, the element and the signal may each be null.
// With nothing to show the flight can end inside this call, so the caller may get a record whose
// kind is already kEnded.
HoPickingAnimation* HoPickFlights::startPickAnimation(int32_t kind, ESceneElement* element, HoInventoryItem* item,
                                                  HoScriptSignal* signal) {
    using Pick = HoPickingAnimation;
    // Records are reused, so the one taken is set back to its defaults before a field is filled.
    Pick* pick = pool_.take();
    *pick = Pick{};
    running_.append(pick);
    // At least one tick: a zero time still lands and credits.
    pick->duration = std::max(1, roundToInt(content_.engine()->configFloat("hud.inventory.picking_anim_time", 1.5f) * 100));
    pick->kind = kind;
    pick->item = item;
    pick->element = element;
    // The handle is tied to the lifetime of the signal's owner, so that raise finds nothing if the
    // owner ends during the flight.
    pick->signal = EWeak<HoScriptSignal>(signal, signal && signal->owner ? signal->owner->lifetime() : ELifetimes::kForever);
    auto* pieces = dynamic_cast<HoInventoryIhoItem*>(item);
    if (item) {
        if (!item->isUsed()) {
            if (HoInventoryIhoItem::Piece* piece = pieces && element ? pieces->findPiece(element->name) : nullptr)
                piece->inFlight = true;
            ++item->flightsInProgress;
            // A piece-collecting item lives in its scene's strip, never in the bar.
            if (!pieces) {
                // Joining the bar before the flight gives the item a slot to fly to; one flying
                // back is revealed without being added.
                if (kind != Pick::kBackToBar)
                    content_.inventory().addToInventoryBar(item);
                content_.inventory().reveal(item);
            }
        } else {
            // Marking it granted at the start keeps the landing from crediting an item that is
            // already used up.
            pick->granted = true;
        }
    }
    HoTexture* shown = shownTexture(element);
    // There is no picture to lift out of the scene, or the item is used up. An item going back to
    // the bar then flies from the pointer to the centre of its slot; other flights end at once,
    // which still credits an unused item and raises the signal.
    if (!element || !shown || (item && item->isUsed())) {
        if (kind == Pick::kBackToBar && item) {
            pick->image = item->image;
            content_.engine()->resources->addRef(pick->image);
            content_.host().pointerPosition(pick->startX, pick->startY);
            pick->startWidth = pick->endWidth = item->width;
            pick->startHeight = pick->endHeight = item->height;
            pick->startPivotX = pick->startPivotY = pick->endPivotX = pick->endPivotY = 0.5f;
            pick->endX = item->slotX + item->width / 2;
            pick->endY = item->slotY + item->height / 2;
            pick->phase = Pick::kFlying;
        } else {
            endPickAnimation(*pick);
        }
        return pick;
    }
    const std::string elementName = element->name ? element->name : "";
    bool fromScene = true;
    // A texture named after the element with "_picked" comes first: for "key" it is "key_picked".
    // Without it the choice falls to the inventory picture, if the element shrinks and the item's
    // total is below 2, and last to the picture the element shows.
    pick->image = element->scene ? element->scene->findElementTexture((elementName + "_picked").c_str()) : nullptr;
    const int scaling = content_.engine()->configInt("inventory.pickup.scale.allowed", 0);
    const bool shrink = kind == Pick::kIntoBar && scaling == 1;
    if (shrink) {
        pick->elementScaleX = EValue::readNumber(&element->sx);
        pick->elementScaleY = EValue::readNumber(&element->sy);
        // The forced scale starts at the element's present one, so the shrinking begins without a
        // jump.
        element->forcedScale = true;
        element->forcedScaleX = pick->elementScaleX;
        element->forcedScaleY = pick->elementScaleY;
        // The default of 0.2 gives 20 steps. A time of 0 gives none, and the division by
        // shrinkLength in updatePickAnimation isn't reached.
        pick->shrinkSteps = pick->shrinkLength =
            int32_t(content_.engine()->configFloat("hud_inventory_scale_anim_time", 0.2f) * 100);
        if (!pick->image && item && item->getTotalCount() < 2) {
            const std::string file = HoInventoryItem::inventoryFolder(content_) + elementName + ".png";
            pick->image = KResource::exists(file) ? content_.engine()->getTexture(gameNames().intern(file.c_str()), true)
                                                  : item->image;
            fromScene = false;
        }
    }
    if (!pick->image)
        pick->image = shown;
    // The flight holds its own reference, which endPickAnimation gives back, so the picture
    // outlasts an element that goes away meanwhile.
    content_.engine()->resources->addRef(pick->image);
    const HoTransform& place = element->transform;
    pick->startX = EValue::readNumber(&place.x);
    pick->startY = EValue::readNumber(&place.y);
    // The slots and the journal's place are screen positions, so the start is converted from the
    // scene's coordinates before anything uses it.
    if (element->scene)
        element->scene->camera.sceneToScreen(pick->startX, pick->startY);
    if (shrink)
        pick->clickParticles = content_.emitEffectByName("object_pick_click", pick->startX, pick->startY, false);
    pick->startWidth = EValue::readNumber(&place.width);
    pick->startHeight = EValue::readNumber(&place.height);
    // The element's box fits the element's picture; a piece or a picture from the inventory folder
    // starts at the item's size instead.
    if (pieces || (scaling == 1 && !fromScene && item)) {
        pick->startWidth = item->width;
        pick->startHeight = item->height;
    }
    pick->startPivotX = EValue::readNumber(&place.pivotX);
    pick->startPivotY = EValue::readNumber(&place.pivotY);
    // The element's angle is kept for scaling values other than 0 and 1. The end angle equals it,
    // so the picture doesn't turn in flight.
    pick->startAngle = scaling != 0 && scaling != 1 ? EValue::readNumber(&place.angle) : 0;
    pick->endPivotX = pick->endPivotY = 0.5f;
    pick->endAngle = pick->startAngle;
    if (kind == Pick::kIntoBar && item) {
        pick->endX = item->slotX + item->width / 2;
        pick->endY = item->slotY + item->height / 2;
        pick->endWidth = item->width;
        pick->endHeight = item->height;
    } else if (kind == Pick::kToJournal) {
        pick->endX = content_.engine()->configFloat("journal.pick_to_x", 60);
        pick->endY = content_.engine()->configFloat("journal.pick_to_y", 673);
        pick->endWidth = pick->endHeight = 60;
        content_.inventory().callInventoryHook(kHookDiaryPicked, nullptr);
    }
    pick->phase = Pick::kFlying;
    for (int i = 0; i < Pick::kFoundEffects; ++i)
        pick->foundParticles[i] = content_.emitEffectByName(kFoundEffectNames[i], pick->startX, pick->startY, false);
    if (item && item->kind == HoInventoryItem::kPieces)
        pick->pieceParticles = content_.emitEffectByName("iho_start_pick", pick->startX, pick->startY, false);
    content_.tickState().animate();
    return pick;
}

// Lands a flight once: credit, release of the item, end of the effects, signal. The finished mark
// at the top makes later calls do nothing, so the end of the arrival phase can come through here
// again.
void HoPickFlights::finishPickAnimation(HoPickingAnimation& pick) {
    if (pick.finished)
        return;
    if (HoInventoryItem* credited = pick.item;
        credited && !pick.granted && pick.kind != HoPickingAnimation::kBackToBar) {
        // Granted before the credit, whose hook may land every flight (a save), this one too.
        pick.granted = true;
        // A piece-collecting item is told which element was taken; an ordinary one gets a count of
        // 1 and the part number from the element's name.
        if (auto* pieces = dynamic_cast<HoInventoryIhoItem*>(credited))
            pieces->takePiece(pick.element.get());
        else
            credited->pick(1, partOfName(pick.element ? pick.element->name : nullptr));
        // The credit's hook has landed this same flight through a nested call, which did the steps
        // below; going on would play the arrival effect a second time.
        if (pick.finished)
            return;
    }
    // Read again: the hook may have let the item go (its scene cleared).
    HoInventoryItem* item = pick.item;
    if (item) {
        auto* pieces = dynamic_cast<HoInventoryIhoItem*>(item);
        if (!pick.released) {
            --item->flightsInProgress;
            pick.released = true;
            if (pieces)
                pieces->taken = false;
        }
    }
    for (HoParticleSystemInstance* effect : pick.foundParticles)
        stopEmitting(effect);
    stopEmitting(pick.pieceParticles);
    if (item && pick.kind != HoPickingAnimation::kBackToBar)
        content_.emitEffectByName("item_in_inventory", item->x + item->width / 2, item->y + item->height / 2, true);
    raise(pick.signal);
    pick.finished = true;
}

// Ends a flight from whatever phase it is in and leaves the record in the list, marked kEnded, for
// the walk to remove. A repeated call returns at once.
void HoPickFlights::endPickAnimation(HoPickingAnimation& pick) {
    if (pick.kind == HoPickingAnimation::kEnded)
        return;
    content_.engine()->resources->release(pick.image);
    pick.image = nullptr;
    // Has to come before kind and item are cleared, since the landing reads both to decide about
    // the credit.
    finishPickAnimation(pick);
    pick.phase = HoPickingAnimation::kNone;
    if (pick.item)
        content_.inventory().keepOpen(200);
    for (ESceneElement* effect : {content_.interfaceBindings().pickupBack(), content_.interfaceBindings().pickupFront()})
        if (effect)
            effect->visible = false;
    pick.kind = HoPickingAnimation::kEnded;
    // Without an item the record no longer counts in itemFlying, though its particles may still be
    // on screen.
    pick.item = nullptr;
}

void HoPickFlights::startArrivalEffect(const HoPickingAnimation& pick) {
    HoInventoryItem* item = pick.item;
    if (!item)
        return;
    const float x = item->x + item->width / 2, y = item->y + item->height / 2;
    const struct {
        ESceneElement* element;
        int32_t from;
    } effects[] = {{content_.interfaceBindings().pickupBack(), -25}, {content_.interfaceBindings().pickupFront(), 0}};
    for (const auto& effect : effects)
        if (ESceneElement* element = effect.element) {
            element->x.setNumber(x);
            element->y.setNumber(y);
            element->animateFrames(1, effect.from, std::max(element->animationLength, 0), true, nullptr);
            // The back shows from its frame 0 on, 25 ticks later.
            element->visible = effect.from >= 0;
        }
}

// Advances a flight by one tick and tells whether the record must stay listed. While the element
// shrinks the flight itself stands still; after that the flight or arrival is stepped first and
// the particles last.
bool HoPickFlights::updatePickAnimation(HoPickingAnimation& pick) {
    using Pick = HoPickingAnimation;
    if (pick.shrinkSteps > 0) {
        --pick.shrinkSteps;
        // With 20 steps the factor falls by 0.05 a tick and reaches 0.2 at step 4, so the element
        // vanishes after 16 ticks and the rest is skipped.
        const float f = float(pick.shrinkSteps) / float(pick.shrinkLength);
        if (ESceneElement* element = pick.element.get()) {
            element->visible = true;
            element->forcedScaleX = pick.elementScaleX * f;
            element->forcedScaleY = pick.elementScaleY * f;
            if (f <= 0.2f)
                element->visible = false;
        }
        if (f <= 0.2f)
            pick.shrinkSteps = 0;
        if (pick.clickParticles && pick.clickParticles->alive)
            pick.clickParticles->update(0);
        return true;
    }
    // Read again each tick because the slot can move under the flight while the bar scrolls.
    if (pick.kind == Pick::kIntoBar && pick.item) {
        pick.endX = pick.item->slotX + pick.item->width / 2;
        pick.endY = pick.item->slotY + pick.item->height / 2;
        pick.endWidth = pick.item->width;
        pick.endHeight = pick.item->height;
    }
    if (pick.kind != Pick::kEnded && pick.phase == Pick::kFlying) {
        ++pick.tick;
        if (pick.tick < pick.duration) {
            // The effects stop emitting in the last 5 ticks, so what is already out can thin
            // before the picture lands.
            if (pick.tick >= pick.duration - 5) {
                for (HoParticleSystemInstance* effect : pick.foundParticles)
                    stopEmitting(effect);
                stopEmitting(pick.pieceParticles);
            }
            content_.tickState().animate();
        } else if (pick.kind == Pick::kIntoBar) {
            // Raised before the credit, so the signal is already pending when the credit's hook
            // runs.
            raise(pick.signal);
            stopEmitting(pick.clickParticles);
            finishPickAnimation(pick);
            // The same tick and duration fields now count the arrival. If the credit's hook has
            // ended the flight, its kind is kEnded and its item null: the effect starts nothing
            // and the arrival branch isn't entered.
            pick.phase = Pick::kArrival;
            pick.tick = 0;
            pick.duration = Pick::kArrivalTicks;
            startArrivalEffect(pick);
            content_.tickState().animate();
        } else {
            endPickAnimation(pick);
        }
    } else if (pick.kind != Pick::kEnded && pick.phase == Pick::kArrival) {
        if (++pick.tick < Pick::kArrivalTicks) {
            // The back element started at frame -25 and stays hidden until its animation reaches
            // frame 0; once shown it remains so for this phase.
            if (ESceneElement* back = content_.interfaceBindings().pickupBack(); back && pick.item)
                back->visible = back->visible || EValue::readNumber(&back->currentFrame) >= 0;
            content_.tickState().animate();
        } else {
            endPickAnimation(pick);
        }
    }
    auto step = [this, &pick](HoParticleSystemInstance*& effect) {
        if (!effect)
            return;
        effect->update(pick.particleMode);
        if (!effect->alive) {
            // The pointer is cleared along with the return to the pool, so the instance can't be
            // updated or given back again through this record.
            content_.particlePools()->giveInstance(effect);
            effect = nullptr;
        }
    };
    for (HoParticleSystemInstance*& effect : pick.foundParticles)
        step(effect);
    step(pick.pieceParticles);
    step(pick.clickParticles);
    // An ended flight keeps its record while the first found effect is alive, which lets those
    // particles fade out instead of vanishing at the landing.
    return pick.kind != Pick::kEnded || pick.foundParticles[0];
}

void HoPickFlights::updatePickAnimations() {
    // By index, reading again at each step; the walk itself removes the entry it stands on (the
    // last one takes its place and is stepped next). A credit's hook only appends (a new flight,
    // stepped in this walk) or ends flights in place (a save lands them): nothing else leaves
    // the list during the walk.
    for (int i = 0; i < running_.count();) {
        HoPickingAnimation* pick = running_[i];
        if (updatePickAnimation(*pick)) {
            ++i;
            continue;
        }
        // When the entry is itself the last one it is copied onto itself and then removed, so no
        // special case is needed.
        running_[i] = running_[running_.count() - 1];
        running_.removeAt(running_.count() - 1);
        pool_.give(pick);
    }
}

// Draws the flights in list order, with the found and click effects under a flight's picture and
// the piece effect over it.
void HoPickFlights::renderPickAnimations() {
    using Pick = HoPickingAnimation;
    for (Pick* pick : running_) {
        // The scene still draws the shrinking element, so the flying picture waits and just the
        // click effect is drawn.
        if (pick->shrinkSteps > 0) {
            if (pick->clickParticles)
                pick->clickParticles->render(1, false);
            continue;
        }
        for (HoParticleSystemInstance* effect : pick->foundParticles)
            if (effect)
                effect->render(1, false);
        if (pick->clickParticles)
            pick->clickParticles->render(1, false);
        if (pick->kind != Pick::kEnded && pick->phase == Pick::kFlying && pick->image) {
            const Pick::Pose at = pick->pose();
            float quad[8];
            rotatedQuad(at.x, at.y, at.width, at.height, at.pivotX, at.pivotY, at.angle, quad);
            // A piece-collecting item draws its own pieces into the quad; other items use the
            // flight's picture, with the part images added on the way back to the bar.
            if (auto* pieces = dynamic_cast<HoInventoryIhoItem*>(pick->item)) {
                pieces->drawFlyingPieces(quad, pick->kind == Pick::kBackToBar);
            } else if (at.width > 0 && at.height > 0) {
                HoInventoryItem::drawImage(pick->image, quad, at.alpha);
                if (pick->kind == Pick::kBackToBar && pick->item)
                    pick->item->drawPartImages(quad, at.alpha);
            }
            for (HoParticleSystemInstance* effect : pick->foundParticles)
                if (effect) {
                    // Set after this frame's effects were drawn, so the effects trail the
                    // picture's path from the next step on.
                    effect->offsetX = at.x;
                    effect->offsetY = at.y;
                }
            pick->particleMode = 2;
        }
        if (pick->pieceParticles)
            pick->pieceParticles->render(1, false);
    }
    content_.engine()->flushBatch();
}

// Tells whether a flight still carries an item, its shrinking and arrival included; a flight
// without an item, as one to the journal can be, doesn't count. updateInventorySlide keeps the bar
// open on this answer.
bool HoPickFlights::itemFlying() const {
    for (const HoPickingAnimation* pick : running_)
        if (pick->item)
            return true;
    return false;
}

void HoPickFlights::endPickAnimations(bool credit) {
    // By index, reading again at each step: a credit's hook may start another flight, which
    // ends here too. Ending only marks a record; the records and their effects go back to their
    // pools after the walk, so a flight started meanwhile never reuses one the walk still lists.
    for (int i = 0; i < running_.count(); ++i) {
        HoPickingAnimation* pick = running_[i];
        if (!credit) {
            // With finished set beforehand the landing returns at its first test, so the item
            // isn't credited and the script isn't told.
            pick->finished = true;
            pick->signal.reset();
        }
        endPickAnimation(*pick);
    }
    for (HoPickingAnimation* pick : running_) {
        for (HoParticleSystemInstance* effect : pick->foundParticles)
            content_.particlePools()->giveInstance(effect);
        content_.particlePools()->giveInstance(pick->pieceParticles);
        content_.particlePools()->giveInstance(pick->clickParticles);
        pool_.give(pick);
    }
    running_.clear();
}

// A flight in its arrival phase is already finished, so this turns false as soon as the credits
// are done, before the effects end.
bool HoPickFlights::anyUnfinished() const {
    return std::any_of(running_.begin(), running_.end(), [](const HoPickingAnimation* pick) { return !pick->finished; });
}

void HoPickFlights::landFlightsIntoBar() {
    // By index: a credit's hook may start another flight, which lands here too.
    for (int i = 0; i < running_.count(); ++i)
        if (running_[i]->kind == HoPickingAnimation::kIntoBar)
            endPickAnimation(*running_[i]);
}

void HoPickFlights::reserve(int count) {
    pool_.reserve(count);
}
