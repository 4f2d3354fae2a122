#pragma once

#include "Core/Base/Containers/EArray.h"
#include "Core/Base/Values/ELifetimes.h"

#include <cstdint>

class ESceneElement;
class HoTexture;
class KGraphic;

// The kinds of renderable; code elsewhere tests them (copies are made by kind).
enum HoRenderableKind : int32_t {
    kRenderableSceneImage = 1,
    kRenderableAnimatedImage = 2,
    kRenderableDrawableImage = 3,
    kRenderableCustomImage = 4,
};

// The image a scene element (or a particle system) draws. A scene's renderables come from its
// pools and live as long as them; elements only point at them (a copy shares its source's).
// acquire and release take and drop the resource references that make the image drawable;
// nothing is loaded before acquire.
//
// A picture knows the lifetime of the memory it lives in: its scene's pools stamp the ones they
// make, and an owner outside them (a board, an effect) stamps its own. A handle made from the
// picture (HoRenderableLink) takes that stamp, so whoever wraps it, a clone's picture reads as
// gone with its lender's clear.
class HoRenderable {
public:
    explicit HoRenderable(int32_t renderableKind) : kind(renderableKind) {}
    HoRenderable(const HoRenderable&) = delete;
    HoRenderable& operator=(const HoRenderable&) = delete;
    virtual ~HoRenderable() = default;

    // The texture shown now; null when none.
    virtual HoTexture* getTexture() = 0;
    // The kit graphic drawn now; null when none is loaded.
    virtual KGraphic* getGraphic() = 0;
    // The source rectangle (left, top, right, bottom, texture pixels) at a time in ticks.
    virtual void getFrameRect(int32_t time, float rect[4]) = 0;
    // True when the image is animated; wrapped is the time inside its period (0 or more),
    // 0 when it is not animated.
    virtual bool getLoopTime(int32_t time, int32_t& wrapped) = 0;
    virtual void acquire() = 0;
    virtual void release() = 0;
    // Draws the source quad into the destination quad (corners top-left, top-right,
    // bottom-right, bottom-left) in the element's colour at alpha.
    virtual void draw(ESceneElement* element, float alpha, const float source[8], const float destination[8]) = 0;
    // Appends the interned names of the image files in use.
    virtual void collectFiles(EArray<const char*>& files) = 0;

    // The lifetime of the memory the picture lives in; kForever until its maker says.
    uint32_t lifetime() const { return lifetime_; }
    void liveIn(uint32_t stamp) { lifetime_ = stamp; }

    const char* name = nullptr; // interned image path; null when the kind has none
    const int32_t kind;
    int8_t blendMode = 0;

private:
    uint32_t lifetime_ = ELifetimes::kForever;
};
