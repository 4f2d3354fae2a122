#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace spine {

// One page image of a texture atlas.
class AtlasPage {
public:
    std::string name;
    int width = 0;
    int height = 0;
    bool premultipliedAlpha = false;
    // The program's texture for this page (set by the page texture hook), not owned.
    void* rendererObject = nullptr;
};

// A picture packed into a page. Sizes are in page pixels; `width` and `height` are the packed
// (trimmed) size before the packer's rotation, `originalWidth`/`Height` the size before trimming,
// `offsetX`/`offsetY` where the packed part sits inside the original, measured from its
// bottom-left corner.
class AtlasRegion {
public:
    std::string name;
    AtlasPage* page = nullptr;
    int x = 0, y = 0, width = 0, height = 0;
    float offsetX = 0, offsetY = 0;
    int originalWidth = 0, originalHeight = 0;
    // Counter-clockwise turn of the picture inside the page: 0, 90, 180 or 270.
    int degrees = 0;
    int index = -1;
    // Texture coordinates of the packed rectangle in the page (v grows downward).
    float u = 0, v = 0, u2 = 0, v2 = 0;

    // Maps a point of the packed rectangle (s right, t down, both 0..1) to page coordinates.
    void packedUV(float s, float t, float& outU, float& outV) const;
    // Maps a point of the original picture (s right, t down, both 0..1) to page coordinates,
    // taking trimming into account as well.
    void pageUV(float s, float t, float& outU, float& outV) const;
};

// A text atlas (the libgdx layout Spine exports, old "xy/size/orig/offset" and newer
// "bounds/offsets" keys alike).
class Atlas {
public:
    ~Atlas();
    Atlas(const Atlas&) = delete;
    Atlas& operator=(const Atlas&) = delete;

    // Reads the file through the file hook and makes the page textures through the texture
    // hook (page images are looked up beside the atlas). Null when the file cannot be read or
    // is not an atlas; `error` then tells why.
    static std::unique_ptr<Atlas> createFromFile(const std::string& path, std::string* error = nullptr);
    // Parses atlas text; makes no textures.
    static std::unique_ptr<Atlas> parse(std::string_view text, std::string* error = nullptr);

    const std::vector<std::unique_ptr<AtlasPage>>& pages() const { return pages_; }
    const std::vector<std::unique_ptr<AtlasRegion>>& regions() const { return regions_; }
    const AtlasRegion* findRegion(std::string_view name) const;

private:
    Atlas() = default;

    std::vector<std::unique_ptr<AtlasPage>> pages_;
    std::vector<std::unique_ptr<AtlasRegion>> regions_;
    bool texturesMade_ = false;
};

} // namespace spine
