#include "MiniGames/Match3Engine/EElement.h"

#include "Core/Base/Containers/EMovesOnChange.h"
#include "Core/Graphics/HoQuadBatch.h"
#include "Core/Graphics/HoTexture.h"
#include "MiniGames/Match3Engine/Effects/EEffect.h"
#include "Platform/Graphics/KGraphic.h"

#include <algorithm>
#include <cmath>

namespace NSMatch3 {

namespace {

// The outline's paint: a white picture made on first use and kept for the whole run, since
// debug outlines can be drawn until the window closes (main thread only).
HoTexture& outlinePaint() {
    static HoTexture* texture = [] {
        static const uint32_t white[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
        auto* graphic = new KGraphic();
        graphic->makePictureFromArray(white, 2, 2, true);
        auto* made = new HoTexture();
        made->graphic = graphic;
        made->width = made->height = 2;
        return made;
    }();
    return *texture;
}

// An edge from a to b as a quad one unit wide.
void drawOutlineEdge(HoQuadBatch& batch, const float source[8], const float* a, const float* b) {
    float nx = a[1] - b[1];
    float ny = b[0] - a[0];
    const float length = std::sqrt(nx * nx + ny * ny);
    if (length <= 0)
        return;
    nx *= 0.5f / length;
    ny *= 0.5f / length;
    const float quad[8] = {a[0] + nx, a[1] + ny, b[0] + nx, b[1] + ny, b[0] - nx, b[1] - ny, a[0] - nx, a[1] - ny};
    batch.drawQuad(source, quad);
}

} // namespace

EElement::EElement() {
    // Room for one effect of each key, the most a node runs: its list keeps from growing in play.
    effects_.reserve(4);
}

EElement::~EElement() = default;

void EElement::setup() {
    for (EElement* child : children_)
        child->setup();
}

void EElement::start() {
    for (EElement* child : children_)
        child->start();
}

void EElement::reservedHook7() {
    for (EElement* child : children_)
        child->reservedHook7();
}

void EElement::tick() {
    updateEffects();
    for (EElement* child : children_)
        child->tick();
    busyFlag = busyCounter > 0;
    busyCounter = 0;
}

void EElement::render(float opacity) {
    if (!outline)
        return;
    float quad[8];
    getQuad(quad);
    transformQuad(quad);
    HoTexture& paint = outlinePaint();
    HoQuadBatch& batch = HoQuadBatch::instance();
    batch.setBatchTexture(&paint, 0);
    batch.setColor(red, green, blue, alpha * opacity);
    const float source[8] = {0, 0, 2, 0, 2, 2, 0, 2};
    batch.drawQuad(source, quad);
    for (int corner = 0; corner < 4; ++corner)
        drawOutlineEdge(batch, source, quad + corner * 2, quad + (corner + 1) % 4 * 2);
    batch.setColor(1, 1, 1, 1);
}

void EElement::getQuad(float corners[8]) const {
    const float w = width / 2;
    const float h = height / 2;
    const float quad[8] = {-w, -h, w, -h, w, h, -w, h};
    std::copy(quad, quad + 8, corners);
}

void EElement::updateEffects() {
    // Index by index: a step or finish action may start effects on this node, which append.
    for (size_t i = 0; i < effects_.size();) {
        EEffect* effect = effects_[i].get();
        if (effect->finished) {
            effects_.erase(effects_.begin() + std::ptrdiff_t(i));
            continue;
        }
        if (effect->count++ < effect->limit)
            effect->step();
        else
            effect->finish();
        ++i;
    }
}

void EElement::addChild(EElement* child) {
    if (!child)
        return;
    child->parent = this;
    children_.push_back(child);
    moveOnChange(children_); // the board's tick walks them, raising events on the way
}

void EElement::removeChild(EElement* child) {
    auto found = std::find(children_.begin(), children_.end(), child);
    if (found == children_.end())
        return;
    *found = children_.back();
    children_.pop_back();
    moveOnChange(children_);
}

void EElement::appendEffect(std::unique_ptr<EEffect> effect) {
    if (effect)
        effects_.push_back(std::move(effect));
}

void EElement::finishEffects(int32_t key) {
    for (size_t i = 0; i < effects_.size(); ++i) {
        EEffect* effect = effects_[i].get();
        if (effect->key == key && !effect->finished)
            effect->finish();
    }
}

void EElement::deleteEffects() { effects_.clear(); }

} // namespace NSMatch3
