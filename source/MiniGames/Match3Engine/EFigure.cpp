/*
 * Carries a match-3 figure, which joins a node of the board's tree with a scene element, from
 * set-up or cloning through ticking and drawing to release. Placement, busy state and pulse motion
 * live on the node, while animation tracks and drawing work on the element; each tick lends the
 * node's placement to the element. Sub-figures are figures themselves, so set-up, cloning, ticking
 * and release recurse into them. They are taken from the board and go back to it, so release has
 * to drop what a figure holds before it is reused.
 */
#include "MiniGames/Match3Engine/EFigure.h"

#include "Core/App/HoEngine.h"
#include "MiniGames/Match3Engine/EField.h"
#include "MiniGames/Match3Engine/EScriptCells.h"
#include "MiniGames/Match3Engine/ETable.h"
#include "SceneObjects/Drawing/HoClipRenderer.h"
#include "SceneObjects/Particles/HoParticlePools.h"
#include "SceneObjects/Renderables/HoRenderable.h"
#include "SceneObjects/Scene/HoScene.h"

#include <cmath>
#include <cstring>
#include <numbers>

namespace NSMatch3 {

namespace {

// A template's "allow_..." property: allowed unless it holds the number 0 (or another kind).
float templatePermission(ESceneElement& source, const char* property) {
    const ENamedValue* found = source.findProperty(HoEngine::intern(property), false);
    return !found || (found->value.kind() == vtNumber && found->value.number() != 0) ? 1.0f : 0.0f;
}

// The copy gets exactly 1 or 0; a prototype that is busy at that moment hands on 0, whatever its
// own permission says.
void copyPermission(EValue& target, const EValue& source, bool sourceBusy) {
    target.setNumber(source.kind() == vtNumber && source.number() != 0 && !sourceBusy ? 1.0f : 0.0f);
}

// Adds delta to a number cell; other kinds stay as they are.
void shiftNumber(EValue& cell, float delta) {
    if (cell.kind() == vtNumber)
        cell.setNumber(cell.number() + delta);
}

void scaleNumber(EValue& cell, float factor) {
    if (cell.kind() == vtNumber)
        cell.setNumber(cell.number() * factor);
}

void giveBackInstance(ESceneElement& element, HoParticleSystemInstance*& instance) {
    if (!instance)
        return;
    if (HoParticlePools* pools = element.particlePools())
        pools->giveInstance(instance);
    instance = nullptr;
}

} // namespace

EFigure::EFigure() {
    // Pooled figures swap roles (a figure, then a sub-figure): each keeps room for a few
    // sub-figures of its own, so that cloning one in play does not allocate.
    subFigures.reserve(4);
    reset();
}

// Covers the node and the figure's own state, not the scene element's placement or picture.
// Clearing subFigures only forgets the pointers; release is what gives them back to the board.
void EFigure::reset() {
    EElement& n = node();
    n.kind = kFigure;
    n.x = n.y = n.offsetX = n.offsetY = n.angle = 0;
    n.scaleX = n.scaleY = 1;
    n.parent = nullptr;
    n.width = n.height = 0;
    n.red = n.green = n.blue = n.alpha = 1;
    n.depth = 0;
    n.busyCounter = 0;
    n.busyFlag = false;
    n.deleteEffects();
    kindId = 0;
    allowDrop.setNumber(1);
    allowSelect.setNumber(1);
    allowMatch.setNumber(1);
    animations.reset();
    board = nullptr;
    subFigures.clear();
    cell = nullptr;
    row.setNone();
    column.setNone();
    pulseVelocityX = pulseVelocityY = 0;
    emitPulse.setNumber(0);
    pulseResponse = true;
    sleepTime.setNumber(0);
}

// The board must be set first, since it supplies the figure. Adding to the live list is left to
// the callers.
EFigure* EFigure::takeSubFigure() {
    EFigure* sub = board->takeFigure();
    sub->node().parent = this;
    subFigures.push_back(sub);
    return sub;
}

void EFigure::setupFromElement(ESceneElement* templateElement, ETable& owner, bool live) {
    auto own = std::make_shared<Animations>();
    board = &owner;
    ESceneElement& e = element();
    e.init(templateElement ? templateElement->scene : &owner.boardScene, "");
    if (templateElement) {
        e.copyFrom(*templateElement);
        e.listed = false;
        // Only tracks aimed at this template are copied; each tick applies them to the figure's
        // own element, not to the template.
        for (int i = 0; i < e.scene->tracks().count(); ++i) {
            const ESceneElementProperty* track = e.scene->tracks()[i];
            if (track && track->element == templateElement)
                own->emplace_back(*track);
        }
        allowDrop.setNumber(templatePermission(*templateElement, "allow_drop"));
        allowSelect.setNumber(templatePermission(*templateElement, "allow_select"));
        allowMatch.setNumber(templatePermission(*templateElement, "allow_match"));
    }
    animations = std::move(own);
    node().angle = 0;
    if (templateElement) {
        const ESceneMembers& all = e.scene->elements();
        for (int i = 0; i < all.count(); ++i) {
            ESceneElement* child = all[i].get();
            if (!child || child->parent != templateElement)
                continue;
            EFigure* sub = takeSubFigure();
            sub->setupFromElement(child, owner, live);
            sub->element().parent = &e;
        }
    }
    // Sub-figures were added during the recursion above, so they stand before their holder in the
    // live list.
    if (live)
        owner.liveFigures.push_back(this);
    if (!e.parent) {
        e.x.setNumber(0);
        e.y.setNumber(0);
    }
}

// Copies the prototype's placement, colour and permissions but not its node's running effects, and
// starts out not busy. Sub-figures of both the prototype and extra are cloned and join the live
// list; adding the clone itself is left to the caller.
void EFigure::cloneFrom(EFigure& prototype, EFigure* extra) {
    EElement& n = node();
    const EElement& p = prototype.node();
    n.x = p.x;
    n.y = p.y;
    n.scaleX = p.scaleX;
    n.scaleY = p.scaleY;
    n.offsetX = p.offsetX;
    n.offsetY = p.offsetY;
    n.angle = p.angle;
    n.parent = p.parent;
    n.width = p.width;
    n.height = p.height;
    n.red = p.red;
    n.green = p.green;
    n.blue = p.blue;
    n.alpha = p.alpha;
    n.depth = p.depth;
    n.busyCounter = 0;
    n.busyFlag = false;
    element().copyFrom(prototype.element());
    element().listed = false;
    kindId = prototype.kindId;
    board = prototype.board;
    copyPermission(allowDrop, prototype.allowDrop, prototype.isBusy());
    copyPermission(allowSelect, prototype.allowSelect, prototype.isBusy());
    copyPermission(allowMatch, prototype.allowMatch, prototype.isBusy());
    // The track list is shared, not copied: clone and prototype point at the same one until
    // release or reset drops the pointer.
    animations = prototype.animations;
    element().visible = true;
    for (EFigure* source : {&prototype, extra}) {
        if (!source || !board)
            continue;
        for (EFigure* protoSub : source->subFigures) {
            EFigure* sub = takeSubFigure();
            sub->cloneFrom(*protoSub, nullptr);
            // The nested clone has just copied its prototype's parent, so the link to this figure
            // is set again.
            sub->node().parent = this;
            sub->element().parent = &element();
            board->liveFigures.push_back(sub);
        }
    }
}

void EFigure::release() {
    animations.reset();
    // A figure back in the pool keeps no block of a fade or an animation: none of its copies
    // will run it, and the scene's clear reaches only its own elements.
    element().dropClosures();
    giveBackInstance(element(), particleInstance);
    giveBackInstance(element(), extraParticles);
    node().deleteEffects();
    element().effects.removeAll();
    // Each sub-figure leaves the live list before it goes back to the board; otherwise the list
    // would still name a figure waiting for reuse.
    for (EFigure* sub : subFigures) {
        if (board)
            board->removeLive(sub);
        sub->release();
        if (board)
            board->giveFigure(sub);
    }
    subFigures.clear();
    cell = nullptr;
}

void EFigure::tick() {
    // A sleep_time of 0.05 keeps the figure busy for 4 ticks, as the 0.01 comes off before the
    // test.
    if (sleepTime.kind() == vtNumber) {
        sleepTime.setNumber(sleepTime.number() - 0.01f);
        if (sleepTime.number() > 1e-6f)
            addBusy();
    }
    if (animations)
        for (const EElementAnimation& track : *animations)
            track.apply(element());
    if (emitPulse.kind() == vtNumber && emitPulse.number() != 0) {
        const float strength = emitPulse.number();
        // Cleared before the push, so one value written to emit_pulse gives one pulse.
        emitPulse.setNumber(0);
        pulse(strength);
    }
    EElement& n = node();
    // A damped spring around 0: from x 0 with velocity 10, x goes to 10 and velocity to 8, then x
    // to 18 and velocity to 5.4.
    if (pulseResponse) {
        n.x += pulseVelocityX;
        n.y += pulseVelocityY;
        pulseVelocityX = pulseVelocityX * 0.9f - 0.1f * n.x;
        pulseVelocityY = pulseVelocityY * 0.9f - 0.1f * n.y;
    }
    element().advanceFrame();
    n.updateEffects();
    // The flag is taken after the effects have stepped, so their busy counts of this tick are in
    // it.
    n.busyFlag = n.busyCounter > 0;
    n.busyCounter = 0;
    element().updateEffects();
    placeAndTickElement();
    n.depth = EValue::readNumber(&element().z);
    for (EFigure* sub : subFigures)
        sub->tick();
}

void EFigure::placeAndTickElement() {
    ESceneElement& e = element();
    const EElement* holder = node().parent;
    if (!holder || (holder->kind != kCell && holder->kind != kBoard)) {
        e.update();
        e.ESceneElement::tick();
        return;
    }
    float point[2] = {0, 0};
    if (holder->kind == kCell) {
        const auto* from = static_cast<const EField*>(holder);
        point[0] = from->moveX;
        point[1] = from->moveY;
    }
    float scale[2] = {1, 1};
    float turn = 0;
    node().toWorld(point, scale, turn);
    // The placement is only lent to the element for this update: unless the five cells are
    // restored, the holder's position would be added again each tick.
    const EValue savedX = e.x, savedY = e.y, savedSx = e.sx, savedSy = e.sy, savedAngle = e.angle;
    shiftNumber(e.x, point[0]);
    shiftNumber(e.y, point[1]);
    scaleNumber(e.sx, scale[0]);
    scaleNumber(e.sy, scale[1]);
    // Radians become degrees with the sign turned: a turn of pi/2 adds -90.
    shiftNumber(e.angle, -turn * 180 / std::numbers::pi_v<float>);
    e.update();
    // The qualified call picks the base tick; a virtual one could lead back into this figure's own
    // tick.
    e.ESceneElement::tick();
    e.x = savedX;
    e.y = savedY;
    e.sx = savedSx;
    e.sy = savedSy;
    e.angle = savedAngle;
}

void EFigure::render(float alpha) {
    ESceneElement& e = element();
    if (e.parent)
        alpha *= EValue::readNumber(&e.parent->a);
    HoClipRenderer& clipper = HoClipRenderer::instance();
    // A decoration is clipped with the figure it decorates, whose cell it has not.
    const EFigure* holder = cell ? nullptr : dynamic_cast<const EFigure*>(node().parent);
    EField* clipCell = holder ? holder->cell : cell;
    const bool clipped = clipCell && clipCell->entering;
    if (clipped) {
        float quad[8];
        clipCell->getQuad(quad);
        clipCell->transformQuad(quad);
        clipper.beginStencilMask(quad);
    }
    e.draw(alpha, false, 1);
    if (cell && cell->lightCounter > 0 && e.renderable && cell->lightLength > 0) {
        const float c = cell->lightCounter;
        const float half = cell->lightLength / 2;
        // The flash rises and falls: with length 10 the factor is 0 at 10, 0.5 at 7.5, 1 at 5 and
        // 0.5 again at 2.5.
        const float flash = c >= half ? 1 - (c - half) / half : c / half;
        const int8_t blend = e.renderable->blendMode;
        e.renderable->blendMode = 2; // additive
        e.draw(alpha * flash, false, 1);
        e.renderable->blendMode = blend;
    }
    if (clipped)
        clipper.endStencilMask();
}

uint32_t EFigure::memoryLifetime() const {
    return board ? board->memoryLifetime() : ESceneElement::memoryLifetime();
}

EValue* EFigure::getMember(const char* member) {
    if (!member)
        return ESceneElement::getMember(member);
    static const EScriptCell<EFigure> cells[] = {
        {"row", &EFigure::row},
        {"column", &EFigure::column},
        {"isAllowedDrop", &EFigure::allowDrop},
        {"isAllowedSelect", &EFigure::allowSelect},
        {"isAllowedMatch", &EFigure::allowMatch},
        {"emit_pulse", &EFigure::emitPulse},
        {"sleep_time", &EFigure::sleepTime},
    };
    // The figure's own names win over sub-figures, and those over the scene element's members, so
    // a sub-figure named "row" cannot be reached by that name.
    if (EValue* found = findScriptCell(*this, cells, member))
        return found;
    for (EFigure* sub : subFigures)
        if (sub->element().name && std::strcmp(sub->element().name, member) == 0)
            return &sub->element().selfCell;
    return ESceneElement::getMember(member);
}

// A figure held by no cell pushes nothing, since the push starts from a cell.
void EFigure::pulse(float strength) {
    if (board && cell)
        board->pushFrom(*cell, strength, 0);
}

} // namespace NSMatch3
