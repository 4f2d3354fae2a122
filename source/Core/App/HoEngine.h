#pragma once

#include "Core/Base/Containers/EArray.h"
#include "Core/App/EContentInfo.h"
#include "Core/Base/Containers/ENamedArray.h"
#include "Core/App/HoInputState.h"
#include "Core/Resources/HoLock.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

class HoGame;
class HoContentSet;
class HoConfiguration;
class HoResourceManager;
class HoAtlases;
class HoCursorFiles;
struct HoAtlasTextureInfo;
class HoTexture;
class KVideoManager;
class HoFontList;
class HoSoundHost;
class HoLocalization;
class KTrueText;
struct HoTextColor;
struct HoTextView;

// Colour of a hidden-object label, channels 0..1.
struct HoColor {
    float r = 1;
    float g = 1;
    float b = 1;
};

// The game engine proper: built by the application in the first frame after the splash and
// rebuilt on every restart. Owns the content sets and switches between them on a background
// thread, the resource manager, the video manager, the engine's configuration files, the
// keyboard and mouse state and the drawing helpers. One instance exists at a time.
class HoEngine {
public:
    using MessageCallback = void (*)(const char* text, void* userData, HoEngine* engine);

    explicit HoEngine(HoGame* game);
    ~HoEngine();
    HoEngine(const HoEngine&) = delete;
    HoEngine& operator=(const HoEngine&) = delete;

    static HoEngine* instance();
    bool isMainThread() const { return std::this_thread::get_id() == mainThread_; }

    // Builds everything the first content set needs, then that set ("main"). With no content
    // listed the engine ends at once.
    void init();
    // One frame on the main thread: swap in a finished content set at its switch state, then,
    // under the engine lock, draw, poll input and update the current set. While paused (not
    // active) it draws the set's paused picture and nothing more.
    void frame();
    void pollInput();
    // Once per tick: Alt+Enter, the window following the "fullscreen" option, looping volumes.
    void applyOptions();
    void setMouseEnabled(bool enabled);

    // Content changes.
    bool contentExists(const char* name);
    // Keeps the running set and builds the named one; naming the running set keeps nothing and
    // only raises "content_loaded".
    void pushContent(const char* name);
    // What pop_content meets: the kept set starts back (it is made the next set again, never
    // built anew), nothing is kept, or a pop is under way (asked, its set not swapped in yet).
    enum class PopOutcome { Started, NothingKept, UnderWay };
    PopOutcome popContent();
    // A pop_content was asked and its set has not come in yet.
    bool popping() const;
    void startContentThread(const char* name);
    // Builds (or finds) the named set and makes it the next one. Runs on the content-change
    // thread, or directly on the main thread for "goto" with a content and for profile loading.
    void contentThreadMain(const char* name);
    // Waits for the content-change thread, if one was started, and forgets it.
    void joinContentThread();
    // Reads the current set's current profile's save game into the next set (built by a content
    // change). Loaded: "profile_loaded" in the current set. Failed with a save still there (its
    // backup took its place): the next set is built again at once, once per save. Failed with
    // none left, or again after that rebuild: the next set goes and "corrupted_profile" is raised
    // (HoEngineProfiles.cpp).
    void loadProfile();
    // Whether the set being loaded was built again for this save: what it reads there is the
    // backup that took the damaged save's place.
    bool rebuildingForSave(const std::string& path) const { return !path.empty() && rebuiltForSave_ == path; }
    // A content set made at run time; searched after the listed ones. The engine owns it. One
    // of a name already there takes that one's place (the old one is kept until the engine
    // goes, as a set may be building from it).
    void addGeneratedContent(std::unique_ptr<EGeneratedContentInfo> info);
    const EContentInfo* findContent(const char* name) const;
    // The generated content of that interned name; null when none.
    const EGeneratedContentInfo* findGeneratedContent(const char* name) const;

    // A content-change thread was started and has not finished its work yet.
    bool buildingContent() const { return buildingContent_; }

