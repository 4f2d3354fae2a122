// atlas: packs the images of one or more folders into atlas pages for the engine.
//
//   atlas [--size N] [--format png|bid] ROOT NAME FOLDER...
//
// ROOT is the game folder; each FOLDER is relative to it and is searched recursively for
// images (PNG, JPEG, TGA, BMP, GIF); an image named in place of a folder is taken alone. Every image becomes a sprite named by its path relative to
// ROOT ("data/items/key.png"), its transparent margins trimmed away. Pages of at most N x N
// pixels (default 1024) are written as ROOT/data/atlas/NAME_01.png and so on, the description as
// ROOT/data/atlas/NAME.map, and NAME is added to ROOT/data/atlas/atlas_map.cfg when missing.
// Each sprite's border pixels are repeated into a one-pixel ring around it, so that smooth
// filtering never pulls in a neighbour.

#include "Platform/System/KUsage.h"
#include "Platform/Images/KImage.h"
#include "Platform/System/KLog.h"
#include "Platform/Images/KPngWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kRing = 1; // repeated border pixels around each sprite

struct Sprite {
    std::string name;
    KImage image;      // whole image
    int left = 0, top = 0, right = 0, bottom = 0; // trims
    int width = 0, height = 0;                    // trimmed size
    int page = 0, x = 0, y = 0;                   // placement of the trimmed image
};

bool isImage(const fs::path& path) {
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext == ".png" || ext == ".jpg" || ext == ".jpeg" || ext == ".tga" || ext == ".bmp" || ext == ".gif";
}

bool readImage(const fs::path& path, const std::string& name, KImage& image) {
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return decodeImage(bytes.data(), bytes.size(), name, image);
}

// Trims fully transparent rows and columns; an image with no visible pixel keeps one.
void trim(Sprite& s) {
    const KImage& im = s.image;
    int x0 = im.width, y0 = im.height, x1 = -1, y1 = -1;
    for (int y = 0; y < im.height; ++y)
        for (int x = 0; x < im.width; ++x)
            if (im.pixels[size_t(y) * im.width + x] >> 24) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    if (x1 < 0)
        x0 = y0 = x1 = y1 = 0;
    s.left = x0;
    s.top = y0;
    s.right = im.width - 1 - x1;
    s.bottom = im.height - 1 - y1;
    s.width = x1 - x0 + 1;
    s.height = y1 - y0 + 1;
}

// Shelf packing, tallest first; returns the number of pages, 0 when a sprite cannot fit.
int pack(std::vector<Sprite*>& sprites, int size) {
    std::stable_sort(sprites.begin(), sprites.end(), [](const Sprite* a, const Sprite* b) { return a->height > b->height; });
    int page = 1, x = 0, y = 0, shelf = 0;
    for (Sprite* s : sprites) {
        const int w = s->width + 2 * kRing, h = s->height + 2 * kRing;
        if (w > size || h > size) {
            std::fprintf(stderr, "atlas: %s (%d x %d) does not fit a %d page\n", s->name.c_str(), s->width, s->height, size);
            return 0;
        }
        if (x + w > size) {
            x = 0;
            y += shelf;
            shelf = 0;
        }
        if (y + h > size) {
            ++page;
            x = y = shelf = 0;
        }
        s->page = page;
        s->x = x + kRing;
        s->y = y + kRing;
        x += w;
        shelf = std::max(shelf, h);
    }
    return page;
}

void blitWithRing(const Sprite& s, std::vector<uint32_t>& page, int size) {
    for (int y = -kRing; y < s.height + kRing; ++y)
        for (int x = -kRing; x < s.width + kRing; ++x) {
            const int sx = std::clamp(x, 0, s.width - 1) + s.left;
            const int sy = std::clamp(y, 0, s.height - 1) + s.top;
            page[size_t(s.y + y) * size + size_t(s.x + x)] = s.image.pixels[size_t(sy) * s.image.width + sx];
        }
}

