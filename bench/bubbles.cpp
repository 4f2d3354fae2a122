// The bubble-shooter tick: 600 bubbles on a 20 x 30 grid (a table of 20 x 36 fields, the
// bottom rows left free for shots), 1,000 shots fired upwards at random angles, flown in
// one-pixel steps, attached, matched and drop-checked; the grid is refilled between shots.
// Beside it, drawBoard against the same 600 figures rendered one by one. Goals: median tick
// with a shot in flight under 100 us, drawBoard within 1.3x the plain renders, no heap
// allocation in a tick.
#include "Core/App/HoEngine.h"
#include "Core/App/HoScreen.h"
#include "Core/App/HoTrig.h"
#include "Core/Graphics/HoQuadBatch.h"
#include "Core/Graphics/HoTexture.h"
#include "MiniGames/BubbleShooter/HoSceneBubbleShooter.h"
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
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kColumns = 20;
constexpr int kFilledRows = 30;
const int kShots = benchsmoke::size(1000, 10);
// Shots before this still count for the tick times but not for allocations. It must stay below
// kShots, or the allocation average would divide by zero ticks.
const int kWarmShots = benchsmoke::size(100, 5);
constexpr float kDiameter = 16;

using Clock = std::chrono::steady_clock;

double microseconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::micro>(to - from).count();
}

double median(std::vector<double> values) {
    // Reorders its own copy, not the caller's list. Needs at least one value and takes the upper
    // of two middle ones: for 100 values, the 51st smallest.
    std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(values.size() / 2), values.end());
    return values[values.size() / 2];
}

struct BubbleBench {
    KWindow window;
    KGraphic graphic;
    HoTexture texture;
    HoSceneImage image;
    std::unique_ptr<HoSceneBubbleShooter> scene;

    BubbleBench() {
        if (!window.createGameWindow(kWidth, kHeight, 32, true, "bubbles")) {
            std::fprintf(stderr, "no OpenGL window\n");
            std::exit(1);
        }
        KRenderer::attachWindow(&window);
        window.setWorldView(0, 0, 0, 1, true);
        buildTrigTables();
        // These globals and the trig tables are filled by hand before the scene is made, as no
        // engine start-up runs here.
        screenWidth = kWidth;
        screenHeight = kHeight;
        KRandom::seedRand(3);
        std::vector<uint32_t> pixels(16 * 16, 0xFF3070D0);
        graphic.makePictureFromArray(pixels.data(), 16, 16, true);
        texture.graphic = &graphic;
        texture.width = texture.height = 16;
        image.texture = &texture;
        scene = std::make_unique<HoSceneBubbleShooter>(nullptr);
        build();
    }
    ~BubbleBench() {
        // The scene's elements point to image, so the scene is destroyed while image, texture and
        // graphic still exist.
        scene.reset();
        texture.graphic = nullptr;
    }

    ESceneElement* element(const char* name, float width, float height, float x, float y) {
        ESceneElement* made = scene->newElement(HoEngine::intern(name));
        made->renderable = &image;
        made->baseWidth = width;
        made->baseHeight = height;
        made->transform.scaleX.setNumber(1); // as the element's update sets it
        made->transform.scaleY.setNumber(1);
        made->x.setNumber(x);
        made->y.setNumber(y);
        return made;
    }
    void option(const char* name, float value) { scene->findOrCreateVariable(name)->value->setNumber(value); }

    void build() {
        HoScriptContext& context = *scene->scriptContext();
        EValueArray* kinds = context.newArray();
        for (int i = 0; i < 4; ++i) {
            context.newItemCell(*kinds, i)
                ->setElement(element(("kind" + std::to_string(i)).c_str(), kDiameter, kDiameter, 0, 0));
        }
        scene->findOrCreateVariable("$bubble")->value->setArray(kinds);
        // Rows of touching circles, each shifted by half a diameter, lie diameter * sqrt(3) / 2
        // apart: sqrt(256 * 0.75) is about 13.86. The table is then about 505.8 high, half a row
        // more than 36 rows, which leaves room for rounding.
        const float rowHeight = std::sqrt(kDiameter * kDiameter * 0.75f);
        const float tableHeight = rowHeight * 36.5f;
        // The position is the centre, so the table spans x 352 to 672 and y 20 to about 525.8. The
        // gun below is placed 10 above its lower edge.
        ESceneElement* table = element("table", kDiameter * kColumns, tableHeight, 512, 20 + tableHeight / 2);
        scene->findOrCreateVariable("#_table")->value->setElement(table);
        element("render", 4, 4, 512, 384);
        element("gun", 16, 16, 512, 20 + tableHeight - 10);
        element("place_00", 16, 16, 0, 0);
        element("place_01", 16, 16, 600, 740);
        option("#e_start_with_random_rows", -1);
        option("#_new_bubbles_after", 0); // after the reset's defaults: no new rows by shots
        option("#_sticky_ceiling", 1);
        for (int i = 0; i < 4 && !scene->isSetUp(); ++i)
            scene->tick();
        // Checks the grid too, since another shape would make the results incomparable: 20
        // columns, and at least 34 rows so that four stay free under the filled ones.
        if (!scene->isSetUp() || scene->columns() != kColumns || scene->rows() < kFilledRows + 4) {
            std::fprintf(stderr, "the bench scene does not set up (%d x %d)\n", scene->columns(), scene->rows());
            std::exit(1);
        }
        const float bounds[4] = {0, float(kWidth), 0, float(kHeight)};
        std::copy(bounds, bounds + 4, scene->camera.viewBounds);
        refill();
    }

