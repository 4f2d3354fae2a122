#pragma once

class HoScriptFunction;

// Small records a content set keeps and hands out read-only.

// How the set loads and saves: game.cfg's "lazy_load", "single_scene" and "serialization.xml"
// (XML saves, else binary), read when the set is made.
struct HoContentOptions {
    bool lazyLoad = false;
    bool singleScene = false;
    bool xmlSaves = false;
};

// Game-scene functions the engine flow calls by name (made when missing by init).
struct HoGameHooks {
    HoScriptFunction* onInvalidUse = nullptr;
    HoScriptFunction* onGenericDummyUse = nullptr;
    HoScriptFunction* onGenericRightClick = nullptr;
    HoScriptFunction* onForcedFullscreenMode = nullptr;
};

// What the engine told the set so far (besides the signals it raised).
struct HoContentNotices {
    int contentLoaded = 0;
    int profileReloads = 0;
    int musicResumes = 0;
    float shownLoadingPercentage = -1;
};
