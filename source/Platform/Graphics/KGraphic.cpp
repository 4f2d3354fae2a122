/*
 * Uploads pixels to GL textures and turns draw requests into vertices and indices in the shared
 * render queue. Pixels that arrive on a thread without a GL context wait in pending_, listed under
 * one lock, until processPendingUploads or the first prepareTexture uploads them. The draws follow
 * one path: get the textures, append room to the queue for a state, fill and transform the
 * vertices, write the indices. Code that changes a texture flushes the queue first, so queued
 * draws still see the old contents, and then makes the renderer forget its bound texture.
 */
#include "Platform/Graphics/KGraphic.h"

#include "Platform/System/KLog.h"
#include "Platform/Graphics/KRenderer.h"
#include "Platform/Graphics/RenderQueue.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <mutex>

namespace {

// One lock guards both the list below and the pending_ of every graphic. As a function-local
// static it exists from the first call, whatever the order of static construction.
std::mutex& uploadLock() {
    static std::mutex m;
    return m;
}

// Graphics whose pixels wait for the main thread.
std::vector<KGraphic*>& pendingGraphics() {
    static std::vector<KGraphic*> list;
    return list;
}

// Captures blending and shader at the moment of the draw, so later changes to the graphic touch
// only later draws. Two draws can share a GPU call only when their states match. An opaque white
// colour leaves tinted off, which lets the renderer pick its cheaper program.
render::State stateOf(KGraphic& graphic, unsigned texture, unsigned mask = 0) {
    render::State s;
    s.texture = texture;
    s.mask = mask;
    s.blendSrc = graphic.getBlendSource();
    s.blendDst = graphic.getBlendDestination();
    s.shader = KRenderer::getPixelShader();
    s.premultiplied = graphic.isRenderTarget();
    s.tinted = graphic.packedColor() != 0xFFFFFFFFu;
    return s;
}

// The mask coordinates start at zero; masked draws fill them in with setMaskCoord, which must
// therefore come after this call.
void setVertex(render::Vertex& v, float x, float y, float u, float tv, uint32_t color) {
    v.x = x;
    v.y = y;
    v.u = u;
    v.v = tv;
    v.color = color;
    v.mu = 0;
    v.mv = 0;
}

// The textures of a draw, uploading pending pictures; false when there is nothing to draw.
bool drawTextures(KGraphic& graphic, KGraphic* mask, const float* maskPoints, unsigned& texture, unsigned& maskTexture) {
    // Both textures are prepared before the caller appends to the queue, because an upload flushes
    // the queue and would leave appended pointers stale.
    maskTexture = 0;
    if (mask) {
        maskTexture = mask->prepareTexture();
        if (!maskTexture || !maskPoints)
            return false;
    }
    texture = graphic.prepareTexture();
    return texture != 0;
}

// Mask points are in mask pixels: x = 32 in a mask 128 wide gives mu = 0.25.
void setMaskCoord(render::Vertex& v, const KGraphic& mask, const float* point) {
    v.mu = point[0] / mask.getWidth();
    v.mv = point[1] / mask.getHeight();
}

// Writes (count - 2) * 3 indices, the number the callers reserve. With base 10 and count 5 the
// triangles are 10 11 12, 10 12 13 and 10 13 14.
void fanIndices(uint32_t* indices, uint32_t base, int count) {
    if (count == 4) {
        render::quadIndices(indices, base);
        return;
    }
    for (int i = 1; i + 1 < count; ++i) {
        *indices++ = base;
        *indices++ = base + uint32_t(i);
        *indices++ = base + uint32_t(i + 1);
    }
}

} // namespace

KGraphic::KGraphic() = default;

KGraphic::~KGraphic() { freePicture(); }

bool KGraphic::loadPicture(const std::string& name, std::string* problem) {
    KImage image;
    if (!loadImageFile(name, image, problem)) {
        // A failed load empties the graphic, so it does not go on showing its previous picture.
        freePicture();
        return false;
    }
    return makePicture(std::move(image));
}

bool KGraphic::loadPictureFromMemory(const unsigned char* data, size_t size, const std::string& name) {
    KImage image;
    if (!decodeImage(data, size, name, image)) {
        freePicture();
        return false;
    }
    return makePicture(std::move(image));
}

