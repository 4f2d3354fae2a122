/*
 * Draws a scene element: its image, video, particles or skeleton, with its text on top. An
 * element's draw() settles hooks, masks, visibility and loading first, then sets up the crop and
 * picks one kind of content. An image's source rectangle and its quad on the screen are cut
 * together, tested against the camera, and drawn plainly, through a mask or as a mesh. All
 * elements share one static record of the crop now in the stencil and the last marked image, so
 * the result of one draw depends on those before it. When a scene's elements are done,
 * endSceneDrawing() must close the stencil and clear that record.
 */
#include "SceneObjects/Element/ESceneElement.h"

#include "Core/App/HoEngine.h"
#include "Core/App/HoScreen.h"
#include "Core/App/HoTrig.h"
#include "Core/Base/Text/ENumbers.h"
#include "Core/Base/Names/HoNames.h"
#include "Core/Graphics/HoQuadBatch.h"
#include "Core/Graphics/HoTexture.h"
#include "Core/Media/HoVideo.h"
#include "Core/Text/HoTextDrawing.h"
#include "Platform/Graphics/KGraphic.h"
#include "Platform/Graphics/KRenderer.h"
#include "Platform/Text/KTrueText.h"
#include "SceneObjects/Drawing/HoClipRenderer.h"
#include "SceneObjects/Drawing/HoGridMesh.h"
#include "SceneObjects/Drawing/HoShader.h"
#include "SceneObjects/Effects/HoEffect.h"
#include "SceneObjects/Element/ESceneElementDrawHook.h"
#include "SceneObjects/Element/ESceneElementHotspot.h"
#include "SceneObjects/Element/HoSceneElementHoInfo.h"
#include "SceneObjects/Renderables/HoRenderable.h"
#include "SceneObjects/Scene/HoScene.h"
#include "SceneObjects/Scene/HoSceneHost.h"
#include "SceneObjects/Scene/HoSceneView.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace {

// What the elements drawn in one frame share: the crop the stencil is set up for and the
// marked element drawn last with its source rectangle.
struct DrawState {
    // Both pointers are compared by address and not followed in this code, so they keep no element
    // alive.
    const ESceneElement* cropElement = nullptr; // null while no crop is set up
    const ESceneElement* marked = nullptr;      // null when the last image drawn was not marked
    float markedSource[4] = {};
};

// One record serves every scene. If it were not cleared between scenes, draw() could take an old
// crop for the one in force and skip setting up the stencil.
DrawState& drawState() {
    static DrawState state;
    return state;
}

// Corners run round the rectangle: 0 is (x1, y1), 1 is (x2, y1), 2 is (x2, y2), 3 is (x1, y2). The
// crops and flips below rely on quads being numbered the same way.
void rectCorners(const float rect[4], float corners[8]) {
    const float c[8] = {rect[0], rect[1], rect[2], rect[1], rect[2], rect[3], rect[0], rect[3]};
    for (int i = 0; i < 8; ++i)
        corners[i] = c[i];
}

// Cuts the quad's edges running from corner `from` to corner `to` to the fractions (f1, f2).
void cutEdge(float quad[8], int from, int to, float f1, float f2) {
    // The start and the length are read before anything is written, since both new ends are
    // measured from the old start. An edge from x 10 to 110 cut to (0.25, 0.75) runs from 35 to
    // 85.
    const float x = quad[from * 2], y = quad[from * 2 + 1];
    const float dx = quad[to * 2] - x, dy = quad[to * 2 + 1] - y;
    quad[from * 2] = x + dx * f1;
    quad[from * 2 + 1] = y + dy * f1;
    quad[to * 2] = x + dx * f2;
    quad[to * 2 + 1] = y + dy * f2;
}

// A crop range (two cells, null for none) cuts the source rectangle's side `side` and the one
// opposite it, and the two quad edges running across it (corner a0 to a1, b0 to b1).
void cropToRange(const EValue* range, float source[4], int side, float quad[8], int a0, int a1, int b0, int b1) {
    if (!range)
        return;
    // The fallbacks 0 and 1 leave that end uncut. The fractions are used as they come, without
    // clamping or sorting.
    const float f1 = EValue::numberOr(&range[0], 0), f2 = EValue::numberOr(&range[1], 1);
    // Sides 0 and 2 are the x limits, 1 and 3 the y limits. A source from 100 to 300 cut to (0.25,
    // 0.5) becomes 150 to 200. The quad takes the same fractions, so the part left keeps its place
    // and size instead of stretching.
    const float start = source[side], length = source[side + 2] - start;
    source[side] = start + length * f1;
    source[side + 2] = start + length * f2;
    cutEdge(quad, a0, a1, f1, f2);
    cutEdge(quad, b0, b1, f1, f2);
}

