#pragma once

#include "Core/Base/Containers/EKeptStorage.h"
#include "SceneObjects/Element/ESceneLink.h"

#include <memory>
#include <vector>

class ESceneElement;
class HoParticleSystem;
class HoParticleSystemInstance;
class HoRenderable;
class HoScene;

// A free-standing, drawable copy of a scene element and the elements below it, that the game
// flow and mini-games move, turn, scale and fade as one unit. Each figure keeps its own
// placement and frame clock; the setters change a whole tree by moving every descendant by the
// same difference. A tree follows its elements' frame-animation settings, play values and
// images, not their later placement.
//
// Ownership: the user owns the root; a figure owns its children and its particle instance
// (never the pools'). The scene and the elements are borrowed and must outlive the figure; the
// picture is held by its handle, as it may be another scene's (a clone's).
// The figure takes its own references on what it draws (the image's acquire, the particle
// images) and gives back exactly those; the element's own resources are left alone, so the
// scene and other figures of the same element go on drawing it. Main thread only.
class HoFigure {
public:
    // Builds the figure of element (null: an empty figure) and, from the scene's element list,
    // one child figure per child element, children sorted by depth (stable).
    HoFigure(HoScene* scene, ESceneElement* element, HoFigure* parent);
    ~HoFigure();
    HoFigure(const HoFigure&) = delete;
    HoFigure& operator=(const HoFigure&) = delete;
    // Mini-games make figures for every burst and pop: their storage is kept for the next ones.
    static void* operator new(std::size_t size) { return EKeptStorage::take(size); }
    static void operator delete(void* memory, std::size_t size) noexcept { EKeptStorage::give(memory, size); }
    // Fills the kept storage for count figures of the element each added as the one child of
    // another figure (a burst over a ball), their particles at their busiest; null: none.
    static void keepRoomForChildren(int count, const ESceneElement* element);

    // Makes this the figure of another element (null: an empty figure) as the constructor
    // would, keeping the parent and the scene: a pool of figures reuses them without
    // allocating (unless the element has children). Its old references are given back.
    void rebind(ESceneElement* element);

    // One 10 ms step of the tree: frame clock, fade, particles.
    void update();
    // Draws the tree: children further back first, then this figure, then the rest.
    void render(float alpha);

    // Set the field and move every descendant's field by the same difference; a negative scale
    // becomes 0.
    void setX(float value);
    void setY(float value);
    void setZ(float value);
    void setRotation(float value);
    void setScaleX(float value);
    void setScaleY(float value);
    // Set the unscaled size, put the scale back to 1 and rescale the children by old / new;
    // a size of 0 or less is ignored (logged).
    void setWidth(float value);
    void setHeight(float value);
    void setAnimated(bool on);
    // Appends child (not sorted); this figure becomes its parent.
    void addChild(std::unique_ptr<HoFigure> child);

    ESceneElement* element = nullptr; // null for an empty figure
    std::vector<std::unique_ptr<HoFigure>, EKeptAllocator<std::unique_ptr<HoFigure>>> children;
    HoScene* scene = nullptr; // null: drawn without culling
    bool visible = true;
    bool animated = true;
    bool ownsParticles = false;
    float alpha = 1;
    float angle = 0;
    float scaleX = 1;
    float scaleY = 1;
    float x = 0;
    float y = 0;
    float z = 0; // relative to the parent; greater is further back
    float width = 0;
    float height = 0;
    float elementDepth = 0;
    float pivotX = 0.5f;
    float pivotY = 0.5f;
    float frameTime = 0;
    std::unique_ptr<HoParticleSystemInstance> particles; // null when none or once dead
    HoFigure* parent = nullptr;                          // null at the root
    int fadeSteps = 0;
    float fadeStep = 0;

private:
    void bind(ESceneElement* element);
    void releaseHeld();
    using Field = float HoFigure::*;
    void propagate(Field field, float value);
    void resize(Field size, Field scale, float value);
    void advanceFrameClock();
    void updateParticles();
    void drawSelf(float alpha);
    bool quadVisible(const float quad[8]) const;

    // Acquired by this figure; null when none. A clone's picture is its lender's, which may be
    // cleared first: then there is nothing left to give back.
    HoRenderableLink heldImage_;
    HoParticleSystem* heldParticles_ = nullptr; // its images acquired by this figure; null when none
};
