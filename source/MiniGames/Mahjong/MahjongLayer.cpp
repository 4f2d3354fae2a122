/*
 * Builds the pile of mahjong layers, drops tiles into it and tears it down again. The constructor
 * makes a layer's two scene elements and its cell grid, then links that grid to the layer below;
 * every layer works on the one set of lists made by the bottom layer. Placing a tile moves it from
 * the pool to the placed list and marks two cells as occupied, and those marks then say where it
 * lies. The destructor calls the board to take tiles off, so board and scene must still be usable
 * when layers go.
 */
#include "MiniGames/Mahjong/MahjongLayer.h"

#include "Core/Base/Names/HoNames.h"
#include "MiniGames/Mahjong/EFigure.h"
#include "MiniGames/Mahjong/HoSceneMahjong.h"
#include "MiniGames/Mahjong/MahjongBoard.h"

#include <algorithm>

namespace {

float mahjongNumber(const EValue& cell) {
    return EValue::readNumber(&cell);
}

// A node of the board's own: unnamed (so no search for the scene's elements finds it), with
// no image reference of its own, placed and scaled through its parent.
void makeBoardNode(ESceneElement& node, const ESceneElement& source) {
    node.copyFrom(source);
    node.name = gameNames().intern("");
    node.nameCell.setText(node.name);
    node.renderable = nullptr;
    node.listed = false;
    node.forcedPosition = node.forcedZ = node.forcedScale = false;
    for (int flag : {kInheritX, kInheritY, kInheritAngle, kInheritScaleX, kInheritScaleY})
        node.inherit[flag] = 1;
    // Depth is the exception: the constructor sets a z already derived from the table's, so it
    // must not be combined with the parent's.
    node.inherit[kInheritZ] = 0;
    node.dirty = true; // updated once: nothing moves it later
}

} // namespace

MahjongLayer::MahjongLayer(MahjongBoard& owner, MahjongLayer* under) : below(under), board(owner) {
    HoSceneMahjong& scene = board.scene();
    const ESceneElement& table = *board.table();
    element_ = std::make_unique<ESceneElement>();
    ESceneElement& node = *element_;
    makeBoardNode(node, table);
    if (below) {
        index = below->index + 1;
        shared_ = below->shared_;
        node.parent = below->element();
        // The layer below already carries the pivot shift and the scale, so one plain offset is
        // enough. Offsets add up: with an x offset of 4, index 2 stands 8 board units left of
        // index 0.
        node.x.setNumber(-board.xOffset());
        node.y.setNumber(board.yOffset());
        node.sx.setNumber(1);
        node.sy.setNumber(1);
    } else {
        ownTiles_ = std::make_unique<MahjongTiles>();
        shared_ = ownTiles_.get();
        node.parent = board.table();
        // Goes from the table's pivot to its left edge, then one offset further, scaled into the
        // table's units. Pivot 0.5, width 800, offset 4 and scale 0.5 give -402.
        node.x.setNumber(-(mahjongNumber(table.transform.pivotX) * table.baseWidth) - board.xOffset() * board.scaleX());
        node.y.setNumber(mahjongNumber(table.transform.pivotY) * table.baseHeight + board.yOffset() * board.scaleY());
        node.sx.setNumber(board.scaleX());
        node.sy.setNumber(board.scaleY());
    }
    node.visible = false;
    node.transform.pivotX.setNumber(0);
    node.transform.pivotY.setNumber(0);
    node.baseWidth = board.boardWidth();
    node.baseHeight = board.boardHeight();
    // Each layer gets a whole unit of depth: over a table at z 10, index 0 is at 9 and index 1 at
    // 8. placeTile spreads the tiles within that unit.
    node.z.setNumber(mahjongNumber(table.z) - float(index) - 1);
    node.parentCell.setElement(node.parent.get());

    const int columns = board.columns(), rows = board.rows();
    // Sized once, before any address is taken: neighbour links, above links and the tiles' cell
    // pointers would dangle after a later resize.
    cells.resize(size_t(columns) * size_t(rows));
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            MahjongCell& cell = cells[size_t(column + row * columns)];
            cell.column = column;
            cell.row = row;
            cell.left = column > 0 ? &cells[size_t(column - 1 + row * columns)] : nullptr;
            cell.right = column + 1 < columns ? &cells[size_t(column + 1 + row * columns)] : nullptr;
        }
    if (below)
        for (size_t i = 0; i < cells.size(); ++i)
            below->cells[i].above = &cells[i];
    scene.addListedElement(&node);

    face_ = std::make_unique<ESceneElement>();
    makeBoardNode(*face_, *board.normalTemplates().front());
    face_->parent = &node;
    face_->parentCell.setElement(&node);
    face_->baseWidth = board.boardWidth() / float(columns);
    // Twice the row height, because a tile covers two rows: 400 high with 8 rows gives 100.
    face_->baseHeight = board.boardHeight() / float(rows) * 2;
    face_->visible = false;
    scene.addListedElement(face_.get());
}

