/*
 * Drives the running content set frame by frame and owns the services it uses. The constructor
 * loads the configuration, init opens video and sound and creates the "main" set, and each frame
 * then draws before it ticks. A content change runs on a second thread, which leaves work in
 * handoffs_ and a set in next_ under contentLock_; the main thread runs that work and swaps the
 * set in once the running one reaches its switch state. pushed_ keeps a set for a later pop, and
 * popping_ marks one on its way back.
 */
#include "Core/App/HoEngine.h"
#include "Core/App/HoDriverHooks.h"
#include "Core/Resources/HoAuthorReport.h"
#include "Core/Resources/HoConfigurationBlanks.h"

#include "Core/Base/Values/ENotificationCenter.h"
#include "Core/Resources/HoConfiguration.h"
#include "Core/Graphics/HoAtlases.h"
#include "Core/Resources/HoConfigurationValue.h"
#include "Core/Resources/HoCursorFiles.h"
#include "Core/Text/HoFontList.h"
#include "Core/Text/HoLocalization.h"
#include "Core/Text/HoTextDrawing.h"
#include "Core/App/HoGame.h"
#include "Core/App/HoGameOptions.h"
#include "Core/Base/Names/HoNames.h"
#include "Core/Graphics/HoQuadBatch.h"
#include "Core/Resources/HoResourceManager.h"
#include "Core/App/HoScreen.h"
#include "Core/Media/HoSound.h"
#include "Core/Media/HoSoundHost.h"
#include "Core/Media/HoVideo.h"
#include "Core/App/HoContentSet.h"
#include "Platform/System/KLog.h"
#include "Platform/System/KRandom.h"
#include "Platform/Graphics/KRenderer.h"
#include "Platform/Images/KPngWriter.h"
#include "Platform/Audio/KSoundDevice.h"
#include "Platform/System/KSystem.h"
#include "Platform/Text/KTrueText.h"
#include "Platform/System/KUrlOpener.h"
#include "Platform/Video/KVideoManager.h"
#include "Platform/System/KWindow.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// The engine constructed last. A destructor clears it only when it still names that engine, so a
// newer engine keeps its registration.
HoEngine* gEngine = nullptr;

// Static rather than a member, so the scene name outlives the engine that was given it and the
// next engine's init can read it.
std::string& restartBuffer() {
    static std::string scene;
    return scene;
}

constexpr float kChannelScale = 1.0f / 255.0f;

// Reads prefix_r, prefix_g and prefix_b as whole numbers and scales them by 1/255: 255 gives 1, 51
// gives 0.2. A missing channel counts as 255, so a colour with no keys at all is white.
HoColor readColor(const HoEngine& engine, const char* prefix) {
    std::string key(prefix);
    auto channel = [&](const char* suffix) {
        return static_cast<float>(engine.configInt((key + suffix).c_str(), 255)) * kChannelScale;
    };
    return HoColor{channel("_r"), channel("_g"), channel("_b")};
}

// What sounds read of the running game.
class EngineSoundHost : public HoSoundHost {
public:
    explicit EngineSoundHost(HoEngine& engine) : engine_(engine) {}
    bool hasContent() override { return engine_.current() != nullptr; }
    float fadeFactor() override { return engine_.current() ? engine_.current()->fadeAlpha : 0; }

private:
    HoEngine& engine_;
};

} // namespace

HoEngine::HoEngine(HoGame* owner) : game(owner), mainThread_(std::this_thread::get_id()) {
    gEngine = this;
    HoAuthorReport::reset();
    messageCallback = HoDriverHooks::messageCallback();
    resources = std::make_unique<HoResourceManager>(this);
    if (game)
        resources->setRuntimeSoundLoading(game->settings.RuntimeSoundLoading);
    atlases = std::make_unique<HoAtlases>();
    fonts = std::make_unique<HoFontList>(*resources);
    cursors = std::make_unique<HoCursorFiles>();
    localization = std::make_unique<HoLocalization>();
    HoAtlases::setActive(atlases.get());
    gameConfig = resources->getConfiguration("data/game.cfg", true);
    if (gameConfig)
        tellBlanksAroundEquals(*gameConfig);
    // Must stay ahead of the reads below, so that an override of the character set, a colour or
    // the ads position takes effect. Values read before this line would come from the file alone.
    HoDriverHooks::applyConfigOverrides(gameConfig);
    linksConfig = resources->getConfiguration("links.cfg", true);
    KTrueText::setBreakMode(configInt("localization.charset", 0));
    readHoColors();
    adsPosition = configInt("ios.nuv.ads.position", -1);
}

