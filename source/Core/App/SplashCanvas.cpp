/*
 * Draws the splash pictures through KGraphic. The canvas holds one picture at most: load replaces
 * it and unload drops it. A null graphic_ means nothing is loaded, and then the sizes are 0 and
 * drawing does nothing.
 */
#include "Core/App/SplashSequence.h"

#include "Platform/Graphics/KGraphic.h"
#include "Platform/Files/KResource.h"

namespace {

class GraphicCanvas : public SplashCanvas {
public:
    bool load(const char* name) override {
        // Dropped before the checks, so a failed load leaves the canvas empty instead of still
        // showing the previous picture.
        graphic_.reset();
        if (!KResource::exists(name)) // missing pictures are skipped without a word
            return false;
        graphic_ = std::make_unique<KGraphic>();
        if (!graphic_->loadPicture(name)) {
            graphic_.reset();
            return false;
        }
        graphic_->setSmooth(true);
        graphic_->setClamp(true);
        return true;
    }
    void unload() override { graphic_.reset(); }
    bool isLoaded() const override { return graphic_ != nullptr; }
    float width() const override { return graphic_ ? graphic_->getWidth() : 0; }
    float height() const override { return graphic_ ? graphic_->getHeight() : 0; }
    void drawImage(float x, float y, float width, float height) override {
        if (!graphic_)
            return;
        graphic_->setColor(1, 1, 1, 1);
        graphic_->stretchBlit(0, 0, graphic_->getWidth(), graphic_->getHeight(), x, y, x + width, y + height);
    }
    void fillBlack(float x1, float y1, float x2, float y2, float alpha) override {
        // The fill goes through the picture's own graphic, so it needs a loaded picture.
        if (graphic_)
            graphic_->fillRect(x1, y1, x2, y2, 0, 0, 0, alpha);
    }

private:
    std::unique_ptr<KGraphic> graphic_;
};

} // namespace

std::unique_ptr<SplashCanvas> makeSplashCanvas() {
    return std::make_unique<GraphicCanvas>();
}