// Bad arguments are refused before anything is touched, so the old picture survives here, unlike
// after a failed load.
bool KGraphic::makePictureFromArray(const uint32_t* pixels, int width, int height, bool hasAlpha) {
    if (!pixels || width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide) {
        KLog::print("Graphic: cannot make a %d x %d picture", width, height);
        return false;
    }
    const size_t count = size_t(width) * height;
    if (render::hasContext()) {
        // On the main thread the pixels go straight to the GPU (through a reused buffer when the
        // alpha must be set), so a clip's frames cost no allocation.
        const uint32_t* source = pixels;
        if (!hasAlpha) {
            // Static, so its memory carries over from call to call; it is reached only with a GL
            // context current.
            static std::vector<uint32_t> opaque;
            opaque.assign(pixels, pixels + count);
            // Only the top byte changes: 0x00123456 becomes 0xFF123456.
            for (auto& p : opaque)
                p |= 0xFF000000u;
            source = opaque.data();
        }
        // Older pixels still waiting from another thread would otherwise be uploaded later, over
        // these newer ones.
        dropPending();
        return uploadPixels(source, width, height);
    }
    KImage image;
    image.width = width;
    image.height = height;
    image.pixels.assign(pixels, pixels + count);
    if (!hasAlpha)
        for (auto& p : image.pixels)
            p |= 0xFF000000u;
    return makePicture(std::move(image));
}

// The pixel count must match the stated size, since GL reads width x height words from the buffer
// without knowing its length.
bool KGraphic::makePicture(KImage&& image) {
    if (image.empty() || image.pixels.size() != size_t(image.width) * image.height)
        return false;
    if (!render::hasContext()) {
        // Not the main thread: keep the pixels for the main thread to upload.
        width_ = image.width;
        // The size is set before any texture exists, so isLoaded and getWidth answer at once on
        // the loading thread.
        height_ = image.height;
        queueUpload(std::make_unique<KImage>(std::move(image)));
        return true;
    }
    dropPending();
    return upload(image);
}

// A graphic is in the list exactly while pending_ is set. A second picture that arrives before the
// upload replaces the first and adds no second entry.
void KGraphic::queueUpload(std::unique_ptr<KImage> image) {
    std::lock_guard<std::mutex> guard(uploadLock());
    if (!pending_)
        pendingGraphics().push_back(this);
    pending_ = std::move(image);
}

// The destructor gets here through freePicture, which keeps pointers to destroyed graphics out of
// the list.
void KGraphic::dropPending() {
    std::lock_guard<std::mutex> guard(uploadLock());
    if (!pending_)
        return;
    pending_.reset();
    auto& list = pendingGraphics();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

// The lock is held during the uploads and is not recursive, so nothing that upload calls may take
// it. The list is cleared after the loop because the loop is still walking it.
void KGraphic::processPendingUploads() {
    if (!render::hasContext())
        return;
    std::lock_guard<std::mutex> guard(uploadLock());
    for (KGraphic* graphic : pendingGraphics()) {
        std::unique_ptr<KImage> image = std::move(graphic->pending_);
        if (image)
            graphic->upload(*image);
    }
    pendingGraphics().clear();
}

// Called before each textured draw. It takes over any waiting pixels, leaves the list so that the
// next frame start does not visit this graphic for them, and catches up on filter changes made
// without a context.
unsigned KGraphic::prepareTexture() {
    {
        std::lock_guard<std::mutex> guard(uploadLock());
        if (pending_) {
            std::unique_ptr<KImage> image = std::move(pending_);
            auto& list = pendingGraphics();
            list.erase(std::remove(list.begin(), list.end(), this), list.end());
            upload(*image);
        }
    }
    if (samplingDirty_ && texture_)
        applySampling();
    return texture_;
}

bool KGraphic::upload(const KImage& image) { return uploadPixels(image.pixels.data(), image.width, image.height); }

bool KGraphic::uploadPixels(const uint32_t* pixels, int width, int height) {
    // Queued draws may use the texture about to be overwritten, so they go to the GPU first.
    KRenderer::flush();
    // At an unchanged size the storage is refilled in place. A render target never takes this
    // path: it gives up its framebuffer and becomes a plain picture.
    if (texture_ && !framebuffer_ && textureWidth_ == width && textureHeight_ == height) {
        glBindTexture(GL_TEXTURE_2D, texture_);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels);
    } else {
        releaseGpu();
        glGenTextures(1, &texture_);
        glBindTexture(GL_TEXTURE_2D, texture_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels);
        textureWidth_ = width;
        textureHeight_ = height;
        // A new GL texture defaults to a mipmapped filter and would be incomplete with its single
        // level, so the sampling must be set before its first use.
        samplingDirty_ = true;
    }
    // Set after the branch, since releaseGpu has just zeroed the sizes when a new texture was
    // made.
    width_ = width;
    height_ = height;
    if (samplingDirty_)
        applySampling();
    // The renderer caches its bound texture; this upload changed the binding behind its back.
    glBindTexture(GL_TEXTURE_2D, 0);
    render::forgetBoundTexture();
    return true;
}

