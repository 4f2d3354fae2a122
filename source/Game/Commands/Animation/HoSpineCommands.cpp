/*
 * Turns script parameters into calls on the SpineAnimation that an ESceneElement owns. A command
 * finds the element in parameter 0, checks what it needs and returns early when something is
 * missing, in many cases reporting it to the script context. cmdSPLoad creates the animation and
 * sets spineLoaded only once the load succeeded; cmdSPUnload undoes this and acts only while that
 * flag is set. The playback commands look at element->spine itself, so they can reach an animation
 * whose flag is still false, while cmdSPAfterAnimate asks for both.
 */
#include "Game/Commands/Animation/HoSpineCommands.h"

#include "Core/App/HoEngine.h"
#include "Game/Commands/HoCommandArguments.h"
#include "Platform/Spine/AnimationState.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Scene/HoScene.h"
#include "SceneObjects/Spine/SpineAnimation.h"

#include <string>

using namespace HoCommandArguments;

namespace {

constexpr const char* kWrongElement = "Something is wrong with the element";
constexpr const char* kNotSpine = "Not spine element.";
constexpr const char* kNoName = "There is no name";

// The animation of the element in parameter 0 (marked touched); null, reporting `message`
// when one is given, when there is none.
SpineAnimation* animationOf(HoScriptContext& context, const HoScriptCommand& command, const char* message) {
    ESceneElement* element = elementArgument(context, command, 0);
    SpineAnimation* animation = element ? element->spine.get() : nullptr;
    if (!animation && message)
        context.reportError(message);
    return animation;
}

// The element in parameter 0 without the touched mark.
ESceneElement* untouchedElement(HoScriptContext& context, const HoScriptCommand& command) {
    const EValue* value = read(context, command, 0);
    return value ? value->asElement() : nullptr;
}

// The text of a name parameter; null, reporting it, when there is none.
const char* nameArgument(HoScriptContext& context, const HoScriptCommand& command, int position) {
    const char* name = textOf(read(context, command, position));
    if (!name)
        context.reportError(kNoName);
    return name;
}

// The show and hide commands hand on "parameter 2 is the number 0".
bool isNumberZero(const EValue* value) {
    return value && value->kind() == vtNumber && value->number() == 0;
}

// The skeleton element's animation and the element riding on it, both marked touched; false,
// reported, when either is missing.
bool riderArguments(HoScriptContext& context, const HoScriptCommand& command, SpineAnimation*& animation,
                    ESceneElement*& rider) {
    // Both parameters are looked up before either is checked, so the rider gets its touched mark
    // even when the animation is missing. In that case only the animation's absence is reported.
    animation = animationOf(context, command, kNotSpine);
    rider = elementArgument(context, command, 1);
    if (!animation)
        return false;
    if (!rider)
        context.reportError("There is no element to attach");
    return rider != nullptr;
}

// Texts of up to 259 bytes come back unchanged; a longer one keeps its first 259. The limit counts
// bytes, so a name with multi-byte characters reaches it sooner.
std::string cut(std::string text) {
    if (text.size() > 259)
        text.resize(259);
    return text;
}

} // namespace

