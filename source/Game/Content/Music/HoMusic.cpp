/*
 * Plays a content set's music as a state machine driven by ticks. changeMusic only records a
 * pending change and its fade steps; updateSound carries it out over later ticks, fading current_
 * down, stopping it and then starting next_, or running both at once when they overlap.
 * playSceneMusic and restore choose a track and go through changeMusic. startTrack takes the
 * resource reference that stopTrack gives back. The last mix factor outlives a single set, so a
 * set without an active scene goes on with it.
 */
#include "Game/Content/Music/HoMusic.h"

#include "Core/App/HoContentSet.h"
#include "Core/App/HoEngine.h"
#include "Core/App/HoGame.h"
#include "Core/Base/Text/ENumbers.h"
#include "Core/Media/HoSound.h"
#include "Core/Resources/HoResourceManager.h"
#include "Game/Content/Scenes/HoSceneValues.h"
#include "Platform/Audio/KSound.h"
#include "SceneObjects/Scene/HoScene.h"

#include <algorithm>

using namespace HoSceneValues;

namespace {

// The factor the last tick mixed with; one value for every content set (main thread only).
float gLastMusicFactor = 1;

constexpr float kStartVolume = 0.001f;
// Floor for the fade steps. With the music option at 0 the computed step would be 0 and a fade-out
// would never finish; at this floor a level of 1 fades out in about 500 ticks.
constexpr float kMinimumStep = 0.002f;
constexpr float kSettledStep = 0.005f;

float optionNumber(const EValue& option) {
    return option.kind() == vtNumber ? option.number() : 0;
}

bool isPlaying(const HoSound* sound) {
    return sound && sound->kitSound && sound->kitSound->isPlaying();
}

} // namespace

float HoMusic::lastMusicFactor() {
    return gLastMusicFactor;
}

float HoMusic::musicFactor() const {
    HoScene* active = flow_.musicActiveScene();
    if (engine_.hasNext() || !active)
        return gLastMusicFactor;
    float v;
    if (active->isGameplay || active == flow_.musicMainScene()) {
        v = numberOr(cell(active, "#e_music_factor"), -1);
        // -1 marks a missing factor, and only then is the parent asked: a parent with 0.4 gives
        // 0.4. An own value of -0.5 is not the marker and clamps to 0.
        if (v == -1 && active->parent) {
            const EValue* parentFactor = cell(active->parent, "#e_music_factor");
            if (!parentFactor || parentFactor->kind() != vtNumber)
                return 1;
            v = parentFactor->number();
        }
    } else {
        v = gLastMusicFactor;
    }
    return v == -1 ? 1 : std::clamp(v, 0.0f, 1.0f);
}

// Leaves out musicFactor(), which updateSound multiplies in afterwards. With factor_ 1, music
// option 0.8 and a cross-fade alpha of 0.25 the result is 0.8 * 0.75 = 0.6; a ducking voice at
// option 1 then caps it at 0.2.
float HoMusic::musicTargetVolume(const HoSound* track, bool withFade) const {
    if (!track || !engine_.game)
        return 0;
    const HoGameOptions& options = engine_.game->options;
    float v = factor_ * optionNumber(track->cutSceneMusic ? options.cutscene_music : options.music);
    if (withFade)
        v *= flow_.musicTransitionState() == kTransitionFadeOut && flow_.musicCrossFades() ? 1 - flow_.musicFadeAlpha() : flow_.musicFadeAlpha();
    if (voicePlaying_ && holds(cell(flow_.musicMainScene(), "#voice_affect_music"), 1))
        v = std::min(v, 0.2f * optionNumber(options.voice));
    return v;
}

void HoMusic::changeMusic(HoSound* track, float factor, bool randomSeek, float fadeInSeconds, float fadeOutSeconds,
                            bool overlap) {
    // Compares with where the music is heading, so repeating a request does not restart its fade.
    if ((pending_ && track == next_) || (!pending_ && track == current_))
        return;
    fromSave_ = false;
    // A third track arrives during a cross-fade. The half-risen next_ takes over as current_ and
    // fades from its own level; overwriting it instead would leave it playing with its reference
    // held.
    if (isPlaying(current_) && pending_ && overlap_) {
        stopTrack(current_);
        current_ = next_;
        currentLevel_ = nextLevel_;
        next_ = nullptr;
    }
    pending_ = true;
    // Volume lost per tick, spreading the fade over seconds * 100 ticks: 0.8 over 0.5 s gives
    // 0.016. The tiny addend keeps a fade of 0 seconds from dividing by zero. This runs before
    // factor_ changes, because the outgoing track still has the old factor.
    fadeOutStep_ = std::max(musicTargetVolume(current_, false) / (fadeOutSeconds * 100 + 0.000001f), kMinimumStep);
    next_ = track;
    nextLevel_ = 0;
    randomSeek_ = randomSeek;
    factor_ = factor;
    fadeInStep_ = std::max(musicTargetVolume(next_, false) / (fadeInSeconds * 100 + 0.000001f), kMinimumStep);
    overlap_ = overlap;
}

