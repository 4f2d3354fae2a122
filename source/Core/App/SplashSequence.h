#pragma once

#include <memory>

class HoGame;

// Where the splash draws: one picture at a time, and a black veil for the fades.
// Coordinates are design units.
class SplashCanvas {
public:
    virtual ~SplashCanvas() = default;
    // Loads the picture (smooth filtering, clamped edges); false when it cannot.
    virtual bool load(const char* name) = 0;
    virtual void unload() = 0;
    virtual bool isLoaded() const = 0;
    virtual float width() const = 0;
    virtual float height() const = 0;
    virtual void drawImage(float x, float y, float width, float height) = 0;
    virtual void fillBlack(float x1, float y1, float x2, float y2, float alpha) = 0;
};

// The platform's canvas for the splash.
std::unique_ptr<SplashCanvas> makeSplashCanvas();

// Up to four still pictures before the engine exists, each faded in from black (1 s), held
// (2 s, cut short by a held primary button) and faded out (1 s); pictures that cannot be
// loaded are skipped. The window keeps the game's proportions while they show, whatever the
// option (a picture is never stretched), and follows the option again once the splash goes.
class SplashSequence {
public:
    static constexpr int kImageCount = 4;
    static constexpr double kFadeInEnd = 1000;
    static constexpr double kHoldEnd = 3000;
    static constexpr double kImageEnd = 4000;

    explicit SplashSequence(HoGame& game, std::unique_ptr<SplashCanvas> canvas = makeSplashCanvas());
    ~SplashSequence();
    SplashSequence(const SplashSequence&) = delete;
    SplashSequence& operator=(const SplashSequence&) = delete;

    // Picks the SD or HD list and loads the first picture that loads; letterboxes the window.
    void start();
    // Draws one frame and advances the time.
    void frame();
    // The last picture is over and no further one could be loaded.
    bool isFinished() const;

    double getElapsed() const { return elapsed_; }
    int getIndex() const { return index_; }
    static const char* imageName(int index, bool hd);

private:
    bool loadFromIndex();

    HoGame& game_;
    std::unique_ptr<SplashCanvas> canvas_;
    double elapsed_ = 0;
    int index_ = 0;
    bool hd_ = false;
};