bool writePage(const fs::path& file, const std::vector<uint32_t>& argb, int size) {
    return KPngWriter::writeFile(file.string(), size, size, argb.data());
}

} // namespace

int main(int argc, char** argv) {
    const KUsage usage{"usage: atlas [--size N] ROOT NAME FOLDER..."};
    if (usage.asked(argc, argv))
        return 0;
    KLog::setEcho(true);
    int size = 1024;
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc)
            size = std::atoi(argv[++i]);
        else
            args.push_back(argv[i]);
    }
    if (args.size() < 3 || size < 4 || size > 8192)
        return usage.fail();
    const fs::path root = args[0];
    const std::string name = args[1];
    if (name.empty() || name.find_first_of("/\\.") != std::string::npos) {
        std::fprintf(stderr, "atlas: the atlas name must be a plain name\n");
        return 2;
    }

    std::vector<Sprite> sprites;
    for (size_t i = 2; i < args.size(); ++i) {
        std::vector<fs::path> files;
        std::error_code error;
        const fs::path where = root / args[i];
        if (fs::is_regular_file(where, error) && isImage(where))
            files.push_back(where);
        else
            for (fs::recursive_directory_iterator it(where, error), end; !error && it != end; it.increment(error))
                if (it->is_regular_file() && isImage(it->path()))
                    files.push_back(it->path());
        if (error) {
            std::fprintf(stderr, "atlas: cannot read %s\n", (root / args[i]).string().c_str());
            return 1;
        }
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) {
            Sprite s;
            s.name = fs::relative(file, root).generic_string();
            if (!readImage(file, s.name, s.image))
                return 1;
            trim(s);
            sprites.push_back(std::move(s));
        }
    }
    if (sprites.empty()) {
        std::fprintf(stderr, "atlas: no images found\n");
        return 1;
    }

    std::vector<Sprite*> order;
    for (Sprite& s : sprites)
        order.push_back(&s);
    const int pages = pack(order, size);
    if (pages == 0)
        return 1;
    if (pages > 99) {
        std::fprintf(stderr, "atlas: %d pages are more than the 99 a description can name\n", pages);
        return 1;
    }

    const fs::path folder = root / "data/atlas";
    fs::create_directories(folder);
    for (int page = 1; page <= pages; ++page) {
        std::vector<uint32_t> pixels(size_t(size) * size, 0);
        for (const Sprite& s : sprites)
            if (s.page == page)
                blitWithRing(s, pixels, size);
        char file[64];
        std::snprintf(file, sizeof file, "_%.2d.png", page);
        if (!writePage(folder / (name + file), pixels, size)) {
            std::fprintf(stderr, "atlas: cannot write page %d\n", page);
            return 1;
        }
    }

    std::ostringstream map;
    map << "pages=" << pages << "\nscale=1\nformat=";
    for (int page = 1; page <= pages; ++page)
        map << (page > 1 ? "," : "") << "png";
    map << "\n";
    for (const Sprite& s : sprites) {
        map << s.name << "=" << s.x << "," << s.y << "," << s.width << "," << s.height << "," << s.page;
        if (s.left || s.top || s.right || s.bottom)
            map << ":" << s.left << "," << s.top << "," << s.right << "," << s.bottom;
        map << "\n";
    }
    std::ofstream(folder / (name + ".map"), std::ios::binary) << map.str();

    // The list of atlases: the name added once.
    std::vector<std::string> names;
    {
        std::ifstream in(folder / "atlas_map.cfg");
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (!line.empty())
                names.push_back(line);
        }
    }
    if (std::find(names.begin(), names.end(), name) == names.end()) {
        names.push_back(name);
        std::ofstream out(folder / "atlas_map.cfg", std::ios::binary);
        for (const std::string& n : names)
            out << n << "\n";
    }
    std::printf("atlas: %zu sprites on %d page(s) of %d x %d\n", sprites.size(), pages, size, size);
    return 0;
}