    // The top 30 rows full again, in runs of two of a colour (a shot often makes three); the
    // rows below emptied.
    void refill() {
        // Runs before each shot, outside the timings, so every shot starts from a full top.
        // Bubbles still in place keep their colours; gaps alone are filled.
        for (HoSceneBubbleShooter::Field* field : scene->fields()) {
            if (field->row >= kFilledRows && field->bubble) {
                HoSceneBubbleShooter::Figure* bubble = field->bubble;
                // Both links are cut before the erase, because the board owns the bubble and the
                // erase destroys it. A bubble on a field has to be on the board too: erase needs a
                // found entry.
                field->bubble = nullptr;
                bubble->field = nullptr;
                auto& board = scene->board();
                board.erase(std::find_if(board.begin(), board.end(), [bubble](const auto& b) { return b.get() == bubble; }));
            } else if (field->row < kFilledRows && !field->bubble) {
                // Row 0 gets 0, 0, 1, 1, 2, 2, 3, 3 and so on; row 1 starts at 1, so each row is
                // shifted by one colour.
                scene->placeBubble(*field, (field->column / 2 + field->row) % 4);
            }
        }
    }
};

} // namespace

int main() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    BubbleBench bench;
    HoSceneBubbleShooter& scene = *bench.scene;
    benchalloc::countFramesOfThisThread();
    std::vector<double> ticks, boards, figures;
    long allocations = 0, countedTicks = 0;
    // Starts far above the 600 bubbles of a full board so that the first shot sets it.
    size_t smallest = 100000, largest = 0;
    const float gunX = 512, gunY = EValue::readNumber(&scene.gun()->y);
    for (int shot = 0; shot < kShots; ++shot) {
        bench.refill();
        smallest = std::min(smallest, scene.board().size());
        largest = std::max(largest, scene.board().size());
        const float angle = 150 + float(KRandom::rand() % 60);
        scene.makeShot(KRandom::rand() % 4, gunX, gunY, angle);
        // Ends when the shot is gone from the scene; 400 ticks is the cap for one that stays in
        // flight.
        for (int tick = 0; tick < 400 && scene.shot(); ++tick) {
            const long before = gAllocations.load();
            const auto start = Clock::now();
            scene.tick();
            const auto end = Clock::now();
            if (shot >= kWarmShots) {
                allocations += gAllocations.load() - before;
                ++countedTicks;
            }
            // Stored after the counter was read, so growth of this list is not taken for an
            // allocation of the tick.
            ticks.push_back(microseconds(start, end));
        }
        // Shot 0 is among these, so even a smoke run has one sample for the medians; a full run
        // has 100.
        if (shot % 10 == 0) {
            // The board's drawing against its figures drawn one by one, both warm.
            bench.window.clear();
            const auto boardStart = Clock::now();
            scene.drawBoard(1);
            const auto boardEnd = Clock::now();
            // Both flushes of the renderer stay outside the timings, and no tick comes between, so
            // the second drawing sees the same board.
            KRenderer::flush();
            bench.window.clear();
            const auto figuresStart = Clock::now();
            for (const auto& bubble : scene.board())
                bubble->render(1);
            HoQuadBatch::instance().flushBatch();
            const auto figuresEnd = Clock::now();
            KRenderer::flush();
            boards.push_back(microseconds(boardStart, boardEnd));
            figures.push_back(microseconds(figuresStart, figuresEnd));
        }
    }
    const double tickMedian = median(ticks), boardMedian = median(boards), figuresMedian = median(figures);
    std::printf("grid %d x %d, board %zu to %zu bubbles, %zu ticks with a shot in flight, popping list %zu\n",
                scene.columns(), scene.rows(), smallest, largest, ticks.size(), scene.popping().size());
    std::printf("median tick with a shot in flight (goal < 100 us): %.1f us\n", tickMedian);
    std::printf("median drawBoard: %.1f us; the board's figures rendered alone: %.1f us\n", boardMedian,
                figuresMedian);
    // Divides the two medians rather than taking the median of per-shot ratios: 52 us over 40 us
    // prints 1.30.
    std::printf("ratio drawBoard / figures alone (goal <= 1.3): %.2f\n", boardMedian / figuresMedian);
    std::printf("heap allocations per warm tick (goal 0): %.3f\n", double(allocations) / double(countedTicks));
    return 0;
}
