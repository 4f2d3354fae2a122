// The ball-chain frame: 300 balls on a path of about 5,000 points; each frame advances the
// chain, inserts one ball and runs matchAt on it (every third insertion makes a run of three
// that bursts), plays the dying list out and draws the board through the quad batch, for
// 1,000 frames. Beside it, the same 300 figures drawn alone. Goals: main-thread median frame
// under 0.5 ms, within 1.3x drawing the figures alone, no heap allocation in a warm frame.
#include "Core/App/HoEngine.h"
#include "Core/App/HoTrig.h"
#include "Core/Graphics/HoQuadBatch.h"
#include "Core/Graphics/HoTexture.h"
#include "MiniGames/BallChain/HoSceneZuma.h"
#include "Platform/Graphics/KGraphic.h"
#include "Platform/Graphics/KRenderer.h"
#include "Platform/System/KRandom.h"
#include "Platform/System/KWindow.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "Script/Runtime/HoScriptContext.h"

#include "BenchAllocations.h"
#include "BenchSmoke.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kBalls = 300;
// Must stay above kWarmFrames: the difference, 500 or 5 in a smoke run, divides the allocation
// count at the end.
const int kFrames = benchsmoke::size(1000, 10);
const int kWarmFrames = benchsmoke::size(500, 5); // the dying list and the spare figures at their steady size
constexpr float kDiameter = 12;

// Owns everything the scene draws with. Elements point to image, image to texture and texture to
// graphic, so these members have to outlive the scene.
struct ChainBench {
    KWindow window;
    KGraphic graphic;
    HoTexture texture;
    HoSceneImage image;
    std::unique_ptr<HoSceneZuma> scene;
    int frame = 0;

    ChainBench() {
        if (!window.createGameWindow(kWidth, kHeight, 32, true, "ballchain")) {
            std::fprintf(stderr, "no OpenGL window\n");
            std::exit(1);
        }
        KRenderer::attachWindow(&window);
        window.setWorldView(0, 0, 0, 1, true);
        buildTrigTables();
        KRandom::seedRand(3);
        std::vector<uint32_t> pixels(16 * 16, 0xFFD04030);
        graphic.makePictureFromArray(pixels.data(), 16, 16, true);
        texture.graphic = &graphic;
        texture.width = texture.height = 16;
        image.texture = &texture;
        scene = std::make_unique<HoSceneZuma>(nullptr);
        build();
    }
    ~ChainBench() {
        // The scene goes first because its elements still point to image. The texture then lets go
        // of graphic, a member here, so its destructor finds no pointer to it.
        scene.reset();
        texture.graphic = nullptr;
    }

    ESceneElement* element(const char* name, float size, float x, float y) {
        ESceneElement* made = scene->newElement(HoEngine::intern(name));
        made->renderable = &image;
        made->baseWidth = made->baseHeight = size;
        made->transform.scaleX.setNumber(1);
        made->transform.scaleY.setNumber(1);
        made->x.setNumber(x);
        made->y.setNumber(y);
        return made;
    }
    void setArray(const char* variable, const std::vector<ESceneElement*>& items) {
        HoScriptContext& context = *scene->scriptContext();
        EValueArray* array = context.newArray();
        for (size_t i = 0; i < items.size(); ++i) {
            context.newItemCell(*array, int(i))->setElement(items[i]);
        }
        scene->findOrCreateVariable(variable)->value->setArray(array);
    }
    void option(const char* name, float value) { scene->findOrCreateVariable(name)->value->setNumber(value); }

    // Creates the elements and variables, ticks the scene until it reports set up, then replaces
    // its chain. A chain filled earlier could be changed by the set-up ticks.
    void build() {
        // A serpentine of five rows across the screen.
        std::vector<ESceneElement*> points;
        for (int row = 0; row < 5; ++row)
            for (int end = 0; end < 2; ++end) {
                const std::string name = "cp" + std::to_string(row * 2 + end);
                // Even rows run left to right and odd rows back: cp0 is at x 134, cp1 and cp2 at
                // 890, cp3 and cp4 at 134. Consecutive rows thus join at the same side.
                const bool right = (row % 2 == 0) == (end == 1);
                points.push_back(element(name.c_str(), 4, right ? 890.0f : 134.0f, 60.0f + float(row) * 150));
            }
        setArray("#zuma_main_points", points);
        std::vector<ESceneElement*> kinds;
        for (int i = 0; i < 4; ++i)
            kinds.push_back(element(("ball" + std::to_string(i)).c_str(), kDiameter, 0, 0));
        setArray("$ball", kinds);
        for (const char* name : {"gun", "render", "place_00", "place_01"})
            element(name, 16, 512, 384);
        option("#zuma_enable", 1);
        option("#zuma_start_speed", 0.5f);
        option("#zuma_normal_speed", 0.5f);
        option("#zuma_special_chance", 0);
        option("#zuma_bomb_chanse", 0);
        option("#zuma_slow_chanse", 0);
        // Gives the set-up at most three ticks and stops at the first that finishes it; otherwise
        // the program exits rather than time an unfinished scene.
        for (int i = 0; i < 3 && !scene->isSetUp(); ++i)
            scene->tick();
        if (!scene->isSetUp()) {
            std::fprintf(stderr, "the bench scene does not set up\n");
            std::exit(1);
        }
        // The whole screen is in view.
        const float bounds[4] = {0, float(kWidth), 0, float(kHeight)};
        std::copy(bounds, bounds + 4, scene->camera.viewBounds);
        auto& chain = scene->chain();
        chain.clear();
        for (int i = 0; i < kBalls; ++i) {
            // Colours go 0, 0, 1, 1, 2, 2, 3, 3 and round again, so no three alike stand together
            // at the start. Places go 100, 112 and on to 3688.
            HoSceneZuma::FigurePtr ball = scene->makeBall((i / 2) % 4); // pairs of one colour
            ball->moveTo(100 + int(kDiameter) * i);
            ball->previousPathIndex = ball->pathIndex;
            chain.push_back(std::move(ball));
        }
    }

