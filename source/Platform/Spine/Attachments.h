#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace spine {

class AtlasRegion;
class Bone;
class Slot;

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
};

enum class AttachmentType { Region, Mesh, BoundingBox, Path, Point, Clipping };

// The frames of a picture sequence: frame i is the atlas region "<path><start + i>", the number
// zero-padded to `digits`. Slots choose the frame (Slot::sequenceIndex, set by sequence keys).
struct Sequence {
    int start = 1;
    int digits = 0;
    int setupIndex = 0;
    std::vector<const AtlasRegion*> regions; // one per frame; null entries without an atlas

    // The frame to show for a slot's index (-1: the setup frame), kept within the frames.
    int frameFor(int slotIndex) const;
    static std::string framePath(const std::string& path, int number, int digits);
};

class Attachment {
public:
    Attachment(std::string name, AttachmentType type) : name_(std::move(name)), type_(type) {}
    virtual ~Attachment() = default;
    Attachment(const Attachment&) = delete;
    Attachment& operator=(const Attachment&) = delete;

    const std::string& name() const { return name_; }
    AttachmentType type() const { return type_; }

private:
    std::string name_;
    AttachmentType type_;
};

// A textured rectangle on one bone.
class RegionAttachment : public Attachment {
public:
    explicit RegionAttachment(std::string name) : Attachment(std::move(name), AttachmentType::Region) {}

    std::string path;
    float x = 0, y = 0, rotation = 0;
    float scaleX = 1, scaleY = 1;
    float width = 32, height = 32;
    Color color;
    const AtlasRegion* region = nullptr;
    // Frames in place of `region`, when the attachment shows a sequence.
    std::optional<Sequence> sequence;

    // Computes the corners and texture coordinates from the fields above; call after changing them.
    void update();
    // Four corners (x, y pairs) in world space, in the order of uvs(): left-bottom, left-top,
    // right-top, right-bottom in the skeleton's own y-up frame. Of the setup frame, or of the
    // frame the slot shows.
    void computeWorldVertices(const Bone& bone, float* out) const;
    void computeWorldVertices(const Slot& slot, float* out) const;
    const float* uvs() const;
    const float* uvs(const Slot& slot) const;

private:
    struct Frame {
        float corners[8] = {};
        float uvs[8] = {};
    };
    Frame frameOf(const AtlasRegion* frameRegion) const;
    const Frame& frameFor(int slotIndex) const;

    std::vector<Frame> frames_ = std::vector<Frame>(1);
};

// An attachment made of vertices that follow one bone or, weighted, several bones.
class VertexAttachment : public Attachment {
public:
    VertexAttachment(std::string name, AttachmentType type);

    // Unweighted: x, y per vertex. Weighted: per vertex the number of bones in `bones`
    // followed by their indices; per influence x, y and weight in `vertices`.
    std::vector<int> bones;
    std::vector<float> vertices;
    int worldVerticesLength = 0;
    // Deform keys made for this attachment also move these (linked meshes share their parent's).
    const VertexAttachment* deformAttachment = this;
    // Unique inside its skeleton data; tells deform targets apart.
    uint32_t id = 0;

    bool weighted() const { return !bones.empty(); }
    // How many values a deform of this attachment holds (two per vertex or per influence).
    size_t deformLength() const;
    // worldVerticesLength values (x, y pairs) from the slot's bone(s) and the slot's deform.
    void computeWorldVertices(const Slot& slot, float* out) const;
};

class MeshAttachment : public VertexAttachment {
public:
    explicit MeshAttachment(std::string name) : VertexAttachment(std::move(name), AttachmentType::Mesh) {}

    std::string path;
    Color color;
    const AtlasRegion* region = nullptr;
    // Frames in place of `region`, when the mesh shows a sequence.
    std::optional<Sequence> sequence;
    // Texture coordinates within the picture (0..1, v down), and the same in the page (of the
    // setup frame for a sequence).
    std::vector<float> regionUVs;
    std::vector<float> uvs;
    std::vector<uint16_t> triangles;
    float width = 0, height = 0;

    void updateUVs();
    // The page coordinates of the frame the slot shows.
    const std::vector<float>& uvsFor(const Slot& slot) const;

private:
    std::vector<std::vector<float>> frameUVs_; // per sequence frame
};

// Cubic curves through the vertices, which come in threes: the handle before a point, the
// point, the handle after it.
class PathAttachment : public VertexAttachment {
public:
    explicit PathAttachment(std::string name) : VertexAttachment(std::move(name), AttachmentType::Path) {}
    bool closed = false;
    bool constantSpeed = true;
    std::vector<float> lengths; // each curve's end, measured along the path in the setup pose
};

class PointAttachment : public Attachment {
public:
    explicit PointAttachment(std::string name) : Attachment(std::move(name), AttachmentType::Point) {}
    float x = 0, y = 0, rotation = 0;
};

} // namespace spine
