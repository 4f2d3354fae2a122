/*
 * Turns the text of a texture atlas into pages and regions, and maps points of a picture to
 * texture coordinates in its page. The text is read line by line into a parser, and its results
 * move into an Atlas only when all of it was accepted; then the coordinates of the regions are
 * computed. Loading from a file adds a step: the texture hook sees each page and may change its
 * size, so the coordinates are computed a second time. Regions point at pages that the same Atlas
 * owns, so neither may be used after it is gone.
 */
#include "Platform/Spine/Atlas.h"

#include "Platform/Spine/Hooks.h"

#include <charconv>

namespace spine {

namespace {

// Cuts everything up to and including the space character, so tabs and the '\r' of Windows line
// ends go too. The cast keeps UTF-8 bytes from 0x80 up, which are negative where char is signed
// and would be cut as well.
std::string_view trim(std::string_view s) {
    size_t begin = 0;
    while (begin < s.size() && static_cast<unsigned char>(s[begin]) <= ' ')
        ++begin;
    size_t end = s.size();
    while (end > begin && static_cast<unsigned char>(s[end - 1]) <= ' ')
        --end;
    return s.substr(begin, end - begin);
}

// Splits "a, b, c" into at most `count` trimmed values; answers how many were found.
size_t splitValues(std::string_view text, std::string_view* out, size_t count) {
    size_t n = 0;
    while (n < count) {
        // With no comma left, the whole rest is the last value. Text beyond `count` values is
        // ignored: "1, 2, 3" with a count of 2 gives 1 and 2. Empty text still yields one empty
        // value, which parseInt then rejects.
        size_t comma = text.find(',');
        out[n++] = trim(text.substr(0, comma));
        if (comma == std::string_view::npos)
            break;
        text.remove_prefix(comma + 1);
    }
    return n;
}

// from_chars takes no leading plus, so it is dropped first. The whole text must be used up and the
// number must fit an int: "12px", "" and "99999999999" all fail.
bool parseInt(std::string_view text, int& out) {
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    auto result = std::from_chars(text.data(), text.data() + text.size(), out);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

class AtlasParser {
public:
    std::vector<std::unique_ptr<AtlasPage>> pages;
    std::vector<std::unique_ptr<AtlasRegion>> regions;
    std::string error;

    // `expectPage` holds at the start and after a blank line, so the next filled line names a
    // page. After that a line without a colon starts a region and a line with one is a key. Keys
    // go to the page until its first region appears. The first filled line either makes a page or
    // fails, so `page` is set before a region or key uses it.
    bool run(std::string_view text) {
        bool expectPage = true;
        AtlasPage* page = nullptr;
        AtlasRegion* region = nullptr;
        while (!text.empty()) {
            size_t end = text.find('\n');
            std::string_view line = trim(text.substr(0, end));
            // The last line may lack its '\n'; then the whole rest is taken, which ends the loop.
            text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
            ++lineNumber_;
            if (line.empty()) {
                expectPage = true;
                region = nullptr;
                continue;
            }
            size_t colon = line.find(':');
            if (expectPage) {
                if (colon != std::string_view::npos)
                    return fail("page name expected");
                pages.push_back(std::make_unique<AtlasPage>());
                // The pages are held by unique_ptr, so this pointer and the ones stored in regions
                // stay valid when the vector grows or is moved into the Atlas.
                page = pages.back().get();
                page->name = std::string(line);
                expectPage = false;
                continue;
            }
            if (colon == std::string_view::npos) {
                regions.push_back(std::make_unique<AtlasRegion>());
                region = regions.back().get();
                region->name = std::string(line);
                region->page = page;
                continue;
            }
            std::string_view key = trim(line.substr(0, colon));
            std::string_view value = trim(line.substr(colon + 1));
            if (!(region ? regionKey(*region, key, value) : pageKey(*page, key, value)))
                return false;
        }
        // Sizes are checked only after the last line, because a region's keys may come in any
        // order and the original size may be absent.
        for (auto& r : regions)
            if (!finishRegion(*r))
                return false;
        return true;
    }

private:
    int lineNumber_ = 0;

    // The result is false in every case, so callers can record the error and leave in one
    // statement.
    bool fail(const char* what) {
        error = std::string(what) + " in atlas line " + std::to_string(lineNumber_);
        return false;
    }

    // `count` must not exceed 4, the size of `parts`. On failure `out` may be partly filled, so
    // callers copy from it only after success.
    bool ints(std::string_view value, int* out, size_t count) {
        std::string_view parts[4];
        if (splitValues(value, parts, count) != count)
            return fail("too few values");
        for (size_t i = 0; i < count; ++i)
            if (!parseInt(parts[i], out[i]))
                return fail("invalid number");
        return true;
    }

    bool pageKey(AtlasPage& page, std::string_view key, std::string_view value) {
        if (key == "size") {
            int size[2];
            if (!ints(value, size, 2))
                return false;
            if (size[0] < 0 || size[1] < 0)
                return fail("negative page size");
            page.width = size[0];
            page.height = size[1];
        } else if (key == "pma") {
            page.premultipliedAlpha = value == "true";
        }
        // format, filter, repeat and the like are the texture's business.
        return true;
    }

    bool regionKey(AtlasRegion& r, std::string_view key, std::string_view value) {
        int v[4];
        if (key == "xy") {
            if (!ints(value, v, 2))
                return false;
            r.x = v[0];
            r.y = v[1];
        } else if (key == "size") {
            if (!ints(value, v, 2))
                return false;
            r.width = v[0];
            r.height = v[1];
        } else if (key == "bounds") {
            if (!ints(value, v, 4))
                return false;
            r.x = v[0];
            r.y = v[1];
            r.width = v[2];
            r.height = v[3];
        } else if (key == "orig") {
            if (!ints(value, v, 2))
                return false;
            r.originalWidth = v[0];
            r.originalHeight = v[1];
        } else if (key == "offset") {
            if (!ints(value, v, 2))
                return false;
            r.offsetX = static_cast<float>(v[0]);
            r.offsetY = static_cast<float>(v[1]);
        } else if (key == "offsets") {
            if (!ints(value, v, 4))
                return false;
            r.offsetX = static_cast<float>(v[0]);
            r.offsetY = static_cast<float>(v[1]);
            r.originalWidth = v[2];
            r.originalHeight = v[3];
        } else if (key == "rotate") {
            if (value == "true")
                r.degrees = 90;
            else if (value == "false")
                r.degrees = 0;
            else if (!parseInt(value, r.degrees))
                return fail("invalid rotation");
            // packedUV has cases for just these angles; any other, such as 45 or -90, would be
            // treated there as unturned.
            if (r.degrees != 0 && r.degrees != 90 && r.degrees != 180 && r.degrees != 270)
                return fail("unsupported rotation");
        } else if (key == "index") {
            if (!ints(value, v, 1))
                return false;
            r.index = v[0];
        }
        // split, pad and custom keys do not matter to skeletons.
        return true;
    }

    bool finishRegion(AtlasRegion& r) {
        if (r.width < 0 || r.height < 0 || r.originalWidth < 0 || r.originalHeight < 0) {
            error = "negative size of region " + r.name;
            return false;
        }
        // Without an original size the picture counts as untrimmed: a packed size of 64 by 32
        // becomes the original size too.
        if (r.originalWidth == 0 && r.originalHeight == 0) {
            r.originalWidth = r.width;
            r.originalHeight = r.height;
        }
        return true;
    }
};

// A page without a size yet gives zeros rather than a division by zero; createFromFile calls this
// again once the texture hook has run.
void computeUVs(AtlasRegion& r) {
    const AtlasPage& page = *r.page;
    if (page.width <= 0 || page.height <= 0) {
        r.u = r.v = r.u2 = r.v2 = 0;
        return;
    }
    // The region keeps its size before the turn, so a quarter turn swaps the sides in the page. A
    // 30 by 10 picture turned by 90 at x = 20 takes 10 across and 30 down; in a page 100 wide, u
    // is 0.2 and u2 is 0.3.
    bool sideways = r.degrees == 90 || r.degrees == 270;
    // In float: corners from the file may pass what an int holds.
    float x = static_cast<float>(r.x), y = static_cast<float>(r.y);
    float packedWidth = static_cast<float>(sideways ? r.height : r.width);
    float packedHeight = static_cast<float>(sideways ? r.width : r.height);
    float pw = static_cast<float>(page.width), ph = static_cast<float>(page.height);
    r.u = x / pw;
    r.v = y / ph;
    r.u2 = (x + packedWidth) / pw;
    r.v2 = (y + packedHeight) / ph;
}

} // namespace

void AtlasRegion::pageUV(float s, float t, float& outU, float& outV) const {
    // From the original picture into the trimmed rectangle (offsets count from the bottom).
    float ps = width > 0 ? (s * static_cast<float>(originalWidth) - offsetX) / static_cast<float>(width) : 0.0f;
    // Rows cut off above the packed part. With an original height of 100, offsetY 10 and height 60
    // this is 30, so t = 0.5 gives (50 - 30) / 60, about 0.33. Points in the trimmed border fall
    // outside 0..1 and are not clamped.
    float top = static_cast<float>(originalHeight) - offsetY - static_cast<float>(height);
    float pt = height > 0 ? (t * static_cast<float>(originalHeight) - top) / static_cast<float>(height) : 0.0f;
    packedUV(ps, pt, outU, outV);
}

void AtlasRegion::packedUV(float ps, float pt, float& outU, float& outV) const {
    float du = u2 - u, dv = v2 - v;
    switch (degrees) {
    // Going right in the picture means going up the page: the picture's top left (0, 0) lands at
    // (u, v2) and its top right (1, 0) at (u, v).
    case 90:
        outU = u + pt * du;
        outV = v2 - ps * dv;
        break;
    case 180:
        outU = u2 - ps * du;
        outV = v2 - pt * dv;
        break;
    case 270:
        outU = u2 - pt * du;
        outV = v + ps * dv;
        break;
    default:
        outU = u + ps * du;
        outV = v + pt * dv;
        break;
    }
}

// An atlas made by parse alone never went through the texture hook, so its pages are not handed to
// the dispose hook.
Atlas::~Atlas() {
    if (!texturesMade_)
        return;
    const Hooks& h = hooks();
    if (h.disposePageTexture)
        for (auto& page : pages_)
            h.disposePageTexture(*page);
}

std::unique_ptr<Atlas> Atlas::parse(std::string_view text, std::string* error) {
    AtlasParser parser;
    if (!parser.run(text)) {
        if (error)
            *error = parser.error;
        return nullptr;
    }
    // Only text that is empty or all blank lines gets here, since a first filled line makes a page
    // or fails.
    if (parser.pages.empty()) {
        if (error)
            *error = "atlas has no pages";
        return nullptr;
    }
    // The constructor is private, so std::make_unique cannot call it.
    std::unique_ptr<Atlas> atlas(new Atlas);
    atlas->pages_ = std::move(parser.pages);
    atlas->regions_ = std::move(parser.regions);
    for (auto& r : atlas->regions_)
        computeUVs(*r);
    return atlas;
}

std::unique_ptr<Atlas> Atlas::createFromFile(const std::string& path, std::string* error) {
    std::string text;
    if (!readFile(path, text)) {
        if (error)
            *error = "Unable to read atlas file: " + path;
        return nullptr;
    }
    std::unique_ptr<Atlas> atlas = parse(text, error);
    if (!atlas)
        return nullptr;
    size_t slash = path.find_last_of("/\\");
    // Keeps the separator, so "a/b/hero.atlas" gives "a/b/" and the page name can be appended
    // directly. A bare file name gives an empty folder.
    std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const Hooks& h = hooks();
    if (h.createPageTexture) {
        for (auto& page : atlas->pages_)
            h.createPageTexture(*page, folder + page->name);
        // The hook may have learnt the page size from the image.
        for (auto& r : atlas->regions_)
            computeUVs(*r);
    }
    // From here on the destructor passes the pages to the dispose hook.
    atlas->texturesMade_ = true;
    return atlas;
}

// Searches in file order, so the first of several regions with the same name wins. The atlas keeps
// ownership of the result.
const AtlasRegion* Atlas::findRegion(std::string_view name) const {
    for (const auto& r : regions_)
        if (r->name == name)
            return r.get();
    return nullptr;
}

} // namespace spine
