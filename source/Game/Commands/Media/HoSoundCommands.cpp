/*
 * Script handlers that find a sound or a set of loaded sounds and change how they play. The volume
 * given to the sound command decides its path: an audible one starts the sound, a near-zero one
 * stops it. Both paths keep the resource manager's loopingSounds list in step and load or unload
 * the sound when the context loads at run time. The pause handlers instead walk the loaded sounds
 * and pick them by their voice, looping and music marks.
 */
#include "Game/Commands/Media/HoSoundCommands.h"

#include "Core/Media/HoSound.h"
#include "Core/Resources/HoResourceManager.h"
#include "Game/Commands/HoCommandArguments.h"
#include "Platform/Audio/KSound.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Scene/HoScene.h"
#include "SceneObjects/Scene/HoSceneHost.h"
#include "Script/HoScriptHost.h"

#include <algorithm>

using namespace HoCommandArguments;

namespace {

// Null when the context has no host, so callers check the result before use.
HoResourceManager* resourcesOf(HoScriptContext& context) {
    return context.host() ? context.host()->scriptResources() : nullptr;
}

// The current scene raises "leave" or "closed" and runs its pending closures: nothing starts.
bool currentSceneClosing(HoScriptContext& context) {
    // The scene tested is the host's current one, which need not be the scene whose script runs. A
    // missing link anywhere in the chain counts as not closing.
    HoScene* scene = context.scene()->scriptScene();
    HoSceneHost* host = scene ? scene->host() : nullptr;
    HoScene* current = host ? host->currentScene() : nullptr;
    return current && current->closing;
}

// Every loaded sound of the resource manager that which accepts.
template <class Which, class Action>
void forEachLoadedSound(HoScriptContext& context, Which which, Action action) {
    HoResourceManager* resources = resourcesOf(context);
    if (!resources)
        return;
    // The type is checked before the cast, and sounds without a kitSound are skipped, so an action
    // can use its KSound reference without a check.
    resources->forEachResource([&](HoResource* resource) {
        if (resource->typeId != kResourceSound)
            return;
        HoSound* sound = static_cast<HoSound*>(resource);
        if (sound->kitSound && which(*sound))
            action(*sound->kitSound);
    });
}

// "pause_all_voice" and "pause_sounds": flag 1 pauses the playing ones, anything else resumes.
void pauseByVoice(HoScriptContext& context, HoScriptCommand& command, bool voices) {
    const bool pause = isOn(read(context, command, 0));
    forEachLoadedSound(
        context, [voices](const HoSound& sound) { return sound.voice == voices; },
        [pause](KSound& kit) {
            // Resuming reaches the matching sounds whatever their state, while pausing touches
            // only those playing at that moment.
            if (!pause)
                kit.pause(false);
            else if (kit.isPlaying())
                kit.pause(true);
        });
}

// Parameters read here: 2 is the no-fade flag, 4 the pan (0 when not a number), 5 the pitch (1
// when not a number).
void startSound(HoScriptContext& context, HoScriptCommand& command, HoSound* sound, float volume) {
    if (currentSceneClosing(context))
        return;
    // Loading has to come before play; stopSound does the matching unload.
    if (context.runtimeLoading())
        context.loadSound(sound);
    const float pan = numberOr(read(context, command, 4), 0);
    const float pitch = numberOr(read(context, command, 5), 1);
    // A one-shot is played anew by each command and returns before the looping list. Only this
    // branch reads the no-fade flag; looping sounds pass false for it.
    if (!sound->looping) {
        const bool noFade = roundedInt(numberOr(read(context, command, 2), 0)) != 0;
        sound->play(volume, false, noFade, pan, pitch);
        return;
    }
    // A looping sound that already plays keeps its place: only its mix changes.
    if (sound->kitSound && sound->kitSound->isPlaying()) {
        sound->setVolume(volume);
        sound->setPan(pan);
        sound->setPitch(pitch);
    } else {
        sound->play(volume, false, false, pan, pitch);
    }
    // addUnique keeps a single entry however often the command repeats for the same sound.
    if (HoResourceManager* resources = resourcesOf(context))
        resources->loopingSounds.addUnique(sound);
}

void stopSound(HoScriptContext& context, HoScriptCommand& command, HoSound* sound) {
    // A one-shot plays on to its end unless parameter 3 rounds to something other than 0. This
    // return also skips the unload, so the sound still playing stays loaded.
    if (!sound->looping && roundedInt(numberOr(read(context, command, 3), 0)) == 0)
        return;
    // The sound is stopped first, then unloaded, and last taken off the looping list that
    // startSound put it on.
    sound->stopPlaying();
    if (context.runtimeLoading())
        context.unloadSound(sound);
    if (HoResourceManager* resources = resourcesOf(context); resources && sound->looping)
        resources->loopingSounds.remove(sound);
}

} // namespace