void HoMusic::playSceneMusic(HoScene* scene) {
    const EValue* background = cell(scene, "#background_music");
    HoSound* track = background ? background->asSound() : nullptr;
    if (track && !track->music)
        track = nullptr;
    // A plain word is no track: the scene stays silent.
    if (const char* word = background && background->kind() == vtText ? background->text() : nullptr;
        word && *word && scene)
        scene->toldCauses().report(scene->scriptFile(), 0,
                                   std::string("#background_music is the text ") + word + ", not a track: write m'" +
                                       word + " for data/music/" + word);
    // Otherwise the switch into a loaded game would silence the music the save restored.
    if (!track && fromSave_)
        return;
    if (track == current_ && (!pending_ || next_ == track))
        return;
    // Set even when changeMusic then finds the track already pending, so its target follows the
    // fade alpha until the transition ends.
    sceneMusic_ = track != nullptr;
    bool randomSeek = roundToInt(numberOr(cell(scene, "#background_music_random_seek"), 0)) == 1;
    bool crossFading = flow_.musicTransitionState() == kTransitionFadeOut && flow_.musicCrossFades() && track;
    float seconds = crossFading ? 3.0f : 0.5f;
    changeMusic(track, 1, randomSeek, seconds, seconds, crossFading);
}

// The level is a reference because the track may start as current_ or, in a cross-fade, as next_.
// A null track means silence and leaves the level alone.
void HoMusic::startTrack(HoSound* track, float& level) {
    if (!track)
        return;
    engine_.resources->addRef(track);
    track->play(kStartVolume, randomSeek_, false, 0, 1);
    level = kStartVolume;
}

// Drops the reference, so the caller must replace or clear its pointer afterwards.
void HoMusic::stopTrack(HoSound* track) {
    if (!track)
        return;
    if (track->kitSound)
        track->kitSound->stop();
    engine_.resources->release(track);
}

void HoMusic::updateSound() {
    if (engine_.loadingInProgress)
        return;
    engine_.applyOptions();
    // Must come before the targets are computed, since musicTargetVolume reads voicePlaying_.
    updateVoices();
    const float f = musicFactor();
    // Levels move by the steps unscaled; the factor scales what is heard, so it never compounds.
    auto apply = [f](HoSound* track, float level) {
        if (track)
            track->setVolume(level * f);
    };
    // During the cutscene music transition a pending change waits, and the current track is mixed
    // as usual below.
    if (pending_ && flow_.musicTransitionState() != kTransitionCutsceneMusic) {
        if (current_) {
            if (currentLevel_ > 0.01f) {
                currentLevel_ = std::max(currentLevel_ - fadeOutStep_, 0.0f);
                apply(current_, currentLevel_);
            } else {
                stopTrack(current_);
                current_ = nullptr;
            }
        }
        // In a fade-out without cross-fade the next track waits, in silence if need be, until the
        // transition leaves that state.
        bool fadingAway = flow_.musicTransitionState() == kTransitionFadeOut && !flow_.musicCrossFades();
        if (!current_ && !fadingAway && !overlap_) {
            current_ = next_;
            next_ = nullptr;
            pending_ = false;
            startTrack(current_, currentLevel_);
        }
        if (overlap_) {
            if (next_ && !isPlaying(next_))
                startTrack(next_, nextLevel_);
            if (next_ && next_->kitSound) {
                float target = musicTargetVolume(next_, sceneMusic_);
                if (target > nextLevel_) {
                    nextLevel_ = std::min(nextLevel_ + fadeInStep_, target);
                    apply(next_, nextLevel_);
                }
            }
            // The old track has gone, so next_ is promoted without a restart and keeps its level
            // and reference.
            if (!current_) {
                current_ = next_;
                currentLevel_ = nextLevel_;
                next_ = nullptr;
                pending_ = false;
                overlap_ = false;
            } else if (!next_ || !next_->kitSound) {
                overlap_ = false;
            }
        }
    } else if (current_) {
        float target = musicTargetVolume(current_, sceneMusic_);
        float& level = currentLevel_;
        // A changed factor also takes this branch, where min drops a level above its target
        // straight to it: 0.8 with target 0.2 becomes 0.2 at once, not one step lower.
        if (target > level || f != gLastMusicFactor)
            level = std::min(level + fadeInStep_, target);
        else if (level > target)
            level = std::max(level - fadeOutStep_, target);
        else
            fadeInStep_ = fadeOutStep_ = kSettledStep;
        apply(current_, level);
        if (flow_.musicTransitionState() == kTransitionNone)
            sceneMusic_ = false;
    }
    if (flow_.musicTransitionState() == kTransitionNone)
        fromSave_ = false;
    // Stored last, because the comparison above needs the previous tick's value.
    gLastMusicFactor = f;
}

void HoMusic::updateVoices() {
    voicePlaying_ = false;
    engine_.resources->forEachResource([this](HoResource* resource) {
        if (resource->typeId != kResourceSound)
            return;
        auto* sound = static_cast<HoSound*>(resource);
        if (!sound->voice || !sound->kitSound)
            return;
        sound->setVolume(sound->volume);
        if (sound->kitSound->isPlaying())
            voicePlaying_ = true;
    });
    // The duck limit is 0.2 times the voice option, so an inaudible voice would otherwise mute the
    // music too.
    if (engine_.game && optionNumber(engine_.game->options.voice) < 0.01f)
        voicePlaying_ = false;
}

void HoMusic::stopMusic() {
    stopTrack(current_);
    current_ = nullptr;
    next_ = nullptr;
    pending_ = false;
}

void HoMusic::resumeMusic() {
    // Bypasses startTrack: current_ already holds its reference, and the track returns at its own
    // volume, not the near-silent start.
    if (HoSound* track = current_)
        track->play(track->volume, false, !track->looping, 0, 1);
}

void HoMusic::restore(HoSound* track, float factor, bool changeTrack) {
    factor_ = factor;
    if (changeTrack && track != current_) {
        changeMusic(track, factor, false, 0.5f, 0.5f, false);
        // Set after changeMusic, which clears the flag.
        fromSave_ = true;
    }
}
