/*
 * Plays a Spine skeleton for a scene element: each update advances and poses it, moves the
 * elements attached to its slots and lets script functions answer its events. Several kinds of
 * request made before loading wait in pendingRequests until an update finds the skeleton ready.
 * Script code can run in the middle of an update, from ended closures and from the state's
 * listener, and may destroy the object. The shared flag alive_, cleared by the destructor, tells
 * the methods still on the stack to stop.
 */
#include "SceneObjects/Spine/SpineAnimation.h"

#include "Core/App/HoEngine.h"
#include "Core/Graphics/HoTexture.h"
#include "Core/Resources/HoResourceManager.h"
#include "Platform/Spine/Animation.h"
#include "Platform/Spine/AnimationState.h"
#include "Platform/Spine/Atlas.h"
#include "Platform/Spine/Skeleton.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Scene/HoScene.h"
#include "Script/Language/HoScriptFunction.h"
#include "Script/Runtime/HoScriptClosure.h"

#include <utility>

SpineAnimation::SpineAnimation(std::string atlas, std::string json, std::string owner)
    : SpineSkeleton(std::move(atlas), std::move(json), std::move(owner)) {
    x = y = -500;
}

SpineAnimation::~SpineAnimation() {
    *alive_ = false;
    // The state was built on stateData and refers to it, so it has to go first.
    state.reset();
    stateData.reset();
    dropAfterAnimateClosures();
    // The element's unload normally gave these back; a destruction without it must not leak them.
    if (texturesHeld)
        releaseTextures();
}

void SpineAnimation::queue(int32_t kind, std::string name, std::string secondName, bool flag, float value) {
    pendingRequests.push_back({std::move(name), std::move(secondName), flag, value, kind});
}

void SpineAnimation::dropAfterAnimateClosures() {
    // Taken off first: dropping may not reach back here, but the list must be empty either way.
    std::vector<HoScriptClosure*> closures;
    for (int i = 0; i < afterAnimateClosures.count(); ++i)
        closures.push_back(afterAnimateClosures[i]);
    afterAnimateClosures.clear();
    for (HoScriptClosure* closure : closures)
        HoScene::dropClosure(closure);
}

// Needs at least one animation and one skin. Without them loaded is set back to false, even if the
// skeleton itself could be read.
bool SpineAnimation::load() {
    if (!SpineSkeleton::load() || skeletonData->animations.empty() || skeletonData->skins.empty()) {
        loaded = false;
        return false;
    }
    setSkin(skeletonData->skins.front()->name());
    // A setting shared by all bones, so it has to stand before the world transform is computed.
    spine::Bone::setYDown(true);
    skeleton->updateWorldTransform();
    currentAnimation = skeletonData->animations.front().get();
    stateData = std::make_unique<spine::AnimationStateData>(*skeletonData);
    state = std::make_unique<spine::AnimationState>(*stateData);
    installListener();
    return true;
}

void SpineAnimation::installListener() {
    if (!state)
        return;
    // The listener captures nothing and finds its object through userData.
    state->userData = this;
    state->setListener([](spine::AnimationState& from, int track, spine::EventType type, const spine::Event* event,
                          int loopCount) {
        static_cast<SpineAnimation*>(from.userData)->onStateEvent(from, track, type, event, loopCount);
    });
}

// Adds one count per atlas page that has a texture. texturesHeld stays false when there is no
// engine to count with, so releaseTextures then gives nothing back. Call it once for each release.
void SpineAnimation::acquireTextures() {
    HoEngine* engine = HoEngine::instance();
    if (!atlas || !engine || !engine->resources)
        return;
    for (const auto& page : atlas->pages())
        if (page->rendererObject)
            engine->resources->addRef(static_cast<HoTexture*>(page->rendererObject));
    texturesHeld = true;
}

void SpineAnimation::releaseTextures() {
    HoEngine* engine = HoEngine::instance();
    if (!atlas)
        return;
    // Only what acquireTextures took: a second release must not take other owners' counts.
    const bool held = texturesHeld;
    texturesHeld = false;
    if (!held || !engine || !engine->resources)
        return;
    for (const auto& page : atlas->pages())
        if (page->rendererObject)
            engine->resources->release(static_cast<HoTexture*>(page->rendererObject));
}