namespace HoSoundCommands {

void cmdSound(HoScriptContext& context, HoScriptCommand& command) {
    HoSound* sound = command.soundArgument(context, 0);
    if (!sound)
        return;
    // A missing volume means 1, so the bare command starts the sound. Volumes of 0.001 and below,
    // negative ones included, go to stopSound, which still works while the current scene closes.
    const float volume = numberOr(read(context, command, 1), 1);
    if (volume > 0.001f)
        startSound(context, command, sound, volume);
    else
        stopSound(context, command, sound);
}

void cmdPanSound(HoScriptContext& context, HoScriptCommand& command) {
    HoSound* sound = command.soundArgument(context, 0);
    // The script's range of -1 to 1 becomes -100 to 100: 0.25 gives 25, and 3 is clamped to 1 and
    // gives 100.
    if (sound && sound->kitSound)
        sound->kitSound->setPan(roundedInt(std::clamp(numberOr(read(context, command, 1), 0), -1.0f, 1.0f) * 100));
}

void cmdPitchShift(HoScriptContext& context, HoScriptCommand& command) {
    HoSound* sound = command.soundArgument(context, 0);
    // The pitch is held between 0.5 and 2, so 5 becomes 2; without a number it returns to 1.
    if (sound && sound->kitSound)
        sound->kitSound->setPitch(std::clamp(numberOr(read(context, command, 1), 1), 0.5f, 2.0f));
}

void cmdControlSound(HoScriptContext& context, HoScriptCommand& command) {
    HoSound* sound = command.soundArgument(context, 0);
    if (sound && sound->kitSound)
        sound->kitSound->pause(isOn(read(context, command, 1)));
}

void cmdPauseAllVoice(HoScriptContext& context, HoScriptCommand& command) {
    pauseByVoice(context, command, true);
}

void cmdPauseSounds(HoScriptContext& context, HoScriptCommand& command) {
    pauseByVoice(context, command, false);
}

void cmdAmbientalSounds(HoScriptContext& context, HoScriptCommand& command) {
    const EValue* value = read(context, command, 0);
    // Only the number 0 pauses. A missing value or one of another kind resumes the looping sounds
    // that are not music.
    const bool pause = value && value->kind() == vtNumber && value->number() == 0;
    forEachLoadedSound(
        context, [](const HoSound& sound) { return sound.looping && !sound.music; },
        [pause](KSound& kit) { kit.pause(pause); });
}

void cmdHoverSound(HoScriptContext& context, HoScriptCommand& command) {
    ESceneElement* element = elementArgument(context, command, 0);
    if (!element)
        return;
    // The old hover sound is stopped while the element still points to it, then released, before
    // the new one takes its place.
    if (element->hoverSound) {
        element->hoverSound->stopPlaying();
        element->releaseHoverSound();
    }
    element->hoverSound = command.soundArgument(context, 1);
    element->hoverVolume = numberOr(read(context, command, 2), 1);
}

} // namespace HoSoundCommands