// The quad shows through the scene's camera. Under the old logic the screen (moved by the
// view offset) decides and elements that ignore the camera always draw; under the new logic the
// camera's view bounds decide. A scene whose camera is not bound yet culls nothing.
bool inCameraView(const ESceneElement& element, const float quad[8]) {
    if (!element.scene)
        return true;
    const HoSceneCamera& camera = element.scene->camera;
    if (!camera.oldLogic)
        return !camera.cameraElement || camera.isQuadVisible(quad);
    if (EValue::numberOr(&element.ignoreCamera, 0) != 0)
        return true;
    // The box around the quad is tested, not the quad itself, so a turned quad may be drawn when
    // just a corner of its box reaches the screen.
    const float minX = std::min({quad[0], quad[2], quad[4], quad[6]}), maxX = std::max({quad[0], quad[2], quad[4], quad[6]});
    const float minY = std::min({quad[1], quad[3], quad[5], quad[7]}), maxY = std::max({quad[1], quad[3], quad[5], quad[7]});
    const float ox = camera.viewOffsetX, oy = camera.viewOffsetY;
    // In scene coordinates the screen starts at (-ox, -oy). With ox at 100, a quad whose right
    // edge is at -100 still draws and one at -101 does not.
    return wideScreenWidth - ox > minX && screenHeight - oy > minY && maxX >= -ox && maxY >= -oy;
}

// Under the old camera logic an element whose ignore_camera is 1 draws in the plain screen
// view; the view in force comes back when the drawing ends.
class UnzoomedView {
public:
    // The value must be exactly 1 here, while inCameraView() accepts any value but 0: an element
    // with 2 is not culled but still draws in the moved view.
    explicit UnzoomedView(const ESceneElement& element)
        : active_(element.scene && element.scene->camera.oldLogic && EValue::numberOr(&element.ignoreCamera, 0) == 1) {
        if (!active_)
            return;
        saved_ = HoSceneView::current();
        HoSceneView::set({});
    }
    // Restoring in the destructor covers all the early returns in draw().
    ~UnzoomedView() {
        if (active_)
            HoSceneView::set(saved_);
    }
    // A copy would put the saved view back a second time, at the wrong moment.
    UnzoomedView(const UnzoomedView&) = delete;
    UnzoomedView& operator=(const UnzoomedView&) = delete;

private:
    bool active_;
    // Filled in only when active_ is true.
    HoSceneView saved_;
};

} // namespace

// Call it after the scene's last element. The mask is ended only if this scene began one, but the
// shared record is cleared in either case, so the next scene starts with no crop and no marked
// element.
void ESceneElement::endSceneDrawing(HoScene& scene) {
    DrawState& state = drawState();
    if (scene.stencilUsed)
        HoClipRenderer::instance().endStencilMask();
    scene.stencilUsed = false;
    state = DrawState();
}

