// The board's construction, its geometry and templates, the free rule and the tiles' places.
#include "MiniGames/Mahjong/MahjongBoard.h"

#include "Core/Base/Names/HoNames.h"
#include "Core/Resources/HoAuthorReport.h"
#include "MiniGames/Mahjong/EFigure.h"
#include "MiniGames/Mahjong/HoSceneMahjong.h"
#include "MiniGames/Mahjong/MahjongLayer.h"
#include "Script/Language/HoScriptFunction.h"
#include "Script/Runtime/HoScriptContext.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// events_ is filled in this order, so a name's position here is its event number.
const char* const kMahjongEvents[5] = {"e_mj_on_select", "e_mj_on_bad_select", "e_mj_on_match_normal",
                                       "e_mj_on_match_special", "e_mj_on_finish"};

// The two-digit number ending "name_NN"; 0 for other names.
int templateNumber(const char* name) {
    const size_t length = std::strlen(name);
    // "mj_normal_07" gives 7, while "mj_normal_7" and "mj_normal_123" give 0 because the third
    // character from the end is no underscore.
    if (length < 3 || name[length - 3] != '_')
        return 0;
    const char tens = name[length - 2], ones = name[length - 1];
    if (tens < '0' || tens > '9' || ones < '0' || ones > '9')
        return 0;
    return (tens - '0') * 10 + (ones - '0');
}

// A count variable's number, truncated into low..high; fallback without a number.
int countVariable(HoSceneMahjong& scene, const char* name, int low, int high, int fallback) {
    HoSceneVariable* variable = scene.findOrCreateVariable(name);
    const EValue* value = variable ? variable->value : nullptr;
    // A NaN differs from itself, so the last test sends it to the fallback; it must never reach
    // the conversion to int.
    if (!value || value->kind() != vtNumber || !(value->number() == value->number()))
        return fallback;
    // Clamped before the conversion, so a huge number cannot overflow: with limits 1 and 20, 15.9
    // gives 15 and 400 gives 20.
    return int(std::clamp(value->number(), float(low), float(high)));
}

float numberVariable(HoSceneMahjong& scene, const char* name, float fallback) {
    HoSceneVariable* variable = scene.findOrCreateVariable(name);
    return EValue::numberOr(variable ? variable->value : nullptr, fallback);
}

} // namespace

// The order matters: the geometry is read before the cell sizes that use it, and the templates are
// collected before validity is decided. An invalid board has no bottom layer, so deal and
// assignFaces return at once on it.
MahjongBoard::MahjongBoard(HoSceneMahjong& scene) : scene_(scene) {
    freeTiles_.reserve(256);
    readGeometry();
    table_ = scene_.findElement("table");
    selection_ = scene_.findElement("selection");
    if (HoScriptContext* context = scene_.scriptContext())
        for (int i = 0; i < 5; ++i)
            events_[i] = context->findOrCreateFunction(kMahjongEvents[i]);
    if (table_)
        collectTemplates();
    valid_ = table_ && !normal_.empty() && !special_.empty();
    reportMissingElements();
    if (valid_) {
        // The templates are sorted by now, so the lowest-numbered normal face sets the measures of
        // the whole board.
        const ESceneElement& first = *normal_.front();
        tileWidth_ = first.baseWidth * EValue::readNumber(&first.sx);
        tileHeight_ = first.baseHeight * EValue::readNumber(&first.sy);
        // A cell is the tile without its offset and shadow, and half a tile high. A 100 x 130 tile
        // with offsets 20 and 10 and no shadow gives cells of 80 x 60; 15 columns are then 1200
        // wide, and a table 600 wide gives a scale of 0.5.
        cellWidth_ = tileWidth_ - xOffset_ - xShadow_;
        cellHeight_ = (tileHeight_ - yOffset_ - yShadow_) * 0.5f;
        boardWidth_ = float(columns_) * cellWidth_;
        boardHeight_ = float(rows_) * cellHeight_;
        // A board of no size (bad geometry) keeps the table's scale.
        scaleX_ = boardWidth_ != 0 && std::isfinite(boardWidth_) ? table_->baseWidth / boardWidth_ : 1;
        scaleY_ = boardHeight_ != 0 && std::isfinite(boardHeight_) ? table_->baseHeight / boardHeight_ : 1;
        bottom_ = std::make_unique<MahjongLayer>(*this, nullptr);
        prepareSelection();
    }
    if (table_)
        fillExplodeSettings();
}

MahjongBoard::~MahjongBoard() {
    // The selection element belongs to the scene and outlives the board, so it is detached from
    // the table here.
    if (selection_) {
        selection_->parent = nullptr;
        selection_->parentCell.setNone();
    }
    selected_ = nullptr;
    // Deletes the layers above and the tiles too, while the board's other members still exist.
    bottom_.reset();
}