// Filter and wrap belong to the texture object, so the flush lets queued draws finish with the old
// settings.
void KGraphic::applySampling() {
    if (!render::hasContext())
        return;
    KRenderer::flush();
    glBindTexture(GL_TEXTURE_2D, texture_);
    const GLint filter = smooth_ ? GL_LINEAR : GL_NEAREST;
    const GLint wrap = clamp_ ? GL_CLAMP_TO_EDGE : GL_REPEAT;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    glBindTexture(GL_TEXTURE_2D, 0);
    render::forgetBoundTexture();
    samplingDirty_ = false;
}

// Without a texture or a context only the flag is raised; the next upload or prepareTexture
// applies it.
void KGraphic::setSmooth(bool smooth) {
    if (smooth_ == smooth)
        return;
    smooth_ = smooth;
    samplingDirty_ = true;
    if (texture_ && render::hasContext())
        applySampling();
}

void KGraphic::setClamp(bool clamp) {
    if (clamp_ == clamp)
        return;
    clamp_ = clamp;
    samplingDirty_ = true;
    if (texture_ && render::hasContext())
        applySampling();
}

bool KGraphic::makeRenderTarget(int width, int height) {
    if (!render::hasContext() || width <= 0 || height <= 0 || width > KRenderer::getMaxTextureSize() ||
        height > KRenderer::getMaxTextureSize()) {
        KLog::print("Graphic: cannot make a %d x %d render target", width, height);
        return false;
    }
    dropPending();
    freePicture();
    KRenderer::flush();
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    // With no pixel data GL only reserves storage whose contents are undefined; the clear below
    // gives it defined ones.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    render::forgetBoundTexture();
    textureWidth_ = width_ = width;
    textureHeight_ = height_ = height;
    // Called whatever samplingDirty_ says, since the texture is new and still has GL's default
    // filter.
    applySampling();
    glGenRenderbuffers(1, &stencil_);
    glBindRenderbuffer(GL_RENDERBUFFER, stencil_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glGenFramebuffers(1, &framebuffer_);
    // Pushing binds the new framebuffer, so the attachments, the completeness check and the clear
    // below all act on it.
    render::pushTarget(framebuffer_, width, height);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, stencil_);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (complete) {
        // A clip rectangle may be active and would limit the clear. popTarget applies the clip
        // again afterwards.
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0, 0, 0, 0);
        glClearStencil(0);
        glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }
    // Popped before the failure branch, so that freePicture does not delete a framebuffer still on
    // the target stack.
    render::popTarget();
    if (!complete) {
        KLog::print("Graphic: render target %d x %d is not complete", width, height);
        freePicture();
        return false;
    }
    return true;
}

// Each call that returns true needs one endRenderToTarget. That call pops whichever target is on
// top, so nested targets must end in reverse order.
bool KGraphic::beginRenderToTarget() {
    if (!framebuffer_ || !render::hasContext())
        return false;
    render::pushTarget(framebuffer_, width_, height_);
    return true;
}

void KGraphic::endRenderToTarget() {
    if (framebuffer_)
        render::popTarget();
}

void KGraphic::freePicture() {
    dropPending();
    releaseGpu();
}

// The render functions put the deletion off when this thread has no context. Zeroing the names and
// sizes makes isLoaded false and prevents a second release.
void KGraphic::releaseGpu() {
    if (texture_)
        render::releaseTexture(texture_);
    if (framebuffer_ || stencil_)
        render::releaseFramebuffer(framebuffer_, stencil_);
    texture_ = framebuffer_ = stencil_ = 0;
    width_ = height_ = textureWidth_ = textureHeight_ = 0;
}

