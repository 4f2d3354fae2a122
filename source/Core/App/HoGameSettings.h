#pragma once

#include <string>

// The game's settings from "game.xml". The member initialisers are the constructor's defaults;
// setReadDefaults gives the ones every read starts from, before the file is looked at.
struct HoGameSettings {
    bool CollectorsEdition = false;
    float ScreenWidth = 0;
    float ScreenHeight = 0;
    bool WideScreen = false;
    float WideScreenWidth = 0;
    bool HDResolution = false;
    bool iPhone = false;
    bool streaming = false; // never read from the file
    float FontScale = -1;   // -1: none
    bool ForceEngineFonts = false;
    bool RuntimeSoundLoading = false;
    bool PortraitMode = false;
    std::string GameName;
    std::string SafeGameName;
    std::string companyFolder = "Corvane"; // never read from the file
    std::string GameVersion;
    bool ShowMousePointer = true;

    void setReadDefaults();
    // Reads the settings text (encoding detected): false when it does not parse or has no
    // "Game" element; the read defaults then stay. Each mistake is told as an error in source
    // with its line and what is used instead; a size below 1 (no window can be made) or past
    // 65536 keeps its default.
    bool parse(const char* text, size_t size, const char* source = "game.xml");
    // "game.xml", or in its place "Localization.loc" when "Localization.xml" exists beside it.
    bool load();
};
