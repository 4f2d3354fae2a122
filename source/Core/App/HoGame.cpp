/*
 * Runs the application from mounting its data archive to saving its options at the end. runGame
 * builds the game and calls main, whose start loads the options, opens the window and begins the
 * splash, after which frame is called until the window quits. Each frame steps the splash first,
 * then creates the engine and hands it the frame; a restart drops the engine and the next step
 * builds a fresh one. Window events arrive through a handler and pause, resume or suspend this
 * loop. The screen rectangle, the global scale and the HD flag are shared state that window
 * planning, archive mounting and drawing depend on.
 */
#include "Core/App/HoGame.h"

#include "Core/Resources/EArchiveResourceLoader.h"
#include "Core/Graphics/HoAtlases.h"
#include "Core/Base/Values/ENotificationCenter.h"
#include "Core/App/HoEngine.h"
#include "Core/Base/Names/HoNames.h"
#include "Core/Resources/HoResourceManager.h"
#include "Core/App/HoScreen.h"
#include "Core/App/HoTrig.h"
#include "Core/App/SplashSequence.h"
#include "Core/App/HoContentSet.h"
#include "Platform/System/KInput.h"
#include "Platform/System/KLog.h"
#include "Platform/Text/KTrueText.h"
#include "Platform/System/KRandom.h"
#include "Platform/Files/KResource.h"
#include "Platform/Audio/KSound.h"
#include "Platform/System/KSystem.h"

#include <ctime>
#include <filesystem>
#include <thread>

namespace {

// Notification keys of the application's static centre.
constexpr int kNotifyWindowReady = 7;
constexpr int kNotifyEngineCreated = 5;
// Sent in addition to the created notification, right after it, from the second engine on.
constexpr int kNotifyEngineRecreated = 6;

constexpr int kMaxFrameRate = 60;

} // namespace

HoGame* HoGame::instance_ = nullptr;

// The order matters: openData loads the settings that the copies below it read, and
// updateScreenRect needs both the settings and wideScreenInUse.
HoGame::HoGame() : mainThread_(std::this_thread::get_id()) {
    instance_ = this;
    gameNames();
    options.setDefaults();
    openData();
    collectorsEdition = settings.CollectorsEdition;
    wideScreenInUse = settings.WideScreen;
    showMousePointer = settings.ShowMousePointer;
    suspended = false;
    hdGraphicsOn = false;
    updateScreenRect();
}

// After a normal quit cleanup has already emptied these pointers. The resets matter when start
// failed and cleanup never ran.
HoGame::~HoGame() {
    engine.reset();
    splash.reset();
    window.reset();
    if (instance_ == this)
        instance_ = nullptr;
}

void HoGame::openData() {
    EArchiveResourceLoader::getInstance()->mount("data.pak");
    loadSettings();
}

// The swap for portrait comes before the centre is taken: a 1024 by 768 setting becomes 768 by
// 1024 with its centre at 384, 512. wideScreenWidth keeps the unswapped setting.
void HoGame::updateScreenRect() {
    screenLeft = 0;
    screenTop = 0;
    screenWidth = wideScreenInUse ? settings.WideScreenWidth : settings.ScreenWidth;
    screenHeight = settings.ScreenHeight;
    wideScreenWidth = settings.WideScreenWidth;
    if (settings.PortraitMode)
        std::swap(screenWidth, screenHeight);
    screenCenterX = screenWidth * 0.5f;
    screenCenterY = screenHeight * 0.5f;
}

void HoGame::main() {
    if (!start())
        return;
    while (frame()) {
    }
}

bool HoGame::start() {
    if (!checkSingleInstance())
        return false;
    // This also creates the window, so the null test that follows is how a failed creation is
    // noticed.
    loadOptions();
    if (!window)
        return false;
    ENotificationCenter::staticCenter().dispatch(kNotifyWindowReady, this, nullptr);
    splash = std::make_unique<SplashSequence>(*this);
    splash->start();
    return true;
}

// An empty result means there is no state folder, and loading and saving then skip the file. The
// collector's edition keeps its options in a subfolder that createWindow makes.
std::string HoGame::optionsPath() const {
    if (statePath.empty())
        return {};
    return statePath + (collectorsEdition ? "/CE/options.cfg" : "/options.cfg");
}