    HoContentSet* current() const { return current_; }
    HoContentSet* next() const;
    HoContentSet* pushed() const;
    bool hasNext() const { return next() != nullptr; }

    // The texture for an image name: its atlas sprite when atlas is set and the game uses
    // atlases (unless "data/textures.cfg" forces the file), else the plain texture. Not loaded.
    HoTexture* getTexture(const char* name, bool atlas);
    HoAtlasTextureInfo* findAtlasSprite(const char* name) const;

    // The quad batch: a texture's graphic and blend mode stay current until another texture
    // needs the batch or flushBatch ends it.
    void setBatchTexture(HoTexture* texture, int blendMode);
    void flushBatch();

    // Fonts by number (0 means 1): the face of a loaded font, or null.
    KTrueText* getFont(int number) const;
    // Takes (acquire) or drops a reference on a font, loading it on first use.
    void useFont(int number, bool acquire);

    // The localization table: the stored UTF-8 text of a key, or the text converted to a face
    // encoding (1 is UTF-8 itself); null or nothing for an unknown key, "" for an empty text.
    void loadLocalization();
    const char* getLocalizedText(const char* key) const;
    std::optional<std::string> getLocalizedText(const char* key, int encoding) const;

    // Text drawing in design units, undoing the global scale about the screen centre.
    void drawText(KTrueText* face, const char* text, float x, float y, const HoTextColor& color);
    void drawOutlinedText(KTrueText* face, const char* text, float x, float y, int mode, const HoTextColor& outline,
                          const HoTextColor& color);
    void drawOutlinedTextBox(KTrueText* face, std::string_view text, float x1, float x2, float y,
                             const HoTextColor& outline, const HoTextColor& color, int outlineWidth, bool centered,
                             float spacing = 0);
    void drawCenteredTextBox(KTrueText* face, std::string_view text, float x1, float x2, float y,
                             const HoTextColor& outline, const HoTextColor& color, int outlineWidth, bool centered,
                             float spacing = 0);
    void drawTextInQuad(KTrueText* face, const char* text, const float corners[8], const HoTextColor& color,
                        float spacing = 0);
    void drawEditText(KTrueText* face, const char* text, float x, float y, float spacing, const HoTextColor& color,
                      const std::function<void(int charIndex, float x, float y)>& caret);
    // Where text goes now: the global scale, its pivot and the game's clip rectangle.
    HoTextView textView() const;

    // Reports text through the message callback (and the log) when one is installed.
    void reportError(const char* text);
    // A script error: the message callback hears each one as reportError's do; the log gets
    // each text once (HoAuthorReport) whether or not a callback is installed, so an author
    // running the game sees it, and an error met every tick is told once.
    // logged, when given, is what the log gets in place of text.
    void reportScriptError(const char* text, const char* logged = nullptr);
    static const char* intern(const char* text);

    // The window's transform stack; each push is recorded so that popTransform undoes it whole.
    void pushRotation(float degrees);
    void pushTranslation(float x, float y);
    void pushScale(float x, float y);
    void popTransform();

    // Sets the frame timer and the game's time balance back, so the next frame owes no time.
    void resetFrameTiming();

    // The next frame writes the top-left width x height of what it drew as a PNG file at path
    // (a later request in the same frame replaces an earlier one). Main thread only; a failed
    // read or write is logged.
    void requestCapture(std::string path, int width, int height);
    bool capturePending() const { return !capture_.path.empty(); }

    // The scene a new engine opens first; empty at the first start. Written by "restart" and
    // "quit", it outlives the engine.
    static void setRestartScene(std::string scene);
    static const std::string& restartScene();

    // A "data/game.cfg" value by its integer, float or text reading, or the fallback when absent.
    int configInt(const char* key, int fallback) const;
    float configFloat(const char* key, float fallback) const;
    const char* configText(const char* key, const char* fallback) const;
    // configFloat of the running engine; the fallback when there is none.
    static float configuredFloat(const char* key, float fallback) {
        HoEngine* engine = instance();
        return engine ? engine->configFloat(key, fallback) : fallback;
    }