void ESceneElement::draw(float sceneAlpha, bool loadOnDemand, int mode) {
    // The first hook to answer false ends the drawing: later hooks are not asked, and nothing is
    // loaded or unloaded for the element in this call.
    for (ESceneElementDrawHook* hook : drawHooks)
        if (hook && !hook->beforeDraw(*this, sceneAlpha))
            return;
    // A mask only lends its image to the elements it masks.
    if (isMask) {
        // Masks load here, ahead of the visibility test, so a hidden mask still has its image
        // ready for the elements that use it.
        if (loadOnDemand && !loadedOnDemand) {
            loadResources();
            loadedOnDemand = true;
        }
        return;
    }
    // It needs a name to live until draw() returns; a temporary would restore the view at once.
    // Standing before the strings, it covers them too.
    const UnzoomedView unzoomed(*this);
    if (inUntangleScene && scene)
        scene->drawUntangleStrings(this);
    // A render object can hide the element, draw in its place, or do neither and let the usual
    // drawing go on. Since this comes before the visibility test, one that draws in its place does
    // so even when visible is false.
    if (renderObject) {
        if (!renderObject->showElement)
            return;
        if (renderObject->rendersElement) {
            renderObject->render(sceneAlpha);
            return;
        }
    }
    if (!visible) {
        // Hidden elements with an image or a video give up what was loaded on demand. Clearing the
        // flag makes the next visible draw load it again.
        if (loadOnDemand && (renderable || video) && loadedOnDemand) {
            unloadResources();
            loadedOnDemand = false;
        }
        return;
    }
    if (loadOnDemand && !loadedOnDemand) {
        loadResources();
        loadedOnDemand = true;
    }
    // From here to shader->end() there must be no return, or the shader would stay on for the
    // elements that follow.
    if (shader)
        shader->begin();
    // A masked skeleton is also cut to its mask's quad, from its first frame on.
    if (maskElement && !cropElement && spine && spineLoaded && !(drawOverride && scene) && !video && !hasParticles &&
        !renderable)
        cropElement = maskElement;
    // Neighbours with the same crop share one stencil setup. An element without a crop compares as
    // null and so closes the crop left by the one before it.
    if (cropElement.get() != drawState().cropElement)
        setCrop();
    // The first kind that applies wins, so an element with both a video and an image shows the
    // video.
    if (drawOverride && scene)
        (scene->*drawOverride)(this);
    else if (video)
        drawVideoFrame(sceneAlpha);
    else if (hasParticles)
        drawParticles(sceneAlpha);
    else if (renderable) {
        drawImageQuad(sceneAlpha);
        // The highlight is a second pass over the image just drawn. With alpha 0.8, scene alpha 1
        // and highlight 0.5 it draws at 0.4, and -0.5 gives the same strength with the other blend
        // mode.
        const float level = EValue::numberOr(&highlight, 0);
        if (level != 0) {
            // Additive above 0, erase by alpha below.
            const int8_t blend = renderable->blendMode;
            renderable->blendMode = level > 0 ? 2 : 1;
            drawImageQuad(std::fabs(level) * sceneAlpha);
            renderable->blendMode = blend;
        }
    } else if (spine && spineLoaded)
        drawSpine(sceneAlpha);
    if (textInput)
        textInput->draw(EValue::numberOr(&alpha, 1) * sceneAlpha);
    drawText(sceneAlpha);
    if (shader)
        shader->end();
    // The mark equals this element just after its own image was drawn and found marked, which is
    // why the glow follows directly.
    if (mode == 0 && drawState().marked == this)
        drawGlow();
}

void ESceneElement::drawImageQuad(float sceneAlpha) {
    const float alphaNow = EValue::numberOr(&alpha, 1) * sceneAlpha;
    // Leaving here or at the camera test keeps the shared mark as the previous image left it.
    if (alphaNow < 0.001f || !renderable)
        return;
    HoSceneHost* host = scene ? scene->host() : nullptr;
    // In mode 1 the crop starts at the sweep fraction and ends at 1: at 0.3 the first 30 percent
    // of the range is cut away. The cells must be set before the cropping below reads them.
    if (hoInfo && hoInfo->mode == 1) {
        if (EValue* low = cropCell(false, 0)) {
            low->setNumber(hoInfo->sweepFraction());
            cropCell(false, 1)->setNumber(1);
        }
    }
    float source[4];
    renderable->getFrameRect(frameTime(), source);
    float quad[8];
    transform.getQuad(quad);
    // The x crop shortens edges 0-1 and 3-2, then the y crop shortens 0-3 and 1-2 of the narrowed
    // quad, so the two combine.
    cropToRange(cropX, source, 0, quad, 0, 1, 3, 2);
    cropToRange(cropY, source, 1, quad, 0, 3, 1, 2);
    // Tested after cropping, so the part still shown decides.
    if (!inCameraView(*this, quad))
        return;
    // Clipping needs a graphic on both sides. While the mask has none, the image is drawn whole
    // through drawImage().
    KGraphic* maskGraphic = maskElement && maskElement->renderable ? maskElement->renderable->getGraphic() : nullptr;
    KGraphic* graphic = renderable->getGraphic();
    if (maskGraphic && graphic) {
        HoClipRenderer& clipper = HoClipRenderer::instance();
        clipper.setMask(maskElement.get());
        HoTexture* texture = renderable->getTexture();
        if (!texture || texture->mapSourceRect(source, quad)) {
            graphic->setBlendMode(renderable->blendMode);
            graphic->setColor(EValue::numberOr(&r, 1), EValue::numberOr(&g, 1), EValue::numberOr(&b, 1), alphaNow);
            clipper.drawClipped(graphic, source, quad);
            graphic->setColor(1, 1, 1, 1);
        }
    } else {
        drawImage(renderable.get(), alphaNow, quad, source);
    }
    if (hoInfo && hoInfo->disappearing)
        HoQuadBatch::instance().flushBatch();
    // Whichever image gets this far sets or clears the mark, and the source rectangle kept is the
    // cropped one.
    DrawState& state = drawState();
    if (host && host->isMarkedElement(this)) {
        state.marked = this;
        for (int i = 0; i < 4; ++i)
            state.markedSource[i] = source[i];
    } else {
        state.marked = nullptr;
    }
}

