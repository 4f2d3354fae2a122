#include "Core/SplashSequence.h"

namespace {

// Until pictures can be drawn, no splash picture loads and the sequence ends at once.
class NoPictureCanvas : public SplashCanvas {
public:
    bool load(const char*) override { return false; }
    void unload() override {}
    bool isLoaded() const override { return false; }
    float width() const override { return 0; }
    float height() const override { return 0; }
    void drawImage(float, float, float, float) override {}
    void fillBlack(float, float, float, float, float) override {}
};

} // namespace

std::unique_ptr<SplashCanvas> makeSplashCanvas() { return std::make_unique<NoPictureCanvas>(); }
