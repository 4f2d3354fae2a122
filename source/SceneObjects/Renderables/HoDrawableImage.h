#pragma once

#include "Platform/Graphics/KGraphic.h"
#include "SceneObjects/Renderables/HoRenderable.h"

#include <cstdint>
#include <memory>
#include <vector>

// A paintable copy of an element's image ("draw_init"): the image's pixels captured into memory
// and shown from a graphic of its own, whose alpha an eraser lowers inside a soft circle and
// restore brings back. It comes from the scene's pool and owns its graphic and buffers;
// `source` is borrowed (an element of the same scene, which outlives the pool's objects).
//
// release drops the pixels and the graphic but keeps source, name and sourceType, so the next
// acquire captures the whole image again. A capture that finds nothing leaves it empty: no
// graphic, nothing drawn, erase and restore do nothing, totalAlpha 0.
class HoDrawableImage : public HoRenderable {
public:
    HoDrawableImage() : HoRenderable(kRenderableDrawableImage) {}
    ~HoDrawableImage() override;

    HoTexture* getTexture() override { return nullptr; }
    KGraphic* getGraphic() override { return graphic.get(); }
    // The whole captured image.
    void getFrameRect(int32_t time, float rect[4]) override;
    bool getLoopTime(int32_t time, int32_t& wrapped) override;
    // Uploads the pixels when they are held, else captures again from source.
    void acquire() override;
    void release() override;
    // The whole image stretched over the element's unrotated rectangle ("abs_x", "abs_y", "w",
    // "h") in its colour at its "alpha" times alpha (which already holds that alpha once). The
    // quads are not used.
    void draw(ESceneElement* element, float alpha, const float source[8], const float destination[8]) override;
    void collectFiles(EArray<const char*>& files) override;

    // Copies the element's image (an atlas sprite's region or a plain texture's file) into
    // pixels and alphaMask and makes the graphic. Held pixels are only uploaded again.
    void capture(ESceneElement* element);
    // Every pixel gets its captured alpha back; totalAlpha is counted again.
    void restore();
    // Lowers alpha inside a circle: x, y and radius in the element's units from its top-left
    // corner; strength 0..255 (else 255) at the centre, kept out to radius x hardness (0..1,
    // else 1) and falling linearly to 0 at the rim. No alpha goes below 0.
    void erase(float x, float y, float radius, float strength, float hardness);

    std::unique_ptr<KGraphic> graphic; // null when nothing is captured or after release
    bool changed = false;               // pixels changed since the last upload
    ESceneElement* source = nullptr;    // the captured element; null before capture
    std::vector<uint32_t> pixels;       // width x height, 0xAARRGGBB
    std::vector<uint8_t> alphaMask;     // the alpha of each pixel as captured
    uint32_t width = 0;
    uint32_t height = 0;
    int32_t sourceType = 0; // resource type of the captured texture (1 plain, 6 atlas sprite)
    uint32_t totalAlpha = 0; // sum of the alpha bytes of pixels

private:
    void upload();
    void clearImage();
};
