// One running scene of 300 elements, headless: atlas sprites from one page, trees of parents
// three deep, 50 keyframe tracks on elements the scripts touch every step, 20 texts and 10
// masked images. Each frame is one scene tick and one draw through the camera's view up to the
// renderer's flush; the main thread's CPU time of that part is measured for 1,000 frames
// (goal: median under 1 ms of the 16.7 ms frame), then the heap allocations of 100 warm
// frames are counted (goal 0). Run from the repository root (the texts use data/texts).
#include "Core/App/HoEngine.h"
#include "Core/App/HoScreen.h"
#include "Core/App/HoTrig.h"
#include "Core/Base/Names/HoNames.h"
#include "Core/Graphics/HoAtlas.h"
#include "Core/Graphics/HoAtlasTexture.h"
#include "Core/Graphics/HoQuadBatch.h"
#include "Core/Text/HoFontList.h"
#include "Platform/Graphics/KGraphic.h"
#include "Platform/Graphics/KRenderer.h"
#include "Platform/System/KWindow.h"
#include "SceneObjects/Animation/ESceneElementProperty.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Renderables/HoSceneImage.h"
#include "SceneObjects/Scene/HoScene.h"

#include "BenchAllocations.h"
#include "BenchSmoke.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kPage = 256;
constexpr int kCell = 32;
constexpr int kTrees = 75; // four elements each: a root and three generations below it
constexpr int kTracks = 50;
constexpr int kTexts = 20;
constexpr int kMasked = 10;

double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

struct Setup {
    KWindow window;
    std::unique_ptr<HoEngine> engine;
    KGraphic page;
    std::vector<HoAtlasTextureInfo> infos;
    std::vector<std::unique_ptr<HoAtlasTexture>> sprites;
    std::unique_ptr<HoScene> scene;
    std::vector<ESceneElement*> tracked;
    std::vector<uint32_t> probe;

    Setup() {
        screenWidth = wideScreenWidth = kWidth;
        screenHeight = kHeight;
        screenCenterX = kWidth / 2;
        screenCenterY = kHeight / 2;
        if (!window.createGameWindow(kWidth, kHeight, 32, true, "scene")) {
            std::fprintf(stderr, "no OpenGL window\n");
            std::exit(1);
        }
        KRenderer::attachWindow(&window);
        buildTrigTables();
        engine = std::make_unique<HoEngine>(nullptr);
        engine->fonts->generate(2, false);
        engine->useFont(1, true);
        if (!engine->getFont(1))
            std::fprintf(stderr, "no font 1 (run from the repository root): texts are not drawn\n");

        std::vector<uint32_t> pixels(size_t(kPage) * kPage);
        uint32_t seed = 7;
        for (uint32_t& p : pixels)
            p = ((seed = seed * 1664525 + 1013904223) & 0x00FFFFFF) | 0xC0000000;
        page.makePictureFromArray(pixels.data(), kPage, kPage, true);
        const int cells = (kPage / kCell) * (kPage / kCell);
        infos.resize(size_t(cells));
        for (int i = 0; i < cells; ++i) {
            HoAtlasTextureInfo& info = infos[size_t(i)];
            info.fullWidth = info.fullHeight = kCell;
            auto sprite = std::make_unique<HoAtlasTexture>();
            sprite->sprite = &info;
            sprite->graphic = &page;
            sprite->pageX = (i % (kPage / kCell)) * kCell;
            sprite->pageY = (i / (kPage / kCell)) * kCell;
            sprite->width = sprite->height = kCell;
            sprites.push_back(std::move(sprite));
        }
        buildScene();
    }
    ~Setup() {
        for (auto& sprite : sprites)
            sprite->graphic = nullptr;
    }

    HoSceneImage* image(int i) {
        HoSceneImage* picture = scene->pools().images.allocate();
        picture->texture = sprites[size_t(i) % sprites.size()].get();
        return picture;
    }

