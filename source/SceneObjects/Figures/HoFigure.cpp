/*
 * Builds, moves, steps and draws a tree of figures that mirrors an element and its descendants.
 * bind copies the element's size, pivot, scale and depth and takes references on its picture and
 * particle images; releaseHeld and rebind give them back. Setters push a difference down the tree,
 * update advances clocks, fades and particles, and render draws children around their parent by
 * depth. The elements stay shared with the scene: drawing reads their current image, and stepping
 * writes their animating and visible flags.
 */
#include "SceneObjects/Figures/HoFigure.h"

#include "Core/App/HoScreen.h"
#include "Core/Base/Text/ENumbers.h"
#include "Core/Resources/HoAuthorReport.h"
#include "SceneObjects/Drawing/HoTransform.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Particles/HoParticleSystem.h"
#include "SceneObjects/Particles/HoParticleSystemInstance.h"
#include "SceneObjects/Renderables/HoRenderable.h"
#include "SceneObjects/Scene/HoScene.h"

#include <algorithm>
#include <cstdio>
#include <string>

HoFigure::HoFigure(HoScene* owner, ESceneElement* e, HoFigure* parentFigure) : scene(owner), parent(parentFigure) {
    bind(e);
}

void HoFigure::keepRoomForChildren(int count, const ESceneElement* element) {
    if (!element)
        return;
    EKeptStorage::reserveFor<HoFigure>(count);
    // Each of the count parents allocates a children vector holding one pointer, so that many
    // single-pointer blocks are kept as well.
    EKeptStorage::reserveFor<std::unique_ptr<HoFigure>>(count);
    // The same test bind uses before it makes a particle instance.
    if (element->renderable && element->hasParticles)
        HoParticleSystemInstance::keepRoomFor(count, element->particleSystem);
}

// Expects both held members empty and the placement at its defaults, because it overwrites the
// handles without giving anything back. The constructor and rebind both arrange this.
void HoFigure::bind(ESceneElement* e) {
    if (!e)
        return;
    // Only this figure's own references: the element's load state belongs to the scene.
    if (e->renderable) {
        heldImage_ = e->renderable;
        heldImage_->acquire();
        if (e->hasParticles) {
            particles = std::make_unique<HoParticleSystemInstance>(nullptr);
            particles->start(e, true, nullptr, nullptr, 0, 0, -1);
            ownsParticles = true;
        }
    }
    // Outside the picture test: the particle images are held even when no picture exists and no
    // instance was made.
    if (e->particleSystem) {
        heldParticles_ = e->particleSystem;
        heldParticles_->acquireImages();
    }
    element = e;
    width = e->baseWidth;
    height = e->baseHeight;
    angle = EValue::readNumber(&e->angle);
    elementDepth = e->absoluteZ;
    pivotX = EValue::readNumber(&e->transform.pivotX);
    pivotY = EValue::readNumber(&e->transform.pivotY);
    scaleX = std::max(0.0f, EValue::readNumber(&e->transform.scaleX));
    scaleY = std::max(0.0f, EValue::readNumber(&e->transform.scaleY));

    if (scene) {
        // The scene's list is flat, so only direct children are picked here; each child's
        // constructor runs bind again for the level below.
        for (ESceneElement* c : heldPointers(scene->mainGroup.members)) {
            if (!c || c->parent != e)
                continue;
            auto child = std::make_unique<HoFigure>(scene, c, this);
            child->setX(EValue::readNumber(&c->x) + x);
            child->setY(EValue::readNumber(&c->y) + y);
            // Setting z after the child has built its own subtree shifts that subtree too. With
            // depths 10, 12 and 15, the grandchild first gets 15 - 12 = 3, then setZ(2) on its
            // parent makes it 5, its distance from the root. Sibling and parent depths therefore
            // compare on one scale. x and y build up the same way.
            child->setZ(c->absoluteZ - elementDepth);
            children.push_back(std::move(child));
        }
    }
    // Stable: a child moves before another only when its depth is strictly smaller.
    for (size_t i = 1; i < children.size(); ++i)
        for (size_t j = i; j > 0 && children[j]->z < children[j - 1]->z; --j)
            std::swap(children[j], children[j - 1]);
}

HoFigure::~HoFigure() {
    releaseHeld();
}