bool KGraphic::readPixels(std::vector<uint32_t>& out) {
    out.clear();
    {
        std::lock_guard<std::mutex> guard(uploadLock());
        // Waiting pixels are the newest picture, so they are returned as they are, and no GL
        // context is needed.
        if (pending_) {
            out = pending_->pixels;
            return true;
        }
    }
    if (!texture_ || !render::hasContext())
        return false;
    // Draws still queued into this graphic as a render target must land before its texture is
    // read.
    KRenderer::flush();
    out.resize(size_t(textureWidth_) * textureHeight_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    // The same format pair as in the upload, so the words come back as 0xAARRGGBB.
    glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, out.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    render::forgetBoundTexture();
    return true;
}

// The colour is written into the vertices of later draws, so changing it needs no flush.
void KGraphic::setColor(float r, float g, float b, float a) { color_ = render::packColor(r, g, b, a); }

void KGraphic::setBlendMode(int mode) {
    switch (mode) {
    // The source adds no colour and the destination keeps its (1 - alpha) share: alpha 0.25 leaves
    // 75 percent of it.
    case 1: setBlendFactors(K_BLEND_ZERO, K_BLEND_INV_SRC_ALPHA); break;
    case 2: setBlendFactors(K_BLEND_SRC_ALPHA, K_BLEND_ONE); break;
    case 3: setBlendFactors(K_BLEND_DST_COLOR, K_BLEND_INV_DST_COLOR); break;
    default: setBlendFactors(K_BLEND_SRC_ALPHA, K_BLEND_INV_SRC_ALPHA); break;
    }
}

void KGraphic::setBlendPreset(int preset) {
    switch (preset) {
    case K_PRESET_NORMAL: setBlendFactors(K_BLEND_SRC_ALPHA, K_BLEND_INV_SRC_ALPHA); break;
    case K_PRESET_ADDITIVE: setBlendFactors(K_BLEND_SRC_ALPHA, K_BLEND_ONE); break;
    case K_PRESET_ERASE: setBlendFactors(K_BLEND_ZERO, K_BLEND_INV_SRC_ALPHA); break;
    default: break;
    }
}

// The range is that of the renderer's table of ten factors; 12, for example, becomes 9.
void KGraphic::setBlendFactors(int source, int destination) {
    blendSrc_ = std::clamp(source, 0, 9);
    blendDst_ = std::clamp(destination, 0, 9);
}

// The far corner follows from the source size: (10, 20)-(42, 52) drawn at (100, 50) ends at (132,
// 82).
void KGraphic::blit(float sx1, float sy1, float sx2, float sy2, float dx, float dy) {
    stretchBlit(sx1, sy1, sx2, sy2, dx, dy, dx + (sx2 - sx1), dy + (sy2 - sy1));
}

void KGraphic::stretchBlit(float sx1, float sy1, float sx2, float sy2, float dx1, float dy1, float dx2, float dy2) {
    // Both arrays list the corners in the same order and are paired one to one, so swapping sx1
    // and sx2 mirrors the picture.
    const float source[8] = {sx1, sy1, sx2, sy1, sx2, sy2, sx1, sy2};
    const float destination[8] = {dx1, dy1, dx2, dy1, dx2, dy2, dx1, dy2};
    drawQuad(source, destination);
}

void KGraphic::drawQuad(const float source[8], const float destination[8]) { drawFan(source, destination, 4); }

void KGraphic::drawQuad(const float source[8], const float destination[8], const float colors[16]) {
    const unsigned texture = prepareTexture();
    if (!texture)
        return;
    render::State state = stateOf(*this, texture);
    // stateOf judged by color_, which this draw ignores; without this the corner colours could be
    // lost in the untinted program.
    state.tinted = true;
    render::Primitive p = render::append(state, 4, 6);
    // Scales texture pixels to 0..1: x = 64 in a texture 256 wide gives 0.25. The size is never
    // zero once prepareTexture has returned a texture.
    const float iw = 1.f / float(textureWidth_), ih = 1.f / float(textureHeight_);
    for (int i = 0; i < 4; ++i) {
        const float* c = colors + i * 4;
        setVertex(p.vertices[i], destination[i * 2], destination[i * 2 + 1], source[i * 2] * iw,
                  source[i * 2 + 1] * ih, render::packColor(c[0], c[1], c[2], c[3]));
    }
    // Positions are transformed here on the CPU, so draws made under different transforms can
    // share one GPU call.
    render::transform(p.vertices, 4);
    fanIndices(p.indices, p.base, 4);
}

void KGraphic::drawFan(const float* texturePoints, const float* screenPoints, int count) {
    drawMaskedFan(nullptr, texturePoints, nullptr, screenPoints, count);
}

// The common path of fans and quads, masked or not. Fewer than three points, a missing array or an
// empty picture or mask draws nothing.
void KGraphic::drawMaskedFan(KGraphic* mask, const float* texturePoints, const float* maskPoints,
                             const float* screenPoints, int count) {
    unsigned texture = 0, maskTexture = 0;
    if (count < 3 || !texturePoints || !screenPoints || !drawTextures(*this, mask, maskPoints, texture, maskTexture))
        return;
    // A fan of n points makes n - 2 triangles, so 6 points need 12 indices.
    render::Primitive p = render::append(stateOf(*this, texture, maskTexture), count, (count - 2) * 3);
    const float iw = 1.f / float(textureWidth_), ih = 1.f / float(textureHeight_);
    for (int i = 0; i < count; ++i) {
        render::Vertex& v = p.vertices[i];
        setVertex(v, screenPoints[i * 2], screenPoints[i * 2 + 1], texturePoints[i * 2] * iw,
                  texturePoints[i * 2 + 1] * ih, color_);
        if (mask)
            setMaskCoord(v, *mask, maskPoints + i * 2);
    }
    render::transform(p.vertices, count);
    fanIndices(p.indices, p.base, count);
}

void KGraphic::drawMaskedQuad(KGraphic* mask, const float source[8], const float maskPoints[8],
                              const float destination[8]) {
    drawMaskedFan(mask, source, maskPoints, destination, 4);
}

void KGraphic::drawTriangles(const float* vertices, int vertexCount, int triangleCount) {
    drawMaskedTriangles(nullptr, nullptr, vertices, vertexCount, triangleCount);
}

void KGraphic::drawMaskedTriangles(KGraphic* mask, const float* maskPoints, const float* vertices, int vertexCount,
                                   int triangleCount) {
    const int count = std::min(vertexCount, triangleCount * 3);
    unsigned texture = 0, maskTexture = 0;
    if (count < 3 || !vertices || !drawTextures(*this, mask, maskPoints, texture, maskTexture))
        return;
    // Cuts to whole triangles: 8 vertices with triangleCount 3 give count = min(8, 9) = 8 and used
    // = 6.
    const int used = count - count % 3;
    render::Primitive p = render::append(stateOf(*this, texture, maskTexture), used, used);
    const float iw = 1.f / float(textureWidth_), ih = 1.f / float(textureHeight_);
    for (int i = 0; i < used; ++i) {
        // Four floats per vertex here, but only two per mask point.
        const float* in = vertices + i * 4;
        render::Vertex& v = p.vertices[i];
        setVertex(v, in[0], in[1], in[2] * iw, in[3] * ih, color_);
        if (mask)
            setMaskCoord(v, *mask, maskPoints + i * 2);
        p.indices[i] = p.base + uint32_t(i);
    }
    render::transform(p.vertices, used);
}

void KGraphic::fillRect(float x1, float y1, float x2, float y2, float r, float g, float b, float a) {
    const float corners[8] = {x1, y1, x2, y1, x2, y2, x1, y2};
    fillQuad(corners, r, g, b, a);
}

// Draws the renderer's white texture tinted with the given colour, so a fill needs no picture in
// this graphic and ignores setColor.
void KGraphic::fillQuad(const float corners[8], float r, float g, float b, float a) {
    if (!render::hasContext())
        return;
    const uint32_t color = render::packColor(r, g, b, a);
    render::State s = stateOf(*this, render::whiteTexture());
    // The fill colour is not premultiplied, even when this graphic is a render target.
    s.premultiplied = false;
    s.tinted = color != 0xFFFFFFFFu;
    render::Primitive p = render::append(s, 4, 6);
    for (int i = 0; i < 4; ++i)
        setVertex(p.vertices[i], corners[i * 2], corners[i * 2 + 1], 0.5f, 0.5f, color);
    render::transform(p.vertices, 4);
    fanIndices(p.indices, p.base, 4);
}
