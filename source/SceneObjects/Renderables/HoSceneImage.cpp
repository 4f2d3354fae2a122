/*
 * Keeps one picture and its optional hover twin, and works out which part of the picture to draw
 * at a given time. setImage looks up the two texture handles, and acquire then takes the
 * references and, when a cell size is set, turns it into columns and rows. From there period feeds
 * frameIndex, which feeds getFrameRect, whose rectangle is in texture pixels. draw sends the
 * source quad through drawElementQuad once for the picture and once more for the twin while the
 * element is highlighted.
 */
#include "SceneObjects/Renderables/HoSceneImage.h"

#include "Core/App/HoEngine.h"
#include "Core/Base/Text/ENumbers.h"
#include "Core/Base/Names/HoNames.h"
#include "Core/Graphics/HoQuadBatch.h"
#include "Core/Graphics/HoTexture.h"
#include "Core/Resources/HoConfiguration.h"
#include "Core/Resources/HoResourceManager.h"
#include "Platform/Files/KResource.h"
#include "Platform/Graphics/KGraphic.h"
#include "SceneObjects/Element/ESceneElement.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

// The "_h" twin of an image path: "_h" before the last ".", or the path itself without one.
std::string hoverPath(const char* path) {
    // For example "ui/door.png" gives "ui/door_h.png".
    std::string twin = path;
    size_t dot = twin.rfind('.');
    if (dot != std::string::npos)
        twin.insert(dot, "_h");
    return twin;
}

// "data/hover.cfg" lists the images with a twin; an empty (or missing) file means all have one.
bool looksForTwin(const HoEngine& engine, const char* path) {
    const HoConfiguration* hover = engine.hoverConfig;
    if (!hover || hover->values.count() == 0)
        return true;
    // An image listed with 0 has no twin, the same as one not listed.
    const HoConfigurationValue* value = hover->find(gameNames().findName(path));
    return value && value->number > 0;
}

// Corners are stored as x, y pairs, so corner a sits at 2a and 2a + 1.
void swapCorners(float quad[8], int a, int b) {
    std::swap(quad[2 * a], quad[2 * b]);
    std::swap(quad[2 * a + 1], quad[2 * b + 1]);
}

} // namespace

// Only the source corners move, so the element keeps its place on screen and its picture turns
// over inside it. Any value but the number 1 leaves the quad alone. Both flips together turn the
// picture by 180 degrees.
void flipSourceQuad(const ESceneElement& element, float corners[8]) {
    if (element.flipX.kind() == vtNumber && element.flipX.number() == 1) {
        swapCorners(corners, 0, 1);
        swapCorners(corners, 2, 3);
    }
    if (element.flipY.kind() == vtNumber && element.flipY.number() == 1) {
        swapCorners(corners, 0, 3);
        swapCorners(corners, 1, 2);
    }
}

void drawElementQuad(HoTexture* texture, int blendMode, ESceneElement* element, float alpha, const float source[8],
                     const float destination[8]) {
    if (!texture || !texture->graphic || !element)
        return;
    // The flip works on a copy: draw passes the same source for the picture and its twin, and
    // flipping in place would turn the second one back.
    float corners[8];
    std::copy(source, source + 8, corners);
    flipSourceQuad(*element, corners);
    HoQuadBatch& batch = HoQuadBatch::instance();
    batch.setBatchTexture(texture, blendMode);
    batch.setColor(EValue::readNumber(&element->r), EValue::readNumber(&element->g), EValue::readNumber(&element->b),
                   alpha);
    texture->drawBatched(corners, destination);
}

// Call this while no references are held: release works on the current pointers, so replacing them
// after acquire would leave the old textures referenced. cellWidth and cellHeight are kept, and
// the next acquire cuts the new texture by them.
void HoSceneImage::setImage(const char* path) {
    blendMode = 0;
    columns = rows = firstFrame = 0;
    framesPerSecond = 0;
    loopDelay = 0;
    texture = hoverTexture = nullptr;
    name = path ? gameNames().intern(path) : nullptr;
    HoEngine* engine = HoEngine::instance();
    if (!engine || !name)
        return;
    texture = engine->getTexture(name, true);
    if (looksForTwin(*engine, name))
        hoverTexture = engine->getTexture(gameNames().intern(hoverPath(name).c_str()), true);
}

bool HoSceneImage::pictureExists(const char* name) {
    HoEngine* engine = HoEngine::instance();
    KFileInfo info;
    return !engine || engine->findAtlasSprite(name) || KResource::fileInfo(name, info);
}

KGraphic* HoSceneImage::getGraphic() {
    return texture ? texture->graphic : nullptr;
}

