#pragma once

#include "Core/Base/Values/EValue.h"

#include <string>

// The player's options, kept as script numbers so that scripts can bind to them.
struct HoGameOptions {
    EValue fullscreen;
    EValue hardware_cursor;
    EValue music;
    EValue cutscene_music;
    EValue sfx;
    EValue voice;
    EValue fixed_aspect_ratio;
    EValue hd_graphics;

    HoGameOptions() { setDefaults(); }
    void setDefaults();

    // "key=value" lines: the switches read as integers, the volumes as floats, each clamped to
    // 0..1; lines without "=" and unknown keys are skipped. No trimming: " fullscreen" is unknown.
    void parse(const char* text);
    // The eight lines in their fixed order.
    std::string format() const;

    bool load(const std::string& path);
    // Written whole or not at all (see KSafeFile); false when it cannot be written.
    bool save(const std::string& path) const;

    // The option's float rounded half away from zero; 0 for a value that is not a number.
    static int wholeValue(const EValue& option);
};