void ESceneElement::advanceSkeletonAndShader() {
    advanceSpine();
    if (!shader)
        return;
    HoSceneHost* host = scene ? scene->host() : nullptr;
    float pointer[2] = {0, 0};
    if (host)
        host->pointerPosition(pointer[0], pointer[1]);
    // The shader moves on by a fixed 0.01 per call, whatever time has really passed, so its speed
    // follows how often this is called. Without a host it gets a null pointer position.
    shader->update(0.01f, host ? pointer : nullptr);
}

int32_t ESceneElement::frameTime() {
    int32_t frame = roundToInt(currentTime);
    // Kept once found; a name never interned means no element has the property.
    if (!cachedAnimateFrames)
        if (const char* key = gameNames().findName("animate_frames"))
            cachedAnimateFrames = findProperty(key, false);
    if (cachedAnimateFrames && cachedAnimateFrames->value.kind() == vtNumber) {
        // Only the sign counts: below 0 holds frame 0, 0 keeps the element's own time, and above 0
        // follows the host's clock, so 5 and 50 act alike. Without a host a positive value also
        // keeps the element's own time.
        const float frames = cachedAnimateFrames->value.number();
        HoSceneHost* host = scene ? scene->host() : nullptr;
        if (frames < 0)
            frame = 0;
        else if (frames > 0 && host)
            frame = roundToInt(host->animationClock());
    }
    return frame;
}

void ESceneElement::drawImage(HoRenderable* image, float alphaNow, const float quad[8], const float source[4]) {
    if (mesh.drawsMesh()) {
        HoGridDraw request;
        request.grid = &mesh;
        request.time = scene ? float(scene->tickCounter) : 0;
        request.texture = image->getTexture();
        request.blendMode = image->blendMode;
        request.color[0] = EValue::numberOr(&r, 1);
        request.color[1] = EValue::numberOr(&g, 1);
        request.color[2] = EValue::numberOr(&b, 1);
        request.color[3] = alphaNow;
        // The request borrows the caller's arrays and is good for this call only.
        request.quad = quad;
        request.source = source;
        HoGridMesh::draw(request);
    } else {
        float corners[8];
        rectCorners(source, corners);
        image->draw(this, alphaNow, corners, quad);
    }
    HoQuadBatch::instance().setColor(1, 1, 1, 1);
}

void ESceneElement::drawVideoFrame(float sceneAlpha) {
    const float alphaNow = EValue::numberOr(&alpha, 1) * sceneAlpha;
    if (!video || !video->clip || !video->graphic)
        return;
    KGraphic* graphic = video->graphic.get();
    const float width = float(video->frameWidth()), height = graphic->getHeight();
    if (width <= 0 || height <= 0)
        return;
    // The video is drawn directly through its graphic, so images still waiting in the batch have
    // to go out first or they would land on top of it.
    HoQuadBatch::instance().flushBatch();
    float quad[8];
    transform.getQuad(quad);
    // Flipping swaps corners of the quad and leaves the source alone: 0 with 1 and 3 with 2 here,
    // 0 with 3 and 1 with 2 for flipY. Both together give a half turn.
    if (EValue::numberOr(&flipX, 0) == 1) {
        std::swap(quad[0], quad[2]), std::swap(quad[1], quad[3]);
        std::swap(quad[6], quad[4]), std::swap(quad[7], quad[5]);
    }
    if (EValue::numberOr(&flipY, 0) == 1) {
        std::swap(quad[0], quad[6]), std::swap(quad[1], quad[7]);
        std::swap(quad[2], quad[4]), std::swap(quad[3], quad[5]);
    }
    graphic->setColor(EValue::numberOr(&r, 1), EValue::numberOr(&g, 1), EValue::numberOr(&b, 1), alphaNow);
    const float source[4] = {0, 0, width, height};
    if (maskElement) {
        HoClipRenderer& clipper = HoClipRenderer::instance();
        clipper.setMask(maskElement.get());
        clipper.drawClipped(graphic, source, quad);
    } else {
        float corners[8];
        rectCorners(source, corners);
        graphic->drawQuad(corners, quad);
    }
    graphic->setColor(1, 1, 1, 1);
}

