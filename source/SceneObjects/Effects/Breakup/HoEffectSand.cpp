/*
 * Makes an element's image trickle away as sand, row by row from the top. The constructor cuts the
 * current frame into columns x rows grains, step() releases rows and lets their grains fall, and
 * render() draws the untouched rest as one piece with the loose grains over it. Both work from
 * `quad` and the cell sizes, which step() refreshes from the element's transform.
 */
#include "SceneObjects/Effects/Breakup/HoEffectSand.h"

#include "Core/Base/Text/ENumbers.h"
#include "Core/Graphics/HoQuadBatch.h"
#include "Core/Graphics/HoTexture.h"
#include "Platform/System/KRandom.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Renderables/HoRenderable.h"

#include <algorithm>

namespace {

// Only this many of the latest released rows are drawn; step() still moves the grains of older
// ones.
constexpr int kDrawnRows = 30;

// Uniform in [0, 1) from the kit's generator.
bool coinIsOdd() {
    return (KRandom::rand() & 1) != 0;
}

float numberOr1(const EValue& cell) {
    return cell.kind() == vtNumber ? cell.number() : 1;
}

} // namespace

HoEffectSand::HoEffectSand(ESceneElement* target, int columnCount, int rowCount, float time)
    : HoEffect(target, kEffectSand) {
    HoTexture* texture = element && element->renderable ? element->renderable->getTexture() : nullptr;
    if (!texture || !texture->graphic) {
        finished = true;
        return;
    }
    // Held by the effect, so that render() draws from the picture this frame was measured on.
    renderable = element->renderable;
    renderable->getFrameRect(roundToInt(element->currentTime), frame);
    // At least one of each, as both are divisors below.
    columns = std::max(columnCount, 1);
    rows = std::max(rowCount, 1);
    rendersElement = true;
    sourceCellWidth = (frame[2] - frame[0]) / float(columns);
    sourceCellHeight = (frame[3] - frame[1]) / float(rows);
    grains.assign(size_t(columns) * size_t(rows), Grain{});
    duration = effectSteps(time < 1 ? 1 : time);
    releasedRows = 1;
    // The first step runs here because nothing else sets `quad` and the cell sizes, which render()
    // needs. It counts towards the duration.
    step();
}

void HoEffectSand::step() {
    HoEffect::step();
    if (finished || !element)
        return;
    element->transform.getQuad(quad);
    cellWidth = (quad[2] - quad[0]) / float(columns);
    cellHeight = (quad[7] - quad[1]) / float(rows);
    // One more row every fifth step: starting from one, 20 rows are all loose at step 95, if the
    // effect lasts that long.
    if (stepCount % 5 == 0)
        releasedRows = std::min(releasedRows + 1, rows);
    for (int i = 0; i < releasedRows; ++i)
        for (int k = 0; k < columns; ++k) {
            Grain& grain = grains[size_t(i) * size_t(columns) + size_t(k)];
            // Speed 0 marks a grain that still waits. Each step gives it an even chance to start,
            // and one that starts falls in the same step.
            if (grain.speed == 0) {
                // Not started: it follows its cell of the quad.
                grain.x = quad[0] + float(k) * cellWidth;
                grain.y = quad[1] + float(i) * cellHeight;
                if (coinIsOdd())
                    grain.speed = 1;
            }
            if (grain.speed != 0) {
                // The speed grows by a thirtieth each step, to about 2.67 after 30 steps; the
                // actual drop is a random share of it.
                grain.speed *= 1.0333333f;
                grain.y += grain.speed * float(KRandom::getUnit());
                const bool right = !coinIsOdd();
                const float jitter = float(KRandom::getUnit());
                grain.x += right ? jitter : -jitter;
            }
        }
}

void HoEffectSand::render(float alpha) {
    HoRenderable* picture = renderable.get();
    HoTexture* texture = picture ? picture->getTexture() : nullptr;
    if (!texture || !element)
        return;
    HoQuadBatch& batch = HoQuadBatch::instance();
    batch.flushBatch();
    batch.setBatchTexture(texture, 0);
    batch.setColor(numberOr1(element->r), numberOr1(element->g), numberOr1(element->b), alpha);
    if (releasedRows < rows) {
        // The rows still whole, as one piece below the released ones.
        const float top = frame[1] + float(releasedRows) * sourceCellHeight;
        const float source[8] = {frame[0], top, frame[2], top, frame[2], frame[3], frame[0], frame[3]};
        const float f = float(releasedRows) / float(rows);
        float whole[8];
        std::copy(quad, quad + 8, whole);
        // Moves the two upper corners down their side edges; 3 - upper pairs corner 0 with 3 and 1
        // with 2. With 1 of 4 rows released, each goes a quarter of the way.
        for (int upper : {0, 1}) {
            const int lower = 3 - upper;
            whole[upper * 2] += (quad[lower * 2] - quad[upper * 2]) * f;
            whole[upper * 2 + 1] += (quad[lower * 2 + 1] - quad[upper * 2 + 1]) * f;
        }
        texture->drawBatched(source, whole);
    }
    const int lowest = std::max(0, releasedRows - kDrawnRows);
    // Goes from the lowest row upwards, so grains falling from above are drawn over those below.
    for (int i = releasedRows - 1; i >= lowest; --i)
        for (int k = columns - 1; k >= 0; --k) {
            const Grain& grain = grains[size_t(i) * size_t(columns) + size_t(k)];
            const float left = frame[0] + float(k) * sourceCellWidth, top = frame[1] + float(i) * sourceCellHeight;
            const float right = left + sourceCellWidth, bottom = top + sourceCellHeight;
            const float source[8] = {left, top, right, top, right, bottom, left, bottom};
            const float x1 = grain.x + cellWidth, y1 = grain.y + cellHeight;
            const float cell[8] = {grain.x, grain.y, x1, grain.y, x1, y1, grain.x, y1};
            texture->drawBatched(source, cell);
        }
    batch.flushBatch();
}
