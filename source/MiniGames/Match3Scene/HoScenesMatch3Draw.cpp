// Drawing the board: each figure's slots as quads through the engine's batch, layer by layer.
#include "MiniGames/Match3Scene/HoScenesMatch3Effects.h"

#include "Core/Graphics/HoQuadBatch.h"
#include "Core/Graphics/HoTexture.h"
#include "Core/App/HoTrig.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Particles/HoParticleSystemInstance.h"
#include "SceneObjects/Renderables/HoSceneImage.h"

#include <algorithm>

namespace {

float match3DrawNumber(const EValue& value, float fallback) {
    return value.kind() == vtNumber ? value.number() : fallback;
}

} // namespace

// The scene's own elements come first, so the figures lie over them. drawAlpha_ is stored before
// the rest because beginQuads() and drawSlot() read it, and so does an effect that draws while it
// steps, as EffectThunderbolt does through drawBeams().
void HoScenesMatch3::draw(float alpha, ESceneGroup* group, bool) {
    HoScene::draw(alpha, group, true);
    drawAlpha_ = alpha;
    drawFigures();
    stepBoardEffects();
}

// Call before drawSlot(), which adds tableAngle_ to the figure's own angle and counts on this
// colour being set. Pair it with endQuads().
void HoScenesMatch3::beginQuads() {
    const ESceneElement* table = tableElement();
    tableAngle_ = table ? match3DrawNumber(table->angle, 0) : 0;
    HoQuadBatch::instance().setColor(1, 1, 1, drawAlpha_);
}

// Puts back full white, so that the scene's alpha does not carry over to quads drawn after the
// board.
void HoScenesMatch3::endQuads() {
    HoQuadBatch::instance().setColor(1, 1, 1, 1);
}

void HoScenesMatch3::drawFigures() {
    // The board lies on its table: hidden with it (a game's closing card shows over the scene).
    const ESceneElement* table = tableElement();
    if (!built_ || (table && !table->visible))
        return;
    beginQuads();
    // One pass over the pool for each layer, so a figure on layer 2 covers those on layer 1
    // wherever they sit in the pool. Within a layer the pool's order decides.
    for (int layer = 0; layer <= kTopLayer; ++layer)
        for (Match3Figure& figure : pool_) {
            if (figure.free || figure.layer != layer)
                continue;
            placeOnScreen(figure);
            drawSlot(figure, figure.main);
            drawSlot(figure, figure.second);
            drawSlot(figure, figure.overlay);
        }
    endQuads();
}

// Picks the frame by time, works out its rectangle in the texture and counts down the slot's life.
// False means that the slot has just run out and is now hidden. A picture that is no sheet counts
// as one frame, the whole texture.
bool HoScenesMatch3::updateImageFrame(Match3Image& slot) {
    HoRenderable* image = slot.element ? slot.element->renderable.get() : nullptr;
    int frames = 1, columns = 1;
    float framesPerSecond = 0;
    if (image && image->kind == kRenderableSceneImage) {
        const auto* sheet = static_cast<const HoSceneImage*>(image);
        columns = std::max<int>(1, sheet->columns);
        frames = columns * std::max<int>(1, sheet->rows);
        framesPerSecond = sheet->framesPerSecond;
    }
    if (frames > 1 && slot.animate && framesPerSecond > 0) {
        const double now = clock();
        // The first update only notes the time; otherwise the time before the slot was shown would
        // skip frames.
        if (slot.firstUpdate) {
            slot.firstUpdate = false;
            slot.lastAdvance = now;
        } else {
            // The clock runs in milliseconds. At 10 frames a second, 250 ms give 2.5, so frame 7
            // of 8 moves on by 2 and wraps to 1. Below 1, lastAdvance stays put, so that short
            // draws add up.
            const double passed = (now - slot.lastAdvance) * double(framesPerSecond) * 0.001;
            if (passed >= 1) {
                slot.frame = int((int64_t(slot.frame) + int64_t(passed)) % frames);
                slot.lastAdvance = now;
            }
        }
    } else {
        slot.frame = 0;
    }
    HoTexture* texture = image ? image->getTexture() : nullptr;
    const float width = texture ? texture->width : 0, height = texture ? texture->height : 0;
    const int rows = frames / columns;
    const float cellW = width / float(columns), cellH = height / float(rows);
    // Frames run row by row: in a sheet of 4 columns, frame 5 is column 1 of row 1.
    slot.source[0] = float(slot.frame % columns) * cellW;
    slot.source[1] = float(slot.frame / columns) * cellH;
    slot.source[2] = slot.source[0] + cellW;
    slot.source[3] = slot.source[1] + cellH;
    slot.updatesShown += 1;
    // The duration counts updates, not time: counted from 0, a duration of 50 shows the slot 50
    // times and hides it on the next update. A duration of 0 sets no limit.
    if (slot.duration > 0 && slot.updatesShown > slot.duration) {
        slot.visible = false;
        return false;
    }
    return true;
}

