#pragma once

#include "Core/Graphics/HoTexture.h"

struct HoAtlasTextureInfo;

// An atlas sprite (resource type 6): stands for the untrimmed image, drawn from its atlas page.
// Callers address it in the untrimmed image's pixels; it maps their source rectangle into the
// page and moves the destination quad's edges in so that the trimmed margins are not drawn.
class HoAtlasTexture : public HoTexture {
public:
    void release() override;
    int getReloadMode(HoResourceManager&) override { return kReloadAlways; }
    void load(HoResourceManager& manager) override;
    void unload(HoResourceManager& manager) override;
    bool mapSourceRect(float source[4], float quad[8]) override;
    void drawBatched(const float sourceQuad[8], const float quad[8]) override;
    void blit(float sx1, float sy1, float sx2, float sy2, float dx1, float dy1, float dx2, float dy2) override;

    HoAtlasTextureInfo* sprite = nullptr;
    HoTexture* pageTexture = nullptr; // referenced while loaded
    int pageX = 0;
    int pageY = 0;
};
