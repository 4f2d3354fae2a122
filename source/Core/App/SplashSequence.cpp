/*
 * Shows the splash pictures in turn, each fading in from black, holding and fading out. start
 * loads the first picture available; each call of frame then advances the time, draws, and moves
 * on when the picture's time is up, until isFinished. The window keeps a fixed aspect ratio
 * meanwhile, and the destructor puts the player's option back.
 */
#include "Core/App/SplashSequence.h"

#include "Core/App/HoGame.h"
#include "Core/App/HoScreen.h"
#include "Platform/System/KInput.h"
#include "Platform/System/KWindow.h"

#include <algorithm>

SplashSequence::SplashSequence(HoGame& game, std::unique_ptr<SplashCanvas> canvas)
    : game_(game), canvas_(std::move(canvas)) {}

SplashSequence::~SplashSequence() {
    if (KWindow* window = game_.getWindow())
        window->setFixedAspectRatio(HoGameOptions::wholeValue(game_.options.fixed_aspect_ratio) != 0);
}

const char* SplashSequence::imageName(int index, bool hd) {
    static const char* const sd[kImageCount] = {"splash/splash.png", "data/splash/nuv.png", "data/splash/Vellmoor.png",
                                                "data/splash/CorvaneLogoStatic.png"};
    static const char* const hdList[kImageCount] = {"splash/splash.png", "data/splash/nuv_hd.png",
                                                    "data/splash/Vellmoor.png", "data/splash/CorvaneLogoStatic.png"};
    if (index < 0 || index >= kImageCount)
        return nullptr;
    return hd ? hdList[index] : sd[index];
}

void SplashSequence::start() {
    elapsed_ = 0;
    hd_ = game_.settings.HDResolution && HoGameOptions::wholeValue(game_.options.hd_graphics) >= 1;
    if (KWindow* window = game_.getWindow())
        window->setFixedAspectRatio(true);
    loadFromIndex();
}

bool SplashSequence::loadFromIndex() {
    // Passes over pictures that fail to load. index_ stays on the loaded one, or ends at
    // kImageCount, which isFinished tests.
    for (; index_ < kImageCount; ++index_)
        if (canvas_ && canvas_->load(imageName(index_, hd_)))
            return true;
    return false;
}

bool SplashSequence::isFinished() const {
    return !canvas_ || (!canvas_->isLoaded() && index_ >= kImageCount);
}

void SplashSequence::frame() {
    KWindow* window = game_.getWindow();
    if (window) {
        if (index_ == 1)
            window->setClearColor(0, 53 / 255.0f, 101 / 255.0f, 1);
        window->setWorldView(0, 0, 0, 1, true);
    }
    // The small step keeps the time moving when a frame reports no length.
    elapsed_ += game_.frameMilliseconds > 0 ? game_.frameMilliseconds : 0.01;
    // A click while the picture holds jumps to its fade-out; during either fade it changes
    // nothing.
    if (KInput::isLeftDown() && elapsed_ > kFadeInEnd && elapsed_ < kHoldEnd)
        elapsed_ = kHoldEnd;

    if (canvas_ && canvas_->isLoaded()) {
        float width = canvas_->width();
        float height = canvas_->height();
        if (width > 0 && height > 0) {
            // The smaller ratio keeps the whole picture visible: 1000x500 on a 2048x1536 screen
            // scales by 2.048 to 2048x1024, placed 256 down.
            float scale = std::min(screenWidth / width, screenHeight / height);
            canvas_->drawImage((screenWidth - width * scale) / 2, (screenHeight - height * scale) / 2, width * scale,
                               height * scale);
        }
        double shown = 1;
        // At 250 ms shown is 0.25, so black covers the picture with alpha 0.75.
        if (elapsed_ < kFadeInEnd)
            shown = elapsed_ * 0.001;
        else if (elapsed_ > kHoldEnd)
            shown = std::max(0.0, (kImageEnd - elapsed_) * 0.001);
        if (shown < 1)
            canvas_->fillBlack(0, 0, screenWidth, screenHeight, static_cast<float>(1 - shown));
    }

    // After the last picture index_ equals kImageCount, which keeps later frames out of this
    // block.
    if (elapsed_ >= kImageEnd && index_ < kImageCount) {
        if (canvas_)
            canvas_->unload();
        ++index_;
        if (loadFromIndex())
            elapsed_ = 0;
    }
}
