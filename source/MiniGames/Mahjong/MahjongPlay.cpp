// The board in play: its step, the pointer, selection and matches, shuffles, hints and the
// trace the main scene keeps.
#include "Core/App/HoEngine.h"
#include "Core/Base/Names/HoNames.h"
#include "Game/Content/HoContent.h"
#include "Game/HiddenObject/HoSceneHo.h"
#include "MiniGames/Mahjong/EFigure.h"
#include "MiniGames/Mahjong/HoSceneMahjong.h"
#include "MiniGames/Mahjong/MahjongBoard.h"
#include "MiniGames/Mahjong/MahjongLayer.h"
#include "Platform/System/KInput.h"
#include "Platform/System/KLog.h"
#include "SceneObjects/Effects/Breakup/HoEffectExplode.h"
#include "SceneObjects/Effects/Transform/HoEffectMove.h"
#include "SceneObjects/Scene/HoSceneInputRecord.h"
#include "Script/Language/HoScriptFunction.h"
#include "Script/Runtime/HoScriptContext.h"

#include <cmath>

namespace {

// These values index events_ in callEvent, so their order must match the order in which that array
// is filled.
enum MahjongEvent { kOnSelect, kOnBadSelect, kOnMatchNormal, kOnMatchSpecial, kOnFinish };

constexpr float kBlockedHighlight = -0.7f;
constexpr float kSelectedHighlight = 0.4f;
constexpr int kDyingSteps = 100;
constexpr float kMoveSeconds = 0.3f;

// Effect callbacks get no board, so it is found through the element's scene; null if any link is
// missing or the scene is of another type.
MahjongBoard* boardOf(const HoEffect* effect) {
    ESceneElement* element = effect ? effect->element : nullptr;
    auto* scene = element ? dynamic_cast<HoSceneMahjong*>(element->scene) : nullptr;
    return scene ? scene->board() : nullptr;
}

} // namespace

void MahjongBoard::step() {
    if (!valid_)
        return;
    // With nothing selected, the selection element is kept hidden and off any tile.
    if (selection_ && !selected_)
        deselect();
    bottom_->stepDying();
    MahjongTiles& lists = tiles();
    if (shuffledOut_) {
        // Every tile stands in the centre: deal the same tiles again and send them back.
        shuffledOut_ = false;
        deal(0, 3);
        assignFaces(5, 0);
        // shuffling_ stays set until the last tile lands, which keeps the search for pairs below
        // from running on moving tiles.
        moveTilesBack();
    }
    // Looks for a stuck board only when matched tiles are gone and nothing is moving. With two
    // tiles left one is moved aside; otherwise a stacked pair is freed if that is enabled, and a
    // shuffle is the fallback.
    if (!lists.placed.empty() && lists.dying.empty() && !shuffling_) {
        EFigure *a = nullptr, *b = nullptr;
        if (!findFreePair(a, b)) {
            if (lists.placed.size() != 2) {
                if (!freesStackedPairs_ || !freeStackedPair())
                    startShuffle();
            } else if (!moveLastPairApart())
                finishLastPair();
        }
    }
    HoEngine* engine = HoEngine::instance();
    // The flag also keeps a held key from starting a new shuffle on each step.
    if (engine && engine->input.keyHeld[kKeyEnd] && !shuffling_)
        startShuffle();
    if (inputEnabled)
        handlePointer();
    refillBesideSearch();
    if (selected_ && !selection_) {
        // Without a selection element the tile itself pulses between 0 and 0.4. The absolute sine
        // repeats every pi, so at 0.03 a step one pulse takes about 105 steps.
        pulse_ += 0.03f;
        selected_->highlight.setNumber(std::fabs(std::sin(pulse_)) * kSelectedHighlight);
    }
}

// --- The pointer, selection and matches ---