// Records the new crop first, so that draw() does not call this again until the crop changes. The
// stencilUsed flag is what tells endSceneDrawing() that a mask is still open.
void ESceneElement::setCrop() {
    DrawState& state = drawState();
    state.cropElement = cropElement.get();
    HoClipRenderer& clipper = HoClipRenderer::instance();
    if (cropElement) {
        clipper.beginStencilMaskForElement(*cropElement);
        if (scene)
            scene->stencilUsed = true;
    } else if (scene && scene->stencilUsed) {
        clipper.endStencilMask();
        scene->stencilUsed = false;
    }
}

// Draws the image once more at alpha 0.1 over itself. It uses the source rectangle that
// drawImageQuad() stored, so no other image may be drawn in between.
void ESceneElement::drawGlow() {
    const DrawState& state = drawState();
    if (!renderable)
        return;
    float quad[8], corners[8];
    transform.getQuad(quad);
    rectCorners(state.markedSource, corners);
    const int8_t blend = renderable->blendMode;
    renderable->blendMode = 4; // normal alpha blending
    renderable->draw(this, 0.1f, corners, quad);
    renderable->blendMode = blend;
}

bool ESceneElement::hasCameraAncestor() const {
    const ESceneElement* camera = scene ? scene->camera.cameraElement : nullptr;
    if (!camera)
        return false;
    // Bounded: a parent cycle must not hang the drawing.
    int steps = scene->elements().count();
    // The search starts at the parent, so the camera's element does not count as its own ancestor.
    // With 3 elements in the scene it looks at 4 parents at most.
    for (const ESceneElement* p = parent.get(); p && steps-- >= 0; p = p->parent.get())
        if (p == camera)
            return true;
    return false;
}

void ESceneElement::resetCropRange() {
    if (!hoInfo || hoInfo->mode != 1)
        return;
    cropCell(false, 0);
    // A range of 0 to 1 shows the whole image, which undoes the sweep set in drawImageQuad(). A
    // null range already means no crop and is left alone.
    for (EValue* range : {cropX, cropY})
        if (range) {
            range[0].setNumber(0);
            range[1].setNumber(1);
        }
}

namespace {

// The first `count` characters of a UTF-8 text (all of it for a negative count), in place: the
// text is drawn every frame, and a copy would allocate in each.
std::string_view firstCharacters(const char* text, int count) {
    if (count < 0)
        return text;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p && count > 0) {
        // Steps over a lead byte and then its continuation bytes, which have the form 10xxxxxx.
        // For the bytes C3 A9 61 and a count of 1 the view holds the first two. Testing for the
        // terminator keeps a broken sequence from running past the end.
        do
            ++p;
        while (*p && (*p & 0xC0) == 0x80);
        --count;
    }
    // The view points into the caller's text and must not outlive it. A count beyond the length
    // gives the whole text, and 0 gives an empty view.
    return {text, size_t(reinterpret_cast<const char*>(p) - text)};
}

} // namespace

// The element's own text goes before the keyed one. The result can be null, which drawText() takes
// as nothing to draw.
const char* ESceneElement::shownText() const {
    if (const char* own = text.text())
        return own;
    return keyText();
}

