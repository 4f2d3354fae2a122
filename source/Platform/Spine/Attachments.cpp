/*
 * Computes the geometry of attachments: where their vertices lie in the world and which page
 * coordinates go with them. Work that depends only on the attachment and its atlas regions is done
 * ahead in the update methods, once per sequence frame, and stored. Drawing then picks the frame
 * from the slot's index and applies the current bone transforms. The update methods must therefore
 * run again after the fields or regions change.
 */
#include "Platform/Spine/Attachments.h"

#include "Platform/Spine/Atlas.h"
#include "Platform/Spine/MathUtil.h"
#include "Platform/Spine/Skeleton.h"

#include <algorithm>

namespace spine {

// The empty case is handled first because std::clamp needs a low bound no greater than the high
// one. With 5 frames, index 7 shows frame 4.
int Sequence::frameFor(int slotIndex) const {
    const int count = static_cast<int>(regions.size());
    const int index = slotIndex < 0 ? setupIndex : slotIndex;
    return count == 0 ? 0 : std::clamp(index, 0, count - 1);
}

std::string Sequence::framePath(const std::string& path, int number, int digits) {
    std::string text = std::to_string(number);
    // Number 7 with 3 digits becomes "007"; a number that is already longer, such as 1234, is kept
    // whole.
    if (static_cast<int>(text.size()) < digits)
        text.insert(0, static_cast<size_t>(digits) - text.size(), '0');
    return path + text;
}

RegionAttachment::Frame RegionAttachment::frameOf(const AtlasRegion* frameRegion) const {
    Frame frame;
    // The picture is centred on (x, y); a trimmed region covers only part of it.
    float left = -width / 2 * scaleX, bottom = -height / 2 * scaleY;
    float right = -left, top = -bottom;
    if (frameRegion && frameRegion->originalWidth > 0 && frameRegion->originalHeight > 0) {
        // Attachment units per original pixel. With width 100, an original width of 200 and scale
        // 1 it is 0.5, so offsetX 40 and a packed width of 120 put left at -50 + 20 = -30 and
        // right at -30 + 60 = 30.
        float unitX = width / static_cast<float>(frameRegion->originalWidth) * scaleX;
        float unitY = height / static_cast<float>(frameRegion->originalHeight) * scaleY;
        left += frameRegion->offsetX * unitX;
        bottom += frameRegion->offsetY * unitY;
        right = left + static_cast<float>(frameRegion->width) * unitX;
        top = bottom + static_cast<float>(frameRegion->height) * unitY;
    }
    const float local[8] = {left, bottom, left, top, right, top, right, bottom};
    // Scale is already in the corners, so the order is scale, rotate, then move by (x, y).
    float cr = cosDeg(rotation), sr = sinDeg(rotation);
    for (int i = 0; i < 8; i += 2) {
        frame.corners[i] = x + cr * local[i] - sr * local[i + 1];
        frame.corners[i + 1] = y + sr * local[i] + cr * local[i + 1];
    }
    // Texture coordinates of the same corners (page v grows downward).
    const float packed[8] = {0, 1, 0, 0, 1, 0, 1, 1};
    for (int i = 0; i < 8; i += 2) {
        if (frameRegion) {
            // packedUV rather than pageUV, since the corners were already shrunk to the trimmed
            // part.
            frameRegion->packedUV(packed[i], packed[i + 1], frame.uvs[i], frame.uvs[i + 1]);
        } else {
            frame.uvs[i] = packed[i];
            frame.uvs[i + 1] = packed[i + 1];
        }
    }
    return frame;
}

// Leaves at least one frame in every case, which frameFor relies on. A sequence without regions
// falls back to `region`.
void RegionAttachment::update() {
    frames_.clear();
    if (sequence && !sequence->regions.empty()) {
        for (const AtlasRegion* frameRegion : sequence->regions)
            frames_.push_back(frameOf(frameRegion));
        return;
    }
    frames_.push_back(frameOf(region));
}

const RegionAttachment::Frame& RegionAttachment::frameFor(int slotIndex) const {
    // The sequence limits the index by its regions; the extra min keeps it within the frames built
    // by the last update().
    return frames_[static_cast<size_t>(sequence ? std::min(sequence->frameFor(slotIndex), static_cast<int>(frames_.size()) - 1) : 0)];
}

const float* RegionAttachment::uvs() const { return frameFor(-1).uvs; }

const float* RegionAttachment::uvs(const Slot& slot) const { return frameFor(slot.sequenceIndex).uvs; }

void RegionAttachment::computeWorldVertices(const Bone& bone, float* out) const {
    const Frame& frame = frameFor(-1);
    for (int i = 0; i < 8; i += 2)
        bone.localToWorld(frame.corners[i], frame.corners[i + 1], out[i], out[i + 1]);
}

void RegionAttachment::computeWorldVertices(const Slot& slot, float* out) const {
    const Frame& frame = frameFor(slot.sequenceIndex);
    for (int i = 0; i < 8; i += 2)
        slot.bone().localToWorld(frame.corners[i], frame.corners[i + 1], out[i], out[i + 1]);
}

VertexAttachment::VertexAttachment(std::string name, AttachmentType type) : Attachment(std::move(name), type) {}

size_t VertexAttachment::deformLength() const {
    // Weighted vertices hold x, y and weight per influence, but a deform moves only x and y: 30
    // floats are 10 influences, so 20 deform values.
    return weighted() ? vertices.size() / 3 * 2 : vertices.size();
}

void VertexAttachment::computeWorldVertices(const Slot& slot, float* out) const {
    const std::vector<float>& deform = slot.deform;
    // A deform of any other length, including an empty one, is ignored and the vertices are used
    // as they are.
    const bool deformed = deform.size() == deformLength();
    if (!weighted()) {
        const Bone& bone = slot.bone();
        for (size_t i = 0; i + 1 < vertices.size(); i += 2) {
            float vx = vertices[i], vy = vertices[i + 1];
            if (deformed) {
                vx += deform[i];
                vy += deform[i + 1];
            }
            bone.localToWorld(vx, vy, out[i], out[i + 1]);
        }
        return;
    }
    const std::vector<Bone>& skeletonBones = slot.bone().skeleton().bones();
    // Cursors into bones, vertices, deform and out; they advance at different rates. With bones
    // {2, 0, 3, 1, 0} the first vertex mixes bones 0 and 3 and the second follows bone 0, which
    // uses 9 floats of vertices and 6 of deform and writes 4.
    size_t b = 0, v = 0, f = 0, o = 0;
    while (b < bones.size()) {
        int count = bones[b++];
        float wx = 0, wy = 0;
        for (int k = 0; k < count; ++k, v += 3, f += 2) {
            const Bone& bone = skeletonBones[static_cast<size_t>(bones[b++])];
            float vx = vertices[v], vy = vertices[v + 1], weight = vertices[v + 2];
            if (deformed) {
                vx += deform[f];
                vy += deform[f + 1];
            }
            float px, py;
            bone.localToWorld(vx, vy, px, py);
            // Weights are applied as stored, without normalising, so they should add up to 1 per
            // vertex.
            wx += px * weight;
            wy += py * weight;
        }
        out[o++] = wx;
        out[o++] = wy;
    }
}

namespace {

// Without a region the coordinates within the picture are passed on unchanged.
std::vector<float> pageUVs(const std::vector<float>& regionUVs, const AtlasRegion* region) {
    std::vector<float> out(regionUVs.size());
    for (size_t i = 0; i + 1 < regionUVs.size(); i += 2) {
        if (region) {
            region->pageUV(regionUVs[i], regionUVs[i + 1], out[i], out[i + 1]);
        } else {
            out[i] = regionUVs[i];
            out[i + 1] = regionUVs[i + 1];
        }
    }
    return out;
}

} // namespace

void MeshAttachment::updateUVs() {
    // Emptied first, so that uvsFor falls back to `uvs` when there are no sequence frames.
    frameUVs_.clear();
    if (sequence && !sequence->regions.empty()) {
        for (const AtlasRegion* frameRegion : sequence->regions)
            frameUVs_.push_back(pageUVs(regionUVs, frameRegion));
        uvs = frameUVs_[static_cast<size_t>(sequence->frameFor(-1))];
        return;
    }
    uvs = pageUVs(regionUVs, region);
}

// The index is limited by the sequence's regions, so updateUVs must have run since they last
// changed.
const std::vector<float>& MeshAttachment::uvsFor(const Slot& slot) const {
    if (!sequence || frameUVs_.empty())
        return uvs;
    return frameUVs_[static_cast<size_t>(sequence->frameFor(slot.sequenceIndex))];
}

} // namespace spine
