#pragma once

#include "Platform/Graphics/KGraphic.h"
#include "SceneObjects/Renderables/HoRenderable.h"

#include <memory>

// An image drawn at run time ("render"): a graphic of its own that serves as a render target,
// from which the element shows the rectangle (sourceX, sourceY, width, height). It comes from
// the scene's pool and owns its graphic. After release and a new acquire the graphic is a fresh,
// empty one until something is rendered into it again.
class HoCustomImage : public HoRenderable {
public:
    HoCustomImage();
    ~HoCustomImage() override;

    HoTexture* getTexture() override { return nullptr; }
    KGraphic* getGraphic() override { return graphic.get(); }
    // (0, 0, width, height) at any time.
    void getFrameRect(int32_t time, float rect[4]) override;
    bool getLoopTime(int32_t time, int32_t& wrapped) override;
    void acquire() override;
    void release() override;
    // One textured quad: the source corners moved by (sourceX, sourceY), in the element's colour
    // and alpha (a null element keeps the graphic's colour).
    void draw(ESceneElement* element, float alpha, const float source[8], const float destination[8]) override;
    void collectFiles(EArray<const char*>&) override {}

    std::unique_ptr<KGraphic> graphic; // null after release
    float sourceX = 0, sourceY = 0;
    float width = 0, height = 0;
};
