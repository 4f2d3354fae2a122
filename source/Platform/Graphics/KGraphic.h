#pragma once

#include "Platform/Images/KImage.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Blend presets of skeletal drawing: normal alpha, additive, erase.
enum KBlendPreset { K_PRESET_NORMAL = 0, K_PRESET_ADDITIVE = 1, K_PRESET_ERASE = 2 };

// A picture on the GPU, and the drawing operations that use it.
//
// Pixels are 32-bit words 0xAARRGGBB. Source coordinates are in the picture's pixels, destination
// coordinates in game units (y down); quads list their corners top-left, top-right, bottom-right,
// bottom-left. A graphic loaded or made on a thread without the GL context decodes there and is
// uploaded on the main thread at the next frame start, or when it is first drawn, whichever
// comes first. Drawing is main-thread only.
class KGraphic {
public:
    KGraphic();
    ~KGraphic();
    KGraphic(const KGraphic&) = delete;
    KGraphic& operator=(const KGraphic&) = delete;

    // Loads an image through the file layer (PNG, JPEG, TGA, BMP, GIF, DDS, PVR, BID); why a file
    // that is there is no picture goes to problem when given, else to the log (decodeImage).
    bool loadPicture(const std::string& name, std::string* problem = nullptr);
    bool loadPictureFromMemory(const unsigned char* data, size_t size, const std::string& name);
    // Makes (or, at the same size, refreshes) the picture from width x height pixels. Without
    // alpha the pixels count as opaque.
    bool makePictureFromArray(const uint32_t* pixels, int width, int height, bool hasAlpha);
    bool makePicture(KImage&& image);
    // A picture that can be drawn into (with its own stencil); it starts transparent black.
    bool makeRenderTarget(int width, int height);
    // Drawing goes into this render target until endRenderToTarget (targets nest).
    bool beginRenderToTarget();
    void endRenderToTarget();
    bool isRenderTarget() const { return framebuffer_ != 0; }
    // GL keeps render target contents; nothing is ever lost.
    bool isRenderTargetLost() const { return false; }
    void freePicture();

    bool isLoaded() const { return width_ > 0 && height_ > 0; }
    float getWidth() const { return float(width_); }
    float getHeight() const { return float(height_); }

    // Linear (true) or nearest (false, the default) filtering.
    void setSmooth(bool smooth);
    // Clamped (true) or repeating (false, the default) addressing.
    void setClamp(bool clamp);
    // The picture's pixels, top row first.
    bool readPixels(std::vector<uint32_t>& out);

    // Drawing colour (and alpha) of the direct draws below.
    void setColor(float r, float g, float b, float a);
    // Blend modes of textures: 1 erase by alpha, 2 additive, 3 destination-colour blend,
    // anything else normal alpha blending.
    void setBlendMode(int mode);
    void setBlendPreset(int preset); // KBlendPreset; other values leave the blending as it is
    void setBlendFactors(int source, int destination); // KBlendFactor values
    int getBlendSource() const { return blendSrc_; }
    int getBlendDestination() const { return blendDst_; }

    // Source rectangle (x1, y1)-(x2, y2) drawn at its own size with its top-left at (dx, dy).
    void blit(float sx1, float sy1, float sx2, float sy2, float dx, float dy);
    // Source rectangle stretched into the destination rectangle.
    void stretchBlit(float sx1, float sy1, float sx2, float sy2, float dx1, float dy1, float dx2, float dy2);
    // Four source corners (x, y pairs) onto four destination corners; one colour or one per corner
    // (r, g, b, a for each corner, in corner order).
    void drawQuad(const float source[8], const float destination[8]);
    void drawQuad(const float source[8], const float destination[8], const float colors[16]);
    // Textured triangle fan: `count` texture points and screen points (x, y pairs).
    void drawFan(const float* texturePoints, const float* screenPoints, int count);
    // Triangle list of x, y, u, v vertices (u, v in pixels); vertexCount = 3 x triangleCount.
    void drawTriangles(const float* vertices, int vertexCount, int triangleCount);
    // The same with a mask: the colour of this picture, its alpha times the mask's alpha at the
    // mask points (in the mask's pixels).
    void drawMaskedFan(KGraphic* mask, const float* texturePoints, const float* maskPoints,
                       const float* screenPoints, int count);
    void drawMaskedQuad(KGraphic* mask, const float source[8], const float maskPoints[8], const float destination[8]);
    void drawMaskedTriangles(KGraphic* mask, const float* maskPoints, const float* vertices, int vertexCount,
                             int triangleCount);
    // Solid fills in the given colour with this graphic's blending.
    void fillRect(float x1, float y1, float x2, float y2, float r, float g, float b, float a);
    void fillQuad(const float corners[8], float r, float g, float b, float a);

    // Uploads every graphic decoded on another thread (main thread, at frame start).
    static void processPendingUploads();

    // Used by the batch: uploads a pending picture and returns the GL texture (0 when empty).
    unsigned prepareTexture();
    uint32_t packedColor() const { return color_; }

private:
    bool upload(const KImage& image);
    bool uploadPixels(const uint32_t* pixels, int width, int height);
    void applySampling();
    void queueUpload(std::unique_ptr<KImage> image);
    void dropPending();
    void releaseGpu();

    unsigned texture_ = 0;
    unsigned framebuffer_ = 0;
    unsigned stencil_ = 0;
    int width_ = 0;
    int height_ = 0;
    int textureWidth_ = 0;
    int textureHeight_ = 0;
    bool smooth_ = false;
    bool clamp_ = false;
    bool samplingDirty_ = false;
    int blendSrc_ = 4;
    int blendDst_ = 5;
    uint32_t color_ = 0xFFFFFFFF;
    std::unique_ptr<KImage> pending_; // guarded by the upload lock
};
