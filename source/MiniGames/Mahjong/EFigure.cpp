#include "MiniGames/Mahjong/EFigure.h"

#include "MiniGames/Mahjong/MahjongLayer.h"
#include "SceneObjects/Renderables/HoRenderable.h"
#include "SceneObjects/Scene/HoScene.h"

EFigure::EFigure() {
    // A tile's moves and its explosion come in play: its effect list has room for them first.
    effects.reserve(2);
}

EFigure::~EFigure() {
    releaseHeld();
    // The board deletes its tiles before the scene's clear reads its elements' blocks.
    dropClosures();
    if (scene)
        scene->removeElement(this);
}

void EFigure::releaseHeld() {
    if (HoRenderable* image = heldImage_.get())
        image->release();
    heldImage_.reset();
}

void EFigure::loadResources() {
    if (renderable && !heldImage_) {
        renderable->acquire();
        heldImage_ = renderable;
    }
}

void EFigure::unloadResources() {
    effects.removeAll();
    releaseHeld();
}

void EFigure::showImageOf(ESceneElement* faceTemplate) {
    const HoRenderableLink image = faceTemplate ? faceTemplate->renderable : HoRenderableLink();
    if (holdsImage() && heldImage_ != image) {
        // Keep holding a reference while loaded on demand: on the new image.
        if (image)
            image->acquire();
        releaseHeld();
        heldImage_ = image;
    }
    renderable = image;
}

int EFigure::column() const {
    return topCell ? topCell->column : 0;
}

int EFigure::row() const {
    return topCell ? topCell->row : 0;
}