void HoGame::loadOptions() {
    std::string path = optionsPath();
    if (!path.empty())
        options.load(path);
    // Comes after the load because the window is built from the options: aspect ratio, fullscreen,
    // cursor and HD graphics.
    createWindow();
    if (!window)
        return;
    buildTrigTables();
    if (settings.HDResolution) {
        EArchiveResourceLoader::getInstance()->mount(
            EArchiveResourceLoader::graphicsArchive(HoGameOptions::wholeValue(options.hd_graphics)));
        // The texture limit is known only once the window exists, so HD is checked after its
        // archive is mounted. The option is cleared first, as setHdGraphics remounts from the
        // option; no engine exists yet, so the remount happens directly.
        if (isHdGraphics() && !checkHdTextureSize()) {
            options.hd_graphics.setNumber(0);
            setHdGraphics(isHdGraphics());
        }
    }
}

// Chooses the windowed size and the game's own size. It also changes members: when the wide layout
// is given up, wideScreenInUse and the screen rectangle are rewritten, so updateScreenRect must
// have run before.
HoWindowPlan HoGame::planWindow(int desktopWidth, int desktopHeight, const std::function<bool(int, int)>& fits) {
    HoWindowPlan plan;
    int w = wideScreenInUse ? 1280 : 1024;
    plan.windowedWidth = w;
    plan.windowedHeight = 768;
    if (settings.PortraitMode) {
        // Leaves 96 pixels of the desktop height free and keeps the proportions: a desktop 1080
        // high gives 984, and in the standard layout a width of 768 * 984 / 1024 = 738.
        int height = desktopHeight - 96;
        plan.windowedWidth = 768 * height / w;
        plan.windowedHeight = height;
    }
    if (wideScreenInUse) {
        float wide = settings.WideScreenWidth / screenHeight;
        float desktop = desktopHeight > 0 ? static_cast<float>(desktopWidth) / static_cast<float>(desktopHeight) : 0;
        float standard = settings.ScreenWidth / screenHeight;
        // In landscape with widths 1366 and 1024 and height 768, the ratios are 1.78 and 1.33. A
        // 1280 by 1024 desktop (1.25) falls back to standard, while 1920 by 1080 (1.78) stays
        // wide. An unknown desktop height counts as ratio 0 and falls back too.
        if (wide > desktop && (wide - desktop) > (desktop - standard)) {
            // The display is nearer the standard aspect: fall back to the standard width.
            wideScreenInUse = false;
            plan.windowedWidth = 1024;
            plan.windowedHeight = 768;
            if (settings.PortraitMode) {
                plan.windowedWidth = 768;
                plan.windowedHeight = 1024;
                if (settings.WideScreen) {
                    screenHeight = settings.ScreenWidth;
                    screenCenterY = settings.ScreenWidth * 0.5f;
                    screenTop = (settings.WideScreenWidth - settings.ScreenWidth) * 0.5f;
                }
                int height = desktopHeight - 96;
                int k = height != 0 ? 1024 / height : 0;
                if (k != 0) {
                    plan.windowedWidth = 768 / k;
                    plan.windowedHeight = 1024 / k;
                }
            } else if (settings.WideScreen) {
                screenWidth = settings.ScreenWidth;
                screenCenterX = settings.ScreenWidth * 0.5f;
                // Half the surplus width lies on each side: (1366 - 1024) / 2 = 171.
                screenLeft = (settings.WideScreenWidth - settings.ScreenWidth) * 0.5f;
            }
        }
    }
    if (!fits(plan.windowedWidth, plan.windowedHeight)) {
        plan.windowedWidth = 800;
        plan.windowedHeight = 600;
    }
    // Runs after the general fallback on purpose, so a wide game whose window does not fit ends at
    // 1000 by 600 instead of 800 by 600.
    if (wideScreenInUse && !fits(1280, 768)) {
        plan.windowedWidth = 1000;
        plan.windowedHeight = 600;
    }
    plan.gameWidth = static_cast<int>(screenWidth);
    plan.gameHeight = static_cast<int>(screenHeight);
    if (!wideScreenInUse) {
        if (settings.PortraitMode)
            plan.gameHeight = static_cast<int>(settings.ScreenWidth);
        else
            plan.gameWidth = static_cast<int>(settings.ScreenWidth);
    }
    return plan;
}

