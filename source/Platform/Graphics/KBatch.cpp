/*
 * Turns quads cut from one picture into vertices in the shared render queue. beginBatch reads the
 * picture's texture, blending and size once, the draw methods pack the colours, and appendQuad
 * queues each quad with that state. Without a current picture, drawing does nothing.
 */
#include "Platform/Graphics/KBatch.h"

#include "Platform/Graphics/KGraphic.h"
#include "Platform/Graphics/KRenderer.h"
#include "Platform/Graphics/RenderQueue.h"

#include <algorithm>

KBatch::KBatch(int capacity) : capacity_(std::clamp(capacity, 1, kMaxCapacity)) {}

void KBatch::beginBatch(KGraphic* graphic) {
    // Ending the old batch first means that a null picture, or one without a texture, cannot leave
    // the previous picture in use.
    endBatch();
    if (!graphic)
        return;
    texture_ = graphic->prepareTexture();
    if (!texture_)
        return;
    graphic_ = graphic;
    blendSrc_ = graphic->getBlendSource();
    blendDst_ = graphic->getBlendDestination();
    premultiplied_ = graphic->isRenderTarget();
    // Source coordinates are in picture pixels: with a width of 256, x = 64 becomes u = 0.25.
    inverseWidth_ = 1.f / graphic->getWidth();
    inverseHeight_ = 1.f / graphic->getHeight();
    queued_ = 0;
}

void KBatch::endBatch() {
    // The queued quads stay in the renderer's queue, which sends them before any other state is
    // drawn: consecutive batches of one picture and blending thus share one draw call.
    graphic_ = nullptr;
    texture_ = 0;
    queued_ = 0;
}

void KBatch::setColor(float r, float g, float b, float a) { color_ = render::packColor(r, g, b, a); }

void KBatch::drawRect(float sx1, float sy1, float sx2, float sy2, const float destination[8]) {
    // The corners run around the rectangle from (sx1, sy1), and destination must list its corners
    // in the same order.
    const float source[8] = {sx1, sy1, sx2, sy1, sx2, sy2, sx1, sy2};
    drawQuad(source, destination);
}

void KBatch::drawQuad(const float source[8], const float destination[8]) {
    const unsigned colors[4] = {color_, color_, color_, color_};
    appendQuad(source, destination, colors, color_ != 0xFFFFFFFFu);
}

void KBatch::drawQuad(const float source[8], const float destination[8], const float colors[16]) {
    unsigned packed[4];
    bool tinted = false;
    for (int i = 0; i < 4; ++i) {
        const float* c = colors + i * 4;
        packed[i] = render::packColor(c[0], c[1], c[2], c[3]);
        // One corner that is not full white makes the whole quad tinted.
        tinted = tinted || packed[i] != 0xFFFFFFFFu;
    }
    appendQuad(source, destination, packed, tinted);
}

void KBatch::appendQuad(const float source[8], const float destination[8], const unsigned colors[4], bool tinted) {
    if (!graphic_)
        return;
    // With a capacity of 100, the 101st quad flushes the queue first and then counts as 1.
    if (queued_ >= capacity_) {
        KRenderer::flush();
        queued_ = 0;
    }
    render::State state;
    state.texture = texture_;
    state.blendSrc = blendSrc_;
    state.blendDst = blendDst_;
    // Read for each quad, so a shader change within a batch affects the next quad, while blending
    // stays as beginBatch found it.
    state.shader = KRenderer::getPixelShader();
    state.premultiplied = premultiplied_;
    state.tinted = tinted;
    render::Primitive p = render::append(state, 4, 6);
    for (int i = 0; i < 4; ++i) {
        render::Vertex& v = p.vertices[i];
        v.x = destination[i * 2];
        v.y = destination[i * 2 + 1];
        v.u = source[i * 2] * inverseWidth_;
        v.v = source[i * 2 + 1] * inverseHeight_;
        v.color = colors[i];
        v.mu = v.mv = 0;
    }
    render::transform(p.vertices, 4);
    render::quadIndices(p.indices, p.base);
    ++queued_;
}
