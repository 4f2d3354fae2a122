/*
 * Draws quads and meshes through another element's image, and crops drawing to a quad with the
 * stencil. Setting a mask reduces it to a quad, a source rectangle and a mapping from screen
 * points to mask texture points; the masked draws then read that shared state, so the mask must be
 * set first. Clipped drawing cuts the quad to a polygon and works out image and mask coordinates
 * for each of its points, while the other masked draws leave the shape whole and only map the
 * points. The stencil calls do not use the mask state and work as a begin and end pair. Each path
 * flushes the quad batch before it draws or changes render state.
 */
#include "SceneObjects/Drawing/HoClipRenderer.h"

#include "Core/App/HoTrig.h"
#include "Core/Base/Text/ENumbers.h"
#include "Core/Graphics/HoQuadBatch.h"
#include "Core/Graphics/HoTexture.h"
#include "Platform/Graphics/KGraphic.h"
#include "Platform/Graphics/KRenderer.h"
#include "SceneObjects/Drawing/HoTransform.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Renderables/HoRenderable.h"

#include <cmath>

namespace {

constexpr int kMaxPoints = HoClipRenderer::kMaxClipPoints;

// A clipped polygon. Rounding near corners can make a pass emit a point more than exact
// arithmetic would; points past the room are dropped rather than written past it.
struct Polygon {
    float points[kMaxPoints * 2];
    int count = 0;

    void add(float x, float y) {
        if (count == kMaxPoints)
            return;
        points[count * 2] = x;
        points[count * 2 + 1] = y;
        ++count;
    }
    float x(int i) const { return points[i * 2]; }
    float y(int i) const { return points[i * 2 + 1]; }
};

// Gives -1, 0 or 1, so the product of two signs is -1 only when the values lie strictly on
// opposite sides of zero.
int sign(float value) { return (value > 0) - (value < 0); }

// One Sutherland-Hodgman pass against the edge A -> B; a point is outside when its side is the
// opposite of the clip polygon's winding.
void clipEdge(const Polygon& in, Polygon& out, float ax, float ay, float bx, float by, int winding) {
    out.count = 0;
    if (in.count == 0)
        return;
    // The side is the sign of a cross product. For the edge (0, 0) -> (10, 0) the point (5, 3)
    // gives 3 * 10 = 30, so 1; a point on the edge's line gives 0 and is kept when the winding is
    // not 0.
    auto side = [&](float px, float py) { return sign((py - by) * (bx - ax) - (px - bx) * (by - ay)); };
    // The last point goes out first and the loop skips it at its end, so it appears once and the
    // cyclic order is kept.
    const int last = in.count - 1;
    if (side(in.x(last), in.y(last)) != -winding)
        out.add(in.x(last), in.y(last));
    for (int i = 0; i < in.count; ++i) {
        const int previous = i == 0 ? last : i - 1;
        const float px = in.x(previous), py = in.y(previous), cx = in.x(i), cy = in.y(i);
        const int sideCur = side(cx, cy);
        if (side(px, py) * sideCur == -1) {
            // Solves for the fraction t of the way from the previous point to the current one.
            // From (0, 5) to (20, 5) against the edge (10, 0) -> (10, 10), t is 100 / 200 = 0.5
            // and the new point is (10, 5). A denominator near zero means almost parallel lines
            // and gives no point.
            const float denominator = (by - ay) * (cx - px) - (bx - ax) * (cy - py);
            if (std::fabs(denominator) >= 1e-8f) {
                const float t = ((ax - px) * (by - ay) - (ay - py) * (bx - ax)) / denominator;
                if (t >= 1e-8f && t < 1)
                    out.add(px + t * (cx - px), py + t * (cy - py));
            }
        }
        if (i != last && sideCur != -winding)
            out.add(cx, cy);
    }
}

// Drawing after the quad batch: the batch's quads go first, whatever state comes next.
void endBatch() { HoQuadBatch::instance().flushBatch(); }

} // namespace

HoClipRenderer& HoClipRenderer::instance() {
    static HoClipRenderer renderer;
    return renderer;
}

void HoClipRenderer::setMask(ESceneElement* mask) {
    if (!mask) {
        clearMask();
        return;
    }
    HoRenderable* image = mask->renderable.get();
    if (!image) {
        setMaskWithoutImage();
        return;
    }
    float frame[4];
    image->getFrameRect(roundToInt(mask->currentTime), frame);
    setMaskImage(mask->transform, image->getTexture(), image->getGraphic(), frame);
}

