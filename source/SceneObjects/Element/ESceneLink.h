#pragma once

#include "Core/Base/Values/EWeak.h"

#include <cstdint>

class ESceneElement;
class HoParticleOwner;
class HoRenderable;

// A field that names an object of a scene and may outlive that scene: an element's parent,
// crop, mask or lent picture, a group's member, an effect's, a flight's or an emitter's
// element. It is an EWeak that reads and compares like the pointer it replaces, and reads null
// once the owning scene has been cleared, so a holder in another scene (or the hud, the
// content set, an effect) treats it as a missing object and never reaches freed memory.
// stampOf gives the lifetime of what a bare pointer names (ELifetimes::kForever when it
// lives as long as the holder).
template <class T, uint32_t (*stampOf)(const T*)>
class ESceneLink {
public:
    ESceneLink() = default;
    ESceneLink(T* object) : weak_(object, stampOf(object)) {}
    ESceneLink(T* object, uint32_t stamp) : weak_(object, stamp) {}

    T* get() const { return weak_.get(); }
    operator T*() const { return weak_.get(); }
    T* operator->() const { return weak_.get(); }
    uint32_t stamp() const { return weak_.stamp(); }
    // Given an object whose owner's lifetime has ended since.
    bool lost() const { return weak_.held() && !weak_.get(); }

private:
    EWeak<T> weak_;
};

// The lifetime of the element's scene; kForever for an element of no scene.
uint32_t sceneLifetimeOf(const ESceneElement* element);
// A picture lives as long as whoever made it, unless lent with the lender's stamp.
inline uint32_t ownedByHolder(const HoRenderable*) { return ELifetimes::kForever; }
uint32_t particleOwnerLifetimeOf(const HoParticleOwner* owner);

using ESceneElementLink = ESceneLink<ESceneElement, sceneLifetimeOf>;
using HoRenderableLink = ESceneLink<HoRenderable, ownedByHolder>;
using HoParticleOwnerLink = ESceneLink<HoParticleOwner, particleOwnerLifetimeOf>;