// Tears down in dependency order. The content thread is joined first, since it uses this object
// and may still publish a set; its queued work is then dropped unrun, because it would call into
// sets that are about to go.
HoEngine::~HoEngine() {
    if (contentThread_.joinable())
        contentThread_.join();
    handoffs_.clear();
    ready = false;
    closing = true;
    // This list holds plain pointers into contentRecords_, so it is emptied before the records are
    // destroyed.
    contents.clear();
    contentRecords_.clear();
    {
        std::lock_guard guard(contentLock_);
        // The three pointers can name the same set: after a push, pushed_ equals current_ until
        // the swap. These tests let each set be deleted exactly once, with current_ last.
        if (next_ != current_ && next_ != pushed_)
            delete next_;
        if (pushed_ != current_)
            delete pushed_;
        next_ = nullptr;
        pushed_ = nullptr;
    }
    delete current_;
    current_ = nullptr;
    generatedContents_.clear();
    if (HoEngineEndHook hook = engineEndHook())
        hook();
    // Needs resources alive, as the configurations are handed back to it.
    releaseConfigurations();
    localization.reset();
    fonts.reset();
    cursors.reset();
    resources.reset();
    flushBatch();
    atlases.reset();
    // HoVideo and HoSound keep what init gave them: a callback that captures this engine and
    // pointers to objects it owns. Each is cleared before its object is destroyed.
    HoVideo::setMessageReport(nullptr);
    HoVideo::setVideoManager(nullptr);
    videoManager.reset();
    HoSound::setHost(nullptr);
    soundHost_.reset();
    KSoundDevice::close();
    ENotificationCenter::deleteInstance();
    if (gEngine == this)
        gEngine = nullptr;
}

HoEngine* HoEngine::instance() {
    return gEngine;
}

void HoEngine::readHoColors() {
    hoColorNormal = readColor(*this, "ho.color.normal");
    hoColorComplex = readColor(*this, "ho.color.complex");
    hoColorHidden = readColor(*this, "ho.color.hidden");
    hoColorSubzone = readColor(*this, "ho.color.subzone");
}