// Runs the closures that onStateEvent marked as ended. This happens at the start of an update, not
// inside the listener, so the animation state is not in the middle of its own step.
void SpineAnimation::runEndedClosures() {
    const std::shared_ptr<bool> alive = alive_;
    for (int i = 0; i < afterAnimateClosures.count();) {
        HoScriptClosure* closure = afterAnimateClosures[i];
        if (!closure || closure->delay != kEndReported) {
            ++i;
            continue;
        }
        // Off the list before it runs: the closure may call addAfterAnimate, which deletes
        // whatever is still listed. The index stays, because the next closure moves into this
        // place.
        afterAnimateClosures.remove(closure);
        // While the closure runs, events it causes, for example by starting another animation,
        // reach no callback.
        if (state)
            state->setListener(nullptr);
        closure->run();
        // Read through the local copy of the pointer, as the members may be gone by now.
        const bool stillHere = *alive;
        if (stillHere)
            installListener();
        // No longer listed, so the destructor did not delete it; it has to be deleted here in
        // either case.
        delete closure;
        if (!stillHere)
            return;
    }
}

// Queued requests are carried out before the pose is computed. The pose and the attached elements
// use the bones as they stand before this update's apply, whose result is posed by the next
// update.
void SpineAnimation::update(float seconds) {
    const std::shared_ptr<bool> alive = alive_;
    runEndedClosures();
    if (!*alive)
        return;
    SpineSkeleton::update(seconds);
    if (!drawable() || !skeleton || !state)
        return;
    processPending();
    poseSkeleton();
    moveAttachedElements();
    state->update(seconds);
    // A loop or event function may have unloaded the element.
    if (!*alive)
        return;
    state->apply(*skeleton);
    // The fade rises by 3 per second and so takes a third of a second from 0. With steps of 0.1 s
    // it goes 0.3, 0.6, 0.9, and the 1.2 that follows is cut to 1.
    if (fading) {
        fade += seconds * 3;
        if (fade >= 1) {
            fade = 1;
            fading = false;
        }
    }
}

// Puts the element's scale and angle on the root bone just for this computation. A root rotation
// of 10 with an angle of 30 is posed at 40 and then set back to 10; without that, the placement
// would be added again with every update.
void SpineAnimation::poseSkeleton() {
    spine::Bone* root = skeleton->rootBone();
    if (!root) {
        skeleton->updateWorldTransform();
        return;
    }
    // The placement reaches the world transform only: the animation state never sees it.
    const float rotation = root->rotation, rootScaleX = root->scaleX, rootScaleY = root->scaleY;
    root->scaleX *= scaleX * baseScale;
    root->scaleY *= scaleY * baseScale;
    root->rotation += angle;
    skeleton->updateWorldTransform();
    root->rotation = rotation;
    root->scaleX = rootScaleX;
    root->scaleY = rootScaleY;
}

// attachedElements and attachedSlots run in parallel: entry i of the second is the draw order
// position that element i follows. Elements that are gone and positions outside the order are
// passed over.
void SpineAnimation::moveAttachedElements() {
    const auto& order = skeleton->drawOrder();
    for (int i = 0; i < attachedElements.count(); ++i) {
        ESceneElement* element = attachedElements[i].get();
        const int32_t position = attachedSlots[i];
        if (!element || position < 0 || position >= int32_t(order.size()))
            continue;
        const spine::Bone& bone = order[size_t(position)]->bone();
        const spine::BoneData& setup = bone.data();
        // Adds the bone's world place, the animation's position, the bone's shift from its setup
        // pose and the scaled offset. With worldX 40, x 100, bone.x 12 against a setup of 10,
        // offsetX 5, scaleX 2 and baseScale 1, the result is 40 + 100 + 2 + 10 = 152.
        element->x.setNumber(bone.worldX + x + (bone.x - setup.x) + offsetX * scaleX * baseScale);
        element->y.setNumber(bone.worldY + y + (bone.y - setup.y) + offsetY * scaleY * baseScale);
        element->angle.setNumber(bone.worldRotationX() + angle + bone.rotation);
        element->markDirty();
    }
}

// Carries requests out in the order they were made, so a mix queued before an animate is in place
// when that animation starts. Results are ignored: a request with an unknown name simply has no
// effect.
void SpineAnimation::processPending() {
    while (!pendingRequests.empty()) {
        const PendingRequest request = std::move(pendingRequests.front());
        pendingRequests.pop_front();
        switch (request.kind) {
        case kAnimate: animate(request.name, request.flag, request.value); break;
        case kSetMix: setMixByName(request.name, request.secondName, request.value); break;
        case kMixAll: mixAll(request.value); break;
        case kShowSlot: showSlot(request.name, request.flag); break;
        case kShowParentSlot: showParentSlot(request.name, request.flag); break;
        default: break;
        }
    }
}