    void buildScene() {
        scene = std::make_unique<HoScene>(nullptr);
        scene->localName = scene->fullName = gameNames().intern("bench");
        ESceneElement* mask = scene->newElement("mask_shape");
        mask->renderable = image(0);
        mask->isMask = true;
        mask->baseWidth = mask->baseHeight = 200;
        mask->x.setNumber(300);
        mask->y.setNumber(300);
        uint32_t seed = 3;
        auto next = [&seed](int range) { return int((seed = seed * 1103515245 + 12345) >> 8) % range; };
        int made = 0;
        for (int tree = 0; tree < kTrees; ++tree) {
            ESceneElement* parent = nullptr;
            for (int depth = 0; depth < 4; ++depth, ++made) {
                ESceneElement* e = scene->newElement(("item_" + std::to_string(made)).c_str());
                e->renderable = image(made);
                e->baseWidth = e->baseHeight = kCell;
                e->x.setNumber(float(parent ? next(60) - 30 : next(kWidth)));
                e->y.setNumber(float(parent ? next(60) - 30 : next(kHeight)));
                e->z.setNumber(float(next(20)));
                e->angle.setNumber(float(next(40) - 20));
                if (parent)
                    e->parentName = parent->name;
                if (made < kTexts) {
                    e->text.setText("Twenty texts");
                    e->font = 1;
                    e->baseWidth = 160;
                }
                if (made >= 100 && made < 100 + kMasked)
                    e->maskElement = mask;
                parent = e;
            }
        }
        // Tracks: x of the first 50 roots' children, looping over 200 frames.
        int tracks = 0;
        for (ESceneElement* e : heldPointers(scene->elements())) {
            if (!e->parentName || tracks == kTracks)
                continue;
            ESceneElementProperty* track = scene->newTrack(e, 3, &e->x);
            track->addKey(0, -20);
            track->addKey(100, 20);
            track->addKey(200, -20);
            e->animateFrames(1, -1000000, 1000000, true, nullptr);
            tracked.push_back(e);
            ++tracks;
        }
        scene->setupBackdrop();
        scene->applySettings();
        scene->loadResources();
    }

    // The part measured: one tick and one draw, up to the renderer's flush.
    void frame() {
        for (ESceneElement* e : tracked)
            e->markDirty(); // as a script's access does
        scene->tick();
        scene->draw(1, nullptr, true);
        KRenderer::flush();
    }
};

Setup& setup() {
    static Setup* s = new Setup();
    return *s;
}

} // namespace


int main() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    Setup& s = setup();
    for (int i = 0; i < 200; ++i) { // warm: every list at its steady size
        s.window.clear();
        s.frame();
        KRenderer::readPixels(0, 0, 1, 1, s.probe);
    }
    const int kFrames = benchsmoke::size(1000, 10);
    std::vector<double> times;
    times.reserve(kFrames);
    for (int i = 0; i < kFrames; ++i) {
        s.window.clear();
        const double start = threadSeconds();
        s.frame();
        times.push_back(threadSeconds() - start);
        KRenderer::readPixels(0, 0, 1, 1, s.probe); // the GPU's work stays out of the figure
    }
    std::sort(times.begin(), times.end());
    const long before = gAllocations.load();
    constexpr int kCounted = 100;
    for (int i = 0; i < kCounted; ++i) {
        s.window.clear();
        s.frame();
        KRenderer::readPixels(0, 0, 1, 1, s.probe);
    }
    const double perFrame = double(gAllocations.load() - before) / kCounted;
    std::printf("scene of %d elements: tick + draw main-thread CPU, median of %d frames: %.3f ms "
                "(90th percentile %.3f ms; goal median < 1 ms of 16.7 ms)\n",
                s.scene->elements().count(), kFrames, times[kFrames / 2] * 1e3, times[kFrames * 9 / 10] * 1e3);
    std::printf("heap allocations per warm frame (goal 0): %.2f\n", perFrame);
    return 0;
}
