#include "Game/Content/Transitions/HoMiniScenes.h"

#include "Game/Content/HoContent.h"

#include "Core/App/HoEngine.h"
#include "Core/App/HoGame.h"
#include "Core/App/HoScreen.h"
#include "Core/Base/Text/ENumbers.h"
#include "Core/Base/Names/HoNames.h"
#include "Core/Resources/HoConfiguration.h"
#include "Core/Resources/HoConfigurationValue.h"
#include "Game/Content/Scenes/HoSceneEvents.h"
#include "Game/Content/Scenes/HoSceneValues.h"
#include "Game/Inventory/HoInventoryItem.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Scene/HoScene.h"
#include "Script/HoSceneCode.h"
#include "Script/Runtime/HoScriptContext.h"

#include <algorithm>

using namespace HoSceneValues;

namespace {

using MiniList = HoMiniScenes::List;

EMiniSceneInfo* findIn(const MiniList& list, const HoScene* scene) {
    for (auto& record : list)
        if (record->scene == scene)
            return record.get();
    return nullptr;
}

float propertyNumber(ESceneElement* element, const char* name) {
    ENamedValue* property = element ? element->findProperty(HoEngine::intern(name), false) : nullptr;
    return property ? numberOr(&property->value, 0) : 0;
}

} // namespace

float HoMiniScenes::bounce(float p) const {
    // The curve's coefficients add up to 1: a finished opening rests at exactly 1.
    if (p >= 1)
        return 1;
    float sum = 0, power = 1;
    for (float coefficient : bounceCoefficients_) {
        power *= p;
        sum += coefficient * power;
    }
    return sum;
}

void HoMiniScenes::openMiniScene(HoScene* scene, ESceneElement* element, bool transparent) {
    if (!scene || content_.transitionState == kTransitionFadeOut)
        return;
    if (scene->isPlus) {
        bool wasOpen = false;
        for (MiniList* list : {&bottom_, &top_}) {
            for (size_t i = 0; i < list->size(); ++i) {
                HoScene* open = (*list)[i]->closed ? nullptr : (*list)[i]->scene;
                if (open && open->isPlus) {
                    wasOpen |= open == scene;
                    closeMiniScene(open, -1);
                }
            }
        }
        if (wasOpen)
            return;
    }
    MiniList& list = scene->getLayer() >= 2 ? top_ : bottom_;
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i]->scene == scene && list[i]->closed) {
            // Its close has ended (its "on closed" opens it again): that record goes, and the
            // scene opens anew below.
            forget(*list[i]);
            break;
        }
        if (list[i]->scene == scene) {
            std::unique_ptr<EMiniSceneInfo> record = std::move(list[i]);
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            list.push_back(std::move(record));
            return;
        }
    }
    zoomZoneBounce_ = content_.engine()->configInt("scenes.zoom_zones.bounce", 0) == 1;
    const float defaults[5] = {-0.3f, 5.1f, -5, 2.5475f, -1.3475f};
    const char* keys[5] = {"scenes.zoom_zones.bounce.t1", "scenes.zoom_zones.bounce.t2", "scenes.zoom_zones.bounce.t3",
                           "scenes.zoom_zones.bounce.t4", "scenes.zoom_zones.bounce.t5"};
    for (int i = 0; i < 5; ++i)
        bounceCoefficients_[i] = content_.engine()->configFloat(keys[i], defaults[i]);
    auto record = std::make_unique<EMiniSceneInfo>();
    record->scene = scene;
    record->element = element;
    record->total = fadeTicks(scene, "#open_time");
    record->asked = HoBlockingChain::current();
    raiseAsked(*record, HoSceneEvent::Open, 0);
    record->transparent = transparent;
    // A walk running now passes it by; the next one reaches it.
    record->walk = walks_;
    list.push_back(std::move(record));
    content_.tickState().block();
}

