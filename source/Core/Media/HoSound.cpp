/*
 * Turns a decorated sound name into flags, a file and perhaps numbered variants, then loads and
 * plays it through the kit. getSound() runs parseName() once on a new sound, load() fills
 * kitSound, and play() sets volume, pan and pitch before starting it. A sound with variants has no
 * kit sound of its own: its load() only references the variants. The host pointer is shared by all
 * sounds, and without a host play() does nothing.
 */
#include "Core/Media/HoSound.h"

#include "Core/Base/Text/ENumbers.h"
#include "Core/Media/HoSoundHost.h"
#include "Core/Resources/HoAuthorReport.h"
#include "Core/Resources/HoConfigurationValue.h"
#include "Core/Resources/HoLock.h"
#include "Core/Resources/HoResourceManager.h"
#include "Platform/Audio/KSound.h"
#include "Platform/Audio/KSoundDevice.h"
#include "Platform/Files/KResource.h"

#include <algorithm>
#include <atomic>
#include <string>

namespace {

std::atomic<HoSoundHost*> soundHost{nullptr};

// Removes the character at index from text; false when there is none.
bool cut(std::string& text, size_t index) {
    if (index == std::string::npos)
        return false;
    text.erase(index, 1);
    return true;
}

} // namespace

HoSound::HoSound() = default;
HoSound::~HoSound() = default;

void HoSound::setHost(HoSoundHost* host) {
    soundHost = host;
}

HoSound* HoResourceManager::getSound(const char* name, bool acquire) {
    // parseName() calls getSound() again for variants while this lock is held, so the lock has to
    // be recursive. The file lock is taken inside it, which fixes the order as resource first,
    // then file.
    std::lock_guard guard(HoLocks::resource());
    // Asked before getResource(), which would create the entry and hide that it is new.
    bool made = findResource(name) == nullptr;
    HoSound* sound = getResource<HoSound>(name, kResourceSound);
    if (sound && made)
        sound->parseName(*this);
    if (sound && acquire)
        addRef(sound);
    return sound;
}

// Expects path to hold the decorated name and replaces it with the plain file name. A second run
// on that result would find no marks and add another extension.
void HoSound::parseName(HoResourceManager& manager) {
    manager_ = &manager;
    kitSound.reset();
    looping = music = cutSceneMusic = voice = false;
    volume = 1.0f;
    volumeEntry = nullptr;
    variants.clear();

    std::string file = path ? path : "";
    looping = cut(file, file.find('@'));
    voice = cut(file, file.find('!'));
    cutSceneMusic = cut(file, file.rfind('&'));
    // Tested after the marks are cut, because a leading "@" would hide the folder prefix.
    music = file.starts_with("data/music/");
    // A name with a colon stands for a group, not a file, so it gets no extension; each variant
    // picks its own.
    if (file.find(':') == std::string::npos) {
        std::lock_guard guard(HoLocks::file());
        file += KResource::exists(file + ".ogg") ? ".ogg" : ".wav";
    }
    path = manager.storeText(file.c_str());

    // Volumes are looked up by bare file name: "data/sfx/door.ogg" gives "door.ogg". Without a
    // slash, rfind() returns npos, and adding 1 wraps to 0, which keeps the whole name.
    std::string fileName = file.substr(file.rfind('/') + 1);
    volumeEntry = manager.findVolume(fileName.c_str());
    size_t dot = fileName.rfind('.');
    std::string extension = dot == std::string::npos ? std::string() : fileName.substr(dot + 1);
    kind = extension == "wav" ? kWavSample : extension == "caf" ? kCafSample : kOggStream;

    size_t colon = file.find(':');
    if (colon == std::string::npos || colon + 1 >= file.size() || file[colon + 1] < '1' || file[colon + 1] > '9')
        return;
    // Example: "data/sfx/hit:3" gives count 3 and the variants "data/sfx/hit01", "data/sfx/hit02"
    // and "data/sfx/hit03". Text after the digit is carried over to each variant.
    int count = file[colon + 1] - '0';
    for (int k = 1; k <= count; ++k) {
        std::string number = (k < 10 ? "0" : "") + std::to_string(k);
        std::string variant = file.substr(0, colon) + number + file.substr(colon + 2);
        if (HoSound* sound = manager.getSound(variant.c_str(), false))
            variants.append(sound);
    }
}

