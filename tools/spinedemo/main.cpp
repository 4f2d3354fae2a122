// Draws the demo skeleton's pictures, packs them into one page and writes the page image, its
// atlas and the skeleton: spinedemo <output folder>  ->  flower.png, flower.atlas, flower.json
//
// The flower: a stem with a leaf and a head; a crown bone on the head (three bones deep) carries
// two petals; a frond weighted between the stem and the head bends with the head; the "night"
// skin gives the head a picture of its own.
#include "Platform/System/KUsage.h"
#include "Platform/Images/KPngWriter.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

struct Rgba {
    uint8_t r, g, b, a;
};
static_assert(sizeof(Rgba) == 4, "pages are handed to the PNG writer as bytes");

struct Picture {
    std::string name;
    int width, height;
    std::vector<Rgba> pixels;
    Picture(std::string n, int w, int h) : name(std::move(n)), width(w), height(h), pixels(size_t(w) * size_t(h), Rgba{0, 0, 0, 0}) {}
    void paint(const std::function<bool(float, float)>& inside, Rgba colour) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (inside(float(x) + 0.5f, float(y) + 0.5f))
                    pixels[size_t(y) * size_t(width) + size_t(x)] = colour;
    }
};

Picture stem() {
    Picture p("stem", 16, 96);
    p.paint([](float x, float) { return x > 3 && x < 13; }, {46, 139, 60, 255});
    p.paint([](float x, float) { return x > 6 && x < 8; }, {90, 190, 100, 255});
    return p;
}

// Eight petals around a heart; the day and the night skin differ in colour only.
Picture head(const char* name, Rgba petals, Rgba heart) {
    Picture p(name, 64, 64);
    for (int i = 0; i < 8; ++i) {
        float angle = float(i) * 3.14159265f / 4;
        float px = 32 + std::cos(angle) * 20, py = 32 + std::sin(angle) * 20;
        p.paint([=](float x, float y) { return (x - px) * (x - px) + (y - py) * (y - py) < 110; }, petals);
    }
    p.paint([](float x, float y) { return (x - 32) * (x - 32) + (y - 32) * (y - 32) < 150; }, heart);
    return p;
}

// An ellipse filling the picture.
Picture oval(const char* name, int width, int height, Rgba colour) {
    Picture p(name, width, height);
    const float rx = float(width) / 2, ry = float(height) / 2;
    p.paint([=](float x, float y) {
        float dx = (x - rx) / rx, dy = (y - ry) / ry;
        return dx * dx + dy * dy < 1;
    }, colour);
    return p;
}

// The leaf is drawn inside a 52 x 28 picture with a 2-pixel empty border that the packer trims.
Picture leaf() {
    Picture p = oval("leaf", 48, 24, {70, 170, 70, 255});
    p.paint([](float x, float y) { return std::fabs(y - 12) < 1 && x > 4 && x < 44; }, {40, 110, 40, 255});
    return p;
}

// Everything but the pictures' bounds, which the atlas holds. The frond's vertices: the two at
// its root follow the stem alone, the two at its tip half the stem and half the head (the same
// points in each bone's own axes), so it bends as the head turns.
const char* const kSkeleton = R"({
"skeleton": { "hash": "flower-demo", "spine": "4.1.24", "x": -32, "y": 0, "width": 64, "height": 128, "images": "./images/" },
"bones": [
	{ "name": "root" },
	{ "name": "stem", "parent": "root", "length": 96, "rotation": 90 },
	{ "name": "head", "parent": "stem", "x": 96, "rotation": -90 },
	{ "name": "leaf", "parent": "stem", "x": 40, "rotation": -60, "transform": "noScale" },
	{ "name": "crown", "parent": "head", "y": 24 }
],
"slots": [
	{ "name": "stem", "bone": "stem", "attachment": "stem" },
	{ "name": "frond", "bone": "stem", "attachment": "frond" },
	{ "name": "leaf", "bone": "leaf", "attachment": "leaf" },
	{ "name": "head", "bone": "head", "attachment": "head" },
	{ "name": "petal_left", "bone": "crown", "attachment": "petal" },
	{ "name": "petal_right", "bone": "crown", "attachment": "petal" }
],
"skins": [
	{
		"name": "default",
		"attachments": {
			"stem": { "stem": { "x": 48, "rotation": -90, "width": 16, "height": 96 } },
			"head": { "head": { "width": 64, "height": 64 } },
			"leaf": {
				"leaf": {
					"type": "mesh",
					"uvs": [ 0, 0, 1, 0, 1, 1, 0, 1 ],
					"triangles": [ 0, 1, 2, 2, 3, 0 ],
					"vertices": [ 0, 14, 52, 14, 52, -14, 0, -14 ],
					"hull": 4,
					"width": 52,
					"height": 28
				}
			},
			"frond": {
				"frond": {
					"type": "mesh",
					"path": "leaf",
					"uvs": [ 0, 0, 1, 0, 1, 1, 0, 1 ],
					"triangles": [ 0, 1, 2, 2, 3, 0 ],
					"vertices": [ 1, 1, 70, 0, 1, 2, 1, 80, -30, 0.5, 2, 30, -16, 0.5, 2, 1, 60, -30, 0.5, 2, 30, -36, 0.5, 1, 1, 50, 0, 1 ],
					"hull": 4
				}
			},
			"petal_left": { "petal": { "x": -10, "rotation": 30, "width": 16, "height": 24 } },
			"petal_right": { "petal": { "x": 10, "rotation": -30, "width": 16, "height": 24 } }
		}
	},
	{
		"name": "night",
		"attachments": {
			"head": { "head": { "name": "head", "path": "head_night", "width": 64, "height": 64 } }
		}
	}
],
"events": {
	"tick": { "int": 1, "float": 0.25, "string": "tock" }
},
"animations": {
	"sway": {
		"bones": {
			"head": {
				"rotate": [
					{ "curve": [ 0.33, 0, 0.67, 15 ] },
					{ "time": 1, "value": 15, "curve": [ 1.33, 15, 1.67, 0 ] },
					{ "time": 2 }
				]
			},
			"stem": {
				"rotate": [ {}, { "time": 1, "value": -5 }, { "time": 2 } ]
			}
		},
		"events": [
			{ "time": 1, "name": "tick", "int": 2, "string": "petal" }
		]
	},
	"bloom": {
		"bones": {
			"head": {
				"scale": [ { "x": 0.5, "y": 0.5, "curve": "stepped" }, { "time": 0.5 } ]
			}
		},
		"slots": {
			"head": {
				"rgba": [ { "color": "ffffff00" }, { "time": 1, "color": "ffffffff" } ]
			}
		}
	},
	"wilt": {
		"bones": {
			"stem": {
				"rotate": [ {}, { "time": 1, "value": 20 } ],
				"shear": [ { "time": 1, "x": 5 } ]
			},
			"leaf": {
				"translate": [ {}, { "time": 1, "x": 2, "y": -4 } ]
			}
		},
		"attachments": {
			"default": {
				"leaf": {
					"leaf": {
						"deform": [ {}, { "time": 1, "offset": 2, "vertices": [ 0, -6, 0, -6 ] } ]
					}
				}
			}
		},
		"drawOrder": [
			{ "time": 0.5, "offsets": [ { "slot": "leaf", "offset": 3 } ] }
		]
	}
}
}
)";

} // namespace