void MahjongBoard::handlePointer() {
    HoContent* content = scene_.content();
    HoSceneInputRecord* record = content ? &content->input().record() : nullptr;
    // A click that already has a target belongs to something else and leaves the selection alone.
    if (!record || !record->click || record->anyTarget())
        return;
    float x = 0, y = 0;
    content->host().pointerPosition(x, y);
    // From the top layer down, so that a tile lying over another gets the click.
    for (MahjongLayer* layer = top(); layer; layer = layer->below) {
        ESceneElement* face = layer->face();
        const float faceWidth = EValue::readNumber(&face->transform.width);
        const float faceHeight = EValue::readNumber(&face->transform.height);
        for (EFigure* tile : layer->tiles) {
            float localX = 0, localY = 0;
            // A hit beyond the size of the face does not count, and the search goes on to the
            // other tiles.
            if (tile->hitTest(x, y, &localX, &localY) && localX <= faceWidth && localY <= faceHeight) {
                clickTile(tile, isFree(tile));
                return;
            }
        }
    }
    // A click beside all tiles drops the selection. The highlight goes first, because deselect
    // forgets which tile it was.
    if (selected_)
        selected_->highlight.setNumber(0);
    deselect();
}

void MahjongBoard::clickTile(EFigure* tile, bool free) {
    // Only tiles on the board answer: a matched one is on its way out.
    if (!tile || !tile->topCell)
        return;
    if (!free) {
        // Dims every blocked tile, not just the clicked one, until a free tile is clicked.
        setBlockedHighlight(kBlockedHighlight);
        if (selected_)
            selected_->highlight.setNumber(0);
        deselect();
        callEvent(kOnBadSelect);
        return;
    }
    // Has to come before match: setBlockedHighlight reaches only tiles blocked at that moment, so
    // one freed first would stay dimmed.
    setBlockedHighlight(0);
    if (!selected_) {
        select(tile);
        callEvent(kOnSelect);
    } else if (selected_ == tile) {
        tile->highlight.setNumber(0);
        // Both the face and the special flag must agree. A free tile that differs becomes the new
        // selection and does not count as a bad one.
        deselect();
    } else if (selected_->face != tile->face || selected_->special != tile->special) {
        selected_->highlight.setNumber(0);
        select(tile);
        callEvent(kOnSelect);
    } else {
        match(selected_, tile);
    }
}

void MahjongBoard::setBlockedHighlight(float value) {
    for (EFigure* tile : tiles().placed)
        if (!isFree(tile))
            tile->highlight.setNumber(value);
}

void MahjongBoard::select(EFigure* tile) {
    selected_ = tile;
    if (!selection_) {
        tile->highlight.setNumber(kSelectedHighlight);
        return;
    }
    // The whole tree restarts from time zero, so its animation begins anew for each selected tile.
    for (ESceneElement* element : selectionTree_) {
        element->setVisible(true, 0, false, nullptr);
        element->currentTime = 0;
        element->currentFrame.setNumber(0);
        element->play.setNumber(1);
    }
    // A smaller z is nearer the front, as with the layers, so the mark lies just over its tile.
    selection_->z.setNumber(tile->absoluteZ - 0.01f);
    selection_->parent = tile;
    selection_->parentCell.setElement(tile);
    selection_->markDirty();
}

// Does not touch the tile's highlight; a caller that wants it cleared must do so before the call.
void MahjongBoard::deselect() {
    selected_ = nullptr;
    if (!selection_)
        return;
    // Never left hanging under a tile that may go; its children hide with it, as they show
    // with it.
    selection_->parent = nullptr;
    selection_->parentCell.setNone();
    for (ESceneElement* element : selectionTree_)
        element->visible = false;
}

void MahjongBoard::match(EFigure* first, EFigure* second) {
    for (EFigure* tile : {first, second}) {
        // Off the board first, so its cells no longer block others while the explosion plays. The
        // tile must outlive the effect, hence the countdown instead of an immediate delete.
        takeOff(tile, true, kDyingSteps);
        explode(tile);
    }
    deselect();
    MahjongTiles& lists = tiles();
    // Written after both tiles have left, so it lists only what remains. The last match writes
    // nothing and leaves the previous trace in place.
    if (!lists.placed.empty())
        writeTrace();
    if (second->special)
        if (HoSceneHo* search = scene_.mainSearch())
            search->findRandomItem();
    // The match event comes before the finish event, and the last pair sends both.
    callEvent(second->special ? kOnMatchSpecial : kOnMatchNormal);
    if (lists.placed.empty())
        callEvent(kOnFinish);
}

