#pragma once

#include "SceneObjects/Element/ESceneLink.h"
#include "SceneObjects/Renderables/HoOwnedPicture.h"
#include "SceneObjects/Renderables/HoSceneImage.h"

#include <memory>

class ESceneElement;

// The picture swap of a mini-game's "render" element: the element shows a board renderable
// (which draws the game) in place of its own picture, at its place in the scene's draw order,
// and gets its own picture back before the scene's elements go.
//
// Ownership: the board renderable is owned here and lives across game resets (one per scene);
// the element is borrowed from the scene's pools. Its own picture is held by its handle: an
// element cloned from another scene's shows that scene's picture, which may go first.
class HoBoardPicture {
public:
    HoBoardPicture() = default;
    HoBoardPicture(const HoBoardPicture&) = delete;
    HoBoardPicture& operator=(const HoBoardPicture&) = delete;
    ~HoBoardPicture() { giveBack(); }

    // Makes element show the board: the board made by make() the first time, the same one
    // after. Nothing (false) when the element has no picture.
    template <class Make>
    bool show(ESceneElement* element, Make make) {
        if (!canShow(element))
            return false;
        if (!board_)
            board_.reset(make());
        swapIn(element);
        return true;
    }
    // The element's own picture back; the board stays for the next show.
    void giveBack();
    // giveBack, then the board goes.
    void reset() {
        giveBack();
        board_.reset();
    }
    HoSceneImage* board() const { return board_.get(); }
    // The element showing the board; null when none.
    ESceneElement* element() const { return element_; }

private:
    bool canShow(const ESceneElement* element) const;
    void swapIn(ESceneElement* element);

    HoOwnedPicture<HoSceneImage> board_;
    HoRenderableLink saved_;           // the element's own; null until swapped
    ESceneElement* element_ = nullptr; // null when none shows the board
};

// A board renderable: as the render element's picture it draws its owner's board (the owner's
// drawBoard(alpha)) in place of the picture. The owner outlives it.
template <class Owner>
class HoBoardImage : public HoSceneImage {
public:
    explicit HoBoardImage(Owner* owner) : owner_(owner) {}
    void draw(ESceneElement*, float alpha, const float*, const float*) override { owner_->drawBoard(alpha); }

private:
    Owner* owner_;
};
