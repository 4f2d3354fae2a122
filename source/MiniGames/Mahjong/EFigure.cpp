#include "MiniGames/Mahjong/EFigure.h"

#include "MiniGames/Mahjong/MahjongLayer.h"
#include "SceneObjects/Renderables/HoRenderable.h"
#include "SceneObjects/Scene/HoScene.h"

EFigure::EFigure() {
    // A tile's moves and its explosion come in play: its effect list has room for them first.
    effects.reserve(2);
}

EFigure::~EFigure() {
    if (heldImage_)
        heldImage_->release();
    if (scene)
        scene->removeElement(this);
}

void EFigure::loadResources() {
    if (renderable && !heldImage_) {
        renderable->acquire();
        heldImage_ = renderable.get();
    }
}

void EFigure::unloadResources() {
    effects.removeAll();
    if (heldImage_)
        heldImage_->release();
    heldImage_ = nullptr;
}

void EFigure::showImageOf(ESceneElement* faceTemplate) {
    HoRenderable* image = faceTemplate ? faceTemplate->renderable.get() : nullptr;
    if (heldImage_ && heldImage_ != image) {
        // Keep holding a reference while loaded on demand: on the new image.
        if (image)
            image->acquire();
        heldImage_->release();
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