// Opens the services, reads the remaining configurations and starts the main set. Without content,
// or when the main set cannot be made, it returns early with ended set and current_ null, and
// frame then does nothing.
void HoEngine::init() {
    videoManager = std::make_unique<KVideoManager>();
    videoManager->setDefaultPrecachedFrames(1);
    HoVideo::setVideoManager(videoManager.get());
    // The sound system closes with each engine, so a restarted engine opens it again.
    if (!KSoundDevice::isOpen())
        KSoundDevice::open();
    soundHost_ = std::make_unique<EngineSoundHost>(*this);
    HoSound::setHost(soundHost_.get());
    HoVideo::setMessageReport([this](const char* message) { reportError(message); });
    gameNames().registerWellKnownNames();
    localization->loadCharacterSets(*resources);
    // Comes before the fonts are generated, since that call is given the textureFormat chosen
    // here.
    readTextureSettings();
    fonts->generate(game ? game->textureFormat : 0, configInt("font.use_atlas", 1) != 0);
    for (const char* key :
         {"hud.inventory.font", "hud.tooltip.font", "hud.ho.inventory_font", "hud.ho_riddle.inventory_font"}) {
        useFont(configInt(key, 0), true);
        // Only a key present in the file is checked, because the report needs its line; a font
        // number that came from the fallback 0 is not reported.
        const HoConfigurationValue* value = gameConfig ? gameConfig->find(intern(key)) : nullptr;
        if (std::string unlisted = value && fonts ? fonts->unlistedFont(value->integer, key) : ""; !unlisted.empty())
            HoAuthorReport::report("data/game.cfg", value->line, unlisted);
    }
    loadLocalization();
    flushBatch();
    input.clear();

    texturesConfig = resources->getConfiguration("data/textures.cfg", true);
    hoverConfig = resources->getConfiguration("data/hover.cfg", true);
    systemScenesConfig = resources->getConfiguration("data/systemScenes.cfg", true);
    missingSoundsConfig = resources->getConfiguration("data/missing_sounds.cfg", true);
    lazyLoadedScenesConfig = resources->getConfiguration("data/lazyLoadedScenes.cfg", true);
    contentConfig = resources->getConfiguration("data/content.cfg", true);
    readContentList();
    if (contents.isEmpty()) {
        reportNoContent();
        return;
    }
    if (game && game->useAtlases)
        atlases->loadAtlases(*resources);
    createMainContent();
    if (!current_)
        return;

    const std::string& sceneName = restartBuffer();
    // Interned, so that the set does not keep a pointer into the buffer, which setRestartScene may
    // overwrite.
    current_->requestedScene = sceneName.empty() ? nullptr : intern(sceneName.c_str());
    current_->gotoSceneNamed(current_->requestedScene);
    current_->forcedSteps = 1;
    // Comes after the slow loading, so that the time it took is not counted towards the first
    // frame.
    resetFrameTiming();
}