namespace HoSpineCommands {

void cmdSPLoad(HoScriptContext& context, HoScriptCommand& command) {
    ESceneElement* element = elementArgument(context, command, 0);
    if (!element)
        return;
    const char* name = nameArgument(context, command, 1);
    if (!name)
        return;
    // The name serves as both folder and file stem: "hero" gives data/spine/hero/hero.atlas and
    // data/spine/hero/hero.json.
    const std::string folder = std::string("data/spine/") + name + "/" + name;
    const char* sceneName = context.scene() ? context.scene()->scriptName() : nullptr;
    // The flag speaks for the animation it belongs to.
    element->spineLoaded = false;
    // The new animation is built before the assignment destroys the old one, so a SpineAnimation
    // pointer taken from this element earlier is invalid from here on.
    element->spine = std::make_unique<SpineAnimation>(cut(folder + ".atlas"), cut(folder + ".json"),
                                                      sceneName ? sceneName : "");
    // After a failed load the element keeps this new animation with spineLoaded still false, so
    // cmdSPUnload and cmdSPAfterAnimate return early for it.
    if (!element->spine->load())
        return;
    element->spineLoaded = true;
    element->loadResources();
    // The script block in parameter 2 runs last, when the flag is set and the element's resources
    // are loaded, so its code can already use the other commands on this element.
    command.runBlockParameter(context, 2, false);
}

void cmdSPUnload(HoScriptContext& context, HoScriptCommand& command) {
    ESceneElement* element = elementArgument(context, command, 0);
    if (!element || !element->spineLoaded)
        return;
    // Resources go first, while the animation still exists and the flag still says loaded; the
    // animation itself is destroyed last.
    element->unloadResources();
    element->spineLoaded = false;
    element->spine.reset();
}

void cmdSPAnimate(HoScriptContext& context, HoScriptCommand& command) {
    // Parameter 4 receives the outcome: 1 when the animation was found, 0 when it was not, -1 when
    // no name was given. Without an animation on the element nothing is written to it.
    EValue* result = write(context, command, 4);
    SpineAnimation* animation = animationOf(context, command, kWrongElement);
    if (!animation)
        return;
    const char* name = textOf(read(context, command, 1));
    if (!name) {
        if (result)
            result->setNumber(-1);
        context.reportError(kNoName);
        return;
    }
    const EValue* loop = read(context, command, 2);
    const EValue* selfMix = read(context, command, 3);
    // Only the number 1 asks for looping; a missing parameter, the number 2 or a text "1" all play
    // without it. The self mix falls back to -1.
    const bool played = animation->animate(name, loop && loop->kind() == vtNumber && loop->number() == 1,
                                           numberOr(selfMix, -1));
    if (!played)
        context.reportError(std::string("Cannot find animation: ") + name);
    if (result)
        result->setNumber(played ? 1 : 0);
}

void cmdSPSetMix(HoScriptContext& context, HoScriptCommand& command) {
    SpineAnimation* animation = animationOf(context, command, kWrongElement);
    if (!animation)
        return;
    const char* from = nameArgument(context, command, 1);
    // The second name is read only when the first is there, so a call lacking both reports one
    // error, not two.
    const char* to = from ? nameArgument(context, command, 2) : nullptr;
    if (to)
        animation->setMixByName(from, to, numberOr(read(context, command, 3), 0));
}

void cmdSPMixAll(HoScriptContext& context, HoScriptCommand& command) {
    // The mix time falls back to 1 here, whereas cmdSPSetMix falls back to 0 for a single pair.
    if (SpineAnimation* animation = animationOf(context, command, "First parameter must be a spine animation"))
        animation->mixAll(numberOr(read(context, command, 1), 1));
}

void cmdSPSetSkin(HoScriptContext& context, HoScriptCommand& command) {
    SpineAnimation* animation = animationOf(context, command, kWrongElement);
    // The name stays null when there is no animation, so testing the name alone also covers the
    // animation. The slot commands below use the same pattern, and it must hold wherever the
    // pointer is used after that test.
    const char* name = animation ? nameArgument(context, command, 1) : nullptr;
    if (name && !animation->setSkin(name))
        context.reportError(std::string("Cannot find skin: ") + name);
}

void cmdSPShowSlot(HoScriptContext& context, HoScriptCommand& command) {
    SpineAnimation* animation = animationOf(context, command, kWrongElement);
    const char* name = animation ? nameArgument(context, command, 1) : nullptr;
    // The flag passed on is true only for the number 0. A missing parameter, another number or a
    // text "0" passes false.
    if (name && !animation->showSlot(name, isNumberZero(read(context, command, 2))))
        context.reportError(std::string("Cannot find slot: ") + name);
}

void cmdSPShowParentSlot(HoScriptContext& context, HoScriptCommand& command) {
    SpineAnimation* animation = animationOf(context, command, kWrongElement);
    const char* name = animation ? nameArgument(context, command, 1) : nullptr;
    if (name && !animation->showParentSlot(name, isNumberZero(read(context, command, 2))))
        context.reportError(std::string("Cannot find slot: ") + name);
}

void cmdSPRotateSlot(HoScriptContext& context, HoScriptCommand& command) {
    SpineAnimation* animation = animationOf(context, command, kWrongElement);
    const char* name = animation ? nameArgument(context, command, 1) : nullptr;
    // The rotation value falls back to 1 when parameter 2 gives no number.
    if (name && !animation->rotateSlot(name, numberOr(read(context, command, 2), 1)))
        context.reportError(std::string("Cannot find slot: ") + name);
}

void cmdSPSetSpeed(HoScriptContext& context, HoScriptCommand& command) {
    // The null message keeps this command silent on an element without an animation, unlike its
    // neighbours, which report it.
    if (SpineAnimation* animation = animationOf(context, command, nullptr))
        animation->setSpeed(numberOr(read(context, command, 1), 1));
}

void cmdSPSeek(HoScriptContext& context, HoScriptCommand& command) {
    SpineAnimation* animation = animationOf(context, command, kNotSpine);
    // The state can be null while the animation object exists, so both are tested before the
    // tracks are walked.
    if (!animation || !animation->state)
        return;
    const EValue* time = read(context, command, 1);
    // Zero is accepted and rewinds to the start; negative times and values that are not numbers
    // leave the playback as it is.
    if (!time || time->kind() != vtNumber || time->number() < 0)
        return;
    spine::AnimationState& state = *animation->state;
    // Tracks can have gaps: getCurrent gives null for a track with nothing playing. The others all
    // get the same time, so seeking to 2.5 with tracks 0 and 2 in use sets both to 2.5.
    for (int track = 0; track < state.trackCount(); ++track)
        if (spine::TrackEntry* entry = state.getCurrent(track))
            entry->setTrackTime(time->number());
}

void cmdSPAfterAnimate(HoScriptContext& context, HoScriptCommand& command) {
    ESceneElement* element = untouchedElement(context, command);
    if (!element || !element->spine || !element->spineLoaded)
        return;
    // The closure is made only after the checks, so the early return has nothing to release. If
    // the animation refuses it, it is still this command's to drop; once accepted, it must not be
    // dropped here.
    HoScriptClosure* closure = command.makeClosure(context, 1, false);
    if (!element->spine->addAfterAnimate(closure)) {
        context.reportError("After is not ready");
        HoScene::dropClosure(closure);
    }
}

void cmdSPAfterLoop(HoScriptContext& context, HoScriptCommand& command) {
    ESceneElement* element = untouchedElement(context, command);
    if (!element || !element->spine || !element->spine->state)
        return;
    // Without a function in parameter 1 a null is handed on instead of the call being skipped.
    const EValue* function = read(context, command, 1);
    if (!element->spine->setAfterLoop(function ? function->asFunction() : nullptr))
        context.reportError("After is not ready");
}

void cmdSPAfterEvent(HoScriptContext& context, HoScriptCommand& command) {
    ESceneElement* element = untouchedElement(context, command);
    const char* name = textOf(read(context, command, 1));
    // A missing element, animation or event name ends the command without a report; only a refusal
    // by setAfterEvent is reported.
    if (!element || !element->spine || !name)
        return;
    const EValue* function = read(context, command, 2);
    if (!element->spine->setAfterEvent(name, function ? function->asFunction() : nullptr))
        context.reportError("Spine element not ready for after event");
}

void cmdSPAttachElement(HoScriptContext& context, HoScriptCommand& command) {
    SpineAnimation* animation = nullptr;
    ESceneElement* rider = nullptr;
    if (!riderArguments(context, command, animation, rider))
        return;
    // The slot is checked after the two elements, so a call with several mistakes reports the
    // first one only.
    const char* slot = textOf(read(context, command, 2));
    if (!slot) {
        context.reportError("There is no slot defined");
        return;
    }
    animation->attachElement(rider, slot);
}

void cmdSPDettachElement(HoScriptContext& context, HoScriptCommand& command) {
    SpineAnimation* animation = nullptr;
    ESceneElement* rider = nullptr;
    // No slot name is needed here, since the rider alone tells the animation what to release.
    if (riderArguments(context, command, animation, rider))
        animation->detachElement(rider);
}

void cmdSPCopyAnimation(HoScriptContext& context, HoScriptCommand& command) {
    if (HoEngine* engine = HoEngine::instance())
        engine->reportError("cmdSPCopyAnimation");
    ESceneElement* source = untouchedElement(context, command);
    ESceneElement* target = elementArgument(context, command, 1);
    if (!source || !target || !source->spine)
        return;
    // The copy is built afresh from the source's file paths, so tracks, mixes and skin set on the
    // source are not carried over here. Construction finishes before the target's old animation is
    // destroyed, so the paths can still be read when both parameters name the same element.
    target->spine = std::make_unique<SpineAnimation>(source->spine->getAtlasPath(), source->spine->getSkeletonPath(),
                                                     source->name ? source->name : "");
    target->spine->load();
    target->spineLoaded = true;
    // The scale is read from the source's sx at this moment; later changes to the source do not
    // reach the copy through this line.
    target->spine->baseScale = EValue::readNumber(&source->sx);
    target->renderable = nullptr;
}

} // namespace HoSpineCommands
