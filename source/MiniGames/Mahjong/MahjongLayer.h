#pragma once

#include <memory>
#include <vector>

class EFigure;
class ESceneElement;
class MahjongBoard;

// One half-tile cell of a layer: a tile covers one column and two rows.
struct MahjongCell {
    EFigure* occupant = nullptr; // null when free
    int column = 0;
    int row = 0;
    MahjongCell* left = nullptr;  // same row; null at the edge
    MahjongCell* right = nullptr;
    MahjongCell* above = nullptr; // same index in the layer above; null when none
};

// The tiles shared by every layer of a board: on the board in placing order, off the board
// ready to be placed, and matched ones waiting to be deleted.
struct MahjongTiles {
    std::vector<EFigure*> placed;
    std::vector<EFigure*> pool;
    std::vector<EFigure*> dying;
};

// One layer of the pile, a chain from the bottom up.
//
// Ownership: a layer owns the layer above it, its cells, its layer element (a copy of the
// table that places and scales the layer's tiles) and its face element (a copy of the first
// normal template whose drawn size is a tile's face). The bottom layer owns the shared lists
// and every tile in them. Both elements are in the scene's element and update lists while the
// layer lives.
class MahjongLayer {
public:
    // The bottom layer (below null) or the layer above below.
    MahjongLayer(MahjongBoard& board, MahjongLayer* below);
    ~MahjongLayer();
    MahjongLayer(const MahjongLayer&) = delete;
    MahjongLayer& operator=(const MahjongLayer&) = delete;

    // Places the last pool tile with its top cell at index, falling to the first layer down that
    // holds a tile under its top cell; false when the pool is empty or the cells are out of
    // the layer or taken.
    bool placeTile(int index);
    // The cell, or null outside the layer.
    MahjongCell* cellAt(int index);
    MahjongCell* cellAt(int column, int row);
    // Counts the dying list down and deletes the tiles past their end (bottom layer).
    void stepDying();
    // Adds a layer on top of this one (which has none).
    MahjongLayer* addAbove();
    // Deletes the layer above (and those over it).
    void removeAbove();

    int index = 0;
    MahjongLayer* below = nullptr;
    std::unique_ptr<MahjongLayer> above;
    ESceneElement* element() const { return element_.get(); }
    ESceneElement* face() const { return face_.get(); }
    MahjongBoard& board;
    std::vector<MahjongCell> cells;
    std::vector<EFigure*> tiles; // lying in this layer
    MahjongTiles& shared() const { return *shared_; }

private:
    std::unique_ptr<ESceneElement> element_;
    std::unique_ptr<ESceneElement> face_;
    std::unique_ptr<MahjongTiles> ownTiles_; // the bottom layer's
    MahjongTiles* shared_ = nullptr;
};
