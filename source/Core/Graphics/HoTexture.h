#pragma once

#include "Core/Resources/HoResource.h"

#include <memory>

class KGraphic;

// A plain texture: one image file in a kit graphic (resource type 1). An atlas sprite
// (HoAtlasTexture) derives from it and maps its coordinates into its page.
//
// Source rectangles are left, top, right, bottom in the image's pixels; quads are four corners
// (x, y pairs) top-left, top-right, bottom-right, bottom-left.
class HoTexture : public HoResource {
public:
    HoTexture();
    ~HoTexture() override;

    void release() override;
    void load(HoResourceManager& manager) override;
    void unload(HoResourceManager& manager) override;

    // Maps a source rectangle and destination quad into page space; false when nothing is to be
    // drawn. Plain textures leave both unchanged.
    virtual bool mapSourceRect(float source[4], float quad[8]);
    // Adds one quad to the engine's quad batch; the caller made the texture current first
    // (HoQuadBatch::setBatchTexture). The source quad's corners are in the image's pixels.
    virtual void drawBatched(const float sourceQuad[8], const float quad[8]);
    // The source rectangle stretched into the destination rectangle, drawn at once.
    virtual void blit(float sx1, float sy1, float sx2, float sy2, float dx1, float dy1, float dx2, float dy2);

    // The graphic's blending: 1 erase by alpha, 2 additive, 3 destination-colour, else normal.
    void setBlendMode(int mode);
    // The first data line that names this picture (an interned file name and its line), where a
    // file that is no picture is told; without one it is told in the picture's own name.
    void noteNamedAt(const char* file, int line);

    KGraphic* graphic = nullptr; // owned by a plain texture; the page's for an atlas sprite
    float width = 0;
    float height = 0;

protected:
    std::unique_ptr<KGraphic> owned_;
    const char* namedIn_ = nullptr;
    int namedLine_ = 0;
};
