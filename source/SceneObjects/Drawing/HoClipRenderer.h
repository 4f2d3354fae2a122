#pragma once

#include <vector>

class ESceneElement;
class HoTexture;
struct HoTransform;
class KGraphic;

// Masked and cropped drawing. One instance for the program (main thread only).
//
// A mask is another element's image over its rotated quad: polygons drawn through the renderer
// are clipped to that quad and their alpha is multiplied by the mask image's alpha. The mask
// stays set until the next setMask; callers set it before every masked draw. A mask set without
// an image (no renderable) makes every masked draw draw nothing until a mask with an image is
// set. A mask whose image is not loaded yet clips to its quad but does not shape the alpha.
//
// Crops use the stencil: beginStencilMask leaves the stencil test on so that everything drawn
// afterwards shows only inside the quad, until endStencilMask.
//
// Quads are four corners (x, y pairs) top-left, top-right, bottom-right, bottom-left; source
// rectangles are left, top, right, bottom in texture pixels.
class HoClipRenderer {
public:
    // Two convex quads meet in at most 8 points.
    static constexpr int kMaxClipPoints = 8;

    static HoClipRenderer& instance();

    // The mask element's image at its current frame over its placement (null: no mask; an
    // element without a renderable: a mask without an image).
    void setMask(ESceneElement* mask);
    // The mask from its parts: the placement's quad, the image's source rectangle `frame` (in the
    // image's pixels; mapped into its page when `texture`, which may be null, is an atlas sprite)
    // and the graphic that holds its pixels (null while not loaded).
    void setMaskImage(const HoTransform& placement, HoTexture* texture, KGraphic* graphic, const float frame[4]);
    // A mask element without an image.
    void setMaskWithoutImage() { state_ = State::NoImage; }
    void clearMask() { state_ = State::None; }
    bool hasMask() const { return state_ != State::None; }

    // The quad clipped against the mask quad, into `out` (room for kMaxClipPoints points);
    // returns the number of points, 0 without a mask.
    int clipQuad(const float quad[8], float out[kMaxClipPoints * 2]) const;
    // The mask texture point (page pixels) of a screen point.
    void maskPoint(float x, float y, float& u, float& v) const;

    // Clipped, masked drawing of the source rectangle of `graphic` onto the quad, with the
    // graphic's own colour and blending.
    void drawClipped(KGraphic* graphic, const float source[4], const float quad[8]);
    // Masked drawing without clipping: source corners in texture pixels.
    void drawMaskedQuad(KGraphic* graphic, const float source[8], const float quad[8]);
    // Masked triangle list; each vertex is x, y, u, v (u, v in texture pixels).
    void drawMaskedMesh(KGraphic* graphic, const float* vertices, int vertexCount, int triangleCount);

    // Stencil clipping to a quad, or to an element's placement quad; endStencilMask switches the
    // test off.
    void beginStencilMask(const float quad[8]);
    void beginStencilMaskForElement(const ESceneElement& element);
    void endStencilMask();

private:
    enum class State { None, NoImage, Image };

    HoClipRenderer() = default;

    State state_ = State::None;
    float maskQuad_[8] = {};
    float maskRect_[4] = {};
    float maskScaleX_ = 0;
    float maskScaleY_ = 0;
    float maskOriginU_ = 0;
    float maskOriginV_ = 0;
    float maskSin_ = 0;
    float maskCos_ = 1;
    KGraphic* maskGraphic_ = nullptr; // borrowed; null while the mask image is not loaded
    std::vector<float> meshMaskPoints_; // reused by drawMaskedMesh
};
