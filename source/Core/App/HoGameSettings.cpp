/*
 * Fills the game's settings from XML text. load sets the defaults, picks the file and passes its
 * text to parse, which walks the children of the Game element and matches their names against
 * tables of member pointers. A setting the file does not name keeps its value, so calling parse
 * without setReadDefaults first leaves older values in place. Problems are reported with a line
 * number found from pugixml's offsets.
 */
#include "Core/App/HoGameSettings.h"

#include "Core/Base/Text/EXmlLine.h"
#include "Core/Resources/EFileBuffer.h"
#include "Core/Resources/HoAuthorReport.h"

#include <pugixml.hpp>

#include <cmath>
#include <cstring>

namespace {

constexpr float kMaxScreenSize = 65536;

// What a file that gives no settings leaves the game with: the saves of the default name are
// not the author's.
std::string withDefaults(const HoGameSettings& defaults) {
    // Both uses come before any element is read, so SafeGameName is still the one parse started
    // with.
    return "the game runs with the default settings, under the name " + defaults.SafeGameName;
}

} // namespace

// GameVersion and companyFolder are not reset here and keep what they held before the read.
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

bool HoGameSettings::parse(const char* text, size_t size, const char* source) {
    pugi::xml_document document;
    const pugi::xml_parse_result result = document.load_buffer(text, size, pugi::parse_default, pugi::encoding_auto);
    // The detected encoding goes along because pugixml's offsets count characters of its converted
    // text, not bytes of the source.
    auto lineAt = [&](std::ptrdiff_t offset) { return xmlLineAt(text, size, offset, result.encoding); };
    if (!result) {
        HoAuthorReport::report(source, lineAt(result.offset),
                               std::string("cannot be read (") + result.description() + "): " + withDefaults(*this));
        return false;
    }
    pugi::xml_node game = document.child("Game");
    if (!game) {
        pugi::xml_node root = document.document_element();
        HoAuthorReport::report(source, root ? lineAt(root.offset_debug()) : 0,
                               std::string("the settings are not in a <Game> element") +
                                   (root ? std::string(" (the file's is <") + root.name() + ">)" : "") + ": " +
                                   withDefaults(*this));
        return false;
    }
    // A new switch, size or text needs its member, a default in setReadDefaults and one row in the
    // matching table below.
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
        // Stray text between the elements is a node too and names no setting.
        if (child.type() != pugi::node_element)
            continue;
        const char* name = child.name();
        pugi::xml_text value = child.text();
        // This and FontScale stay out of the tables because an empty element must fall back to
        // something else: true here and -1 there. An empty switch from the table becomes false,
        // even one that defaults to true, such as WideScreen.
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
                // Window planning turns sizes into whole numbers, and a window of no pixels
                // cannot be made: a size no screen has keeps the default.
                const float read = value.as_float(0);
                // Text that is no number reads as 0 and is refused here, while "1024px" reads as
                // 1024. The report gives the member's present value: 2048 for a bad ScreenWidth
                // after fresh defaults, or an earlier good ScreenWidth from the same file.
                if (std::isfinite(read) && read >= 1 && read <= kMaxScreenSize)
                    this->*f.field = read;
                else
                    HoAuthorReport::report(source, lineAt(child.offset_debug()),
                                           std::string(name) + " \"" + value.get() +
                                               "\" is no screen size (1 to 65536): " +
                                               std::to_string(static_cast<int>(this->*f.field)) + " is used");
            }
        // An empty element stores an empty string over the default name.
        for (const TextField& f : texts)
            if (std::strcmp(name, f.name) == 0)
                this->*f.field = value.as_string();
    }
    return true;
}

bool HoGameSettings::load() {
    // Set before the files are tried, so that a false return still leaves usable settings.
    setReadDefaults();
    EFileBuffer buffer;
    const char* source = "game.xml";
    if (!buffer.loadText(source)) {
        // Localization.xml is loaded just to learn that it is there; its contents are not used.
        // source changes along with the file so that reports name the one that was read.
        EFileBuffer localization;
        source = "Localization.loc";
        if (!localization.load("Localization.xml") || !buffer.loadText(source))
            return false;
    }
    return parse(buffer.text(), static_cast<size_t>(buffer.size), source);
}
