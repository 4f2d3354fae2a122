#pragma once

class HoScriptCommand;

// The native functions of the game script (see kContentNatives). Each receives the content set
// and the calling statement, whose arguments start at position 1; an argument that is missing
// or of another kind counts as absent. Profile slots round half away from zero, and a slot
// outside 1..10 makes the function do nothing.
void nativeCheckFullscreenMode(void* content, HoScriptCommand* command);
void nativeUpdateAspectRatio(void* content, HoScriptCommand* command);
void nativeUpdateHdGraphics(void* content, HoScriptCommand* command);
void nativeUpdateHardwareCursor(void* content, HoScriptCommand* command);
void nativeSaveSettings(void* content, HoScriptCommand* command);
void nativeScrollInventory(void* content, HoScriptCommand* command);
void nativeResetProfile(void* content, HoScriptCommand* command);
void nativeDeleteProfile(void* content, HoScriptCommand* command);
void nativeLoadProfile(void* content, HoScriptCommand* command);
void nativeSelectProfile(void* content, HoScriptCommand* command);
void nativeDeleteSavegame(void* content, HoScriptCommand* command);
void nativeLoadQuicksave(void* content, HoScriptCommand* command);
void nativeSaveProfile(void* content, HoScriptCommand* command);
void nativeSaveProfiles(void* content, HoScriptCommand* command);
void nativeCheckProfileName(void* content, HoScriptCommand* command);
void nativeCheckSavegame(void* content, HoScriptCommand* command);