void SpineAnimation::onStateEvent(spine::AnimationState&, int, spine::EventType type, const spine::Event* event,
                                  int loopCount) {
    switch (type) {
    case spine::EventType::End:
        for (int i = 0; i < afterAnimateClosures.count(); ++i)
            if (HoScriptClosure* closure = afterAnimateClosures[i]; closure && closure->delay == kWaitingForEnd) {
                // Only marks the closure; runEndedClosures runs it in a later update. One End
                // event marks one closure at most.
                closure->delay = kEndReported;
                break;
            }
        break;
    case spine::EventType::Complete:
        if (HoScriptFunction* function = afterLoopEnabled ? afterLoopFunction.get() : nullptr) {
            EValue count;
            count.setNumber(float(loopCount));
            // The function may destroy this object, so nothing after the call may use a member.
            function->callWith(&count);
        }
        break;
    case spine::EventType::Event: {
        if (!event || !event->data)
            break;
        if (HoScriptFunction* function = eventFunctions[event->data->name].get()) {
            EValue value;
            value.setNumber(event->floatValue);
            function->callWith(&value);
        }
        break;
    }
    default: break;
    }
}

// Before loading, true means only that the request was queued; a wrong name shows up later and is
// not reported. Once loaded, an unknown name gives false and leaves the current animation as it
// is.
bool SpineAnimation::animate(const std::string& name, bool loop, float selfMix) {
    if (!loaded) {
        queue(kAnimate, name, {}, loop, selfMix);
        return true;
    }
    const spine::Animation* animation = skeletonData->findAnimation(name);
    if (!animation || !state)
        return false;
    afterLoopEnabled = loop;
    // A loop function belongs to one animation, so setAfterLoop has to be called again after each
    // animate.
    afterLoopFunction.reset();
    // Bones and slots the new animation does not move would otherwise keep the pose of the old
    // one.
    skeleton->setBonesToSetupPose();
    skeleton->setSlotsToSetupPose();
    // -1 means leave the mix alone, while 0 is a real value and is set. The mix applies when an
    // animation is followed by itself.
    if (selfMix != -1)
        setMix(animation, animation, selfMix);
    state->setAnimation(0, animation, loop);
    currentAnimation = animation;
    return true;
}

// False only means not loaded; a null animation on either side is ignored and still gives true.
bool SpineAnimation::setMix(const spine::Animation* from, const spine::Animation* to, float seconds) {
    if (!loaded || !stateData)
        return false;
    if (from && to)
        stateData->setMix(from, to, seconds);
    return true;
}

bool SpineAnimation::setMixByName(const std::string& from, const std::string& to, float seconds) {
    if (!loaded) {
        queue(kSetMix, from, to, false, seconds);
        return true;
    }
    const spine::Animation* a = skeletonData->findAnimation(from);
    const spine::Animation* b = skeletonData->findAnimation(to);
    return a && b && setMix(a, b, seconds);
}

// Sets both directions of each pair: three animations give six mixes. An animation's mix with
// itself is left to animate.
bool SpineAnimation::mixAll(float seconds) {
    if (!loaded) {
        queue(kMixAll, {}, {}, false, seconds);
        return true;
    }
    for (const auto& from : skeletonData->animations)
        for (const auto& to : skeletonData->animations)
            if (from && to && from != to)
                setMix(from.get(), to.get(), seconds);
    return true;
}

// Not queued: before loading it just returns false. The slots are reset after the skin is set, so
// that their attachments come from the new skin.
bool SpineAnimation::setSkin(const std::string& name) {
    if (!loaded)
        return false;
    const spine::Skin* skin = skeletonData->findSkin(name);
    if (!skin)
        return false;
    skeleton->setSkin(skin);
    skeleton->setBonesToSetupPose();
    skeleton->setSlotsToSetupPose();
    return true;
}

