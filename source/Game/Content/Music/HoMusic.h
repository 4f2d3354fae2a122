#pragma once

#include "Core/Base/Values/EValue.h"

#include <cstdint>

class HoEngine;
class HoScene;
class HoSound;

// What the music reads of the scene flow when it mixes; the content set answers.
class HoMusicFlow {
public:
    // The scene that has input and the main scene; null before the first switch.
    virtual HoScene* musicActiveScene() const = 0;
    virtual HoScene* musicMainScene() const = 0;
    // The set's transition state (HoTransitionState) and fade alpha.
    virtual int32_t musicTransitionState() const = 0;
    virtual float musicFadeAlpha() const = 0;
    // The main scene cross-fades into the transition's target.
    virtual bool musicCrossFades() const = 0;

protected:
    ~HoMusicFlow() = default;
};

// The music a content set plays: one track at a time, changed with fades (or cross-faded),
// scaled by the scene's "#e_music_factor", and ducked while a voice plays. A playing track
// holds a resource reference until it stops. Main thread only; the engine is borrowed.
class HoMusic {
public:
    HoMusic(HoEngine& engine, const HoMusicFlow& flow) : engine_(engine), flow_(flow) {}

    // Changes the track (null: silence) with fades of the given seconds; overlap cross-fades.
    void changeMusic(HoSound* track, float factor, bool randomSeek, float fadeInSeconds, float fadeOutSeconds,
                bool overlap);
    // The scene's "#background_music" (a music track), cross-fading over 3 s to a linked scene.
    // A scene that names none silences the music, except the track a loaded save restored.
    void playSceneMusic(HoScene* scene);
    // Once a tick: options, voices and the music's volumes.
    void updateSound();
    // Stops the track at once (the set going).
    void stopMusic();
    // Plays the current track again (a pushed set coming back).
    void resumeMusic();

    // The factor the active scene mixes with.
    float musicFactor() const;
    float musicTargetVolume(const HoSound* track, bool withFade) const;
    // The factor the last tick mixed with, shared by every set.
    static float lastMusicFactor();

    HoSound* current() const { return current_; }
    // The track a pending change goes to.
    HoSound* next() const { return next_; }
    bool pending() const { return pending_; }
    float currentLevel() const { return currentLevel_; }
    // The factor of the last change (saved with the game).
    float factor() const { return factor_; }
    bool overlapping() const { return overlap_; }
    bool sceneMusic() const { return sceneMusic_; }
    bool voicePlaying() const { return voicePlaying_; }
    float fadeInStep() const { return fadeInStep_; }
    float fadeOutStep() const { return fadeOutStep_; }
    // "##music_fade_off": the game keeps no such option, so the music holds the cell.
    EValue& fadeOffCell() { return fadeOff_; }

    // A loaded save's track and factor. A track other than the current one becomes a pending
    // change; until the entry into the saved scene has ended, a scene that names no music of its
    // own keeps it.
    void restore(HoSound* track, float factor, bool changeTrack);

private:
    void startTrack(HoSound* track, float& level);
    void stopTrack(HoSound* track);
    void updateVoices();

    HoEngine& engine_;
    const HoMusicFlow& flow_;
    // Levels are unscaled; the mix factor scales what is heard.
    HoSound* current_ = nullptr; // a resource reference is held on it
    HoSound* next_ = nullptr;    // referenced once it starts
    float currentLevel_ = 0;
    float nextLevel_ = 0;
    bool pending_ = false;
    bool sceneMusic_ = false;
    bool randomSeek_ = false;
    float factor_ = 1;
    float fadeInStep_ = 0.005f;
    float fadeOutStep_ = 0.005f;
    bool overlap_ = false;
    bool voicePlaying_ = false;
    bool fromSave_ = false;
    EValue fadeOff_;
};
