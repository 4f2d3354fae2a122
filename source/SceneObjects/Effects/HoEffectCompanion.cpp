/*
 * Builds and takes down a second scene element that mirrors a given one but shows a separately
 * owned copy of its image. The element holds only a plain pointer to that copy, so removal goes in
 * a fixed order: out of the scene, resources unloaded, pointer cleared, and the image freed last.
 */
#include "SceneObjects/Effects/HoEffectCompanion.h"

#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Renderables/HoAnimatedImage.h"
#include "SceneObjects/Renderables/HoSceneImage.h"
#include "SceneObjects/Scene/HoScene.h"

std::unique_ptr<HoRenderable> cloneRenderable(const HoRenderable* source) {
    if (!source)
        return nullptr;
    if (source->kind == kRenderableSceneImage) {
        const auto& image = static_cast<const HoSceneImage&>(*source);
        auto copy = std::make_unique<HoSceneImage>();
        copy->setImage(image.name);
        copy->columns = image.columns;
        copy->rows = image.rows;
        copy->firstFrame = image.firstFrame;
        copy->framesPerSecond = image.framesPerSecond;
        copy->loopDelay = image.loopDelay;
        copy->cellWidth = image.cellWidth;
        copy->cellHeight = image.cellHeight;
        copy->blendMode = image.blendMode;
        return copy;
    }
    if (source->kind == kRenderableAnimatedImage) {
        const auto& image = static_cast<const HoAnimatedImage&>(*source);
        auto copy = std::make_unique<HoAnimatedImage>();
        // The animation is loaded afresh from its definition; apart from the blend mode, no state
        // of the source carries over.
        copy->loadDefinition(image.definitionFolder, image.definitionName);
        copy->blendMode = image.blendMode;
        return copy;
    }
    return nullptr;
}

ESceneElement* HoEffectCompanion::makeCompanionElement(ESceneElement& source) {
    // An earlier companion goes first, so a repeated call replaces it, and a source without a
    // scene leaves none.
    remove();
    HoScene* scene = source.scene;
    if (!scene)
        return nullptr;
    element = scene->pools().elements.allocate();
    element->copyFrom(source);
    scene->addListedElement(element);
    renderable_.reset(cloneRenderable(source.renderable.get()));
    // Replaces whatever image pointer the element had, so that it does not show the source's own
    // image. This is null when cloneRenderable does not handle the kind.
    element->renderable = renderable_.get();
    element->forcedScale = true;
    if (scene->resourcesLoaded) {
        element->loadResources();
        // Remembered so that remove unloads only what was loaded here.
        resourcesLoaded = true;
    }
    return element;
}

void HoEffectCompanion::remove() {
    if (!element)
        return;
    if (element->scene)
        element->scene->removeElement(element);
    // Done while the copied image is still attached to the element.
    if (resourcesLoaded)
        element->unloadResources();
    resourcesLoaded = false;
    element->renderable = nullptr;
    element = nullptr;
    renderable_.reset();
}