void HoMiniScenes::closeMiniScene(HoScene* scene, int32_t ticks) {
    if (!scene) {
        MiniList& front = !top_.empty() ? top_ : bottom_;
        scene = front.empty() ? nullptr : front.back()->scene;
    }
    EMiniSceneInfo* record = scene ? findIn(top_, scene) : nullptr;
    if (scene && !record)
        record = findIn(bottom_, scene);
    if (record && record->state == EMiniSceneInfo::kClosing) {
        // A close asked while it closes is that same close (a block its closing finishes closes
        // it, Back during its fade): its events come once. One asked at once ends it now.
        if (ticks == 0)
            endClose(*record, false);
    } else if (record) {
        record->elapsed = 0;
        record->state = EMiniSceneInfo::kClosing;
        record->total = ticks >= 0 ? ticks : fadeTicks(scene, "#close_time");
        record->asked = HoBlockingChain::current();
        raiseAsked(*record, HoSceneEvent::Close, 0);
        if (ticks == 0)
            endClose(*record, false);
    }
    content_.tickState().block();
}

void HoMiniScenes::endClose(EMiniSceneInfo& record, bool signalsFirst) {
    if (record.closed || record.ending)
        return;
    if (signalsFirst && record.scene) {
        // Meanwhile it is still closing: an open of it brings it to the front and a save asked by
        // what runs leaves it to this end, as during its fade. Records go only in the update's
        // sweep, which no script runs.
        record.ending = true;
        runCloseSignals(*record.scene);
        record.ending = false;
        if (!record.scene || record.closed)
            return; // cleared meanwhile
    }
    record.closed = true;
    const int32_t faded = record.elapsed;
    record.elapsed = record.total;
    record.progress = 0;
    raiseAsked(record, HoSceneEvent::Closed, faded);
}

void HoMiniScenes::raiseAsked(EMiniSceneInfo& record, HoSceneEvent event, int32_t faded) {
    HoBlockingChain asked = record.asked;
    asked.hold(std::max(faded, 0));
    raiseSceneEvent(record.scene, event, &asked);
}

void HoMiniScenes::runCloseSignals(HoScene& scene) {
    HoScriptContext* context = scene.scriptContext();
    if (!context)
        return;
    const HoSceneCode running(&scene);
    // "closed" comes after them, however early the closed event was raised.
    HoScriptSignal* closed = context->findOrCreateSignal("closed");
    const bool closedRaised = closed->pending;
    closed->pending = 0;
    const int32_t rounds = std::max<int32_t>(1, fadeTicks(&scene, "#close_time") - 1);
    for (int32_t round = 0; round < rounds; ++round)
        if (!context->runRaisedSignals([this, &scene] { fireWaitsOn(scene); }))
            break;
    if (closedRaised)
        closed->pending = 1;
}

void HoMiniScenes::runLastTick(HoScene* scene) {
    EMiniSceneInfo* record = scene ? find(scene) : nullptr;
    if (!record || !record->closed || record->lastTickRun)
        return;
    record->lastTickRun = true;
    if (HoScriptContext* context = scene->scriptContext()) {
        const HoSceneCode running(scene);
        context->runRaisedSignals([this, scene] { fireWaitsOn(*scene); });
    }
}

void HoMiniScenes::fireWaitsOn(HoScene& scene) {
    const HoScriptContext* owner = scene.scriptContext();
    if (!owner)
        return;
    // By index: the set's scene list changes only while the set registers its scenes.
    const auto& scenes = content_.scenes().all();
    for (size_t i = 0; i < scenes.size(); ++i) {
        HoScene* waiter = scenes[i].get();
        HoScriptContext* context = waiter ? waiter->scriptContext() : nullptr;
        if (!context || context->waitingCount() == 0)
            continue;
        const HoSceneCode running(waiter);
        context->fireWaitingClosures(owner);
    }
}

void HoMiniScenes::fireWaitsOnCloses() {
    // A copy of the closing scenes (scenes outlive their records): the waits run script, which may
    // open and close close-ups. Only the tick asks this, once, so one list serves.
    collectClosing(closingScenes_);
    for (size_t i = 0; i < closingScenes_.size(); ++i)
        fireWaitsOn(*closingScenes_[i]);
}

void HoMiniScenes::collectClosing(std::vector<HoScene*>& scenes) const {
    scenes.clear();
    for (const MiniList* list : {&bottom_, &top_})
        for (const auto& record : *list)
            if (record->scene && record->state == EMiniSceneInfo::kClosing)
                scenes.push_back(record->scene);
}

void HoMiniScenes::endCloseNow(HoScene* scene) {
    if (EMiniSceneInfo* record = find(scene))
        endClose(*record, true);
    runLastTick(scene);
}

