#pragma once

#include "SceneObjects/Renderables/HoOwnedPicture.h"

#include <memory>

class ESceneElement;
class HoRenderable;

// A fresh copy of an image: a sprite image with the same path and sheet settings, or an
// animated image loaded from the same definition; null for any other kind (or none).
std::unique_ptr<HoRenderable> cloneRenderable(const HoRenderable* source);

// The second element some effects draw beside their element (shine, ghost): a copy of it in the
// same scene, drawn and updated with the scene's elements, showing its own copy of the image.
//
// Ownership: the element comes from the scene's element pool (it stays there, unlisted, once
// removed, until the scene clears); the companion owns the copied image, which reads as gone to
// any handle taken of it once the companion drops it. The destructor removes.
class HoEffectCompanion {
public:
    HoEffectCompanion() = default;
    HoEffectCompanion(const HoEffectCompanion&) = delete;
    HoEffectCompanion& operator=(const HoEffectCompanion&) = delete;
    ~HoEffectCompanion() { remove(); }

    // Copies source into a new element of its scene, appended to the element and update lists,
    // showing cloneRenderable of source's image, its forced scale flag set; when the scene's
    // resources are loaded it loads its own at once. Null (nothing made) without a scene.
    ESceneElement* makeCompanionElement(ESceneElement& source);
    // Takes the element out of the scene's lists, unloads what it loaded and drops the image.
    // Nothing when there is none; safe to call twice.
    void remove();

    ESceneElement* element = nullptr; // in the scene's pool; null when none
    bool resourcesLoaded = false;

private:
    HoOwnedPicture<HoRenderable> renderable_;
};