void MahjongBoard::explode(EFigure* tile) {
    EValue seconds;
    seconds.setNumber(0.98f);
    HoEffectExplode* effect = HoEffectExplode::create(tile, &explodeSettings(), &seconds);
    // Without an effect no callback would hide the tile, so it is hidden at once.
    if (!effect) {
        tile->visible = false;
        return;
    }
    effect->onFinish.setNative(&onExploded);
    tile->effects.append(effect);
}

// The tile can stay in the dying list after its explosion ends, so it is hidden here and deleted
// later by stepDying.
void MahjongBoard::onExploded(HoEffect* effect) {
    if (effect && effect->element)
        effect->element->visible = false;
}

void MahjongBoard::callEvent(int which) {
    if (HoScriptFunction* function = events_[which])
        function->call(false, nullptr);
}

// Also hands back the context, which callers need for making value cells. A value that is not an
// array is replaced by a new one; null means there is no context or variable to write to.
EValueArray* MahjongBoard::traceArray(HoScriptContext*& context) {
    context = scene_.mainScene()->scriptContext();
    HoScriptVariable* variable = context ? context->findOrCreateVariable("#e_mahjong_private_saved") : nullptr;
    if (!variable || !variable->value)
        return nullptr;
    EValueArray* array = variable->value->asArray();
    if (!array) {
        array = context->newArray();
        variable->value->setArray(array);
    }
    return array;
}

void MahjongBoard::reserveTrace(int tiles) {
    HoScriptContext* context = nullptr;
    EValueArray* array = traceArray(context);
    if (!array)
        return;
    // Three leading numbers and four for each tile, as writeTrace lays them out: 20 tiles need 83
    // items.
    const int items = 3 + 4 * tiles;
    array->reserve(items);
    // The first trace after a deal makes a cell for each item the array does not hold yet.
    context->reserveValueCells(items - array->count());
}

void MahjongBoard::writeTrace() {
    HoScriptContext* context = nullptr;
    EValueArray* array = traceArray(context);
    if (!array)
        return;
    const std::vector<EFigure*>& placed = tiles().placed;
    const int needed = 3 + 4 * int(placed.size());
    // The board shrinks by two tiles at a match, so the eight items left over at the end are
    // dropped before the rest is overwritten.
    while (array->count() > needed)
        array->removeAt(array->count() - 1);
    auto put = [array, context](int item, float number) {
        // Existing cells are reused and a new one is made only where the array has none.
        EValue* cell = arrayItem(array, item);
        (cell ? cell : context->newItemCell(*array, item))->setNumber(number);
    };
    put(0, float(placed.size()));
    put(1, float(columns_));
    put(2, float(rows_));
    int item = 3;
    for (EFigure* tile : placed) {
        put(item++, float(tile->layer ? tile->layer->index : 0));
        // The same index that cellAt and placeTile take: column 3, row 2 on 10 columns is 23.
        put(item++, float(tile->column() + tile->row() * columns_));
        put(item++, float(tile->face));
        put(item++, tile->special ? 1.0f : 0.0f);
    }
}

void MahjongBoard::refillBesideSearch() {
    MahjongTiles& lists = tiles();
    // Waits for the last matched tiles to be deleted too, so a new deal never overlaps their
    // explosions.
    if (!lists.placed.empty() || !lists.dying.empty())
        return;
    HoSceneHo* search = scene_.mainSearch();
    const int left = search ? search->countRemainingItems() : 0;
    if (left <= 0)
        return;
    // The deal grows with the search: 4 items left ask for 24.
    deal(left * 6, 3);
    assignFaces(5, 0);
    placeAllTiles();
}

// --- Free pairs and hints ---

bool MahjongBoard::findFreePair(EFigure*& a, EFigure*& b) {
    // The list is a member so that its storage is reused, as this can run on every step.
    freeTiles_.clear();
    for (EFigure* tile : tiles().placed)
        if (isFree(tile))
            freeTiles_.push_back(tile);
    // Runs from the last free tile down to index 1, comparing each with those before it. Four
    // tiles give k = 3, 2, 1; with none or one the loop body never runs.
    for (size_t k = freeTiles_.size(); k-- > 1;) {
        const EFigure* later = freeTiles_[k];
        for (size_t j = 0; j < k; ++j)
            if (freeTiles_[j]->face == later->face && freeTiles_[j]->special == later->special) {
                a = freeTiles_[k];
                b = freeTiles_[j];
                return true;
            }
    }
    return false;
}

