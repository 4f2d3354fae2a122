/*
 * Turns the player's options into "key=value" text and back, and moves that text to and from a
 * file. load reads the whole file and hands it to parse, while save writes what format returns.
 * parse sets just the options it finds in the text, so the rest keep what they held, which is the
 * defaults on a new object.
 */
#include "Core/App/HoGameOptions.h"

#include "Core/Base/Text/ELineReader.h"
#include "Core/Base/Text/ENumbers.h"
#include "Platform/Files/KResource.h"
#include "Platform/Files/KSafeFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

float clampUnit(float value) {
    // The negated test also catches NaN, which fails every comparison and would otherwise be
    // returned as it is.
    if (!(value > 0))
        return 0;
    return value > 1 ? 1 : value;
}

} // namespace

void HoGameOptions::setDefaults() {
    fullscreen.setNumber(1);
    hardware_cursor.setNumber(0);
    music.setNumber(0.75f);
    cutscene_music.setNumber(0.75f);
    sfx.setNumber(0.75f);
    voice.setNumber(0.75f);
    fixed_aspect_ratio.setNumber(0);
    hd_graphics.setNumber(1);
}

int HoGameOptions::wholeValue(const EValue& option) {
    return option.kind() == vtNumber ? roundToInt(option.number()) : 0;
}

void HoGameOptions::parse(const char* text) {
    struct Key {
        const char* name;
        EValue HoGameOptions::*option;
        bool integer;
    };
    static const Key keys[] = {
        {"fullscreen", &HoGameOptions::fullscreen, true},
        {"hardware_cursor", &HoGameOptions::hardware_cursor, true},
        {"fixed_aspect_ratio", &HoGameOptions::fixed_aspect_ratio, true},
        {"hd_graphics", &HoGameOptions::hd_graphics, true},
        {"music", &HoGameOptions::music, false},
        {"cutscene_music", &HoGameOptions::cutscene_music, false},
        {"sfx", &HoGameOptions::sfx, false},
        {"voice", &HoGameOptions::voice, false},
    };
    ELineReader reader(text);
    std::string line;
    while (reader.readLine()) {
        line = reader.line();
        size_t equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        // Ends the key in place, so that line.c_str() compares as the key alone while value points
        // past it: "sfx=0.5" splits into "sfx" and "0.5".
        line[equals] = '\0';
        const char* value = line.c_str() + equals + 1;
        for (const Key& key : keys) {
            if (std::strcmp(line.c_str(), key.name) != 0)
                continue;
            // "fullscreen=7" stores 1 and "music=1.5" stores 1. When a key comes twice, the later
            // line wins.
            float number = key.integer ? static_cast<float>(std::clamp(parseFastInt(value), 0, 1))
                                       : clampUnit(parseFastFloat(value));
            (this->*key.option).setNumber(number);
        }
    }
}

std::string HoGameOptions::format() const {
    auto whole = [](const EValue& v) { return wholeValue(v); };
    auto real = [](const EValue& v) { return static_cast<double>(v.number()); };
    char buffer[512];
    // Three decimals round a volume, so 0.3337 comes back as 0.334 after a save and a load.
    std::snprintf(buffer, sizeof buffer,
                  "fullscreen=%d\nhardware_cursor=%d\nmusic=%.3f\ncutscene_music=%.3f\nsfx=%.3f\nvoice=%.3f\n"
                  "fixed_aspect_ratio=%d\nhd_graphics=%d\n",
                  whole(fullscreen), whole(hardware_cursor), real(music), real(cutscene_music), real(sfx), real(voice),
                  whole(fixed_aspect_ratio), whole(hd_graphics));
    return buffer;
}

bool HoGameOptions::load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened leaves the options untouched.
    if (!in)
        return false;
    std::ostringstream contents;
    contents << in.rdbuf();
    // A player may have edited the file in an editor that starts it with a byte-order mark.
    const std::string text = contents.str();
    // With the mark left in, the first key would start with its bytes and match no name.
    parse(text.c_str() + KResource::byteOrderMarkLength(text));
    return true;
}

bool HoGameOptions::save(const std::string& path) const {
    return KSafeFile::write(path, format());
}