// The state and quad are set before the graphic is checked, so a mask that is not loaded can still
// clip. The rest prepares maskPoint.
void HoClipRenderer::setMaskImage(const HoTransform& placement, HoTexture* texture, KGraphic* graphic,
                                  const float frame[4]) {
    state_ = State::Image;
    placement.getQuad(maskQuad_);
    maskGraphic_ = graphic;
    if (!graphic)
        return; // clips to the quad; the mapping is not needed without the mask's pixels
    for (int i = 0; i < 4; ++i)
        maskRect_[i] = frame[i];
    const float width = placement.width.number(), height = placement.height.number();
    // A mask without area, or a sprite with nothing left after trimming, lets nothing through.
    if (width == 0 || height == 0 || (texture && !texture->mapSourceRect(maskRect_, maskQuad_))) {
        state_ = State::NoImage;
        return;
    }
    // Worked out only after mapSourceRect, which is handed both the rectangle and the quad and may
    // change them.
    const float angle = placement.angle.number();
    maskSin_ = tableSin(angle);
    maskCos_ = tableCos(angle);
    maskScaleX_ = (maskRect_[2] - maskRect_[0]) / width;
    maskScaleY_ = (maskRect_[3] - maskRect_[1]) / height;
    // The quad's first corner in the turned axes. Subtracting it makes that corner map exactly to
    // the rectangle's left and top.
    maskOriginU_ = maskCos_ * maskQuad_[0] - maskSin_ * maskQuad_[1];
    maskOriginV_ = maskCos_ * maskQuad_[1] + maskSin_ * maskQuad_[0];
}

// Turns the point into the mask's axes, takes off the origin, then scales to texture pixels. With
// angle 0, a mask corner at x = 100, width 200 and a rectangle from 0 to 400, the scale is 2 and x
// = 150 gives u = 100.
void HoClipRenderer::maskPoint(float x, float y, float& u, float& v) const {
    u = (x * maskCos_ - y * maskSin_ - maskOriginU_) * maskScaleX_ + maskRect_[0];
    v = (y * maskCos_ + x * maskSin_ - maskOriginV_) * maskScaleY_ + maskRect_[1];
}

// Cuts the quad by one mask edge after another, swapping two buffers so that each pass reads what
// the last one wrote. The result may have fewer than three points, which callers must check.
int HoClipRenderer::clipQuad(const float quad[8], float out[kMaxClipPoints * 2]) const {
    if (state_ == State::None)
        return 0;
    const float* c = maskQuad_;
    // Taken from the first three corners, so a mirrored mask, whose corners run the other way,
    // still keeps its inside.
    const int winding = sign((c[5] - c[3]) * (c[2] - c[0]) - (c[4] - c[2]) * (c[3] - c[1]));
    Polygon buffers[2];
    for (int i = 0; i < 4; ++i)
        buffers[0].add(quad[i * 2], quad[i * 2 + 1]);
    int current = 0;
    // The closing edge first (last corner to first), then the others in order.
    for (int edge = 0; edge < 4; ++edge) {
        const int a = edge == 0 ? 3 : edge - 1, b = edge == 0 ? 0 : edge;
        clipEdge(buffers[current], buffers[1 - current], c[a * 2], c[a * 2 + 1], c[b * 2], c[b * 2 + 1], winding);
        current = 1 - current;
    }
    const Polygon& result = buffers[current];
    for (int i = 0; i < result.count * 2; ++i)
        out[i] = result.points[i];
    return result.count;
}

void HoClipRenderer::drawClipped(KGraphic* graphic, const float source[4], const float quad[8]) {
    if (!graphic || state_ != State::Image)
        return;
    float points[kMaxPoints * 2];
    const int count = clipQuad(quad, points);
    // Fewer than three points enclose no area.
    if (count < 3)
        return;
    const float edgeX = quad[2] - quad[0], edgeY = quad[3] - quad[1];
    // Edge lengths are measured along the quad's own sides, so they hold for a turned quad too.
    // Both are divisors below, hence the zero check.
    const float top = std::hypot(edgeX, edgeY), side = std::hypot(quad[6] - quad[0], quad[7] - quad[1]);
    if (top == 0 || side == 0)
        return;
    // Undo the quad's turn, then scale its edges onto the source rectangle.
    const float angle = std::atan2(edgeY, edgeX);
    const float c = std::cos(-angle), s = std::sin(-angle);
    // Source pixels per screen unit: a source 100 wide on a top edge 200 long gives 0.5, so a
    // point 50 along that edge lands 25 pixels into the source. The mapping uses corners 0, 1 and
    // 3 and relies on the sides being at right angles.
    const float kx = (source[2] - source[0]) / top, ky = (source[3] - source[1]) / side;
    const float ox = quad[0] * c - quad[1] * s, oy = quad[1] * c + quad[0] * s;
    float texturePoints[kMaxPoints * 2], maskPoints[kMaxPoints * 2];
    for (int i = 0; i < count; ++i) {
        const float x = points[i * 2], y = points[i * 2 + 1];
        texturePoints[i * 2] = (x * c - y * s - ox) * kx + source[0];
        texturePoints[i * 2 + 1] = (y * c + x * s - oy) * ky + source[1];
        maskPoint(x, y, maskPoints[i * 2], maskPoints[i * 2 + 1]);
    }
    endBatch();
    if (maskGraphic_)
        graphic->drawMaskedFan(maskGraphic_, texturePoints, maskPoints, points, count);
    else
        graphic->drawFan(texturePoints, points, count);
}

