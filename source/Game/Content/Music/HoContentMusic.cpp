// Music and voice mixing: one track at a time, changed with fades; voices duck the music.
#include "Game/Content/HoContent.h"

#include "Core/App/HoEngine.h"
#include "Core/App/HoGame.h"
#include "Core/Base/ENumbers.h"
#include "Core/Media/HoSound.h"
#include "Core/Resources/HoResourceManager.h"
#include "Game/Content/HoSceneValues.h"
#include "Platform/Audio/KSound.h"
#include "SceneObjects/Scene/HoScene.h"

#include <algorithm>

using namespace HoSceneValues;

namespace {

// The factor the last tick mixed with; one value for every content set (main thread only).
float gLastMusicFactor = 1;

constexpr float kStartVolume = 0.001f;
constexpr float kMinimumStep = 0.002f;
constexpr float kSettledStep = 0.005f;

float optionNumber(const EValue& option) {
    return option.kind() == vtNumber ? option.number() : 0;
}

bool isPlaying(const HoSound* sound) {
    return sound && sound->kitSound && sound->kitSound->isPlaying();
}

} // namespace

float HoContent::lastMusicFactor() {
    return gLastMusicFactor;
}

float HoContent::musicFactor() const {
    if (engine->hasNext() || !activeScene_)
        return gLastMusicFactor;
    float v;
    if (activeScene_->isGameplay || activeScene_ == mainScene) {
        v = numberOr(cell(activeScene_, "#e_music_factor"), -1);
        if (v == -1 && activeScene_->parent) {
            const EValue* parentFactor = cell(activeScene_->parent, "#e_music_factor");
            if (!parentFactor || parentFactor->kind() != vtNumber)
                return 1;
            v = parentFactor->number();
        }
    } else {
        v = gLastMusicFactor;
    }
    return v == -1 ? 1 : std::clamp(v, 0.0f, 1.0f);
}

float HoContent::musicTargetVolume(const HoSound* track, bool withFade) const {
    if (!track || !engine->game)
        return 0;
    const HoGameOptions& options = engine->game->options;
    float v = music.factor * optionNumber(track->cutSceneMusic ? options.cutscene_music : options.music);
    if (withFade)
        v *= transitionState == kTransitionFadeOut && crossFadesToTarget() ? 1 - fadeAlpha : fadeAlpha;
    if (music.voicePlaying && holds(cell(mainScene, "#voice_affect_music"), 1))
        v = std::min(v, 0.2f * optionNumber(options.voice));
    return v;
}

void HoContent::changeMusic(HoSound* track, float factor, bool randomSeek, float fadeInSeconds, float fadeOutSeconds,
                            bool overlap) {
    if ((music.pending && track == music.next) || (!music.pending && track == music.current))
        return;
    music.fromSave = false;
    if (isPlaying(music.current) && music.pending && music.overlap) {
        stopTrack(music.current);
        music.current = music.next;
        music.currentLevel = music.nextLevel;
        music.next = nullptr;
    }
    music.pending = true;
    music.fadeOutStep = std::max(musicTargetVolume(music.current, false) / (fadeOutSeconds * 100 + 0.000001f), kMinimumStep);
    music.next = track;
    music.nextLevel = 0;
    music.randomSeek = randomSeek;
    music.factor = factor;
    music.fadeInStep = std::max(musicTargetVolume(music.next, false) / (fadeInSeconds * 100 + 0.000001f), kMinimumStep);
    music.overlap = overlap;
}

void HoContent::playSceneMusic(HoScene* scene) {
    const EValue* background = cell(scene, "#background_music");
    HoSound* track = background ? background->asSound() : nullptr;
    if (track && !track->music)
        track = nullptr;
    // Otherwise the switch into a loaded game would silence the music the save restored.
    if (!track && music.fromSave)
        return;
    if (track == music.current && (!music.pending || music.next == track))
        return;
    music.sceneMusic = track != nullptr;
    bool randomSeek = roundToInt(numberOr(cell(scene, "#background_music_random_seek"), 0)) == 1;
    bool crossFading = transitionState == kTransitionFadeOut && crossFadesToTarget() && track;
    float seconds = crossFading ? 3.0f : 0.5f;
    changeMusic(track, 1, randomSeek, seconds, seconds, crossFading);
}