// A board without its table or either kind of face template deals no tile: the game cannot be
// won.
void MahjongBoard::reportMissingElements() const {
    // Templates are collected only when there is a table, so without one only the table is
    // reported.
    const struct {
        bool missing;
        const char* what;
    } needs[] = {{!table_, "element table (the board's area)"},
                 {table_ && normal_.empty(), "element mj_normal_NN (the tiles' faces)"},
                 {table_ && special_.empty(), "element mj_special_NN (the special tiles' faces)"}};
    for (const auto& need : needs)
        if (need.missing)
            HoAuthorReport::report(scene_.sceneFile(), 0,
                                   "the mahjong scene " + std::string(scene_.scriptName() ? scene_.scriptName() : "") +
                                       " has no " + need.what + ": no tile is dealt");
}

void MahjongBoard::readGeometry() {
    xOffset_ = numberVariable(scene_, "#e_x_offset", 20);
    yOffset_ = numberVariable(scene_, "#e_y_offset", 10);
    xShadow_ = numberVariable(scene_, "#e_x_shadow", 0);
    yShadow_ = numberVariable(scene_, "#e_y_shadow", 0);
    // With at most 20 columns and 20 rows, the deal's cap of ten tiles per cell of the grid stays
    // at 4000.
    columns_ = countVariable(scene_, "#e_cols_count", 1, 20, 15);
    // A tile spans two rows: one row could hold none.
    rows_ = countVariable(scene_, "#e_rows_count", 2, 20, 15);
}

void MahjongBoard::collectTemplates() {
    for (ESceneElement* element : heldPointers(scene_.elements())) {
        const char* name = element && element->name ? element->name : "";
        // The normal prefix includes the underscore and the special one does not: an element named
        // just "mj_special" is taken as well, with number 0.
        if (std::strncmp(name, "mj_normal_", 10) == 0)
            normal_.push_back(element);
        else if (std::strncmp(name, "mj_special", 10) == 0)
            special_.push_back(element);
    }
    auto byNumber = [](const ESceneElement* a, const ESceneElement* b) {
        return templateNumber(a->name) < templateNumber(b->name);
    };
    // A face is a position in the sorted list, not the number in the name: templates 01 and 03
    // become faces 0 and 1. Templates of equal number keep the scene's order.
    std::stable_sort(normal_.begin(), normal_.end(), byNumber);
    std::stable_sort(special_.begin(), special_.end(), byNumber);
}

void MahjongBoard::prepareSelection() {
    if (!selection_)
        return;
    ESceneElement& mark = *selection_;
    mark.parent = table_;
    mark.parentCell.setElement(table_);
    // With these flags the mark follows the table's position, angle and scale, so it can be
    // measured in board cells.
    for (int flag : {kInheritX, kInheritY, kInheritAngle, kInheritScaleX, kInheritScaleY})
        mark.inherit[flag] = 1;
    // One cell wide and two high, the area a tile covers on the grid.
    mark.baseWidth = cellWidth_;
    mark.baseHeight = 2 * cellHeight_;
    mark.sx.setNumber(1);
    mark.sy.setNumber(1);
    // Moves the mark by its pivot so that its corner, not its pivot, lies at the origin. Rows run
    // towards negative y, hence the sign: a pivot of 0.5, 0.5 on 80 x 120 gives 40, -60.
    mark.x.setNumber(EValue::readNumber(&mark.transform.pivotX) * mark.baseWidth);
    mark.y.setNumber(-(EValue::readNumber(&mark.transform.pivotY) * mark.baseHeight));
    // The selection and every element below it, parents first.
    selectionTree_.push_back(selection_);
    // The list grows while it is walked, so the children of each entry are visited in turn. The
    // search for duplicates ends the walk even if parents form a ring, and no further entry is
    // expanded once the list holds 1000.
    for (size_t i = 0; i < selectionTree_.size() && selectionTree_.size() < 1000; ++i)
        for (ESceneElement* element : heldPointers(scene_.elements()))
            if (element && element->parent == selectionTree_[i] &&
                std::find(selectionTree_.begin(), selectionTree_.end(), element) == selectionTree_.end())
                selectionTree_.push_back(element);
}

EValue& MahjongBoard::explodeSettings() {
    // Lives for the whole run: the first board with a table fills it.
    static HoScriptFunction holder;
    static EValue cell;
    cell.setFunction(&holder);
    return cell;
}