const char* HoSound::missingFile() const {
    if (variants.isEmpty()) {
        std::lock_guard guard(HoLocks::file());
        return path && KResource::exists(path) ? nullptr : path;
    }
    for (const HoSound* variant : variants)
        if (const char* missing = variant->missingFile())
            return missing;
    return nullptr;
}

// A group has no file whose change could be noticed, so it asks to be reloaded each time.
int HoSound::getReloadMode(HoResourceManager&) {
    return variants.isEmpty() ? kReloadWhenChanged : kReloadAlways;
}

void HoSound::load(HoResourceManager& manager) {
    kitSound.reset();
    if (!KSoundDevice::isOpen())
        return;
    if (!variants.isEmpty()) {
        for (HoSound* variant : variants)
            manager.addRef(variant);
        return;
    }
    auto sound = std::make_unique<KSound>();
    bool loaded = false;
    bool exists = false;
    {
        std::lock_guard guard(HoLocks::file());
        // A sample is given its loop flag here, while a stream gets it in play().
        loaded = kind == kOggStream ? sound->loadStream(path) : sound->loadSample(path, looping);
        exists = loaded || KResource::exists(path);
    }
    if (loaded) {
        kitSound = std::move(sound);
        return;
    }
    fileStamp = 0;
    // A missing file is told where a script names it.
    if (exists)
        HoAuthorReport::report(path, 0,
                               "the sound cannot be played: " + (sound->refusal().empty()
                                                                     ? std::string("the file cannot be read")
                                                                     : sound->refusal()));
}

void HoSound::unload(HoResourceManager& manager) {
    if (kitSound)
        kitSound->stop();
    kitSound.reset();
    for (HoSound* variant : variants)
        if (variant->useCount > 0)
            manager.release(variant);
}

void HoSound::release() {
    kitSound.reset();
}

// Answers true once per referenced play: the flag is cleared here, so the reference is not handed
// back twice. When asked for the one-shot list, looping sounds other than music are refused.
bool HoSound::takeFinishedPlay(bool oneShotList) {
    if (oneShotList && looping && !music)
        return false;
    if ((kitSound && kitSound->isPlaying()) || !playReferenced)
        return false;
    playReferenced = false;
    return true;
}

// Sets the remembered volume again, so that a changed option or fade factor reaches the kit sound.
void HoSound::applyVolume() {
    setVolume(volume);
}

void HoSound::stopPlaying() {
    if (kitSound)
        kitSound->stop();
}

void HoSound::play(float playVolume, bool randomStart, bool playNoFade, float pan, float pitch) {
    // The atomic is read once, so the check and the use see the same host.
    HoSoundHost* host = soundHost;
    if (!host || !host->hasContent() || !kitSound)
        return;
    if (!looping && manager_)
        manager_->oneShotSounds.addUnique(this);
    // Must be set before setVolume(), which reads it to decide whether the fade factor applies.
    noFade = playNoFade;
    setVolume(playVolume);
    setPan(pan);
    setPitch(pitch);
    if (kind == kOggStream)
        kitSound->playStream(looping, randomStart);
    else
        kitSound->playSample();
}

void HoSound::setVolume(float newVolume) {
    // Stored before the early return, so a volume set while nothing is loaded is still there for
    // applyVolume().
    volume = newVolume;
    HoSoundHost* host = soundHost;
    if (!kitSound || !host || !host->hasContent())
        return;
    float mixed = volume;
    if (volumeEntry)
        mixed *= volumeEntry->number;
    if (!music) {
        mixed *= host->volumeOption(voice);
        if (!noFade)
            mixed *= host->fadeFactor();
    }
    // The kit takes percent. Example: volume 0.8, entry 0.5, option 0.5 and fade 1 give 0.2, so
    // 20; the same sound as music skips the last two and gets 40.
    kitSound->setVolume(roundToInt(100.0f * mixed));
}

void HoSound::setPan(float pan) {
    // Clamped and scaled to whole percent: -0.25 becomes -25, and 3 becomes 100.
    if (kitSound)
        kitSound->setPan(roundToInt(std::clamp(pan, -1.0f, 1.0f) * 100.0f));
}

void HoSound::setPitch(float pitch) {
    if (kitSound)
        kitSound->setPitch(std::clamp(pitch, 0.5f, 2.0f));
}
