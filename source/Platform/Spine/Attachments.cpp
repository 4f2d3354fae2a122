#include "Platform/Spine/Attachments.h"

#include "Platform/Spine/Atlas.h"
#include "Platform/Spine/MathUtil.h"
#include "Platform/Spine/Skeleton.h"

namespace spine {

void RegionAttachment::update() {
    // The picture is centred on (x, y); a trimmed region covers only part of it.
    float left = -width / 2 * scaleX, bottom = -height / 2 * scaleY;
    float right = -left, top = -bottom;
    if (region && region->originalWidth > 0 && region->originalHeight > 0) {
        float unitX = width / static_cast<float>(region->originalWidth) * scaleX;
        float unitY = height / static_cast<float>(region->originalHeight) * scaleY;
        left += region->offsetX * unitX;
        bottom += region->offsetY * unitY;
        right = left + static_cast<float>(region->width) * unitX;
        top = bottom + static_cast<float>(region->height) * unitY;
    }
    const float local[8] = {left, bottom, left, top, right, top, right, bottom};
    float cr = cosDeg(rotation), sr = sinDeg(rotation);
    for (int i = 0; i < 8; i += 2) {
        corners_[i] = x + cr * local[i] - sr * local[i + 1];
        corners_[i + 1] = y + sr * local[i] + cr * local[i + 1];
    }
    // Texture coordinates of the same corners (page v grows downward).
    const float packed[8] = {0, 1, 0, 0, 1, 0, 1, 1};
    for (int i = 0; i < 8; i += 2) {
        if (region) {
            region->packedUV(packed[i], packed[i + 1], uvs_[i], uvs_[i + 1]);
        } else {
            uvs_[i] = packed[i];
            uvs_[i + 1] = packed[i + 1];
        }
    }
}

void RegionAttachment::computeWorldVertices(const Bone& bone, float* out) const {
    for (int i = 0; i < 8; i += 2)
        bone.localToWorld(corners_[i], corners_[i + 1], out[i], out[i + 1]);
}

VertexAttachment::VertexAttachment(std::string name, AttachmentType type) : Attachment(std::move(name), type) {}

size_t VertexAttachment::deformLength() const {
    return weighted() ? vertices.size() / 3 * 2 : vertices.size();
}

void VertexAttachment::computeWorldVertices(const Slot& slot, float* out) const {
    const std::vector<float>& deform = slot.deform;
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
            wx += px * weight;
            wy += py * weight;
        }
        out[o++] = wx;
        out[o++] = wy;
    }
}

void MeshAttachment::updateUVs() {
    uvs.resize(regionUVs.size());
    for (size_t i = 0; i + 1 < regionUVs.size(); i += 2) {
        if (region) {
            region->pageUV(regionUVs[i], regionUVs[i + 1], uvs[i], uvs[i + 1]);
        } else {
            uvs[i] = regionUVs[i];
            uvs[i + 1] = regionUVs[i + 1];
        }
    }
}

} // namespace spine