// Leaves both handles empty, so a second call gives nothing back twice.
void HoFigure::releaseHeld() {
    if (particles)
        particles->clear();
    particles.reset();
    if (heldParticles_)
        heldParticles_->releaseImages();
    if (HoRenderable* image = heldImage_.get())
        image->release();
    heldParticles_ = nullptr;
    heldImage_.reset();
}

void HoFigure::rebind(ESceneElement* e) {
    // The new references first: a figure of the same picture keeps its texture loaded.
    const HoRenderableLink oldImage = heldImage_;
    // Set aside instead of released, since bind overwrites the members. With the same picture the
    // count goes from 1 to 2 and back to 1, never through 0.
    HoParticleSystem* oldParticles = heldParticles_;
    heldImage_.reset();
    heldParticles_ = nullptr;
    if (particles)
        particles->clear();
    particles.reset();
    // The children give back their own references here, before bind; only this figure's own are
    // held across the change.
    children.clear();
    element = nullptr;
    visible = animated = true;
    ownsParticles = false;
    alpha = 1;
    // x and y must be 0 before bind, which adds them to the position of each child it makes.
    angle = x = y = z = width = height = elementDepth = frameTime = fadeStep = 0;
    scaleX = scaleY = 1;
    pivotX = pivotY = 0.5f;
    fadeSteps = 0;
    bind(e);
    if (oldParticles)
        oldParticles->releaseImages();
    if (HoRenderable* image = oldImage.get())
        image->release();
}

// The difference is taken before the field is overwritten. Each child receives its own value plus
// that difference, so it works out the same difference for its children: moving x from 10 to 25
// takes a child at 40 to 55.
void HoFigure::propagate(Field field, float value) {
    const float difference = value - this->*field;
    this->*field = value;
    for (auto& child : children)
        child->propagate(field, child.get()->*field + difference);
}

void HoFigure::setX(float value) { propagate(&HoFigure::x, value); }
void HoFigure::setY(float value) { propagate(&HoFigure::y, value); }
void HoFigure::setZ(float value) { propagate(&HoFigure::z, value); }
void HoFigure::setRotation(float value) { propagate(&HoFigure::angle, value); }
// Scale also moves by difference, not by ratio: going from 1 to 1.5 takes a child at 2 to 2.5.
void HoFigure::setScaleX(float value) { propagate(&HoFigure::scaleX, std::max(0.0f, value)); }
void HoFigure::setScaleY(float value) { propagate(&HoFigure::scaleY, std::max(0.0f, value)); }

void HoFigure::resize(Field size, Field scale, float value) {
    // Written as a negation so that NaN is refused along with 0 and negative sizes.
    if (!(value > 0)) {
        // Told at the scene line of the nearest element the tree draws (none for a bare figure).
        const ESceneElement* from = nullptr;
        for (const HoFigure* figure = this; figure && !from; figure = figure->parent)
            from = figure->element && figure->element->sourceFile ? figure->element : nullptr;
        char size[32];
        std::snprintf(size, sizeof size, "%g", double(value));
        HoAuthorReport::report(from ? from->sourceFile : "", from ? from->sourceLine : 0,
                               std::string("figure size ") + size + " ignored" +
                                   (from ? std::string(" (a figure of element ") + from->name + ")" : "") +
                                   ": it must be above 0");
        return;
    }
    // Going from 100 to 200 gives 0.5, so a child 40 wide at scale 1.5 becomes 40 * 1.5 * 0.5 = 30
    // at scale 1. An old size of 0 gives 0, and each child then reports and keeps its own size.
    const float ratio = this->*size / value;
    this->*scale = 1;
    this->*size = value;
    for (auto& child : children)
        child->resize(size, scale, child.get()->*size * child.get()->*scale * ratio);
}

void HoFigure::setWidth(float value) { resize(&HoFigure::width, &HoFigure::scaleX, value); }
void HoFigure::setHeight(float value) { resize(&HoFigure::height, &HoFigure::scaleY, value); }

void HoFigure::setAnimated(bool on) {
    animated = on;
    for (auto& child : children)
        child->setAnimated(on);
}

// The child's placement is left as it stands. Positions are in the same coordinates as the
// parent's, so only later setter calls carry the child along.
void HoFigure::addChild(std::unique_ptr<HoFigure> child) {
    if (!child)
        return;
    child->parent = this;
    children.push_back(std::move(child));
}

