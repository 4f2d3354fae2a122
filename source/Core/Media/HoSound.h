#pragma once

#include "Core/Base/Containers/EArray.h"
#include "Core/Resources/HoResource.h"

#include <memory>

class HoConfigurationValue;
class HoSoundHost;
class KSound;

// Music, a sound effect or a voice line, shared under its decorated name: "@" loops, "!" is a
// voice, "&" is cut-scene music, a path under "data/music/" is music, and ":n" (n 1..9) stands
// for the n numbered variants name01 .. name0n. Ogg files are streamed, WAV files loaded whole.
class HoSound : public HoResource {
public:
    enum Kind { kWavSample = 0, kOggStream = 1, kCafSample = 2 };

    HoSound();
    ~HoSound() override;

    // Reads the decorations of the name and picks the file; made variants are not referenced.
    void parseName(HoResourceManager& manager);
    // The file this sound (or the first of its variants) would play that does not exist; null
    // when every one does.
    const char* missingFile() const;

    int getReloadMode(HoResourceManager& manager) override;
    void load(HoResourceManager& manager) override;
    void unload(HoResourceManager& manager) override;
    void release() override;
    bool takeFinishedPlay(bool oneShotList) override;
    void applyVolume() override;
    void stopPlaying() override;

    // Starts the sound (nothing without a current content set or a loaded kit sound). pan is
    // -1..1, pitch 0.5..2; a one-shot joins the manager's list of one-shot sounds.
    void play(float volume, bool randomStart, bool noFade, float pan, float pitch);
    // volume times the volumes.cfg entry, the player's option and the fade factor (the last two
    // not for music, which the content set mixes itself).
    void setVolume(float volume);
    void setPan(float pan);
    void setPitch(float pitch);

    static void setHost(HoSoundHost* host);

    std::unique_ptr<KSound> kitSound; // null when not loaded or without a sound device
    int kind = kOggStream;
    bool looping = false;
    bool music = false;
    bool cutSceneMusic = false;
    bool voice = false;
    bool playReferenced = false; // a play holds a reference the manager drops when it ends
    float volume = 1.0f;
    bool noFade = false;
    const HoConfigurationValue* volumeEntry = nullptr;
    EArray<HoSound*> variants;
    int lastVariant = -1;
    // A script context holds a reference on it (with run-time sound loading, once for all).
    bool scriptHeld = false;
    // The scene element that last took it as its hover sound: only that one steers its volume,
    // so elements sharing a file never fight over it. Compared, never followed.
    const void* hoverOwner = nullptr;

private:
    HoResourceManager* manager_ = nullptr;
};