// Atlases are used only when the setting is exactly 1. The format is an index into kFormats,
// matched without regard to case: "PNG" gives 2. An unknown name leaves 0, the same as "dds".
void HoEngine::readTextureSettings() {
    if (!game)
        return;
    game->useAtlases = configInt("textures.atlas", 1) == 1;
    std::string format = configText("textures.atlas_format", "dds");
    std::transform(format.begin(), format.end(), format.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    static const char* const kFormats[] = {"dds", "pvrt", "png", "pkm", "tga"};
    game->textureFormat = 0;
    for (int i = 0; i < 5; ++i)
        if (format == kFormats[i])
            game->textureFormat = i;
}

// Keeps each record twice: contentRecords_ owns it, and contents lists it for lookup by name.
// Moving the unique_ptr does not move the record, so the listed pointer stays valid. A line
// without a key gets the interned empty name.
void HoEngine::readContentList() {
    if (!contentConfig)
        return;
    for (HoConfigurationValue* line : contentConfig->values) {
        auto info = std::make_unique<EContentInfo>();
        info->name = line->key ? line->key : intern("");
        info->folder = intern(line->text());
        info->line = line->line;
        contents.append(info.get());
        contentRecords_.push_back(std::move(info));
    }
}

// Shows the cursor for the message box if it was hidden, and hides it again afterwards. Clearing
// the restart scene keeps a later engine from asking for it.
void HoEngine::reportNoContent() {
    KLog::print("Loading error: No content to load");
    KWindow* window = game ? game->getWindow() : nullptr;
    bool cursorHidden = window && !window->isCursorShown();
    if (cursorHidden)
        window->showCursor(true);
    // The message box must not hide behind a full-screen window.
    if (window && window->isFullscreen())
        window->setFullscreen(false);
    KSystem::showMessageBox("Loading error.", "No content to load");
    if (cursorHidden)
        window->showCursor(false);
    ended = true;
    restartBuffer().clear();
}

void HoEngine::createMainContent() {
    const EContentInfo* main = contents.find(intern("main"));
    if (!main) {
        HoAuthorReport::report("data/content.cfg", 0,
                               "lists no content \"main\", the set the game opens: the game ends");
        ended = true;
        return;
    }
    auto set = makeContentSet(main->folder, main->name);
    if (!set) {
        ended = true;
        return;
    }
    {
        std::lock_guard guard(contentLock_);
        // Set before init runs, so that code reached from init already finds a current set. The
        // lock covers only the pointer, not the long load, and init can therefore call engine
        // methods that take it.
        current_ = set.release();
    }
    current_->init();
}

// Queued work and a waiting set are dealt with first, before engineLock is taken. The picture
// drawn shows the state after the previous frame's ticks; input is polled just before the new
// ones. An inactive engine draws its paused picture and neither polls nor ticks.
void HoEngine::frame() {
    if (!current_)
        return;
    runHandoffs();
    swapInNext();
    std::lock_guard guard(engineLock);
    if (loadingInProgress)
        current_->showLoadingPercentage(loadingPercentage);
    if (!active) {
        current_->drawPaused();
        return;
    }
    current_->renderHud();
    writeCapture();
    // Tested again because active may have been cleared since the first test; input and ticks then
    // wait for a later frame.
    if (!active)
        return;
    pollInput();
    current_->update();
}

// Does nothing until the running set has reached its switch state and a finished set waits in
// next_. Until both hold, the old set goes on running and drawing, however long the build takes.
void HoEngine::swapInNext() {
    if (current_->transitionState != kTransitionSwitch)
        return;
    HoContentSet* incoming = next();
    if (!incoming)
        return;
    // The thread that made it is done with it; joining makes that plain.
    joinContentThread();
    HoContentSet* outgoing = current_;
    // The new set takes over the transition at the point the old one reached. If the next frame
    // still finds this state, next_ is null and the swap does not repeat.
    incoming->transitionState = kTransitionSwitch;
    {
        std::lock_guard guard(contentLock_);
        // Written under the lock because contentThreadMain reads it on its own thread.
        current_ = incoming;
        next_ = nullptr;
        // A pop ends here, not when its thread finishes, so popContent answers UnderWay up to this
        // point.
        if (incoming == popping_)
            popping_ = nullptr;
    }
    // A push made the old set pushed_, and it is then kept for the pop. Otherwise nothing refers
    // to it any more and it is deleted.
    if (outgoing != pushed())
        delete outgoing;
    current_->applyInputSettings();
    if (current_->name && std::strcmp(current_->name, "se") == 0)
        ENotificationCenter::getInstance()->post("data_se_content_loaded");
}

void HoEngine::pollInput() {
    input.poll();
}

// The state is held both here and in KInput; setting it through this method keeps the two equal.
void HoEngine::setMouseEnabled(bool enabled) {
    mouseEnabled = enabled;
    KInput::setMouseEnabled(enabled);
}

void HoEngine::applyOptions() {
    if (!game)
        return;
    // One switch per press of Enter while Alt is held, however long Enter stays down.
    if (input.keyHeld[kKeyAlt] && input.keyPressed[kKeyEnter]) {
        input.keyPressed[kKeyEnter] = false;
        // Changes only the option. The code below then compares it with fullscreenState and
        // switches the window, so the keys and the options screen take the same path.
        game->options.fullscreen.setNumber(HoGameOptions::wholeValue(game->options.fullscreen) == 0 ? 1.0f : 0.0f);
    }
    game->checkFullscreenMode();
    bool wanted = HoGameOptions::wholeValue(game->options.fullscreen) != 0;
    // fullscreenState changes only after the window has switched. When it cannot, or there is no
    // window, the option is set back to the real state, which also stops every later call from
    // trying again.
    if (wanted != fullscreenState) {
        KWindow* window = game->getWindow();
        if (window && window->setFullscreen(wanted))
            fullscreenState = wanted;
        else
            game->options.fullscreen.setNumber(fullscreenState ? 1.0f : 0.0f);
    }
    resources->updateSoundVolumes();
}

void HoEngine::resetFrameTiming() {
    if (!game)
        return;
    if (KWindow* window = game->getWindow())
        window->resetFrameTimer();
    game->timeBalance = 0;
}

// Only notes the request; the next active frame writes it, after drawing and before ticking. A
// second request before then replaces the first, and an empty path means none is pending.
void HoEngine::requestCapture(std::string path, int width, int height) {
    capture_ = {std::move(path), width, height};
}

void HoEngine::writeCapture() {
    if (capture_.path.empty())
        return;
    Capture capture = std::move(capture_);
    // Cleared before the pixels are read, so a capture that fails is logged once and not tried
    // again each frame. The explicit reset is needed because a moved-from string need not be
    // empty.
    capture_ = {};
    std::vector<uint32_t> pixels;
    if (!KRenderer::readPixels(0, 0, capture.width, capture.height, pixels)) {
        KLog::print("Screenshot: the frame could not be read");
        return;
    }
    if (!KPngWriter::writeFile(capture.path, capture.width, capture.height, pixels.data()))
        KLog::print("Screenshot: \"%s\" could not be written", capture.path.c_str());
}

// --- content changes ---

const EContentInfo* HoEngine::findContent(const char* name) const {
    if (!name)
        return nullptr;
    // A listed set takes precedence over a generated one of the same name.
    if (const EContentInfo* listed = contents.find(name))
        return listed;
    return findGeneratedContent(name);
}

// Compares addresses, not letters, so the name must be interned. The record returned stays valid
// after the lock is released, because addGeneratedContent keeps the records it replaces.
const EGeneratedContentInfo* HoEngine::findGeneratedContent(const char* name) const {
    if (!name)
        return nullptr;
    std::lock_guard guard(contentLock_);
    for (const auto& generated : generatedContents_)
        if (generated->name == name)
            return generated.get();
    return nullptr;
}

void HoEngine::reportMissingContent(const char* name) {
    std::string text = std::string("ERROR: The requested content \"") + (name ? name : "") + "\" does not exist!";
    reportError(text.c_str());
}

bool HoEngine::contentExists(const char* name) {
    const char* interned = intern(name);
    if (findContent(interned))
        return true;
    reportMissingContent(name);
    return false;
}

// Keeps the running set and starts building the named one. With "main" running and "se" pushed,
// pushed_ becomes the "main" set, and the swap to "se" leaves it alive. An unknown name is ignored
// without a report; contentExists is the call that reports.
void HoEngine::pushContent(const char* name) {
    const char* interned = intern(name);
    if (!findContent(interned))
        return;
    // Kept, the running set would be its own pushed set: no pop could bring anything back and
    // every later push would be refused.
    if (current_ && current_->name == interned) {
        startContentThread(interned);
        return;
    }
    // Waits for an earlier change to publish, so that pushed_ and next_ no longer move while they
    // are compared below.
    joinContentThread();
    {
        std::lock_guard guard(contentLock_);
        // A set pushed earlier and not running would otherwise be lost.
        if (pushed_ && pushed_ != current_ && pushed_ != next_)
            delete pushed_;
        pushed_ = current_;
    }
    startContentThread(interned);
}

// Starts the return to the kept set. popping_ is set under the same lock that tests it, so a
// second call before the swap gets UnderWay and starts no second thread. The content thread finds
// the set by its name and hands it back without building it.
HoEngine::PopOutcome HoEngine::popContent() {
    const char* name = nullptr;
    {
        std::lock_guard guard(contentLock_);
        if (popping_)
            return PopOutcome::UnderWay;
        if (!pushed_)
            return PopOutcome::NothingKept;
        popping_ = pushed_;
        name = pushed_->name;
    }
    startContentThread(name);
    return PopOutcome::Started;
}

bool HoEngine::popping() const {
    std::lock_guard guard(contentLock_);
    return popping_ != nullptr;
}

void HoEngine::startContentThread(const char* name) {
    // Assigning to a std::thread that is still joinable ends the program, so the earlier one is
    // joined first.
    joinContentThread();
    if (current_ && configInt("scenes.transition.on_content_change", 0) == 1) {
        current_->transitionState = kTransitionContentChange;
        current_->fadeAlpha = 1;
    }
    const char* interned = intern(name);
    // Raised before the thread exists; raised inside it, a reader could see false between the
    // start and the first line.
    buildingContent_ = true;
    contentThread_ = std::thread([this, interned] {
        contentThreadMain(interned);
        buildingContent_ = false;
    });
}

void HoEngine::joinContentThread() {
    if (contentThread_.joinable())
        contentThread_.join();
    if (isMainThread())
        runHandoffs();
}

// Handles three cases: the named set is already running and only hears that content is loaded; it
// is the pushed one and goes back in as it is; or it is built and initialised here. Nothing here
// touches current_ beyond reading it, as the swap is left to the main thread.
void HoEngine::contentThreadMain(const char* name) {
    // Called directly on the main thread, it must not build beside a running change.
    if (isMainThread())
        joinContentThread();
    const char* interned = intern(name);
    const EContentInfo* info = findContent(interned);
    if (!info) {
        reportMissingContent(name);
        return;
    }
    HoContentSet* running = nullptr;
    HoContentSet* popped = nullptr;
    {
        std::lock_guard guard(contentLock_);
        running = current_;
        if (pushed_ && pushed_->name == interned)
            popped = pushed_;
    }
    // Reads current_ when it runs, not when it is made. Handoffs run before the swap, so
    // "content_loaded" is raised in the set still on screen, whose scripts can then begin the
    // transition.
    auto contentLoaded = [this] { current_->raiseContentLoaded(); };
    if (running && running->name == interned) {
        publish(contentLoaded, nullptr);
        return;
    }
    if (popped) {
        publish(
            [this, popped] {
                current_->raiseContentLoaded();
                popped->reloadProfiles();
                popped->resumeMusic();
            },
            popped);
        return;
    }
    auto set = makeContentSet(info->folder, info->name);
    if (!set)
        return;
    // Lowered only after the set is published, so frame goes on showing the percentage for the
    // whole build. The two cases above load nothing and never raise it.
    loadingInProgress = true;
    set->init();
    publish(contentLoaded, set.release());
    loadingInProgress = false;
}

// Takes ownership of nextSet; with null it only queues the work.
void HoEngine::publish(std::function<void()> work, HoContentSet* nextSet) {
    // What the running set is told and the set that comes next are seen together.
    std::lock_guard guard(contentLock_);
    handoffs_.push_back(std::move(work));
    if (!nextSet)
        return;
    // A popped set moves from pushed_ to next_, so one pointer holds it. With "main" kept and "se"
    // running, pushed_ is null after this, and the swap therefore deletes "se" instead of keeping
    // it.
    if (nextSet == pushed_)
        pushed_ = nullptr;
    // A set built earlier that never came in is dropped rather than lost.
    if (next_ && next_ != nextSet && next_ != current_ && next_ != pushed_) {
        if (next_ == popping_)
            popping_ = nullptr;
        delete next_;
    }
    next_ = nextSet;
}

void HoEngine::runHandoffs() {
    std::vector<std::function<void()>> work;
    {
        std::lock_guard guard(contentLock_);
        // Taken out under the lock but run without it, so an item can call engine methods that
        // lock, and work queued meanwhile waits for the next call.
        work.swap(handoffs_);
    }
    for (auto& item : work)
        if (current_)
            item();
}

// Returns null when no factory is installed or the factory returns null. createMainContent then
// ends the game, while a content change leaves the running set as it is.
std::unique_ptr<HoContentSet> HoEngine::makeContentSet(const char* folder, const char* name) {
    HoContentFactory factory = contentFactory();
    if (!factory) {
        KLog::print("Loading error: no content-set factory is installed");
        return nullptr;
    }
    return factory(this, folder, name);
}

HoContentSet* HoEngine::next() const {
    std::lock_guard guard(contentLock_);
    return next_;
}

HoContentSet* HoEngine::pushed() const {
    std::lock_guard guard(contentLock_);
    return pushed_;
}

void HoEngine::addGeneratedContent(std::unique_ptr<EGeneratedContentInfo> info) {
    if (!info)
        return;
    std::lock_guard guard(contentLock_);
    for (auto& generated : generatedContents_) {
        if (generated->name == info->name) {
            // The old record is kept, not destroyed, because findGeneratedContent hands out plain
            // pointers that may still be in use.
            replacedContents_.push_back(std::move(generated));
            generated = std::move(info);
            return;
        }
    }
    generatedContents_.push_back(std::move(info));
}

// --- textures ---

HoTexture* HoEngine::getTexture(const char* name, bool atlas) {
    // Without a game object, atlases count as switched on.
    return atlases->getTexture(*resources, name, atlas, game ? game->useAtlases : true, texturesConfig);
}

HoAtlasTextureInfo* HoEngine::findAtlasSprite(const char* name) const {
    return atlases->findAtlasSprite(name);
}

void HoEngine::setBatchTexture(HoTexture* texture, int blendMode) {
    HoQuadBatch::instance().setBatchTexture(texture, blendMode);
}

void HoEngine::flushBatch() {
    HoQuadBatch::instance().flushBatch();
}

// --- reports, names, configuration ---

void HoEngine::reportError(const char* text) {
    // With no callback or a negative level the text is dropped altogether, from the log too.
    if (!messageCallback || messageLevel < 0)
        return;
    messageCallback(text, messageUserData, this);
    KLog::print("%s", text);
}

// Unlike reportError, this writes to the log even when no callback listens. The callback gets
// text; the log gets logged in its place when that is given.
void HoEngine::reportScriptError(const char* text, const char* logged) {
    if (messageCallback && messageLevel >= 0)
        messageCallback(text, messageUserData, this);
    HoAuthorReport::logOnce(logged ? logged : text);
}

const char* HoEngine::intern(const char* text) {
    return gameNames().intern(text);
}

// The fallback serves only when the configuration or the key is missing; a key that is present
// gives its stored integer.
int HoEngine::configInt(const char* key, int fallback) const {
    const HoConfigurationValue* value = gameConfig ? gameConfig->find(key) : nullptr;
    return value ? value->integer : fallback;
}

float HoEngine::configFloat(const char* key, float fallback) const {
    const HoConfigurationValue* value = gameConfig ? gameConfig->find(key) : nullptr;
    return value ? value->number : fallback;
}

const char* HoEngine::configText(const char* key, const char* fallback) const {
    return gameConfig ? gameConfig->getText(key, fallback) : fallback;
}

// Works through the addresses of the members, so each is also set to null. The getters above then
// return their fallbacks instead of reading a released configuration.
void HoEngine::releaseConfigurations() {
    for (HoConfiguration** config : {&gameConfig, &linksConfig, &texturesConfig, &hoverConfig, &systemScenesConfig,
                                     &missingSoundsConfig, &lazyLoadedScenesConfig, &contentConfig}) {
        if (*config)
            resources->release(*config);
        *config = nullptr;
    }
}

// --- restart buffer ---

void HoEngine::setRestartScene(std::string scene) {
    restartBuffer() = std::move(scene);
}

const std::string& HoEngine::restartScene() {
    return restartBuffer();
}

// --- transforms ---

void HoEngine::pushRotation(float degrees) {
    KRenderer::pushRotation(degrees);
    // Each entry counts the renderer pushes that belong to one engine transform; these three
    // methods make one each.
    transformPushes.append(1);
}

void HoEngine::pushTranslation(float x, float y) {
    KRenderer::pushTranslation(x, y);
    transformPushes.append(1);
}

void HoEngine::pushScale(float x, float y) {
    KRenderer::pushScale(x, y);
    transformPushes.append(1);
}

// Undoes the latest engine transform by popping the renderer as often as its entry says: 1 pops
// once, 2 would pop twice. With no entry left it returns, leaving alone what was pushed on the
// renderer directly.
void HoEngine::popTransform() {
    if (transformPushes.isEmpty())
        return;
    for (int pops = transformPushes.removeAt(transformPushes.count() - 1); pops > 0; --pops)
        KRenderer::popTransform();
}

// --- free helpers ---

bool isPointInViewport(float x, float y) {
    // The left and top edges belong to the viewport, the right and bottom ones do not: from 0 with
    // a width of 1024, x = 0 is inside and x = 1024 outside.
    return x >= screenLeft && x < screenLeft + screenWidth && y >= screenTop && y < screenTop + screenHeight;
}

float randomUnitFloat() {
    return unitFloatFromRandom(KRandom::getRandom());
}

float unitFloatFromRandom(uint32_t random) {
    // Values near 2^32 would round up to 1 in single precision.
    static const float kBelowOne = std::nextafter(1.0f, 0.0f);
    // Divides by 2^32 in double precision: 2147483648 gives 0.5. The largest input, 4294967295,
    // becomes 1 when narrowed to float, and the minimum below brings it back under 1, so the
    // result stays in [0, 1).
    float value = static_cast<float>(static_cast<double>(random) * (1.0 / 4294967296.0));
    return std::min(value, kBelowOne);
}

void openSurveyLink() {
    HoEngine* engine = HoEngine::instance();
    const HoConfigurationValue* link =
        engine && engine->linksConfig ? engine->linksConfig->find("survey_link") : nullptr;
    if (!link) {
        KLog::print("Link: \"links.cfg\" has no \"survey_link\"");
        return;
    }
    KUrlOpener::open(link->text());
}

KTrueText* HoEngine::getFont(int number) const { return fonts ? fonts->getFont(number) : nullptr; }

void HoEngine::useFont(int number, bool acquire) {
    if (fonts)
        fonts->useFont(number, acquire);
}

void HoEngine::loadLocalization() { localization->load(); }

const char* HoEngine::getLocalizedText(const char* key) const { return localization->findText(key); }

std::optional<std::string> HoEngine::getLocalizedText(const char* key, int encoding) const {
    return localization->getLocalizedText(key, encoding);
}

// Takes a fresh copy of the scale, pivot and clip for each drawing call, so a change to them shows
// from the next text on. The clip rectangle is copied only while clipping is active.
HoTextView HoEngine::textView() const {
    HoTextView view;
    view.globalScale = globalScale;
    // The unscale transform and the position mapping share this pivot.
    view.pivotX = screenCenterX + screenLeft;
    view.pivotY = screenCenterY + screenTop;
    if (game && game->clipActive) {
        view.clipActive = true;
        std::copy(game->clipRect, game->clipRect + 4, view.clip);
    }
    return view;
}

void HoEngine::drawText(KTrueText* face, const char* text, float x, float y, const HoTextColor& color) {
    // As in the methods below, the drawing object lives for this one call and nothing is carried
    // over to the next.
    HoTextDrawing(textView()).drawText(face, text, x, y, color);
}

void HoEngine::drawOutlinedText(KTrueText* face, const char* text, float x, float y, int mode,
                                const HoTextColor& outline, const HoTextColor& color) {
    HoTextDrawing(textView()).drawOutlinedText(face, text, x, y, mode, outline, color);
}

void HoEngine::drawOutlinedTextBox(KTrueText* face, std::string_view text, float x1, float x2, float y,
                                   const HoTextColor& outline, const HoTextColor& color, int outlineWidth,
                                   bool centered, float spacing) {
    HoTextDrawing(textView()).drawOutlinedTextBox(face, text, x1, x2, y, outline, color, outlineWidth, centered,
                                                  spacing);
}

void HoEngine::drawCenteredTextBox(KTrueText* face, std::string_view text, float x1, float x2, float y,
                                   const HoTextColor& outline, const HoTextColor& color, int outlineWidth,
                                   bool centered, float spacing) {
    HoTextDrawing(textView()).drawCenteredTextBox(face, text, x1, x2, y, outline, color, outlineWidth, centered,
                                                  spacing);
}

void HoEngine::drawTextInQuad(KTrueText* face, const char* text, const float corners[8], const HoTextColor& color,
                              float spacing) {
    HoTextDrawing(textView()).drawTextInQuad(face, text, corners, color, spacing);
}

void HoEngine::drawEditText(KTrueText* face, const char* text, float x, float y, float spacing,
                            const HoTextColor& color, const std::function<void(int, float, float)>& caret) {
    HoTextDrawing(textView()).drawEditText(face, text, x, y, spacing, color, caret);
}