// Needs only the skeleton data, not a finished load. An entry of 1 hides the slot, and showing it
// again stores 0 instead of removing the entry.
bool SpineAnimation::showSlot(const std::string& name, bool show) {
    if (!skeletonData) {
        queue(kShowSlot, name, {}, show, 0);
        return true;
    }
    if (!skeletonData->findSlot(name))
        return false;
    hiddenSlots[name] = show ? 0 : 1;
    return true;
}

// The flag works the other way round than in showSlot: true hides. With bones root, arm and hand,
// each the parent of the next, showParentSlot("arm", true) hides the slot "arm" and also a slot on
// hand, whose walk upwards meets a bone named "arm". An unknown slot changes nothing and still
// returns true.
bool SpineAnimation::showParentSlot(const std::string& name, bool flag) {
    if (!skeleton) {
        queue(kShowParentSlot, name, {}, flag, 0);
        return true;
    }
    if (!skeleton->findSlot(name) || !skeletonData || !showSlot(name, !flag))
        return true;
    for (const spine::SlotData& slot : skeletonData->slots) {
        const spine::BoneData* bone = &skeletonData->bones[size_t(slot.bone)];
        // Bones list their parents first, so the walk always ends.
        for (int parent = bone->parent; parent >= 0; parent = skeletonData->bones[size_t(parent)].parent)
            if (skeletonData->bones[size_t(parent)].name == name) {
                showSlot(slot.name, !flag);
                break;
            }
    }
    return true;
}

// Does nothing before the skeleton data exists; unlike showSlot, it queues no request.
void SpineAnimation::showAllSlots(bool show) {
    if (!skeletonData)
        return;
    for (const spine::SlotData& slot : skeletonData->slots)
        showSlot(slot.name, show);
}

bool SpineAnimation::rotateSlot(const std::string& name, float degrees) {
    spine::Slot* slot = skeleton ? skeleton->findSlot(name) : nullptr;
    if (!slot)
        return false;
    spine::Bone& bone = slot->bone();
    // Turns the bone from where it stands now, with the offset counted from the setup pose. At
    // rotation 30, with a setup of 20 and 15 degrees asked for, the offset is 30 + 15 - 20 = 25.
    bone.setupRotationOffset = bone.rotation + degrees - bone.data().rotation;
    return true;
}

bool SpineAnimation::setSpeed(float timeScale) {
    if (!loaded || !state)
        return false;
    state->timeScale = timeScale;
    return true;
}

// Keeps at most one closure, as the earlier one is deleted first, even when the call then fails.
// On true the closure belongs to this object; on false it was not taken. A null closure just
// clears the list.
bool SpineAnimation::addAfterAnimate(HoScriptClosure* closure) {
    dropAfterAnimateClosures();
    if (!loaded)
        return false;
    if (closure) {
        closure->delay = kWaitingForEnd;
        afterAnimateClosures.append(closure);
    }
    return true;
}

// The function is called only if the last animate asked for a loop, because that sets
// afterLoopEnabled.
bool SpineAnimation::setAfterLoop(HoScriptFunction* function) {
    if (!loaded)
        return false;
    afterLoopFunction = function;
    return true;
}

bool SpineAnimation::setAfterEvent(const std::string& name, HoScriptFunction* function) {
    if (!loaded)
        return false;
    eventFunctions[name] = function;
    return true;
}

// The functions set through setAfterEvent stay.
void SpineAnimation::clearCallbacks() {
    dropAfterAnimateClosures();
    afterLoopFunction.reset();
}

// Goes backwards so that a removal does not shift entries still to be visited, and takes the same
// index from both lists to keep them in step. Entries whose element is lost go as well.
void SpineAnimation::removeAttachments(ESceneElement* element) {
    for (int i = attachedElements.count() - 1; i >= 0; --i)
        if (attachedElements[i].names(element) || attachedElements[i].lost()) {
            attachedElements.removeAt(i);
            attachedSlots.removeAt(i);
        }
}

void SpineAnimation::attachElement(ESceneElement* element, const std::string& slotName) {
    if (!skeletonData || !skeleton)
        return;
    // Earlier attachments go first, so attaching an element again moves it to the new slot.
    removeAttachments(element);
    const auto& order = skeleton->drawOrder();
    for (size_t i = 0; i < order.size() && i < skeletonData->slots.size(); ++i)
        if (order[i]->data().name == slotName) {
            attachedElements.append(element);
            attachedSlots.append(int32_t(i));
        }
}

void SpineAnimation::detachElement(ESceneElement* element) { removeAttachments(element); }
