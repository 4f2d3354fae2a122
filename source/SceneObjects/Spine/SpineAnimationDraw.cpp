/*
 * Draws the skeleton slot by slot, straight to the texture pages' graphics instead of through the
 * quad batch. The slot walk picks a path by attachment type; each path finds the atlas region to
 * show, has the tint, blend mode and mask set up, then turns world vertices into positions and
 * texture coordinates in pixels. That setup stays behind on the graphic and the clip renderer,
 * which other slots also use, so it has to be made again right before every draw.
 */
#include "SceneObjects/Spine/SpineAnimation.h"

#include "Core/Graphics/HoQuadBatch.h"
#include "Core/Graphics/HoTexture.h"
#include "Platform/Graphics/KGraphic.h"
#include "Platform/Spine/Atlas.h"
#include "Platform/Spine/Skeleton.h"
#include "Platform/System/KLog.h"
#include "SceneObjects/Drawing/HoClipRenderer.h"

#include <algorithm>

namespace {

// The region an attachment shows now: its sequence frame for the slot, else its own.
const spine::AtlasRegion* regionOf(const spine::AtlasRegion* region, const std::optional<spine::Sequence>& sequence,
                                   const spine::Slot& slot) {
    // An empty sequence falls back to the attachment's own region; the clamp below needs at least
    // one entry for its upper bound. With 4 regions, a frame of 7 shows the last one, index 3.
    if (sequence && !sequence->regions.empty()) {
        const int frame = std::clamp(sequence->frameFor(slot.sequenceIndex), 0, int(sequence->regions.size()) - 1);
        return sequence->regions[size_t(frame)];
    }
    return region;
}

} // namespace

// What prepareDraw hands to the draw that follows: the page's graphic, the translation added to
// every world vertex, and whether to go through the clip renderer. Meaningful only after
// prepareDraw returned true.
struct SpineAnimation::DrawSetup {
    KGraphic* graphic = nullptr;
    float tx = 0, ty = 0;
    bool masked = false;
};

void SpineAnimation::applyBlendMode(KGraphic& graphic) {
    // The presets are the three modes' source and destination factors; others leave it alone.
    if (blendMode <= 2)
        graphic.setBlendPreset(blendMode);
}

// A call while not drawable restarts the fade-in at 0. The fade is only read here, so the skeleton
// stays invisible until other code raises it.
void SpineAnimation::render(float alpha) {
    if (!drawable() || !skeleton) {
        fading = true;
        fade = 0;
        return;
    }
    if (fading)
        alpha *= fade;
    // Direct draws must follow whatever the batch holds.
    HoQuadBatch::instance().flushBatch();
    const auto& order = skeleton->drawOrder();
    // The smaller of the two counts bounds the walk, so neither list is overrun if their lengths
    // differ.
    const size_t count = std::min(order.size(), skeletonData->slots.size());
    for (size_t i = 0; i < count; ++i) {
        const spine::Slot& slot = *order[i];
        const spine::Attachment* attachment = slot.attachment();
        if (!attachment)
            continue;
        // A slot missing from the map is shown; only the value 1 hides it.
        if (auto hidden = hiddenSlots.find(slot.data().name); hidden != hiddenSlots.end() && hidden->second == 1)
            continue;
        if (attachment->type() == spine::AttachmentType::Region) {
            drawRegion(alpha, slot);
        } else if (attachment->type() == spine::AttachmentType::Mesh) {
            const auto& mesh = static_cast<const spine::MeshAttachment&>(*attachment);
            // The length counts floats, two per vertex, so the limit of 1000 admits at most 499
            // vertices. Weighted meshes are measured by their texture coordinates, also two per
            // vertex. Larger meshes are skipped without a message.
            if (!mesh.weighted() && mesh.worldVerticesLength < kScratchSize)
                drawMesh(alpha, slot, mesh);
            else if (mesh.weighted() && int(mesh.uvsFor(slot).size()) < kScratchSize)
                drawSkinnedMesh(alpha, slot, mesh);
        }
    }
}

// Returns false before changing any drawing state when the page has no texture or its graphic is
// not loaded; the caller must then draw nothing.
bool SpineAnimation::prepareDraw(const void* rendererObject, float alpha, const spine::Slot& slot,
                                 const float color[4], DrawSetup& out) {
    const auto* texture = static_cast<const HoTexture*>(rendererObject);
    out.graphic = texture ? texture->graphic : nullptr;
    if (!out.graphic || !out.graphic->isLoaded())
        return false;
    // The offset is scaled, the position is not: x 100, offsetX 10, scaleX 2 and baseScale 0.5
    // give 110.
    out.tx = x + offsetX * scaleX * baseScale;
    out.ty = y + offsetY * scaleY * baseScale;
    const spine::Color& sk = skeleton->color;
    const spine::Color& sl = slot.color;
    // Skeleton, slot, attachment and element tints multiply per channel. Opacity takes one more
    // factor: this->alpha is the element's own, the plain alpha is render's argument with any fade
    // already applied.
    out.graphic->setColor(sk.r * sl.r * color[0] * red, sk.g * sl.g * color[1] * green,
                          sk.b * sl.b * color[2] * blue, sk.a * sl.a * color[3] * this->alpha * alpha);
    applyBlendMode(*out.graphic);
    out.masked = maskElement != nullptr;
    if (out.masked)
        HoClipRenderer::instance().setMask(maskElement);
    return true;
}