// Unlike drawClipped, this needs the mask's pixels: while they are not loaded nothing is drawn.
void HoClipRenderer::drawMaskedQuad(KGraphic* graphic, const float source[8], const float quad[8]) {
    if (!graphic || state_ != State::Image || !maskGraphic_)
        return;
    float maskPoints[8];
    for (int i = 0; i < 4; ++i)
        maskPoint(quad[i * 2], quad[i * 2 + 1], maskPoints[i * 2], maskPoints[i * 2 + 1]);
    endBatch();
    // The factors are set on the mask's graphic, not on the one drawn, and are not restored here.
    maskGraphic_->setBlendFactors(K_BLEND_SRC_ALPHA, K_BLEND_INV_SRC_ALPHA);
    graphic->drawMaskedQuad(maskGraphic_, source, maskPoints, quad);
}

void HoClipRenderer::drawMaskedMesh(KGraphic* graphic, const float* vertices, int vertexCount, int triangleCount) {
    if (!graphic || !vertices || vertexCount <= 0 || state_ != State::Image || !maskGraphic_)
        return;
    // Resizing a kept vector reuses its storage, so only a mesh larger than earlier ones
    // allocates.
    meshMaskPoints_.resize(size_t(vertexCount) * 2);
    for (int i = 0; i < vertexCount; ++i)
        maskPoint(vertices[i * 4], vertices[i * 4 + 1], meshMaskPoints_[size_t(i) * 2], meshMaskPoints_[size_t(i) * 2 + 1]);
    endBatch();
    maskGraphic_->setBlendFactors(K_BLEND_SRC_ALPHA, K_BLEND_INV_SRC_ALPHA);
    graphic->drawMaskedTriangles(maskGraphic_, meshMaskPoints_.data(), vertices, vertexCount, triangleCount);
}

// Clears the stencil to 0, marks the quad with 1 and then lets through only pixels that hold 1.
// Because of the clear, a second call replaces the first crop instead of narrowing it.
void HoClipRenderer::beginStencilMask(const float quad[8]) {
    // Made once for the program's life: fills draw with the renderer's white texture.
    static KGraphic* solid = new KGraphic();
    endBatch();
    // Only coverage counts here: a bound pixel shader could discard fragments of the fill.
    KPixelShader* shader = KRenderer::getPixelShader();
    KRenderer::setPixelShader(nullptr);
    KRenderer::clearStencil(0);
    // The fill must leave no visible pixels; it only marks the stencil.
    KRenderer::setColorWrite(false);
    KRenderer::setStencilTest(true);
    // The test passes for every pixel of the fill, and Replace stores the reference value 1 there.
    KRenderer::setStencilFunc(KStencilFunc::Always, 1, 1);
    KRenderer::setStencilOps(KStencilOp::Keep, KStencilOp::Keep, KStencilOp::Replace);
    solid->fillQuad(quad, 1, 1, 1, 1);
    KRenderer::setStencilFunc(KStencilFunc::Equal, 1, 1);
    KRenderer::setColorWrite(true);
    // With Keep throughout, the drawing that follows cannot alter the mark it is tested against.
    KRenderer::setStencilOps(KStencilOp::Keep, KStencilOp::Keep, KStencilOp::Keep);
    KRenderer::setPixelShader(shader);
}

void HoClipRenderer::beginStencilMaskForElement(const ESceneElement& element) {
    float quad[8];
    element.transform.getQuad(quad);
    beginStencilMask(quad);
}

// The flush has to come before the test goes off, or quads still waiting in the batch would be
// drawn uncropped.
void HoClipRenderer::endStencilMask() {
    endBatch();
    KRenderer::setStencilTest(false);
}