// The window is built in a local and moved to the member only once creation succeeds, so a null
// window tells the callers it failed.
void HoGame::createWindow() {
    auto made = std::make_unique<KWindow>();
    hdGraphicsOn = isHdGraphics();
    updateGlobalScale();
    made->setFixedAspectRatio(HoGameOptions::wholeValue(options.fixed_aspect_ratio) != 0);

    int desktopWidth = 0, desktopHeight = 0;
    made->getDesktopSize(desktopWidth, desktopHeight);
    HoWindowPlan plan = planWindow(desktopWidth, desktopHeight,
                                   [&made](int width, int height) { return made->fitsOnScreen(width, height); });
    made->setWindowedSize(plan.windowedWidth, plan.windowedHeight);
    if (!made->createGameWindow(plan.gameWidth, plan.gameHeight, 32, !isFullscreen(), getTitle()))
        return;
    window = std::move(made);
    maxTextureSize = window->getMaxTextureSize();
    // Installed after the member is set, since the handlers read window.
    window->setEventHandler([this](const KEvent& event) { return onWindowEvent(event); });
    window->setMaxFrameRate(kMaxFrameRate);
    if (collectorsEdition && !statePath.empty()) {
        std::error_code ignored;
        std::filesystem::create_directories(statePath + "/CE", ignored);
    }
    if (HoGameOptions::wholeValue(options.hardware_cursor) == 0)
        window->showCursor(false);
    if (!KSystem::isHeadless())
        HoResourceManager::setForegroundWait([this] { return waitForForeground(); });
    window->resetFrameTimer();
    timeBalance = 0;
}

// Blocks the calling thread, looking again every 10 ms, until the window is in front. Only the
// main thread pumps events here; another thread relies on the main thread to do so. False means
// the wait ended because the game is quitting or has no window.
bool HoGame::waitForForeground() {
    bool mainThread = std::this_thread::get_id() == mainThread_;
    while (window && !window->isQuit() && (!window->isForeground() || window->isMinimized())) {
        KSystem::sleep(10);
        if (mainThread)
            window->processEvents();
    }
    return window && !window->isQuit();
}

bool HoGame::frame() {
    if (!window)
        return false;
    if (!suspended) {
        stepTiming();
        step();
        window->setWorldView(0, 0, 0, 1, false);
        draw();
        if (frameObserver_)
            frameObserver_();
        KSystem::sleep(0);
        window->flipBackBuffer();
    } else {
        // Suspended: no work, but the events that end the suspension must still arrive.
        window->processEvents();
        KSystem::sleep(10);
    }
    // Tested after step, so a quit set there ends the loop in the same frame. Cleanup frees the
    // window, so nothing below may run after it.
    if (window->isQuit()) {
        cleanup();
        return false;
    }
    if (!window->isForeground() || window->isMinimized())
        pauseGame();
    return true;
}

// When the splash ends, the same call goes on to create the engine. An ended engine is either
// dropped for a restart or turned into a window quit.
void HoGame::step() {
    if (splash) {
        stepSplash();
        if (splash)
            return;
    }
    if (window)
        window->setWorldView(0, 0, 0, 1, true);
    if (!engine)
        createEngine();
    if (!engine->ready)
        return;
    engine->frame();
    if (!engine->ended)
        return;
    if (engine->restart) {
        // The lock createEngine takes to publish the pointer; it is held while the old engine is
        // destroyed.
        std::lock_guard guard(HoLocks::enginePointer());
        engine.reset();
    } else if (window) {
        window->setQuit(true);
    }
}

// The engine member stays null while init runs, so code reached from there must not expect it.
// Only a ready engine is published, and the notifications go out after the lock is released.
void HoGame::createEngine() {
    auto made = std::make_unique<HoEngine>(this);
    made->lowEnd = false;
    made->init();
    made->ready = true;
    made->active = true;
    {
        std::lock_guard guard(HoLocks::enginePointer());
        engine = std::move(made);
        // The time spent building the engine must not be owed as game time.
        if (window)
            window->resetFrameTimer();
        timeBalance = 0;
    }
    ENotificationCenter::staticCenter().dispatch(kNotifyEngineCreated, this, engine.get());
    if (++enginesCreated_ > 1)
        ENotificationCenter::staticCenter().dispatch(kNotifyEngineRecreated, this, engine.get());
}

void HoGame::stepSplash() {
    splash->frame();
    // A press is consumed by the frame that saw it.
    KInput::clearLatches();
    if (splash->isFinished())
        splash.reset();
}

// The order matters: the script callback and the survey setting need a living engine, and the
// window goes only after the engine, text batch and resources. The foreground wait is cleared
// because it captures this game. Options are saved last, so changes made by the script callback
// are kept.
bool HoGame::cleanup() {
    if (engine) {
        // The author's last chance to save before the engine goes.
        if (HoContentSet* content = engine->current())
            content->callGameFunction("on_cleanup");
        engine->closing = true;
        if (engine->configInt("game.is_survey", 0) > 0)
            openSurveyLink();
        engine.reset();
    }
    splash.reset();
    KTrueText::deleteTextBatch();
    KResource::dropEverything();
    HoResourceManager::setForegroundWait(nullptr);
    if (window)
        window->showCursor(true);
    window.reset();
    EArchiveResourceLoader::deleteInstance();
    saveOptions();
    return true;
}

