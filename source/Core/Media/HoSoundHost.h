#pragma once

// What sounds read of the running game: whether a content set is current, its fade factor and
// the player's volume options. The engine installs one (HoSound::setHost); without one no
// content set is current and nothing plays. A file that cannot be played is told to the author.
class HoSoundHost {
public:
    virtual ~HoSoundHost() = default;
    virtual bool hasContent() = 0;
    // The current content set's fade factor.
    virtual float fadeFactor() = 0;
    // The option "voice" for a voice sound, else "sfx"; 0 when that option is not a number.
    // By default the application's options (0 without an application).
    virtual float volumeOption(bool voice);
};
