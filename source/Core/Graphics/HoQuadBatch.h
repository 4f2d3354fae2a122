#pragma once

#include "Platform/Graphics/KBatch.h"

class HoTexture;
class KGraphic;

// The engine's quad batch (1024 quads): textures made current in turn, consecutive quads of one
// graphic and blend mode drawn together. Main thread only.
class HoQuadBatch {
public:
    static HoQuadBatch& instance();

    // Nothing without a graphic, or when that graphic is current with the same blend mode;
    // otherwise ends the open batch, sets the texture's blend mode and begins one on its graphic.
    void setBatchTexture(HoTexture* texture, int blendMode);
    // Ends the open batch and forgets the current texture.
    void flushBatch();
    // A graphic about to be deleted stops being current.
    void forgetGraphic(const KGraphic* graphic) {
        if (graphic && graphic == graphic_)
            flushBatch();
    }

    void setColor(float r, float g, float b, float a) { batch_.setColor(r, g, b, a); }
    void drawQuad(const float sourceQuad[8], const float quad[8]) { batch_.drawQuad(sourceQuad, quad); }
    // One colour per corner (r, g, b, a each) in place of the batch colour.
    void drawColoredQuad(const float sourceQuad[8], const float quad[8], const float colors[16]) {
        batch_.drawQuad(sourceQuad, quad, colors);
    }
    KGraphic* currentGraphic() const { return graphic_; }

private:
    KBatch batch_{1024};
    KGraphic* graphic_ = nullptr;
    int blendMode_ = 0;
};