void HoMiniScenes::endClosesForSave() {
    // Until no close is under way: an "on closed" run here may close another close-up. Each
    // pass walks a copy of the closing scenes (scenes outlive their records), each looked up
    // again at its step. A scene's close ends once, so the passes end.
    for (bool ended = true; ended;) {
        ended = false;
        std::vector<HoScene*> closing;
        collectClosing(closing);
        for (HoScene* scene : closing) {
            EMiniSceneInfo* record = find(scene);
            if (!record || record->ending || record->lastTickRun || !scene->scriptContext())
                continue;
            // Now, not in the next tick, so that the save holds what they do: also the last
            // steps of a close whose end has come (its closed event runs the block asking this).
            endCloseNow(scene);
            ended = true;
        }
    }
}

void HoMiniScenes::closeAllMiniScenes() {
    // One asked by a block this one runs (an "on close" that closes everything, a goto) joins it:
    // this walk reaches every close-up the new one would.
    if (closingAll_)
        return;
    closingAll_ = true;
    // The close-ups open now, front-most first, each looked up again at its step: the blocks run
    // below may open (the new one stays open), raise or close close-ups. Scenes outlive their
    // records and their clears, so the list holds nothing the blocks can free.
    std::vector<HoScene*> open;
    for (MiniList* list : {&bottom_, &top_})
        for (size_t i = list->size(); i-- > 0;)
            if ((*list)[i]->scene)
                open.push_back((*list)[i]->scene);
    for (HoScene* scene : open) {
        EMiniSceneInfo* record = find(scene);
        if (!record || isNonZero(cell(scene, "#e_block_autoclose")))
            continue;
        // One closing already (a block closed it by name, or it closed before) is not closed again.
        const bool closing = record->state == EMiniSceneInfo::kClosing;
        if (!closing)
            closeMiniScene(scene, -1);
        // One last script tick in which the event blocks only mark what they offer; none for a
        // closing scene whose run pass asked this ("on close" closing everything): that pass
        // runs its blocks, and a tick inside it would run them again.
        HoScriptContext* context = scene->scriptContext();
        if (!context || (closing && context->inRunPass()))
            continue;
        context->tickDelayedClosures();
        context->tickSignals();
        context->fireWaitingClosures();
        fireWaitsOn(*scene);
        content_.scriptState().declarationMode = true;
        context->run();
        content_.scriptState().declarationMode = false;
        context->endTick();
    }
    closingAll_ = false;
}

void HoMiniScenes::closeEveryMiniScene() {
    // By index, reading again at each step: a close's end runs the scene's blocks, which may only
    // close (mark) here: opens and raises are refused while the main scene fades out, the one time
    // this runs, so each close ends and has its last script steps now, before the switch.
    for (MiniList* list : {&top_, &bottom_})
        for (size_t i = 0; i < list->size(); ++i)
            if (HoScene* scene = (*list)[i]->scene) {
                closeMiniScene(scene, -1);
                endCloseNow(scene);
            }
}

void HoMiniScenes::forget(EMiniSceneInfo& record) {
    // The record goes with the next update; the lists may be walked right now.
    record.scene = nullptr;
    record.progress = 0;
    record.state = EMiniSceneInfo::kSteady;
}

void HoMiniScenes::sceneClearing(const HoScene* scene) {
    for (MiniList* list : {&top_, &bottom_})
        for (auto& record : *list)
            if (record->scene == scene)
                forget(*record);
}

bool HoMiniScenes::isMainSceneCovered() const {
    for (const MiniList* list : {&bottom_, &top_})
        for (const auto& record : *list)
            if (record->scene && record->progress >= 1 && !isNonZero(cell(record->scene, "#non_blocking")))
                return true;
    return false;
}

bool HoMiniScenes::spotOfPlusScene(HoScene* scene, float& x, float& y) const {
    if (!scene || !scene->isPlus)
        return false;
    for (const auto& item : content_.inventory().inventoryItems())
        if (item->name == scene->fullName) {
            x = item->x + item->width / 2;
            y = item->y + item->height / 2;
            return true;
        }
    return false;
}

EMiniSceneInfo* HoMiniScenes::Walk::next(const List& list) const {
    for (const auto& record : list)
        if (record->walk < pass_) {
            record->walk = pass_;
            return record.get();
        }
    return nullptr;
}

