#pragma once

#include "Core/Base/Values/ESceneLink.h"

#include <cstdint>

class ESceneElement;
class ESceneGroup;
class HoParticleOwner;
class HoRenderable;

// The handles of the scene objects this layer defines (see Core/Base/Values/ESceneLink.h):
// an element's parent, crop, mask or lent picture, a group's member, an effect's, a flight's
// or an emitter's element, a group another scene keeps.

// The lifetime of the element's memory (ESceneElement::memoryLifetime): its scene's, or its
// maker's for an element made outside the scene's pools; kForever for an element of no scene.
uint32_t sceneLifetimeOf(const ESceneElement* element);
// The lifetime of the group's scene; kForever for a scene's own main group or a group of no scene.
uint32_t groupLifetimeOf(const ESceneGroup* group);
// A picture lives as long as whoever made it, unless lent with the lender's stamp.
inline uint32_t ownedByHolder(const HoRenderable*) { return ELifetimes::kForever; }
uint32_t particleOwnerLifetimeOf(const HoParticleOwner* owner);

using ESceneElementLink = ESceneLink<ESceneElement, sceneLifetimeOf>;
using ESceneGroupLink = ESceneLink<ESceneGroup, groupLifetimeOf>;
using HoRenderableLink = ESceneLink<HoRenderable, ownedByHolder>;
using HoParticleOwnerLink = ESceneLink<HoParticleOwner, particleOwnerLifetimeOf>;