void HoContent::startTrack(HoSound* track, float& level) {
    if (!track)
        return;
    engine->resources->addRef(track);
    track->play(kStartVolume, music.randomSeek, false, 0, 1);
    level = kStartVolume;
}

void HoContent::stopTrack(HoSound* track) {
    if (!track)
        return;
    if (track->kitSound)
        track->kitSound->stop();
    engine->resources->release(track);
}

void HoContent::updateSound() {
    if (engine->loadingInProgress)
        return;
    engine->applyOptions();
    updateVoices();
    const float f = musicFactor();
    // Levels move by the steps unscaled; the factor scales what is heard, so it never compounds.
    auto apply = [f](HoSound* track, float level) {
        if (track)
            track->setVolume(level * f);
    };
    if (music.pending && transitionState != kTransitionCutsceneMusic) {
        if (music.current) {
            if (music.currentLevel > 0.01f) {
                music.currentLevel = std::max(music.currentLevel - music.fadeOutStep, 0.0f);
                apply(music.current, music.currentLevel);
            } else {
                stopTrack(music.current);
                music.current = nullptr;
            }
        }
        bool fadingAway = transitionState == kTransitionFadeOut && !crossFadesToTarget();
        if (!music.current && !fadingAway && !music.overlap) {
            music.current = music.next;
            music.next = nullptr;
            music.pending = false;
            startTrack(music.current, music.currentLevel);
        }
        if (music.overlap) {
            if (music.next && !isPlaying(music.next))
                startTrack(music.next, music.nextLevel);
            if (music.next && music.next->kitSound) {
                float target = musicTargetVolume(music.next, music.sceneMusic);
                if (target > music.nextLevel) {
                    music.nextLevel = std::min(music.nextLevel + music.fadeInStep, target);
                    apply(music.next, music.nextLevel);
                }
            }
            if (!music.current) {
                music.current = music.next;
                music.currentLevel = music.nextLevel;
                music.next = nullptr;
                music.pending = false;
                music.overlap = false;
            } else if (!music.next || !music.next->kitSound) {
                music.overlap = false;
            }
        }
    } else if (music.current) {
        float target = musicTargetVolume(music.current, music.sceneMusic);
        float& level = music.currentLevel;
        if (target > level || f != gLastMusicFactor)
            level = std::min(level + music.fadeInStep, target);
        else if (level > target)
            level = std::max(level - music.fadeOutStep, target);
        else
            music.fadeInStep = music.fadeOutStep = kSettledStep;
        apply(music.current, level);
        if (transitionState == kTransitionNone)
            music.sceneMusic = false;
    }
    if (transitionState == kTransitionNone)
        music.fromSave = false;
    gLastMusicFactor = f;
}

void HoContent::updateVoices() {
    music.voicePlaying = false;
    engine->resources->forEachResource([this](HoResource* resource) {
        if (resource->typeId != kResourceSound)
            return;
        auto* sound = static_cast<HoSound*>(resource);
        if (!sound->voice || !sound->kitSound)
            return;
        sound->setVolume(sound->volume);
        if (sound->kitSound->isPlaying())
            music.voicePlaying = true;
    });
    if (engine->game && optionNumber(engine->game->options.voice) < 0.01f)
        music.voicePlaying = false;
}

void HoContent::stopMusic() {
    stopTrack(music.current);
    music.current = nullptr;
    music.next = nullptr;
    music.pending = false;
}

void HoContent::resumeMusic() {
    ++musicResumeCount;
    if (HoSound* track = music.current)
        track->play(track->volume, false, !track->looping, 0, 1);
}