void SpineAnimation::drawRegion(float alpha, const spine::Slot& slot) {
    const auto& region = static_cast<const spine::RegionAttachment&>(*slot.attachment());
    const spine::AtlasRegion* atlasRegion = regionOf(region.region, region.sequence, slot);
    const float color[4] = {region.color.r, region.color.g, region.color.b, region.color.a};
    DrawSetup setup;
    // prepareDraw comes last in the test, so a missing region or page leaves colour, blend mode
    // and mask untouched.
    if (!atlasRegion || !atlasRegion->page || !prepareDraw(atlasRegion->page->rendererObject, alpha, slot, color, setup))
        return;
    float corners[8];
    region.computeWorldVertices(slot, corners);
    const float* uvs = region.uvs(slot);
    float source[8], destination[8];
    const float width = setup.graphic->getWidth(), height = setup.graphic->getHeight();
    // Texture coordinates are fractions of the page and the graphic takes pixels: u 0.25 on a page
    // 512 wide becomes 128. Both arrays keep the same corner order.
    for (int k = 0; k < 4; ++k) {
        source[k * 2] = uvs[k * 2] * width;
        source[k * 2 + 1] = uvs[k * 2 + 1] * height;
        destination[k * 2] = corners[k * 2] + setup.tx;
        destination[k * 2 + 1] = corners[k * 2 + 1] + setup.ty;
    }
    if (setup.masked)
        HoClipRenderer::instance().drawMaskedQuad(setup.graphic, source, destination);
    else
        setup.graphic->drawQuad(source, destination);
}

void SpineAnimation::drawMesh(float alpha, const spine::Slot& slot, const spine::MeshAttachment& mesh) {
    DrawSetup setup;
    const spine::AtlasRegion* region = regionOf(mesh.region, mesh.sequence, slot);
    const float color[4] = {mesh.color.r, mesh.color.g, mesh.color.b, mesh.color.a};
    if (region && region->page && prepareDraw(region->page->rendererObject, alpha, slot, color, setup))
        drawTriangles(setup, slot, mesh);
}

// The runtime computes weighted and unweighted world vertices alike.
void SpineAnimation::drawSkinnedMesh(float alpha, const spine::Slot& slot, const spine::MeshAttachment& mesh) {
    drawMesh(alpha, slot, mesh);
}

void SpineAnimation::drawTriangles(const DrawSetup& setup, const spine::Slot& slot, const spine::MeshAttachment& mesh) {
    if (mesh.worldVerticesLength > kScratchSize)
        return;
    if (vertexScratch.empty())
        vertexScratch.assign(size_t(kScratchSize), 0.0f);
    const std::vector<float>& uvs = mesh.uvsFor(slot);
    // Index 3 reads values 6 and 7, so it needs at least 8 here. Taking the shorter array lets one
    // test cover positions and texture coordinates.
    const size_t vertexValues = std::min(size_t(mesh.worldVerticesLength), uvs.size());
    // Indices come from the file: one past the vertices would read beyond both arrays.
    for (uint16_t index : mesh.triangles)
        if (size_t(index) * 2 + 1 >= vertexValues) {
            // One flag serves the whole object: after the first report, other bad meshes are
            // dropped silently.
            if (!badIndexLogged_)
                KLog::print("Skeleton %s: mesh \"%s\" has a triangle index beyond its vertices; not drawn",
                            skeletonPath.c_str(), mesh.name().c_str());
            badIndexLogged_ = true;
            return;
        }
    mesh.computeWorldVertices(slot, vertexScratch.data());
    const int n = int(mesh.triangles.size());
    const float width = setup.graphic->getWidth(), height = setup.graphic->getHeight();
    // Vertices are expanded per index, not shared: 6 indices make 24 floats and 2 triangles. The
    // resize must precede the loop, since it may move the storage the vertex pointers refer to.
    vertexArray_.resize(size_t(n) * 4);
    for (int k = 0; k < n; ++k) {
        const size_t t = mesh.triangles[size_t(k)];
        float* vertex = &vertexArray_[size_t(k) * 4];
        vertex[0] = vertexScratch[t * 2] + setup.tx;
        vertex[1] = vertexScratch[t * 2 + 1] + setup.ty;
        vertex[2] = uvs[t * 2] * width;
        vertex[3] = uvs[t * 2 + 1] * height;
    }
    if (setup.masked)
        HoClipRenderer::instance().drawMaskedMesh(setup.graphic, vertexArray_.data(), n, n / 3);
    else
        setup.graphic->drawTriangles(vertexArray_.data(), n, n / 3);
}