MahjongLayer::~MahjongLayer() {
    // The destructor above still reaches into this layer's cells and element, so it has to run
    // while they exist.
    above.reset(); // from the top down
    HoSceneMahjong& scene = board.scene();
    // Ends only if takeOff removes the tile from this list; the back is read afresh on each pass.
    while (!tiles.empty())
        board.takeOff(tiles.back(), true, 0);
    if (below)
        for (MahjongCell& cell : below->cells)
            cell.above = nullptr;
    if (shared_) {
        // Dying tiles hung under this layer follow the layer below (or none), hidden.
        for (EFigure* tile : shared_->dying)
            if (tile->parent == element_.get()) {
                // Otherwise the tile would keep a parent that is destroyed with this layer.
                tile->parent = below ? below->element() : nullptr;
                tile->visible = false;
            }
    }
    scene.removeElement(face_.get());
    scene.removeElement(element_.get());
    if (ownTiles_) {
        for (auto* list : {&ownTiles_->placed, &ownTiles_->pool, &ownTiles_->dying}) {
            for (EFigure* tile : *list)
                delete tile;
            list->clear();
        }
    }
}

MahjongLayer* MahjongLayer::addAbove() {
    if (!above)
        above = std::make_unique<MahjongLayer>(board, this);
    return above.get();
}

void MahjongLayer::removeAbove() {
    above.reset();
}

MahjongCell* MahjongLayer::cellAt(int cellIndex) {
    // An index one row past the last row gives null, which placeTile relies on when it adds a row.
    return cellIndex >= 0 && size_t(cellIndex) < cells.size() ? &cells[size_t(cellIndex)] : nullptr;
}

MahjongCell* MahjongLayer::cellAt(int column, int row) {
    const int columns = board.columns();
    // Column and row are checked apart: in a grid of 10 columns, column 10 would otherwise land on
    // column 0 of the next row.
    if (column < 0 || column >= columns || row < 0 || row >= board.rows())
        return nullptr;
    return &cells[size_t(column + row * columns)];
}

// Nothing is changed until the final cells are known, so a false result leaves the pool and the
// grid as they were.
bool MahjongLayer::placeTile(int cellIndex) {
    MahjongLayer* layer = this;
    // A tile over an empty cell falls layer by layer (a loop in place of the recursion).
    for (;;) {
        MahjongTiles& lists = layer->shared();
        if (lists.pool.empty())
            return false;
        const int columns = board.columns();
        MahjongCell* start = layer->cellAt(cellIndex);
        if (!start || start->occupant)
            return false;
        MahjongCell* top = start;
        MahjongCell* bottom = layer->cellAt(cellIndex + columns);
        // The tile prefers to reach down from the start cell and otherwise reaches up. With 10
        // columns and 8 rows, index 75 is in the last row, so it takes 65 and 75.
        if (!bottom || bottom->occupant) {
            top = start->row > 0 ? layer->cellAt(cellIndex - columns) : nullptr;
            bottom = start;
            if (!top || top->occupant)
                return false;
        }
        if (layer->below) {
            // Only the top cell decides the fall. The next pass chooses the pair again in the
            // lower layer, and can fail there.
            const MahjongCell* under = layer->below->cellAt(top->column, top->row);
            if (under && !under->occupant) {
                cellIndex = top->column + top->row * columns;
                layer = layer->below;
                continue;
            }
        }
        EFigure* tile = lists.pool.back();
        lists.pool.pop_back();
        lists.placed.push_back(tile);
        layer->tiles.push_back(tile);
        HoSceneMahjong& scene = board.scene();
        // Bound again as a fresh unnamed element; it keeps where it stands.
        const EValue x = tile->x, y = tile->y;
        scene.removeElement(tile);
        tile->init(&scene, "");
        tile->x = x;
        tile->y = y;
        tile->visible = true;
        tile->parent = layer->element();
        tile->parentCell.setElement(tile->parent.get());
        for (int flag : {kInheritX, kInheritY, kInheritAngle, kInheritScaleX, kInheritScaleY})
            tile->inherit[flag] = 1;
        tile->inherit[kInheritZ] = 0;
        tile->baseWidth = board.tileWidth();
        tile->baseHeight = board.tileHeight();
        tile->sx.setNumber(1);
        tile->sy.setNumber(1);
        tile->transform.pivotX.setNumber(0);
        tile->transform.pivotY.setNumber(0);
        const int rows = board.rows();
        // The fraction stays below 1, so tiles never reach the next layer's depth. In 10 columns
        // by 8 rows, column 3 and row 2 subtract 26/80, or 0.325.
        tile->z.setNumber(mahjongNumber(layer->element()->z) -
                          float(top->column * rows + top->row) / float(columns * rows));
        tile->topCell = top;
        tile->bottomCell = bottom;
        tile->layer = layer;
        top->occupant = bottom->occupant = tile;
        scene.addListedElement(tile);
        return true;
    }
}

void MahjongLayer::stepDying() {
    std::vector<EFigure*>& dying = shared().dying;
    for (size_t i = 0; i < dying.size();) {
        EFigure* tile = dying[i];
        // A countdown of 100 lasts through 100 calls and the tile is deleted on the next. The
        // index stays put after an erase, since the next tile has moved into its place.
        if (--tile->countdown < 0) {
            dying.erase(dying.begin() + std::ptrdiff_t(i));
            delete tile;
        } else {
            ++i;
        }
    }
}
