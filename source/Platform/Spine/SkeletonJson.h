#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace spine {

class Atlas;
class AtlasRegion;
class SkeletonData;

// Finds the atlas region of an attachment's path.
class AttachmentLoader {
public:
    virtual ~AttachmentLoader() = default;
    // Null when there is no such region: the skeleton is then refused.
    virtual const AtlasRegion* findRegion(std::string_view path) const = 0;
};

class AtlasAttachmentLoader : public AttachmentLoader {
public:
    explicit AtlasAttachmentLoader(const Atlas& atlas) : atlas_(&atlas) {}
    const AtlasRegion* findRegion(std::string_view path) const override;

private:
    const Atlas* atlas_;
};

// Reads skeleton data from the JSON that Spine exports (editor versions 3.8 and 4.x).
// Anything malformed is refused with a message in error(), never half-read.
class SkeletonJson {
public:
    // Without a loader, attachments get no atlas regions (texture coordinates 0..1).
    explicit SkeletonJson(std::unique_ptr<AttachmentLoader> loader = nullptr);
    ~SkeletonJson();

    // Multiplies every length read (positions, sizes, vertices).
    float scale = 1;

    std::unique_ptr<SkeletonData> readSkeletonData(std::string_view json);
    // Through the file hook; "Unable to read skeleton file: <path>" when it cannot be read.
    std::unique_ptr<SkeletonData> readSkeletonDataFile(const std::string& path);
    const std::string& error() const { return error_; }

private:
    std::unique_ptr<AttachmentLoader> loader_;
    std::string error_;
};

} // namespace spine