void HoGame::saveOptions() {
    std::string path = optionsPath();
    if (!path.empty())
        options.save(path);
}

// Returns whether anything changed. The archives are chosen from the option, not from the
// argument, so a caller sets options.hd_graphics first.
bool HoGame::setHdGraphics(bool on) {
    if (on == hdGraphicsOn)
        return false;
    hdGraphicsOn = on;
    updateGlobalScale();
    mountArchives();
    return true;
}

void HoGame::updateGlobalScale() {
    // Games without HD art keep the scale they have.
    if (!settings.HDResolution)
        return;
    // A FontScale of -1 means none is set; any other value wins over the HD choice.
    if (settings.FontScale != -1)
        globalScale = settings.FontScale;
    else
        globalScale = isHdGraphics() ? 1.0f : 0.5f;
}

void HoGame::mountArchives() {
    auto remount = [this] { EArchiveResourceLoader::getInstance()->remount(HoGameOptions::wholeValue(options.hd_graphics)); };
    // A living engine's atlases get the remount as a callback, so they can carry it out as part of
    // their own switch.
    if (engine)
        engine->atlases->switchArchives(*engine->resources, useAtlases, remount);
    else
        remount();
}

bool HoGame::checkHdTextureSize() {
    return window && maxTextureSize >= 4096;
}

// Turns the fullscreen option on when not even an 800 by 600 window fits. True means the option
// was changed; the window itself is not touched here.
bool HoGame::checkFullscreenMode() {
    if (!window || isFullscreen() || window->fitsOnScreen(800, 600))
        return false;
    options.fullscreen.setNumber(1);
    return true;
}

bool HoGame::applyHardwareCursor() {
    if (window)
        window->showCursor(HoGameOptions::wholeValue(options.hardware_cursor) != 0);
    return true;
}

// The view is remembered even without a window. The frame loop sets the window's view directly and
// leaves this copy alone.
void HoGame::setWorldView(float x, float y, float rotation, float zoom) {
    view.x = x;
    view.y = y;
    view.rotation = rotation;
    view.zoom = zoom;
    if (window)
        window->setWorldView(x, y, rotation, zoom, false);
}

// Called on every frame spent in the background as well as on deactivation, so it must bear
// repeating, and pauseCount_ counts calls rather than separate pauses.
void HoGame::pauseGame() {
    KSound::suspendAll();
    ++pauseCount_;
    if (!engine || !engine->ready)
        return;
    // The engine's frame draws the paused picture from now on (HoEngine::frame): the window is
    // cleared every frame, so a picture drawn once here would not outlive the next one.
    if (HoContentSet* content = engine->current())
        content->putBackCarriedElement();
    engine->active = false;
    engine->resources->pauseVideos();
}

// Does nothing until the window is really in front. Before the engine is ready only the sounds and
// the suspended flag are restored.
void HoGame::resumeGame() {
    if (!window || !window->isForeground() || window->isMinimized())
        return;
    suspended = false;
    HoContentSet* content = engine && engine->ready ? engine->current() : nullptr;
    // Under a pause menu the sounds wait for the scripts to resume them.
    KSound::resumeAll(content && content->hasPausedMenu());
    ++resumeCount_;
    if (!engine || !engine->ready)
        return;
    engine->active = true;
    engine->resources->resumeVideos();
    if (content) {
        content->readSettings();
        content->windowCameBack();
        content->forcedSteps = 1;
    }
    // The time spent away is not played back as a burst of steps.
    engine->resetFrameTiming();
}

bool HoGame::onWindowEvent(const KEvent& event) {
    switch (event.type) {
    case KEventType::Activated:
        resumeGame();
        break;
    case KEventType::Deactivated:
        pauseGame();
        break;
    case KEventType::Suspending:
        // A windowed game keeps running its frames; only a fullscreen one stops until it is
        // resumed.
        if (isFullscreen())
            suspended = true;
        break;
    case KEventType::Resumed:
        suspended = false;
        break;
    case KEventType::LowMemory:
        KLog::print("LOW MEMORY");
        break;
    case KEventType::MouseDown:
    case KEventType::KeyDown:
    case KEventType::Character:
        // Input that arrives before an engine and its current set exist is dropped.
        if (HoContentSet* set = engine ? engine->current() : nullptr)
            set->handleTextEvent(event);
        break;
    default:
        break;
    }
    return true;
}

void runGame() {
    KRandom::seedRand(static_cast<uint32_t>(std::time(nullptr)));
    auto game = std::make_unique<HoGame>();
    // Must come before main, which reads the options from that path.
    game->makeStatePath();
    game->main();
}