int main(int argc, char** argv) {
    const KUsage usage{"usage: spinedemo <output folder>"};
    if (usage.asked(argc, argv))
        return 0;
    if (argc != 2)
        return usage.fail();
    const std::string folder = argv[1];
    const int pageWidth = 256, pageHeight = 128;
    std::vector<Rgba> page(size_t(pageWidth) * size_t(pageHeight), Rgba{0, 0, 0, 0});
    auto put = [&](int x, int y, Rgba c) { page[size_t(y) * size_t(pageWidth) + size_t(x)] = c; };

    // The stem lies on its side: turned a quarter counter-clockwise, so its top points left.
    Picture s = stem();
    const int stemX = 2, stemY = 2;
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
            put(stemX + y, stemY + (s.width - 1 - x), s.pixels[size_t(y) * size_t(s.width) + size_t(x)]);

    auto place = [&](const Picture& p, int left, int top) {
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                put(left + x, top + y, p.pixels[size_t(y) * size_t(p.width) + size_t(x)]);
    };
    Picture h = head("head", {240, 120, 160, 255}, {250, 210, 60, 255});
    const int headX = 2, headY = 22;
    place(h, headX, headY);
    Picture l = leaf();
    const int leafX = 70, leafY = 22;
    place(l, leafX, leafY);
    // The night head: pale blue petals around a dark heart.
    Picture n = head("head_night", {150, 170, 240, 255}, {60, 50, 110, 255});
    const int nightX = 122, nightY = 22;
    place(n, nightX, nightY);
    Picture pe = oval("petal", 16, 24, {250, 150, 190, 255});
    const int petalX = 190, petalY = 22;
    place(pe, petalX, petalY);

    std::string png = folder + "/flower.png";
    if (!KPngWriter::writeFile(png, pageWidth, pageHeight, reinterpret_cast<const uint8_t*>(page.data()))) {
        std::fprintf(stderr, "spinedemo: cannot write %s\n", png.c_str());
        return 1;
    }
    std::ofstream atlas(folder + "/flower.atlas");
    atlas << "flower.png\n"
          << "size: " << pageWidth << "," << pageHeight << "\n"
          << "filter: Linear,Linear\n"
          << "stem\n  bounds: " << stemX << "," << stemY << "," << s.width << "," << s.height << "\n  rotate: 90\n"
          << "head\n  bounds: " << headX << "," << headY << "," << h.width << "," << h.height << "\n"
          << "leaf\n  bounds: " << leafX << "," << leafY << "," << l.width << "," << l.height << "\n"
          << "  offsets: 2,2,52,28\n"
          << "head_night\n  bounds: " << nightX << "," << nightY << "," << n.width << "," << n.height << "\n"
          << "petal\n  bounds: " << petalX << "," << petalY << "," << pe.width << "," << pe.height << "\n";
    if (!atlas) {
        std::fprintf(stderr, "spinedemo: cannot write the atlas\n");
        return 1;
    }
    std::ofstream skeleton(folder + "/flower.json");
    skeleton << kSkeleton;
    if (!skeleton) {
        std::fprintf(stderr, "spinedemo: cannot write the skeleton\n");
        return 1;
    }
    return 0;
}
