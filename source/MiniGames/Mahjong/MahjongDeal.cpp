// The deal: a pile grown from the centre, four-fold symmetric, and faces that make it clearable.
#include "Game/HiddenObject/HoSceneHo.h"
#include "MiniGames/Mahjong/EFigure.h"
#include "MiniGames/Mahjong/HoSceneMahjong.h"
#include "MiniGames/Mahjong/MahjongBoard.h"
#include "MiniGames/Mahjong/MahjongLayer.h"
#include "Platform/System/KLog.h"
#include "Platform/System/KRandom.h"
#include "SceneObjects/Effects/Breakup/HoEffectExplode.h"
#include "SceneObjects/Effects/Transform/HoEffectMove.h"

#include <algorithm>

namespace {

// The eight directions of the growth flags; flag 4, the middle, selects nothing.
const int kGrowthSteps[9][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {0, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};

// Re-deals of one face assignment before the rest is paired at random.
constexpr int kMaxRedeals = 20;
// Layers the last-resort growth may add without placing a tile.
constexpr int kMaxBareLayers = 20;

} // namespace

// Brings every placed tile back to the pool, lays two in the centre and a few seeds around them,
// then grows the pile until the pool is empty or no place is found. The random draws come in a
// fixed order, so adding or moving one changes every deal of a given seed.
void MahjongBoard::deal(int count, int maxLayers) {
    if (!valid_)
        return;
    MahjongTiles& lists = tiles();
    if (count == 0) {
        count = int(lists.placed.size());
        if (count == 0)
            return;
    }
    // No more tiles than twenty full layers hold: a huge count from a script would only grow
    // layers for ever.
    count = std::min(count, columns_ * rows_ * 10);
    // The cap above is a multiple of ten, so rounding up cannot pass it. A count of 7 becomes 8
    // here and 10 in the target.
    if (count % 2 != 0)
        ++count;
    const int target = std::max(count, 10);
    // Shrinking, emptying the board and topping up leave exactly target tiles in the pool, and
    // tiles of the last deal are used again.
    shrinkTo(target);
    while (!lists.placed.empty())
        takeOff(lists.placed.back(), false, -1);
    while (int(lists.pool.size()) < target)
        lists.pool.push_back(new EFigure());

    // One offset for the whole deal, up to one column and two rows: growPass sets each upper tile
    // this far from the one it grows from.
    const int dc = KRandom::rand() % 3 - 1;
    const int dr = KRandom::rand() % 5 - 2;
    bool directions[9];
    int set = 0;
    // Each flag is set for two of five remainders. The set is drawn again until at least two flags
    // are up.
    do {
        set = 0;
        for (bool& flag : directions) {
            flag = KRandom::rand() % 5 > 2;
            set += flag ? 1 : 0;
        }
    } while (set < 2);

    // The centre pair needs a second layer. Upper layers still empty at the end are removed again.
    if (!bottom_->above)
        bottom_->addAbove()->addAbove();
    // assignFaces takes the first two placed tiles as the centre pair, so these go down before any
    // other.
    placeAt(bottom_.get(), columns_ / 2, rows_ / 2);
    placeAt(bottom_->above.get(), columns_ / 2, rows_ / 2);

    // A target of 72 gives 0 to 7 seeds.
    const int seeds = (KRandom::rand() % (target + 1)) / 10;
    for (int i = 0; i < seeds; ++i) {
        // Seeds fall between the centre and a third of the board before it: with 15 rows, rows 3
        // to 7. The mirrors fill the other quarters.
        const int row = rows_ / 2 - (KRandom::rand() % rows_) / 3;
        const int column = columns_ / 2 - (KRandom::rand() % columns_) / 3;
        placeWithMirrors(bottom_.get(), column, row);
    }

    while (!lists.pool.empty()) {
        // A pass that leaves the pool as it was would do so again and again; growOnTop then either
        // places a tile, after which growth goes on, or gives up.
        const size_t before = lists.pool.size();
        growPass(maxLayers, dc, dr, directions);
        if (lists.pool.empty() || lists.pool.size() != before)
            continue;
        if (!growOnTop()) {
            // The deal may now hold fewer tiles than the target, even an odd number; assignFaces
            // takes an odd one out.
            KLog::print("mahjong: %d tiles found no place; they are left out of the deal", int(lists.pool.size()));
            for (EFigure* tile : lists.pool)
                delete tile;
            lists.pool.clear();
        }
    }
    removeEmptyLayers();
    shadeLayers();
    deselect();
    keepRoomForPlay();
}

void MahjongBoard::keepRoomForPlay() {
    // Every tile may be taken off, moved in a shuffle or explode while others still do: the
    // lists, the kept store and the trace have room for all of them before play.
    MahjongTiles& lists = tiles();
    const int total = int(lists.placed.size() + lists.pool.size() + lists.dying.size());
    lists.pool.reserve(size_t(total));
    lists.dying.reserve(size_t(total));
    EKeptStorage::reserveFor<HoEffectMove>(total);
    // A pair explodes for about a second: a quick player has a few pairs going at once.
    constexpr int kMostExplosions = 32;
    HoEffectExplode::keepRoomFor(std::min(total, kMostExplosions), &explodeSettings());
    reserveTrace(total);
}

void MahjongBoard::shrinkTo(int target) {
    MahjongTiles& lists = tiles();
    while (int(lists.pool.size() + lists.placed.size()) > target) {
        if (lists.pool.empty()) {
            // Only moves the tile to the pool, so the total stays the same; the next turn deletes
            // it there.
            takeOff(lists.placed.back(), false, -1);
        } else {
            delete lists.pool.back();
            lists.pool.pop_back();
        }
    }
}

// With 15 columns, column 15 of row 2 is cell 45, the same as column 0 of row 3.
bool MahjongBoard::placeAt(MahjongLayer* layer, int column, int row) {
    // The column is not held to the board: past an edge it goes on in the next row.
    return layer && layer->placeTile(column + row * columns_);
}

// The mirrors are tried only when the first tile found its place, and one that fails does not stop
// the others. On 15 x 15, column 5, row 3 mirrors to column 9 and row 11.
void MahjongBoard::placeWithMirrors(MahjongLayer* layer, int column, int row) {
    if (!placeAt(layer, column, row))
        return;
    const int mirrorColumn = columns_ - 1 - column, mirrorRow = rows_ - 1 - row;
    placeAt(layer, mirrorColumn, mirrorRow);
    placeAt(layer, mirrorColumn, row);
    placeAt(layer, column, mirrorRow);
}

bool MahjongBoard::growPass(int maxLayers, int dc, int dr, const bool directions[9]) {
    MahjongTiles& lists = tiles();
    // Taken before the loop, so tiles laid in this pass grow only in the next. The loop goes by
    // index because placing adds to the list.
    const size_t count = lists.placed.size();
    for (size_t i = 0; i < count && !lists.pool.empty(); ++i) {
        EFigure* tile = lists.placed[i];
        MahjongLayer* layer = tile->layer;
        if (!layer)
            continue;
        const int column = tile->column(), row = tile->row();
        for (int d = 0; d < 9; ++d) {
            if (!directions[d] || d == 4)
                continue;
            const int toColumn = column + kGrowthSteps[d][0], toRow = row + kGrowthSteps[d][1];
            if (toColumn >= 0 && toColumn < columns_ && toRow >= 0 && toRow < rows_)
                placeWithMirrors(layer, toColumn, toRow);
        }
        // Limits only the making of layers: with maxLayers 3, layer 2 gets none above it. A layer
        // that already stands is grown into in any case.
        if (!layer->above && layer->index < maxLayers - 1)
            layer->addAbove();
        if (layer->above)
            placeWithMirrors(layer->above.get(), column + dc, row + dr);
    }
    return !lists.pool.empty();
}

bool MahjongBoard::growOnTop() {
    MahjongTiles& lists = tiles();
    const size_t before = lists.pool.size();
    int attempts = 0, added = 0;
    for (;;) {
        // Half the range is enough, since the mirrors reach the rest: 15 rows give rows 0 to 7.
        const int row = (KRandom::rand() % rows_) / 2;
        const int column = (KRandom::rand() % columns_) / 2;
        placeWithMirrors(top(), column, row);
        if (lists.pool.size() != before)
            return true;
        // Every hundred failures add a bare layer to try on. After 20 of them and a further
        // hundred failures, 2100 attempts in all, it gives up.
        if (++attempts % 100 == 0) {
            if (added == kMaxBareLayers)
                return false;
            top()->addAbove();
            ++added;
        }
    }
}

void MahjongBoard::removeEmptyLayers() {
    // Goes down from the top and stops at the first layer with tiles. The bottom layer stays even
    // when empty, because it holds the shared lists.
    for (MahjongLayer* layer = top(); layer != bottom_.get() && layer->tiles.empty(); layer = top())
        layer->below->removeAbove();
}

void MahjongBoard::shadeLayers() {
    // Scripts can only write the "#" form of the name.
    float depth = 0.3f;
    for (const char* name : {"mj_floor_shadow", "#mj_floor_shadow"}) {
        const HoSceneVariable* variable = scene_.findVariable(name);
        const EValue* value = variable ? variable->value : nullptr;
        // The first name that holds a number wins; a NaN fails the comparison with itself and is
        // passed over.
        if (value && value->kind() == vtNumber && value->number() == value->number()) {
            depth = std::clamp(value->number(), 0.0f, 1.0f);
            break;
        }
    }
    const int topIndex = top()->index;
    for (MahjongLayer* layer = bottom_.get(); layer; layer = layer->above.get()) {
        // Stable, and in place: a deal in play allocates nothing for the order.
        std::vector<EFigure*>& order = layer->tiles;
        for (size_t i = 1; i < order.size(); ++i) {
            EFigure* tile = order[i];
            const float z = EValue::readNumber(&tile->z);
            size_t j = i;
            // The strict comparison keeps tiles of equal z in their former order.
            for (; j > 0 && z < EValue::readNumber(&order[j - 1]->z); --j)
                order[j] = order[j - 1];
            order[j] = tile;
        }
        if (depth <= 0)
            continue;
        // The top layer keeps full brightness and lower ones darken in even steps: a depth of 0.3
        // on three layers gives 0.8, 0.9 and 1.
        const float shade = float(layer->index + 1) * depth / float(topIndex + 1) + (1 - depth);
        for (EFigure* tile : layer->tiles) {
            tile->r.setNumber(shade);
            tile->g.setNumber(shade);
            tile->b.setNumber(shade);
            tile->highlight.setNumber(0);
        }
    }
}

// --- Faces ---

void MahjongBoard::assignFaces(int tries, int specialPairs) {
    if (!valid_)
        return;
    MahjongTiles& lists = tiles();
    int pairsToMark = 0;
    int redeals = 0;
    // Set when no deal clears by free pairs alone (a row of towers): the same layout is tried
    // again with stacked pairs, which play then sets apart.
    bool stacked = false;
    // A turn simulates one removal. On failure the next turn tries other random pairs on the same
    // layout, a new layout, or stacked pairs, in that order.
    for (;;) {
        if (tries < 0) {
            // Keeps the number of tiles but allows one layer more than the pile has now, so
            // repeated deals may grow higher.
            deal(int(lists.placed.size()), top()->index + 2);
            tries = 5;
            ++redeals;
        }
        if (lists.placed.empty())
            return;
        free_.clear();
        blocked_.clear();
        pairs_.clear();
        // The first count other than zero is kept for all turns: specialPairCount may read the
        // tiles' special marks, which are cleared below.
        if (pairsToMark == 0)
            pairsToMark = specialPairCount(specialPairs);
        // An odd tile could never be paired. It comes from the highest layer that holds any, so
        // nothing lies on it.
        if (lists.placed.size() % 2 != 0) {
            MahjongLayer* layer = top();
            while (layer->below && layer->tiles.empty())
                layer = layer->below;
            if (!layer->tiles.empty()) {
                EFigure* odd = layer->tiles.back();
                takeOff(odd, true, 0);
                odd->visible = false;
            }
        }
        for (EFigure* tile : lists.placed)
            tile->taken = tile->special = 0;
        // The centre pair stays out of both lists and is never marked taken during the simulation.
        // It goes on blocking its neighbours, so the other tiles must clear while it still lies
        // there.
        const size_t first = pairsToMark >= 1 ? 2 : 0;
        for (size_t i = first; i < lists.placed.size(); ++i)
            (isFree(lists.placed[i], true) ? free_ : blocked_).push_back(lists.placed[i]);
        if (simulateRemoval(stacked))
            break;
        // With tries at 5, a layout gets six simulations, from 5 down to 0, before -1 asks for a
        // new deal. After 20 deals tries stays at 0, so the stacked mode gets a single simulation
        // before the random pairing.
        if (tries > 0 || redeals < kMaxRedeals) {
            --tries;
            continue;
        }
        if (!stacked) {
            KLog::print("mahjong: no deal clears by free pairs alone after %d deals; stacked tiles are paired "
                        "and set apart in play",
                        redeals);
            stacked = true;
            continue;
        }
        KLog::print("mahjong: no clearable faces after %d deals; the rest is paired at random", redeals);
        pairAtRandom();
        break;
    }
    if (pairsToMark >= 1 && lists.placed.size() >= 2) {
        for (int i = 0; i < 2; ++i) {
            giveFace(lists.placed[size_t(i)], 0, true);
            lists.placed[size_t(i)]->taken = 1;
        }
        // The centre pair counts as one of the special pairs: of 12, 11 are left for
        // giveSpecialPairs.
        --pairsToMark;
    }
    giveSpecialPairs(pairsToMark);
    freesStackedPairs_ = stacked;
}

int MahjongBoard::specialPairCount(int specialPairs) {
    MahjongTiles& lists = tiles();
    int count = 0;
    // Beside a hidden-object scene the items left decide, and the argument is ignored.
    if (HoSceneHo* search = scene_.mainSearch()) {
        count = search->countRemainingItems();
    } else {
        count = specialPairs;
        // With no count given, a new assignment keeps as many special pairs as the tiles carry
        // now.
        if (count == 0)
            count = int(std::count_if(lists.placed.begin(), lists.placed.end(),
                                      [](const EFigure* tile) { return tile->special != 0; })) /
                    2;
    }
    // Up to 24 tiles every pair becomes special, for example 10 pairs of 20 tiles; larger boards
    // get 12.
    if (count == 0)
        count = lists.placed.size() <= 24 ? int(lists.placed.size()) / 2 : 12;
    return count;
}

namespace {

// Takes a random entry out of the list; the last entry fills the hole.
EFigure* takeRandom(std::vector<EFigure*>& list) {
    // The list must not be empty, or the remainder would divide by zero.
    const size_t index = size_t(KRandom::rand()) % list.size();
    EFigure* tile = list[index];
    list[index] = list.back();
    list.pop_back();
    return tile;
}

} // namespace

// Needs at least two tiles in free_. Both are drawn before either is marked, so neither has to be
// removed for the other to be free.
void MahjongBoard::pairRandomFreeTiles() {
    EFigure* a = takeRandom(free_);
    EFigure* b = takeRandom(free_);
    pairs_.push_back(a);
    pairs_.push_back(b);
    const int face = KRandom::rand() % int(normal_.size());
    giveFace(a, face, false);
    giveFace(b, face, false);
    // The tiles stay in their cells; the mark alone makes the simulated isFree see them as gone.
    a->taken = b->taken = 1;
}

bool MahjongBoard::simulateRemoval(bool stacked) {
    for (;;) {
        while (free_.size() > 1) {
            pairRandomFreeTiles();
            // Removing tiles can only open others, so the free list needs no new check and just
            // the blocked one is scanned. After a swap i stays, because the entry moved into the
            // slot is still untested.
            for (size_t i = 0; i < blocked_.size();) {
                if (isFree(blocked_[i], true)) {
                    free_.push_back(blocked_[i]);
                    blocked_[i] = blocked_.back();
                    blocked_.pop_back();
                } else {
                    ++i;
                }
            }
        }
        // A single free tile cannot be paired by itself. In stacked mode a partner found for it
        // brings the list back to two, and the removal goes on.
        if (!stacked || free_.size() != 1 || !freeStackedPartner())
            break;
    }
    // One free tile left over counts as a failure too.
    return free_.empty() && blocked_.empty();
}

bool MahjongBoard::freeStackedPartner() {
    // With the one free tile gone, some other tile is free: the two are a stacked pair.
    EFigure* upper = free_.front();
    // Marked only for the trial. The mark is taken back because pairRandomFreeTiles sets it on
    // both tiles, and because without a partner the tile still lies on the board.
    upper->taken = 1;
    auto partner = std::find_if(blocked_.begin(), blocked_.end(), [this](const EFigure* tile) { return isFree(tile, true); });
    upper->taken = 0;
    if (partner == blocked_.end())
        return false;
    free_.push_back(*partner);
    blocked_.erase(partner);
    return true;
}

// Pairs found so far keep their faces. The rest are paired whether free or not, so this deal is
// not bound to clear by free pairs.
void MahjongBoard::pairAtRandom() {
    free_.insert(free_.end(), blocked_.begin(), blocked_.end());
    blocked_.clear();
    while (free_.size() > 1)
        pairRandomFreeTiles();
    free_.clear();
}

// The face is an index into the list of its kind: normal 3 and special 3 are different pictures,
// so a face means something only together with the special mark.
void MahjongBoard::giveFace(EFigure* tile, int face, bool special) {
    tile->face = face;
    tile->special = special ? 1 : 0;
    tile->showImageOf(special ? special_[size_t(face)] : normal_[size_t(face)]);
}

void MahjongBoard::giveSpecialPairs(int count) {
    const int pairCount = int(pairs_.size() / 2);
    // Counts the pairs that can still become special. Without this bound the loop below would draw
    // for ever once every pair is special.
    int plain = 0;
    for (int p = 0; p < pairCount; ++p)
        plain += pairs_[size_t(2 * p)]->special ? 0 : 1;
    // Special template 0 is the centre pair's; with no other one, extra pairs share it.
    const int choices = int(special_.size()) - 1;
    while (count > 0 && plain > 0) {
        // Pair p stands at entries 2p and 2p + 1, so pair 3 is entries 6 and 7. A pair already
        // special is drawn again without using up the count.
        const int p = KRandom::rand() % pairCount;
        if (pairs_[size_t(2 * p)]->special)
            continue;
        // Four special templates leave three choices, faces 1 to 3.
        const int face = choices > 0 ? KRandom::rand() % choices + 1 : 0;
        giveFace(pairs_[size_t(2 * p)], face, true);
        giveFace(pairs_[size_t(2 * p + 1)], face, true);
        --count;
        --plain;
    }
}
