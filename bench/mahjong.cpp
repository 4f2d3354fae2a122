// The mahjong deal and the step's free-pair search. A deal (board, layout, faces and placement
// of 144 tiles on 15 x 15 cells in three layers) runs inside one update step when the scene is
// entered: timed over 1,000 seeds, goal median under 3 ms. The free-pair search runs every step
// in play: timed on full boards, goal under 20 us, and a board's step in play allocates nothing.
#include "Core/App/HoEngine.h"
#include "MiniGames/Mahjong/EFigure.h"
#include "MiniGames/Mahjong/HoSceneMahjong.h"
#include "MiniGames/Mahjong/MahjongBoard.h"
#include "MiniGames/Mahjong/MahjongLayer.h"
#include "Platform/System/KRandom.h"
#include "SceneObjects/Element/ESceneElement.h"

#include "BenchAllocations.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kSeeds = 1000;
constexpr int kPairs = 24; // 144 tiles
constexpr int kSearches = 2000;
constexpr int kSteps = 1000;

using BenchClock = std::chrono::steady_clock;

double medianOf(std::vector<double> values) {
    std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(values.size() / 2), values.end());
    return values[values.size() / 2];
}

void addElement(HoSceneMahjong& scene, const std::string& name, float width, float height) {
    ESceneElement* made = scene.newElement(HoEngine::intern(name.c_str()));
    made->baseWidth = width;
    made->baseHeight = height;
    scene.appendToUpdateList(made);
}

} // namespace

int main() {
    HoSceneMahjong scene(nullptr);
    addElement(scene, "table", 720, 520);
    for (int i = 1; i <= 8; ++i)
        addElement(scene, "mj_normal_0" + std::to_string(i), 56, 70);
    for (int i = 1; i <= 3; ++i)
        addElement(scene, "mj_special_0" + std::to_string(i), 56, 70);

    std::vector<double> deals;
    size_t smallest = 1000, largest = 0;
    int layers = 0;
    for (int seed = 1; seed <= kSeeds; ++seed) {
        KRandom::seedRand(uint32_t(seed));
        const auto start = BenchClock::now();
        scene.reset(kPairs);
        deals.push_back(std::chrono::duration<double, std::milli>(BenchClock::now() - start).count());
        const size_t placed = scene.board()->tiles().placed.size();
        smallest = std::min(smallest, placed);
        largest = std::max(largest, placed);
        layers = std::max(layers, scene.board()->layerCount());
    }

    // The search over full boards of different seeds.
    std::vector<double> searches;
    int found = 0;
    for (int seed = 1; seed <= 20; ++seed) {
        KRandom::seedRand(uint32_t(seed));
        scene.reset(kPairs);
        MahjongBoard& board = *scene.board();
        EFigure *a = nullptr, *b = nullptr;
        board.findFreePair(a, b); // warm
        const auto start = BenchClock::now();
        for (int i = 0; i < kSearches; ++i)
            found += board.findFreePair(a, b) ? 1 : 0;
        searches.push_back(std::chrono::duration<double, std::micro>(BenchClock::now() - start).count() / kSearches);
    }

    // Steps in play: a full board, tiles waiting for the player.
    KRandom::seedRand(5);
    scene.reset(kPairs);
    scene.board()->inputEnabled = true;
    for (int i = 0; i < 10; ++i)
        scene.tick();
    benchalloc::countFramesOfThisThread();
    const long before = gAllocations.load();
    const auto stepStart = BenchClock::now();
    for (int i = 0; i < kSteps; ++i)
        scene.board()->step();
    const double stepMicros = std::chrono::duration<double, std::micro>(BenchClock::now() - stepStart).count() / kSteps;
    const long allocations = gAllocations.load() - before;

    std::printf("deals of %d pairs: %zu to %zu tiles, at most %d layers\n", kPairs, smallest, largest, layers);
    std::printf("median deal, faces and placement (goal < 3 ms): %.3f ms\n", medianOf(deals));
    std::printf("median free-pair search on a full board (goal < 20 us): %.2f us (%d found)\n", medianOf(searches),
                found);
    std::printf("board step in play: %.2f us, heap allocations per step (goal 0): %.3f\n", stepMicros,
                double(allocations) / kSteps);
    return 0;
}