    // One insertion with matchAt: every third a ball between a pair of its colour (a run of
    // three that bursts), otherwise a ball of a colour unlike both neighbours.
    void insert() {
        auto& chain = scene->chain();
        if (chain.size() < 4)
            return;
        // The number of neighbouring pairs, so j + 1 below is a valid index.
        const size_t count = chain.size() - 1;
        const size_t at = size_t(KRandom::rand()) % count;
        size_t j = at;
        // On every third frame, walks the pairs from a random one, wrapping at the end, to the
        // first of one colour at most 13 points apart, one more than a diameter. If none fits, j
        // stays on the last pair tried. On other frames the loop does not run and j is the random
        // pair.
        for (size_t step = 0; frame % 3 == 0 && step < count; ++step) {
            j = (at + step) % count;
            if (chain[j]->colour == chain[j + 1]->colour && chain[j + 1]->pathIndex - chain[j]->pathIndex <= 13)
                break;
        }
        const int left = chain[j]->colour, right = chain[j + 1]->colour;
        int colour = left;
        // Ends because four colours leave at least two that are unlike both neighbours. With 3 on
        // the left and 0 on the right it goes 3, 0, 1 and takes 1.
        if (frame % 3 != 0)
            while (colour == left || colour == right)
                colour = (colour + 1) % 4;
        HoSceneZuma::FigurePtr ball = scene->makeBall(colour);
        // Half a diameter past the left ball: between balls at 100 and 112 the new one goes to
        // 106. Inserting it at j + 1 puts it between the two in the chain as well, and matchAt
        // gets that index.
        ball->moveTo(chain[j]->pathIndex + int(kDiameter) / 2);
        chain.insert(chain.begin() + std::ptrdiff_t(j + 1), std::move(ball));
        scene->matchAt(int(j + 1));
    }

    void chainFrame() {
        scene->advanceChain();
        insert();
        scene->updateDying();
        scene->drawBoard(1);
        // Flushing inside the timed frame charges the collected quads to this frame instead of
        // leaving them to the next measurement.
        HoQuadBatch::instance().flushBatch();
        ++frame;
    }

    // The baseline: the chain as chainFrame left it, with no movement or matching, flushed the
    // same way so the two times compare.
    void figuresFrame() {
        for (const auto& ball : scene->chain())
            ball->render(1);
        HoQuadBatch::instance().flushBatch();
    }
};

// Takes a copy because nth_element reorders it. The list must not be empty; of 1,000 values it
// returns the 501st smallest.
double median(std::vector<double> values) {
    std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(values.size() / 2), values.end());
    return values[values.size() / 2];
}

} // namespace

int main() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ChainBench bench;
    benchalloc::countFramesOfThisThread();
    std::vector<double> chainTimes, drawTimes;
    long allocations = 0;
    size_t smallest = bench.scene->chain().size(), largest = smallest;
    for (int i = 0; i < kFrames; ++i) {
        bench.window.clear();
        const long before = gAllocations.load();
        const auto start = std::chrono::steady_clock::now();
        bench.chainFrame();
        const auto end = std::chrono::steady_clock::now();
        if (i >= kWarmFrames)
            allocations += gAllocations.load() - before;
        // With ADBG set, prints the frames that allocated; a chain capacity that changed between
        // them points to the chain's own growth.
        if (getenv("ADBG") && gAllocations.load() != before) std::printf("alloc frame %d: %ld chain %zu cap %zu dying %zu\n", i, gAllocations.load() - before, bench.scene->chain().size(), bench.scene->chain().capacity(), bench.scene->dyingList().size());
        chainTimes.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        smallest = std::min(smallest, bench.scene->chain().size());
        largest = std::max(largest, bench.scene->chain().size());
        // Outside both timings, so that work left from the chain frame is not charged to the
        // figures.
        KRenderer::flush();
        bench.window.clear();
        const auto drawStart = std::chrono::steady_clock::now();
        bench.figuresFrame();
        const auto drawEnd = std::chrono::steady_clock::now();
        drawTimes.push_back(std::chrono::duration<double, std::milli>(drawEnd - drawStart).count());
        KRenderer::flush();
    }
    const double chainMedian = median(chainTimes), drawMedian = median(drawTimes);
    std::printf("path %d points, chain %zu to %zu balls, dying list %zu\n", bench.scene->pathCount(), smallest,
                largest, bench.scene->dyingList().size());
    // The goals are printed, not enforced: the program returns 0 whatever the numbers are.
    std::printf("median chain frame (goal < 0.5 ms): %.3f ms\n", chainMedian);
    std::printf("median drawing the chain's figures alone: %.3f ms\n", drawMedian);
    std::printf("ratio chain frame / figures alone (goal <= 1.3): %.2f\n", chainMedian / drawMedian);
    std::printf("heap allocations per warm frame (goal 0): %.3f\n", double(allocations) / (kFrames - kWarmFrames));
    return 0;
}
