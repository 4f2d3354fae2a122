#pragma once

#include "SceneObjects/Element/ESceneElement.h"

#include <cstdint>

class MahjongLayer;
struct MahjongCell;

// A mahjong tile: a scene element that the board places on its cells and the scene draws and
// updates like any other (kept apart from the match-3 pieces, NSMatch3::EFigure).
//
// Ownership: the board's bottom layer owns every tile (placed, pool or dying list) and deletes
// it; the destructor takes the tile out of its scene's element and update lists. The image is
// its face template's: the tile holds a reference on it only while the scene loaded it on
// demand, so the scene's load and unload passes stay balanced. A template cloned from another
// scene's element lends that scene's picture: the tile holds it by its handle, and shows none
// once that scene is cleared.
class EFigure : public ESceneElement {
public:
    EFigure();
    ~EFigure() override;

    void loadResources() override;
    void unloadResources() override;
    // Shows the template's image (null: none).
    void showImageOf(ESceneElement* faceTemplate);
    // Column and row of the top cell (0 when the tile lies on no cell).
    int column() const;
    int row() const;

    MahjongCell* topCell = nullptr;    // null off the board
    MahjongCell* bottomCell = nullptr; // the cell one row below the top cell
    uint8_t taken = 0;                 // the face simulation removed it
    uint8_t special = 0;
    int face = -1;
    MahjongLayer* layer = nullptr;
    int countdown = 0; // steps left in the dying list

private:
    HoRenderableLink heldImage_; // the reference the tile holds; null for none
    // Whether the tile holds a reference (on a picture alive or since gone).
    bool holdsImage() const { return heldImage_ || heldImage_.lost(); }
    void releaseHeld();
};