void ESceneElement::drawText(float sceneAlpha) {
    HoEngine* engine = HoEngine::instance();
    if (!engine)
        return;
    const char* source = shownText();
    if (!source)
        return;
    const float alphaNow = EValue::numberOr(&alpha, 1) * sceneAlpha;
    if (alphaNow < 0.0001f)
        return;
    // The element's quad is tested in place of the text box, so text reaching beyond the element
    // has no say in the culling.
    float elementQuad[8];
    transform.getQuad(elementQuad);
    if (!inCameraView(*this, elementQuad))
        return;
    KTrueText* face = engine->getFont(font);
    if (!face)
        return;
    const float ax = transform.x.number(), ay = transform.y.number();
    const float px = transform.pivotX.number(), py = transform.pivotY.number();
    const float angleNow = transform.angle.number();
    float boxWidth = transform.width.number(), boxHeight = transform.height.number();
    const bool scaled = textLayout.scaled;
    float scaleX = transform.scaleX.number(), scaleY = transform.scaleY.number();
    // The pushed scale will enlarge the box again, so it is divided out for the layout: a width of
    // 200 at scale 2 is laid out in 100 and appears as 200. A scale of 0 leaves the size as it is.
    if (scaled) {
        if (scaleX != 0)
            boxWidth /= scaleX;
        if (scaleY != 0)
            boxHeight /= scaleY;
    }
    // Under the camera's element the text keeps its size on the screen whatever the zoom.
    const bool underCamera = hasCameraAncestor();
    if (underCamera && !scaled) {
        // The scene is not null here, since hasCameraAncestor() returns false without one. At a
        // view scale of 2 the box doubles and the drawing scale becomes 0.5.
        const float viewScale = scene->camera.viewScale;
        boxWidth *= viewScale;
        boxHeight *= viewScale;
        scaleX = scaleY = viewScale != 0 ? 1 / viewScale : 1;
    }
    // The pivot is a fraction of the box: x 400, width 200 and pivot 0.5 put the sides at 300 and
    // 500. Centred text takes the element's y as its top, without the pivot.
    const float left = EValue::numberOr(&textOffsetX, 0) + ax - px * boxWidth, right = left + boxWidth;
    const float top = EValue::numberOr(&textOffsetY, 0) + ay - (textLayout.centered ? 0 : py * boxHeight);

    const bool turned = (textInQuad || underCamera) && std::fabs(angleNow) > 0.01f;
    const bool rescaled = scaled || underCamera;
    int pushes = 0;
    if (rescaled || turned) {
        // Moving to the element's position, turning and scaling there, then moving back keeps that
        // point fixed. The counter makes the pops at the end match, from two pushes up to four.
        engine->pushTranslation(ax, ay);
        ++pushes;
        if (turned) {
            engine->pushRotation(angleNow);
            ++pushes;
        }
        if (rescaled) {
            engine->pushScale(scaleX, scaleY);
            ++pushes;
        }
        engine->pushTranslation(-ax, -ay);
        ++pushes;
    }
    // No return may be added from here on, or the changed line spacing and the pushed transforms
    // would stay in force for later text.
    const HoTextColor color{EValue::numberOr(&textColorR, 1), EValue::numberOr(&textColorG, 1), EValue::numberOr(&textColorB, 1), alphaNow};
    // vspace holds for this drawing only, in a quad too.
    const int lineSpacing = face->getLineSpacing();
    if (vspace.kind() == vtNumber)
        face->setLineSpacing(roundToInt(vspace.number()));
    if (textInQuad && hotspotCount > 0) {
        const ESceneElementHotspot& polygon = hotspots[0];
        // Text meant for a quad needs exactly four points. With another count nothing is drawn, as
        // the box layout below is not tried.
        if (polygon.count == 4) {
            const float c = tableCos(angleNow), s = tableSin(angleNow);
            float corners[8];
            for (int i = 0; i < 4; ++i) {
                const EVector2& p = polygon.points[i];
                corners[i * 2] = ax + p.x * c + p.y * s;
                corners[i * 2 + 1] = ay + p.y * c - p.x * s;
            }
            engine->drawTextInQuad(face, source, corners, color, textLayout.spacing);
        }
    } else if (!textLayout.quadFlagA) {
        HoSceneHost* host = scene ? scene->host() : nullptr;
        const bool hovered = (host && host->hoverElement() == this) || EValue::numberOr(&textHoverForce, 0) == 1;
        // Without an outline width the outline is fully transparent. Hovering changes its colour
        // to half the text's, 0.8 becoming 0.4, but keeps that alpha, so no outline appears where
        // there was none.
        HoTextColor outline{0, 0, 0, textLayout.outlineWidth > 0 ? alphaNow : 0};
        if (hovered)
            outline = {color.r / 2, color.g / 2, color.b / 2, outline.a};
        // The fallback of -1 shows the whole text. The limit applies to boxed text, while text in
        // a quad is passed whole.
        const std::string_view shown = firstCharacters(source, roundToInt(EValue::numberOr(&charsCount, -1)));
        const int outlineWidth = roundToInt(textLayout.outlineWidth);
        if (textLayout.centered)
            engine->drawCenteredTextBox(face, shown, left, right, top, outline, color, outlineWidth,
                                        textLayout.boxStyle, textLayout.spacing);
        else
            engine->drawOutlinedTextBox(face, shown, left, right, top, outline, color, outlineWidth,
                                        textLayout.boxStyle, textLayout.spacing);
    }
    // The spacing belongs to the font face, so the old value must go back for whatever else is
    // drawn with it.
    face->setLineSpacing(lineSpacing);
    while (pushes-- > 0)
        engine->popTransform();
}
