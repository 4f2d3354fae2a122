/*
 * Swaps an element's renderable for the board and back, taking a reference on the incoming picture
 * before the outgoing one is released.
 */
#include "MiniGames/Common/HoBoardPicture.h"

#include "SceneObjects/Element/ESceneElement.h"

bool HoBoardPicture::canShow(const ESceneElement* element) const {
    return element && element->renderable;
}

void HoBoardPicture::swapIn(ESceneElement* element) {
    if (element_ == element && element->renderable == board_.get())
        return;
    giveBack();
    saved_ = element->renderable;
    element_ = element;
    board_->setImage(saved_->name);
    // Both show one texture: taking the new reference first keeps it loaded.
    board_->acquire();
    saved_->release();
    element->renderable = board_.get();
}

void HoBoardPicture::giveBack() {
    if (board_ && element_ && element_->renderable == board_.get()) {
        // The own picture can go with its scene while the board is shown; saved_ then reads as
        // null and there is nothing to acquire.
        if (HoRenderable* own = saved_.get())
            own->acquire();
        board_->release();
        element_->renderable = saved_;
    }
    saved_.reset();
    element_ = nullptr;
}