void MahjongBoard::fillExplodeSettings() {
    HoScriptFunction* holder = explodeSettings().asFunction();
    EPropertiesArray& properties = holder->properties;
    // The mark is looked up without being made. Once it is there, later boards leave the values
    // alone, even with another table size or grid.
    if (properties.findOrCreate(gameNames().intern("initialized"), false))
        return;
    properties.findOrCreate(gameNames().intern("initialized"), true)->value.setNumber(1);
    // Half a cell in the table's own units: a table 600 wide with 15 columns gives 20.
    const float halfCellX = table_->baseWidth / float(columns_) * 0.5f;
    const float halfCellY = table_->baseHeight / float(rows_) * 0.5f;
    const struct {
        const char* name;
        float value;
    } values[] = {{"offset_explode_x", halfCellX}, {"offset_explode_y", halfCellY}, {"parts", 10},
                  {"min_speed", 0.1f},  {"max_speed", 0.5f},  {"air_friction_min", 0.98f},
                  {"air_friction_max", 0.95f}};
    for (const auto& entry : values)
        properties.findOrCreate(gameNames().intern(entry.name), true)->value.setNumber(entry.value);
}

// Null only when the board has no bottom layer.
MahjongLayer* MahjongBoard::top() const {
    MahjongLayer* layer = bottom_.get();
    while (layer && layer->above)
        layer = layer->above.get();
    return layer;
}

int MahjongBoard::layerCount() const {
    int count = 0;
    for (MahjongLayer* layer = bottom_.get(); layer; layer = layer->above.get())
        ++count;
    return count;
}

// Needs a valid board, because the lists are reached through the bottom layer.
MahjongTiles& MahjongBoard::tiles() const {
    return bottom_->shared();
}

namespace {

// A missing cell counts as empty, which lets callers pass neighbours past the edge.
bool holdsTile(const MahjongCell* cell, bool simulated) {
    return cell && cell->occupant && !(simulated && cell->occupant->taken);
}

} // namespace

bool MahjongBoard::isFree(const EFigure* tile, bool simulated) const {
    const MahjongCell* top = tile->topCell;
    const MahjongCell* bottom = tile->bottomCell;
    if (!top || !bottom)
        return false;
    // A tile above may cover only one of the two halves; that is enough to block this one.
    if (holdsTile(top->above, simulated) || holdsTile(bottom->above, simulated))
        return false;
    // The board's edge counts as an open side. Elsewhere both halves must be clear, because a
    // neighbour shifted by one row touches only one of them and still blocks.
    if (!top->left || (!holdsTile(top->left, simulated) && !holdsTile(bottom->left, simulated)))
        return true;
    return !top->right || (!holdsTile(top->right, simulated) && !holdsTile(bottom->right, simulated));
}

void MahjongBoard::placeAllTiles() {
    for (MahjongLayer* layer = bottom_.get(); layer; layer = layer->above.get()) {
        const float layerZ = EValue::readNumber(&layer->element()->z);
        for (EFigure* tile : layer->tiles) {
            const int column = tile->column(), row = tile->row();
            tile->forcedPosition = false;
            tile->x.setNumber(float(column) * cellWidth_);
            tile->y.setNumber(-(float(row) * cellHeight_));
            // The fraction orders the tiles of a layer by column, then row, and stays below 1. On
            // a 15 x 15 board column 7, row 7 gives (7 + 105) / 225, about 0.498 below the layer's
            // z.
            tile->z.setNumber(layerZ - float(row + column * rows_) / float(columns_ * rows_));
            tile->markDirty();
        }
    }
}

void MahjongBoard::takeOff(EFigure* tile, bool dying, int countdown) {
    // Emptying the cells opens the neighbours and the tiles below to isFree at once.
    if (tile->topCell)
        tile->topCell->occupant = nullptr;
    if (tile->bottomCell)
        tile->bottomCell->occupant = nullptr;
    tile->topCell = tile->bottomCell = nullptr;
    if (MahjongLayer* layer = tile->layer) {
        auto found = std::find(layer->tiles.begin(), layer->tiles.end(), tile);
        if (found != layer->tiles.end())
            layer->tiles.erase(found);
    }
    // A tile without a layer falls back on the bottom layer's lists; with neither, there is no
    // list to put it in.
    MahjongTiles* shared = tile->layer ? &tile->layer->shared() : bottom_ ? &tiles() : nullptr;
    if (!shared)
        return;
    MahjongTiles& lists = *shared;
    auto placed = std::find(lists.placed.begin(), lists.placed.end(), tile);
    if (placed != lists.placed.end())
        lists.placed.erase(placed);
    (dying ? lists.dying : lists.pool).push_back(tile);
    tile->countdown = countdown;
    // Tiles in the pool or dying list point at the bottom layer, which stays when
    // removeEmptyLayers deletes upper ones. They are not in its own list of tiles.
    tile->layer = bottom_.get();
    if (tile == selected_)
        selected_ = nullptr;
}