void HoScenesMatch3::drawSlot(Match3Figure& figure, Match3Image& slot) {
    if (!slot.visible || !slot.element || !slot.element->renderable)
        return;
    if (slot.element->particleSystem) {
        // A particle picture draws its instance while it runs (none without a content set).
        if (slot.particles) {
            // Lives to the end of this block, so that the particles are rendered within its scope.
            ParticleStage stage(*slot.element, figure);
            slot.particles->render(drawAlpha_, false);
            HoQuadBatch::instance().setColor(1, 1, 1, drawAlpha_); // particles colour their own quads
        }
        return;
    }
    // Comes before the texture test, so a slot's life runs down even while its texture cannot be
    // drawn.
    if (!updateImageFrame(slot))
        return;
    HoTexture* texture = slot.element->renderable->getTexture();
    if (!texture || !texture->graphic || figure.screenWidth <= 0 || figure.screenHeight <= 0)
        return;
    const float angle = tableAngle_ + figure.angle;
    const float c = tableCos(angle), s = tableSin(angle);
    const float halfW = figure.screenWidth / 2, halfH = figure.screenHeight / 2;
    const float corners[4][2] = {{-halfW, -halfH}, {halfW, -halfH}, {halfW, halfH}, {-halfW, halfH}};
    float quad[8];
    for (int i = 0; i < 4; ++i) {
        // Turned the way placeOnScreen turns positions, so a figure sits square on its table.
        quad[i * 2] = figure.screenX + corners[i][0] * c + corners[i][1] * s;
        quad[i * 2 + 1] = figure.screenY - corners[i][0] * s + corners[i][1] * c;
    }
    const float* r = slot.source;
    // Lists the corners in the same order as above, from top left through top right; a different
    // order would twist the picture.
    const float source[8] = {r[0], r[1], r[2], r[1], r[2], r[3], r[0], r[3]};
    HoQuadBatch::instance().setBatchTexture(texture, slot.element->renderable->blendMode);
    texture->drawBatched(source, quad);
}

// Draws up to four beams with the one shared figure, in the order up, right, down, left, which
// must match the directions of EffectThunderbolt. The figure's place, angle and scale are
// overwritten for each beam.
void HoScenesMatch3::drawBeams(EffectThunderbolt& bolt, Match3Cell& cell) {
    Match3Figure* image = thunderboltImage_;
    if (!image)
        return;
    const float offsets[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    beginQuads();
    for (int direction = 0; direction < 4; ++direction) {
        if (!bolt.beam(direction))
            continue;
        const float scale = bolt.beamScale(direction);
        image->scaleX = 1;
        image->scaleY = scale;
        image->angle = direction % 2 == 0 ? 0 : 90;
        // The picture is placed by its middle, so it moves half a beam away from the cell. With a
        // height of 100 and scale 3 the beam is 300 long and its middle lies 150 away, which makes
        // it start at the cell's centre.
        const float half = image->height * scale / 2;
        image->x = cell.centerX + offsets[direction][0] * half;
        image->y = cell.centerY + offsets[direction][1] * half;
        placeOnScreen(*image);
        if (image->main.visible) {
            drawSlot(*image, image->main);
            // The figure is drawn several times a pass, so the count is cleared to keep a duration
            // from hiding it.
            image->main.updatesShown = 0;
        }
    }
    endQuads();
}