void HoMiniScenes::updateMiniScenes() {
    {
        Walk walk(*this);
        for (MiniList* list : {&bottom_, &top_})
            walk.each(*list, [this, list](EMiniSceneInfo& record) {
                updateMiniScene(record, list == &bottom_ && &record == list->front().get());
            });
    }
    // Never inside another walk (none calls this today): its records would go under it.
    if (walking_ > 0)
        return;
    for (MiniList* list : {&top_, &bottom_})
        list->erase(std::remove_if(list->begin(), list->end(), [](const auto& record) { return !record->scene; }),
                    list->end());
}

void HoMiniScenes::updateMiniScene(EMiniSceneInfo& record, bool firstBottom) {
    HoScene* scene = record.scene;
    if (!scene)
        return;
    const float w = screenWidth, h = screenHeight, ox = screenLeft, oy = screenTop;
    float gx, gy;
    if (!spotOfPlusScene(scene, gx, gy)) {
        float s = scene->camera.zoom;
        if (record.element) {
            gx = numberOr(&record.element->cx, 0) + ox - s * ox;
            gy = numberOr(&record.element->cy, 0);
        } else {
            gx = (1 - s) * ox + w / 2 + ox;
            gy = oy + h / 2;
        }
    }
    if (record.state == EMiniSceneInfo::kOpening) {
        if (++record.elapsed < record.total) {
            record.progress =
                std::clamp(static_cast<float>(record.elapsed) / static_cast<float>(record.total), 0.0f, 1.0f);
        } else {
            raiseAsked(record, HoSceneEvent::Opened, record.total);
            record.progress = 1;
            record.state = EMiniSceneInfo::kSteady;
        }
    } else if (record.state == EMiniSceneInfo::kClosing) {
        if (record.closed) {
            // Not before its scripts have run once since: its "on closed" is in that run.
            if (record.lastTickRun)
                forget(record);
            return;
        }
        if (++record.elapsed >= record.total) {
            endClose(record, true);
            // Its pending blocks ran: one may have cleared the scene, which closes it at once.
            if (!record.scene)
                return;
        } else {
            record.progress =
                1 - std::clamp(static_cast<float>(record.elapsed) / static_cast<float>(record.total), 0.0f, 1.0f);
        }
    }
    const float p = record.progress;
    HoScene* mainScene = content_.scenes().mainScene();
    if (mainScene && record.element && firstBottom) {
        float c = numberOr(cell(scene, "#e_zz_camera_scale"),
                           content_.engine()->configFloat("scenes.zoom_zones.camera_scale", 1));
        mainScene->camera.zoom = (c - 1) * p + 1;
        float z = numberOr(cell(scene, "#e_zz_camera_zoom"),
                           content_.engine()->configFloat("scenes.zoom_zones.camera_zoom", 1));
        if (z > 0) {
            mainScene->camera.zoomCenterX = (w / 2 + ox) + (gx - (w / 2 + ox)) * z * p;
            mainScene->camera.zoomCenterY = (oy + h / 2) + (gy - (oy + h / 2)) * z * p;
        }
    }
    HoSceneCamera& camera = scene->camera;
    const EValue* zoomEnabled = cell(scene, "#e_zz_zoom_enabled");
    if (!zoomEnabled || zoomEnabled->kind() != vtNumber || static_cast<int>(zoomEnabled->number()) == 1) {
        float d =
            numberOr(cell(scene, "#zoom_scale"), content_.engine()->configFloat("scenes.zoom_zones.zoom_scale", 0.75f));
        camera.zoom = scene->isZoomZone && zoomZoneBounce_ ? bounce(p) : (1 - d) * p + d;
    }
    const float s = camera.zoom;
    int kind =
        static_cast<int>(numberOr(cell(scene, "#scene_transition"),
                                  static_cast<float>(content_.engine()->configInt("scenes.zoom_zones.transition", 0))));
    bool portrait = content_.engine()->game && content_.engine()->game->settings.PortraitMode;
    switch (kind) {
    case 0:
        camera.zoomCenterX = (1 - s) * ox + w / 2;
        camera.zoomCenterY = (1 - s) * oy + h / 2;
        break;
    case 1:
    case 4: {
        float a = 2 * ox + w - gx;
        float b = h - gy;
        camera.zoomCenterX = gx == 0 ? w / 2 + ox : a + (w / 2 + ox - a) * p;
        if (kind == 1 || !portrait)
            camera.zoomCenterY = gy == 0 ? oy + h / 2 : b + (oy + h / 2 - b) * p;
        break;
    }
    case 2:
        camera.zoomCenterX = 2 * ox + w - gx - propertyNumber(record.element.get(), "scene_offset_x");
        camera.zoomCenterY = 2 * oy + h - gy - propertyNumber(record.element.get(), "scene_offset_y");
        break;
    case 3:
        if (record.element)
            keepZoneOnScreen(scene, gx, gy, p);
        break;
    default:
        break;
    }
    float a = numberOr(cell(scene, "#zoom_alpha"), content_.engine()->configFloat("scenes.zoom_zones.zoom_alpha", 0));
    record.alpha = (1 - a) * p + a;
}