// A tick is 10 ms, hence the 100. Eight cells at 10 frames per second with a hold of 50 give 50 +
// 80 = 130 ticks.
int32_t HoSceneImage::period() const {
    int cells = columns * rows;
    if (framesPerSecond > 0)
        return loopDelay + roundToInt(float(cells) * 100.0f / framesPerSecond);
    return loopDelay;
}

int HoSceneImage::frameIndex(int32_t time) const {
    int cells = columns * rows;
    if (cells <= 1)
        return 0;
    int index = 0;
    int32_t loop = period();
    if (loopDelay >= 0 && loop >= 1) {
        int64_t t = time;
        // The remainder of a negative time would be negative, so whole loops are added first: -5
        // in a loop of 130 becomes 125.
        if (t < 0)
            t += (1 - t / loop) * int64_t(loop);
        // Negative during the hold, which leaves index at 0. With 8 cells, a hold of 50 and a loop
        // of 130, time 90 gives 40 of 80 running ticks, so cell 4.
        int64_t running = t % loop - loopDelay;
        // A sheet whose frames take no time (period equal to the hold) stays on its first cell.
        if (running >= 0 && loop > loopDelay)
            index = int(cells * running / (loop - loopDelay));
    }
    // firstFrame shifts the whole sequence and wraps, so the hold shows that cell.
    return (index + firstFrame) % cells;
}

void HoSceneImage::getFrameRect(int32_t time, float rect[4]) {
    float width = texture && texture->graphic ? texture->width : 0;
    float height = texture && texture->graphic ? texture->height : 0;
    if (columns * rows <= 1) {
        rect[0] = rect[1] = 0;
        rect[2] = width;
        rect[3] = height;
        return;
    }
    // Cells count along the rows: in a 400 x 200 sheet of 4 x 2, index 5 is column 1, row 1,
    // giving 100, 100, 200, 200.
    int index = frameIndex(time);
    float cellW = width / float(columns);
    float cellH = height / float(rows);
    rect[0] = float(index % columns) * cellW;
    rect[1] = float(index / columns) * cellH;
    rect[2] = rect[0] + cellW;
    rect[3] = rect[1] + cellH;
}

bool HoSceneImage::getLoopTime(int32_t time, int32_t& wrapped) {
    wrapped = 0;
    int32_t loop = period();
    // The loop can round to 0 without a hold, as with 2 cells at 500 frames per second, and the
    // remainder below would then divide by zero.
    if (columns * rows <= 1 || loopDelay < 0 || framesPerSecond <= 0 || loop == 0)
        return false;
    wrapped = std::abs(time % loop);
    return true;
}

void HoSceneImage::acquire() {
    HoEngine* engine = HoEngine::instance();
    if (!engine || !engine->resources)
        return;
    engine->resources->addRef(texture);
    engine->resources->addRef(hoverTexture);
    // The cell size becomes a sheet once the texture's size is known.
    if (texture && texture->width > 0 && texture->height > 0) {
        // Rounding lets a sheet a pixel short still give its full count: 399 / 100 is 4. The limit
        // of 127 is what int8_t holds. Both cell sizes are needed, since a count left at 0 shows
        // the image whole.
        if (cellWidth > 0)
            columns = int8_t(std::clamp(roundToInt(texture->width / cellWidth), 0, 127));
        if (cellHeight > 0)
            rows = int8_t(std::clamp(roundToInt(texture->height / cellHeight), 0, 127));
    }
}

// Must pair with acquire on the same two pointers. The columns and rows stay as they were cut.
void HoSceneImage::release() {
    HoEngine* engine = HoEngine::instance();
    if (!engine || !engine->resources)
        return;
    engine->resources->release(texture);
    engine->resources->release(hoverTexture);
}

void HoSceneImage::draw(ESceneElement* element, float alpha, const float source[8], const float destination[8]) {
    if (!texture || !texture->graphic)
        return;
    texture->graphic->setSmooth(true);
    drawElementQuad(texture, blendMode, element, alpha, source, destination);
    if (hoverTexture && hoverTexture->graphic && element && element->highlightLevel > 0) {
        hoverTexture->graphic->setSmooth(true);
        // The twin is laid over the picture, fading in with the highlight: alpha 0.8 at level 0.5
        // draws it at 0.4. It shares the source quad, so its size and cell layout must match the
        // picture's.
        drawElementQuad(hoverTexture, blendMode, element, alpha * element->highlightLevel, source, destination);
    }
}

void HoSceneImage::collectFiles(EArray<const char*>& files) {
    if (texture)
        files.append(texture->name);
    if (hoverTexture)
        files.append(hoverTexture->name);
}
