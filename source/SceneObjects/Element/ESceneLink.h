#pragma once

#include "Core/Base/Values/ESceneLink.h"

#include <cstdint>

class ESceneElement;
class ESceneGroup;
class HoParticleOwner;
class HoRenderable;

// The handles of the scene objects this layer defines (see Core/Base/Values/ESceneLink.h):
// an element's parent, crop, mask or picture, a group's member, an effect's, a flight's
// or an emitter's element, a group another scene keeps.

// The lifetime of the element's memory (ESceneElement::memoryLifetime): its scene's, or its
// maker's for an element made outside the scene's pools; kForever for an element of no scene.
uint32_t sceneLifetimeOf(const ESceneElement* element);
// The lifetime of the group's scene; kForever for a scene's own main group or a group of no scene.
uint32_t groupLifetimeOf(const ESceneGroup* group);
// The lifetime the picture carries (HoRenderable::lifetime): its scene's pools' or its owner's,
// whoever holds it; kForever for none.
uint32_t pictureLifetimeOf(const HoRenderable* picture);
uint32_t particleOwnerLifetimeOf(const HoParticleOwner* owner);

using ESceneElementLink = ESceneLink<ESceneElement, sceneLifetimeOf>;
using ESceneGroupLink = ESceneLink<ESceneGroup, groupLifetimeOf>;
using HoRenderableLink = ESceneLink<HoRenderable, pictureLifetimeOf>;
using HoParticleOwnerLink = ESceneLink<HoParticleOwner, particleOwnerLifetimeOf>;