    HoGame* game = nullptr;
    std::unique_ptr<HoResourceManager> resources;
    std::unique_ptr<KVideoManager> videoManager;
    std::unique_ptr<HoAtlases> atlases;
    std::unique_ptr<HoFontList> fonts;
    std::unique_ptr<HoCursorFiles> cursors; // the content sets borrow theirs
    std::unique_ptr<HoLocalization> localization;

    ENamedArray<EContentInfo*> contents;

    bool ready = false;
    bool active = false;
    bool ended = false;
    bool restart = false;
    bool closing = false;
    bool lowEnd = false;
    bool mouseEnabled = true;

    std::atomic<float> loadingPercentage{0};
    std::atomic<bool> loadingInProgress{false};

    HoLock engineLock{"engine", HoLockRank::Engine, false};

    HoConfiguration* gameConfig = nullptr;
    HoConfiguration* linksConfig = nullptr;
    HoConfiguration* texturesConfig = nullptr;
    HoConfiguration* hoverConfig = nullptr;
    HoConfiguration* systemScenesConfig = nullptr;
    HoConfiguration* missingSoundsConfig = nullptr;
    HoConfiguration* lazyLoadedScenesConfig = nullptr;
    HoConfiguration* contentConfig = nullptr;

    HoColor hoColorNormal;
    HoColor hoColorComplex;
    HoColor hoColorHidden;
    HoColor hoColorSubzone;
    int adsPosition = -1;
    bool fullscreenState = false;

    HoInputState input;
    EArray<int> transformPushes;

    MessageCallback messageCallback = nullptr;
    void* messageUserData = nullptr;
    int messageLevel = 0;

private:
    std::unique_ptr<HoSoundHost> soundHost_;
    void readHoColors();
    void readTextureSettings();
    void readContentList();
    void reportNoContent();
    void reportMissingContent(const char* name);
    void createMainContent();
    // The content-change thread never touches the running set: what it must tell it is queued
    // with the set that comes next (none: no change) and run on the main thread, in order.
    void publish(std::function<void()> work, HoContentSet* nextSet);
    // A new set from the installed factory; null (logged) when none is installed.
    std::unique_ptr<HoContentSet> makeContentSet(const char* folder, const char* name);
    void runHandoffs();
    // Deletes the next set unless it is running or pushed.
    void dropNext();
    void swapInNext();
    void writeCapture();
    void releaseConfigurations();

    HoContentSet* current_ = nullptr;
    HoContentSet* next_ = nullptr;   // guarded by contentLock_
    HoContentSet* pushed_ = nullptr; // guarded by contentLock_
    HoContentSet* popping_ = nullptr; // the kept set on its way back; guarded by contentLock_
    // Guards next_, pushed_, the generated contents and the handoff queue; current_ is
    // written on the main thread under it too, so the content-change thread may read it.
    mutable std::mutex contentLock_;
    std::vector<std::unique_ptr<EContentInfo>> contentRecords_;
    std::vector<std::unique_ptr<EGeneratedContentInfo>> generatedContents_;
    std::vector<std::unique_ptr<EGeneratedContentInfo>> replacedContents_;
    std::vector<std::function<void()>> handoffs_;
    std::thread contentThread_;
    std::atomic<bool> buildingContent_{false};
    std::thread::id mainThread_;
    std::string rebuiltForSave_; // the damaged save a failed profile load rebuilt the set for
    struct Capture {
        std::string path; // empty: none asked
        int width = 0;
        int height = 0;
    } capture_;
};

// True when the point lies inside the visible screen rectangle (left and top inclusive).
bool isPointInViewport(float x, float y);
// The kit's 32-bit random number scaled into [0, 1).
float randomUnitFloat();
float unitFloatFromRandom(uint32_t random);
// Opens the "survey_link" of "links.cfg" in the desktop's browser.
void openSurveyLink();