// Puts two invisible markers over a free pair and hands out the first, which points to the second
// through useTarget. Without a pair, neither the markers nor the list are touched.
bool MahjongBoard::findHint(EArray<ESceneElement*, 0>& goThere) {
    EFigure *a = nullptr, *b = nullptr;
    if (!valid_ || !findFreePair(a, b))
        return false;
    ESceneElement* markers[2] = {scene_.hintMarker(0), scene_.hintMarker(1)};
    const EFigure* pair[2] = {a, b};
    for (int i = 0; i < 2; ++i) {
        ESceneElement& marker = *markers[i];
        marker.copyFrom(*normal_.front());
        // A stand-in: unnamed, no picture of its own, on no parent.
        marker.name = gameNames().intern("");
        marker.nameCell.setText(marker.name);
        marker.renderable = nullptr;
        marker.listed = false;
        marker.parent = nullptr;
        marker.parentCell.setNone();
        const EFigure& tile = *pair[i];
        const float width = EValue::readNumber(&tile.transform.width);
        const float height = EValue::readNumber(&tile.transform.height);
        // Takes the layer offset back out and goes to the middle of the tile: x 200, offset 4 and
        // width 80 give 236.
        marker.x.setNumber(EValue::readNumber(&tile.transform.x) - xOffset_ + width * 0.5f);
        marker.y.setNumber(EValue::readNumber(&tile.transform.y) - yOffset_ + height * 0.5f);
        marker.baseWidth = width;
        marker.baseHeight = height;
        marker.visible = false;
        marker.update();
    }
    markers[0]->useTarget = markers[1];
    goThere.append(markers[0]);
    return true;
}

// --- Shuffles ---

void MahjongBoard::startShuffle() {
    // Set for both halves of the shuffle: the tiles gather in the centre, onShuffledOut raises
    // shuffledOut_, the next step deals and sends them back, and onShuffledBack clears the flag.
    shuffling_ = true;
    shuffledOut_ = false;
    lastMoved_ = nullptr;
    // Rows run towards negative y, so a board 400 high has its centre at -200.
    const float centreX = boardWidth_ * 0.5f, centreY = boardHeight_ * -0.5f;
    for (MahjongLayer* layer = bottom_.get(); layer; layer = layer->above.get())
        for (EFigure* tile : layer->tiles) {
            auto* move = new HoEffectMove(0, tile, centreX, centreY, kMoveSeconds);
            move->onFinish.setNative(&onShuffledOut);
            tile->effects.append(move);
            // All moves take equally long, so the end of the last one started stands for all of
            // them.
            lastMoved_ = tile;
        }
    // An empty board has nothing to wait for.
    if (!lastMoved_)
        shuffling_ = false;
}

// Sends every tile to the place its cells give it. It serves a shuffle as well as a single moved
// tile; the others then travel to where they already belong.
void MahjongBoard::moveTilesBack() {
    lastMoved_ = nullptr;
    for (MahjongLayer* layer = bottom_.get(); layer; layer = layer->above.get()) {
        const float layerZ = EValue::readNumber(&layer->element()->z);
        for (EFigure* tile : layer->tiles) {
            const int column = tile->column(), row = tile->row();
            // Depth follows the cell by the same formula as in placeTile, since the tile may have
            // changed cells.
            tile->z.setNumber(layerZ - float(row + column * rows_) / float(columns_ * rows_));
            // With cells 40 by 25, column 3 and row 2 lead to 120, -50.
            auto* move = new HoEffectMove(0, tile, float(column) * cellWidth_, -(float(row) * cellHeight_), kMoveSeconds);
            move->onFinish.setNative(&onShuffledBack);
            tile->effects.append(move);
            lastMoved_ = tile;
        }
    }
    if (!lastMoved_)
        shuffling_ = false;
}

void MahjongBoard::onShuffledOut(HoEffect* effect) {
    MahjongBoard* board = boardOf(effect);
    // The deal waits for the board's step: the scene is walking its elements now.
    if (board && board->shuffling_ && board->lastMoved_ == effect->element)
        board->shuffledOut_ = true;
}

void MahjongBoard::onShuffledBack(HoEffect* effect) {
    MahjongBoard* board = boardOf(effect);
    // Each tile's move ends here, but only the last one reopens the board to shuffles and the
    // search for pairs.
    if (board && board->lastMoved_ == effect->element) {
        board->lastMoved_ = nullptr;
        board->shuffling_ = false;
    }
}

