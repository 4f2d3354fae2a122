#include "Core/App/HoGameSettings.h"

#include "Core/Resources/EFileBuffer.h"
#include "Platform/System/KLog.h"

#include <pugixml.hpp>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {
constexpr float kMaxScreenSize = 65536;
}

void HoGameSettings::setReadDefaults() {
    CollectorsEdition = false;
    ScreenWidth = 2048;
    ScreenHeight = 1536;
    WideScreen = true;
    WideScreenWidth = 2560;
    HDResolution = true;
    iPhone = false;
    streaming = false;
    FontScale = -1;
    ForceEngineFonts = false;
    RuntimeSoundLoading = false;
    PortraitMode = false;
    GameName = "CorvaneGame";
    SafeGameName = "CorvaneGame";
    ShowMousePointer = true;
}

bool HoGameSettings::parse(const char* text, size_t size) {
    pugi::xml_document document;
    if (!document.load_buffer(text, size, pugi::parse_default, pugi::encoding_auto)) {
        std::fputs("Cannot load game.xml.\r\n", stdout);
        KLog::print("Cannot load game.xml.");
        return false;
    }
    pugi::xml_node game = document.child("Game");
    if (!game) {
        std::fputs("Invalid XML data.\r\n", stdout);
        KLog::print("Invalid XML data.");
        return false;
    }
    struct BoolField {
        const char* name;
        bool HoGameSettings::*field;
    };
    struct FloatField {
        const char* name;
        float HoGameSettings::*field;
    };
    struct TextField {
        const char* name;
        std::string HoGameSettings::*field;
    };
    static const BoolField bools[] = {
        {"CollectorsEdition", &HoGameSettings::CollectorsEdition},
        {"WideScreen", &HoGameSettings::WideScreen},
        {"HDResolution", &HoGameSettings::HDResolution},
        {"iPhone", &HoGameSettings::iPhone},
        {"ForceEngineFonts", &HoGameSettings::ForceEngineFonts},
        {"RuntimeSoundLoading", &HoGameSettings::RuntimeSoundLoading},
        {"PortraitMode", &HoGameSettings::PortraitMode},
    };
    static const FloatField floats[] = {
        {"ScreenWidth", &HoGameSettings::ScreenWidth},
        {"ScreenHeight", &HoGameSettings::ScreenHeight},
        {"WideScreenWidth", &HoGameSettings::WideScreenWidth},
    };
    static const TextField texts[] = {
        {"GameName", &HoGameSettings::GameName},
        {"SafeGameName", &HoGameSettings::SafeGameName},
        {"GameVersion", &HoGameSettings::GameVersion},
    };
    for (pugi::xml_node child = game.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element)
            continue;
        const char* name = child.name();
        pugi::xml_text value = child.text();
        if (std::strcmp(name, "ShowMousePointer") == 0) {
            ShowMousePointer = value.as_bool(true);
            continue;
        }
        if (std::strcmp(name, "FontScale") == 0) {
            FontScale = value.as_float(-1);
            continue;
        }
        for (const BoolField& f : bools)
            if (std::strcmp(name, f.name) == 0)
                this->*f.field = value.as_bool(false);
        for (const FloatField& f : floats)
            if (std::strcmp(name, f.name) == 0) {
                // Window planning turns sizes into ints: a size no screen has keeps the default.
                const float size = value.as_float(0);
                if (std::isfinite(size) && size >= 0 && size <= kMaxScreenSize)
                    this->*f.field = size;
                else
                    KLog::print("game.xml: %s \"%s\" is out of range; kept %g", name, value.get(),
                                static_cast<double>(this->*f.field));
            }
        for (const TextField& f : texts)
            if (std::strcmp(name, f.name) == 0)
                this->*f.field = value.as_string();
    }
    return true;
}

bool HoGameSettings::load() {
    setReadDefaults();
    EFileBuffer buffer;
    if (!buffer.loadText("game.xml")) {
        EFileBuffer localization;
        if (!localization.load("Localization.xml") || !buffer.loadText("Localization.loc"))
            return false;
    }
    return parse(buffer.text(), static_cast<size_t>(buffer.size));
}
