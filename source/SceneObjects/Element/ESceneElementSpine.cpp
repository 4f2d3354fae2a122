/*
 * Loads, copies, places, advances and draws an element's Spine animation. Loading comes first:
 * until it sets spineLoaded, the update methods do nothing. Each update copies the element's
 * transform into the animation before stepping it, and drawing then uses the pose left by the last
 * update.
 */
#include "Platform/Spine/Skeleton.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Spine/SpineAnimation.h"

namespace {

float numberIn(const EValue& cell) { return EValue::readNumber(&cell); }

} // namespace

void ESceneElement::loadSpineResources() {
    if (!spine)
        return;
    // Unloading releases only the textures, so a later load takes them again without reading the
    // skeleton anew.
    if (spineLoaded) {
        spine->acquireTextures();
        return;
    }
    if (spine->load()) {
        spineLoaded = true;
        spine->acquireTextures();
    } else {
        // A failed load drops the animation, so later calls find none and do not retry.
        spine.reset();
    }
}

void ESceneElement::unloadSpineResources() {
    if (spine && spineLoaded)
        spine->releaseTextures();
}

void ESceneElement::copySpineFrom(const ESceneElement& source) {
    spine.reset();
    spineLoaded = false;
    if (!source.spine)
        return;
    spine = std::make_unique<SpineAnimation>(source.spine->getAtlasPath(), source.spine->getSkeletonPath(),
                                             source.spine->ownerName);
    spine->baseScale = source.spine->baseScale;
    // Its page textures come with the copy's own resource loading.
    if (source.spineLoaded)
        spineLoaded = spine->load();
}

// The caller must have checked that spine is not null.
void ESceneElement::placeSpine() {
    spine->x = numberIn(transform.x);
    spine->y = numberIn(transform.y);
    // The animation applies its base scale itself.
    spine->scaleX = numberIn(transform.scaleX);
    spine->scaleY = numberIn(transform.scaleY);
    spine->angle = numberIn(angle);
}

void ESceneElement::advanceSpine() {
    if (!spine || !spineLoaded)
        return;
    placeSpine();
    SpineAnimation& animation = *spine;
    if (animation.skeleton) {
        animation.skeleton->flipX = numberIn(flipX) == 1;
        animation.skeleton->flipY = numberIn(flipY) == 1;
    }
    if (forcedRgb || forcedRgba) {
        animation.red = forcedR;
        animation.green = forcedG;
        animation.blue = forcedB;
        // With forced RGB alone the animation keeps its own alpha.
        if (forcedRgba)
            animation.alpha = forcedA;
    }
    animation.update(0.01f);
}

void ESceneElement::updateSkeleton() {
    if (!spine || !spineLoaded || !visible)
        return;
    placeSpine();
    // A zero step applies the new placement without moving the animation on.
    spine->update(0);
}

void ESceneElement::drawSpine(float sceneAlpha) {
    spine->maskElement = maskElement.get();
    spine->render(sceneAlpha * numberIn(alpha));
}