// Needs exactly two placed tiles, which step checks before the call.
bool MahjongBoard::moveLastPairApart() {
    EFigure* tile = tiles().placed[1];
    MahjongLayer* layer = tile->layer;
    if (!layer || !tile->topCell)
        return false;
    const int column = tile->column(), row = tile->row();
    // Two columns to the right; from the last two columns, two to the left.
    for (int toColumn : {column + 2, column - 2})
        if (moveTileTo(tile, layer->cellAt(toColumn, row), layer->cellAt(toColumn, row + 1), nullptr))
            return true;
    // A board too narrow for that: the upper tile moves within its layer.
    EFigure* other = tiles().placed[0];
    EFigure* upper = other->layer && other->layer->index > layer->index ? other : tile;
    return setApart(upper, upper == tile ? other : tile);
}

bool MahjongBoard::setApart(EFigure* upper, EFigure* other) {
    MahjongLayer* upperLayer = upper->layer;
    if (!upperLayer || !upper->topCell || !other->topCell)
        return false;
    // The last row cannot hold a tile's top cell. The first place that leaves both tiles free is
    // taken, and the move there has already begun when this returns true.
    for (int r = 0; r + 1 < rows_; ++r)
        for (int c = 0; c < columns_; ++c)
            if (moveTileTo(upper, upperLayer->cellAt(c, r), upperLayer->cellAt(c, r + 1), other))
                return true;
    return false;
}

bool MahjongBoard::moveTileTo(EFigure* tile, MahjongCell* top, MahjongCell* bottom, const EFigure* other) {
    // The tile's own cells count as taken as well, so it cannot shift by a single row. Both cells
    // must be in its present layer, because tile->layer is not changed.
    if (!top || !bottom || top->occupant || bottom->occupant)
        return false;
    MahjongCell* fromTop = tile->topCell;
    MahjongCell* fromBottom = tile->bottomCell;
    auto occupy = [tile](MahjongCell* a, MahjongCell* b) {
        tile->topCell->occupant = tile->bottomCell->occupant = nullptr;
        tile->topCell = a;
        tile->bottomCell = b;
        a->occupant = b->occupant = tile;
    };
    // The tile really occupies the new cells while isFree is asked, since that judges the board as
    // it stands; if either tile is still blocked it goes back.
    occupy(top, bottom);
    if (other && !(isFree(tile) && isFree(other))) {
        occupy(fromTop, fromBottom);
        return false;
    }
    // Stops step from looking for pairs until the tiles have landed. shuffledOut_ stays clear, so
    // no new deal follows.
    shuffling_ = true;
    moveTilesBack();
    return true;
}

bool MahjongBoard::freeStackedPair() {
    for (EFigure* upper : tiles().placed) {
        if (!upper->topCell || !isFree(upper))
            continue;
        // Lifted for a moment: which tile of its face would be free without it.
        upper->topCell->occupant = upper->bottomCell->occupant = nullptr;
        EFigure* lower = nullptr;
        for (EFigure* tile : tiles().placed)
            if (tile != upper && tile->face == upper->face && tile->special == upper->special && isFree(tile)) {
                lower = tile;
                break;
            }
        // Put back before anything is decided: setApart and match both need the tile in its cells.
        upper->topCell->occupant = upper->bottomCell->occupant = upper;
        if (!lower)
            continue;
        if (!setApart(upper, lower)) {
            KLog::print("mahjong: two stacked tiles cannot be set apart; they go as a match");
            match(upper, lower);
        }
        // Must leave the loop here, because match takes tiles out of the list being walked.
        return true;
    }
    return false;
}

void MahjongBoard::finishLastPair() {
    // No place frees the pair (a single column, or a stack with no room beside it): it goes as
    // a match would, so the board still ends. Two tiles of different faces shuffle as before.
    EFigure* first = tiles().placed[0];
    // Both pointers are fetched before match, which empties this list.
    EFigure* second = tiles().placed[1];
    if (first->face != second->face || first->special != second->special) {
        startShuffle();
        return;
    }
    KLog::print("mahjong: the last two tiles cannot be set apart; they go as a match");
    match(first, second);
}