void HoMiniScenes::keepZoneOnScreen(HoScene* scene, float gx, float gy, float p) {
    const float w = screenWidth, h = screenHeight, ox = screenLeft, oy = screenTop;
    float x0 = w / 2 - gx + w / 2;
    float y0 = h / 2 - gy + h / 2;
    ESceneElement* zone = scene->findElement("WINDOW_ZONE");
    if (!zone)
        zone = scene->findElement("BACKDROP");
    float hw = zone ? zone->baseWidth / 2 : 0;
    float hh = zone ? zone->baseHeight / 2 : 0;
    float m = content_.engine()->configFloat("scenes.zoom_zones.margin_bar", 100);
    float n = isNonZero(cell(scene, "#no_inventory"))
                  ? 0
                  : content_.engine()->configFloat("scenes.zoom_zones.margin_inventory", 310);
    float x = x0;
    if (x0 + hw > w)
        x = w - hw;
    if (x < hw)
        x = hw;
    float y = y0;
    if (y0 + hh + m > h)
        y = h - hh - m;
    if (y < hh + n)
        y = hh + n;
    scene->camera.zoomCenterX = (x0 + ox) + (x + ox - (x0 + ox)) * p;
    scene->camera.zoomCenterY = (y0 + oy) + (y + oy - (y0 + oy)) * p;
}

float HoMiniScenes::fadeOver(const HoScene* scene) const {
    float level = 0;
    for (const MiniList* list : {&bottom_, &top_})
        for (const auto& record : *list)
            if (record->scene && record->scene->parent == scene)
                level = std::max(level, record->progress);
    return level;
}

HoScene* HoMiniScenes::front() const {
    return !top_.empty() ? top_.back()->scene : !bottom_.empty() ? bottom_.back()->scene : nullptr;
}

HoScene* HoMiniScenes::frontStaying() const {
    for (const MiniList* list : {&top_, &bottom_})
        for (size_t i = list->size(); i-- > 0;)
            if ((*list)[i]->state != EMiniSceneInfo::kClosing)
                return (*list)[i]->scene;
    return nullptr;
}

const EMiniSceneInfo* HoMiniScenes::frontNotClosed() const {
    for (const MiniList* list : {&top_, &bottom_})
        for (size_t i = list->size(); i-- > 0;)
            if (!(*list)[i]->closed)
                return (*list)[i].get();
    return nullptr;
}

void HoMiniScenes::takeLastTicks(std::vector<HoScene*>& scenes) {
    for (MiniList* list : {&bottom_, &top_})
        for (const auto& record : *list)
            if (record->scene && record->closed && !record->lastTickRun) {
                record->lastTickRun = true;
                scenes.push_back(record->scene);
            }
}

EMiniSceneInfo* HoMiniScenes::find(const HoScene* scene) {
    EMiniSceneInfo* record = findIn(bottom_, scene);
    return record ? record : findIn(top_, scene);
}

int HoMiniScenes::changingCount() const {
    int count = 0;
    for (const MiniList* list : {&bottom_, &top_})
        for (const auto& record : *list)
            if (record->state != EMiniSceneInfo::kSteady)
                ++count;
    return count;
}

void HoMiniScenes::fadeInEnded(HoScene* mainScene) {
    if (!zoneToReopen_ || !zoneToReopen_->isZoomZone || zoneToReopen_->parent != mainScene)
        return;
    const HoEngine& engine = *content_.engine();
    const HoConfigurationValue* reopen =
        engine.gameConfig ? engine.gameConfig->find(gameNames().findName("scenes.zoom_zones.reopen")) : nullptr;
    if (!reopen || reopen->integer == 1)
        openMiniScene(zoneToReopen_, zoneElementToReopen_.get(), false);
    zoneToReopen_ = nullptr;
    zoneElementToReopen_ = {};
}