// Needs a non-null element. A range with from above to counts down and stops at to; a negative
// from counts up and stops at to; otherwise the clock runs on past to. The animating flag it
// clears is the element's own, seen by everyone who shares it.
void HoFigure::advanceFrameClock() {
    const float from = float(element->animateFrom);
    const float to = float(element->animateTo);
    if (from > to) {
        frameTime -= element->animateSpeed;
        if (frameTime <= to) {
            frameTime = to;
            element->animating = false;
        }
        return;
    }
    frameTime += element->animateSpeed;
    if (from >= 0) {
        element->animating = false;
    } else if (frameTime >= to) {
        frameTime = to;
        element->animating = false;
    }
}

void HoFigure::updateParticles() {
    element->visible = true;
    const float play = EValue::readNumber(&element->play);
    // The offsets are not set on the step that starts the instance; drawSelf sets them again
    // before drawing.
    if (!particles->started) {
        particles->start(element, true, nullptr, nullptr, 0, 0, -1);
        if (play > 0.5f)
            particles->preEmit();
    } else {
        particles->offsetX = x;
        particles->offsetY = y;
    }
    // A play value of 1 gives 2, 0.5 gives 1 and 0 gives 0; a figure that is not animated passes 0
    // whatever the play value.
    particles->update(animated ? roundToInt(play * 2) : 0);
    // ownsParticles stays true after the instance is dropped, so drawSelf then draws nothing
    // instead of falling back to the picture.
    if (!particles->alive) {
        particles->clear();
        particles.reset();
    }
}

void HoFigure::update() {
    if (animated && element)
        advanceFrameClock();
    // Runs even when the figure is not animated. For example, 20 steps of -0.05 take alpha from 1
    // to about 0.
    if (fadeSteps != 0) {
        --fadeSteps;
        alpha += fadeStep;
    }
    if (element && element->hasParticles && particles)
        updateParticles();
    for (auto& child : children)
        child->update();
}

// Reached only through drawSelf, which has checked the element used in the last line. The quad
// holds four x, y corner pairs.
bool HoFigure::quadVisible(const float quad[8]) const {
    if (!scene)
        return true;
    const HoSceneCamera& camera = scene->camera;
    if (!camera.oldLogic)
        return camera.isQuadVisible(quad);
    float minX = quad[0], maxX = quad[0], minY = quad[1], maxY = quad[1];
    for (int i = 1; i < 4; ++i) {
        minX = std::min(minX, quad[i * 2]);
        maxX = std::max(maxX, quad[i * 2]);
        minY = std::min(minY, quad[i * 2 + 1]);
        maxY = std::max(maxY, quad[i * 2 + 1]);
    }
    const float s = camera.viewScale;
    const float ox = camera.viewOffsetX, oy = camera.viewOffsetY;
    // The corners' bounding box is tested against the view. With a scale of 1 and an x offset of
    // -100, the box must start before wideScreenWidth + 100 and end at 100 or beyond. The scale is
    // a divisor and must not be 0.
    const bool inside = minX < wideScreenWidth * s - ox / s && minY < screenHeight * s - oy / s && maxX >= -ox / s &&
                        maxY >= -oy / s;
    return inside || EValue::readNumber(&element->ignoreCamera) != 0;
}

void HoFigure::drawSelf(float drawAlpha) {
    if (!element || !element->renderable)
        return;
    if (ownsParticles) {
        if (particles) {
            particles->offsetX = x;
            particles->offsetY = y;
            particles->render(drawAlpha * EValue::readNumber(&element->alpha), true);
        }
        return;
    }
    float quad[8];
    // Scale is applied to the size only here; width and height themselves stay unscaled.
    rotatedQuad(x, y, width * scaleX, height * scaleY, pivotX, pivotY, angle, quad);
    if (!quadVisible(quad))
        return;
    float source[4];
    element->renderable->getFrameRect(roundToInt(frameTime), source);
    element->drawImage(element->renderable.get(), alpha * drawAlpha, quad, source);
}

// A hidden figure hides its whole subtree. Children get the caller's alpha unchanged, as this
// figure's own alpha enters only in drawSelf.
void HoFigure::render(float drawAlpha) {
    if (!visible)
        return;
    for (auto& child : children)
        if (child->z > z)
            child->render(drawAlpha);
    drawSelf(drawAlpha);
    // The exact opposite of the first test, so each child is drawn once; one at equal depth comes
    // after this figure and lies on top.
    for (auto& child : children)
        if (!(child->z > z))
            child->render(drawAlpha);
}
