// The bubble-shooter grid: building it over the table, random rows, new rows from the top,
// neighbours, the same-colour match and the drop of what hangs from nothing.
#include "MiniGames/BubbleShooter/HoSceneBubbleShooter.h"

#include "Core/Base/Containers/EMovesOnChange.h"
#include "Game/Content/Scenes/HoSceneValues.h"
#include "Platform/System/KLog.h"
#include "Platform/System/KRandom.h"
#include "SceneObjects/Element/ESceneElement.h"

#include <algorithm>
#include <cmath>

namespace {

// Grids past this many fields are refused: no table needs them.
constexpr long kMaxFields = 65536;

// Size as shown: the element's base size times its current scale. A script that scales the table
// or the bubble element therefore changes the grid that buildGrid lays out.
float sizeOf(const ESceneElement& element, bool height) {
    return (height ? element.baseHeight : element.baseWidth) * EValue::readNumber(height ? &element.sy : &element.sx);
}

} // namespace

// Lays the grid over the table and returns false when none fits. In that case columns_ and rows_
// stay 0 and both field lists are empty, which addNewRow takes as "no grid". Bubbles and fields_
// hold raw pointers into fieldStore_, so it gets its full size before any address is taken.
bool HoSceneBubbleShooter::buildGrid() {
    ESceneElement* t = table();
    ESceneElement* kind = kindElement(0);
    const float width = sizeOf(*t, false), height = sizeOf(*t, true);
    const float left = EValue::readNumber(&t->x) - width / 2, top = EValue::readNumber(&t->y) - height / 2;
    const float corners[8] = {left, top, left + width, top, left + width, top + height, left, top + height};
    std::copy(corners, corners + 8, corners_);
    diameter_ = sizeOf(*kind, false);
    radius_ = diameter_ / 2;
    // Rows of touching circles shifted by a radius lie closer than a diameter: with a diameter of
    // 40 and a radius of 20 the step is sqrt(1600 - 400), about 34.64.
    rowHeight_ = std::sqrt(diameter_ * diameter_ - radius_ * radius_);
    const float columns = width / diameter_, rows = height / rowHeight_;
    fieldStore_.clear();
    fields_.clear();
    columns_ = rows_ = 0;
    // The comparisons are negated so that a NaN from a zero or broken size is refused too. The
    // limit on columns * rows also keeps the int conversions and the product below in range.
    if (!(diameter_ > 0) || !(columns >= 1) || !(rows >= 1) || !(columns * rows <= float(kMaxFields)) ||
        !std::isfinite(left) || !std::isfinite(top)) {
        if (toldCauses().first("bubbleshooter: grid"))
            KLog::print("bubbleshooter: a table of %g x %g holds no grid of bubbles %g wide", double(width),
                        double(height), double(diameter_));
        return false;
    }
    // The fraction is cut off: a table 410 wide with bubbles of 40 gives 10.25, so 10 columns, and
    // the spare 10 pixels stay at the right.
    columns_ = int(columns);
    rows_ = int(rows);
    fieldStore_.resize(size_t(columns_ * rows_));
    fields_.resize(fieldStore_.size());
    for (int r = 0; r < rows_; ++r)
        for (int c = 0; c < columns_; ++c) {
            Field& field = fieldStore_[size_t(r * columns_ + c)];
            field.row = r;
            field.column = c;
            field.y = top + radius_ + float(r) * rowHeight_;
            // Odd rows are shifted right by a radius. With left at 0 and a diameter of 40, even
            // rows have centres at 20, 60, 100 and odd rows at 40, 80, 120. The last field of an
            // odd row may stick out past the table, so it is disabled.
            field.x = (r % 2 == 0 ? left + radius_ : left + diameter_) + float(c) * diameter_;
            field.disabled = r % 2 == 1 && c == columns_ - 1;
            fields_[size_t(r * columns_ + c)] = &field;
        }
    // The first field below the gun's level; with none, only a forced restart ends the game.
    ESceneElement* place0 = places_.place(0);
    const float line = EValue::readNumber(&place0->y) + EValue::readNumber(&gun_->y);
    // Stays -1 when no field lies below the line. Otherwise it is an index into fields_, row by
    // row, and never less than 1.
    dangerIndex_ = -1;
    for (size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i]->y > line) {
            dangerIndex_ = std::max(1, int(i) - disabledRowModifier_);
            break;
        }
    // Work buffers for one row, one entry per column. The later code indexes them by column
    // without a check, so they must match columns_.
    rowKinds_.assign(size_t(columns_), -1);
    rowX_.assign(size_t(columns_), 0);
    return true;
}

// Makes a bubble of the given kind and hands it to the board. A kind without an element leaves the
// field empty and returns null. The returned pointer is not an owner: board_ keeps the bubble.
HoSceneBubbleShooter::Figure* HoSceneBubbleShooter::placeBubble(Field& field, int kind) {
    ESceneElement* element = kindElement(kind);
    if (!element)
        return nullptr;
    auto bubble = std::make_unique<Figure>(this, element);
    bubble->colour = kind;
    Figure* placed = bubble.get();
    setBubble(field, std::move(bubble));
    return placed;
}

// Ties bubble and field together in both directions and gives ownership to board_. The field must
// be empty, since an earlier bubble would stay on the board with a link to a field that no longer
// names it.
void HoSceneBubbleShooter::setBubble(Field& field, FigurePtr bubble) {
    bubble->setX(field.x);
    bubble->setY(field.y);
    bubble->field = &field;
    field.bubble = bubble.get();
    board_.push_back(std::move(bubble));
}

// Cuts both links and passes ownership to the caller, keeping the order of the rest. Null means
// the bubble was not on the board. The following bubbles move down one slot, so a loop by index
// must not advance after a call.
HoSceneBubbleShooter::FigurePtr HoSceneBubbleShooter::takeFromBoard(Figure* bubble) {
    if (bubble->field) {
        bubble->field->bubble = nullptr;
        bubble->field = nullptr;
    }
    for (size_t i = 0; i < board_.size(); ++i)
        if (board_[i].get() == bubble) {
            FigurePtr taken = std::move(board_[i]);
            board_.erase(board_.begin() + std::ptrdiff_t(i));
            return taken;
        }
    return nullptr;
}

// Queues a bubble for updatePopping, which raises onDestroyed for those not yet started. busy_ is
// not touched here: callers add one for each bubble, and updatePopping takes it off again.
void HoSceneBubbleShooter::toPopping(FigurePtr bubble, bool started) {
    if (!bubble)
        return;
    bubble->started = started;
    popping_.push_back(std::move(bubble));
    moveOnChange(popping_); // walked across the script's onDestroyed
}

// Tells whether a kind has none of the four special traits. The answer is kept in rowPlain_, where
// -1 means not asked yet; randomRowKinds clears it for each row, so changed traits count from the
// next row. The kind must be within the kind count.
bool HoSceneBubbleShooter::isPlain(int kind) {
    signed char& known = rowPlain_[size_t(kind)];
    if (known < 0) {
        ESceneElement* element = kindElement(kind);
        known = element && kindNumber(element, "cannonball") == 0 && kindNumber(element, "bomb") == 0 &&
                kindNumber(element, "god") == 0 && kindNumber(element, "square") == 0;
    }
    return known != 0;
}

// Fills rowKinds_ with one kind per column, -1 for an empty field. Every so many rows, by the
// kSpecialRow option, a row also gets special bubbles, at most one in each stretch of columns.
void HoSceneBubbleShooter::randomRowKinds() {
    const int count = kindCount();
    ++randomRowCounter_;
    rowPlain_.assign(size_t(std::max(count, 0)), -1);
    bool anyPlain = false;
    for (int k = 0; k < count && !anyPlain; ++k)
        anyPlain = isPlain(k);
    if (!anyPlain) {
        // Only special kinds: the row stays empty (drawing a plain one would never end).
        std::fill(rowKinds_.begin(), rowKinds_.end(), -1);
        return;
    }
    // 0 means no special is waiting, which is why column 0 never gets one.
    specialColumn_ = 0;
    // Values below 1 would divide by zero.
    const int every = wholeWithin(option(kSpecialRow), 1, 1000000000);
    const float spacing = option(kSpecialChance);
    // A spacing below 1, or NaN, becomes 1. The upper bound keeps the arithmetic below within
    // plain numbers.
    const float chance = spacing >= 1 ? std::min(spacing, 1e6f) : 1;
    const int m = randomRowCounter_ % every;
    int u = 0;
    for (int j = 0; j < columns_; ++j) {
        if (specialColumn_ == 0 && m == 0 && j > u + 1) {
            // Length of the stretch in which one special is placed at random. With 12 columns and
            // a chance of 3 it is (12 - 4 - 2) / 3 = 2: the first stretch starts at column 2, so
            // the special lands on 2 or 3, and the next stretches start at 6 and 10. A chance of 1
            // gives 8, so one special in columns 2 to 9.
            const int e = std::max(1, int((float(columns_) - 4 - (chance - 1)) / chance));
            u = j + e;
            specialColumn_ = KRandom::rand() % e + j;
        }
        int kind = -1;
        if (j == specialColumn_ && j != 0) {
            specialColumn_ = 0;
            const float special = option(kSpecial);
            // The range is tested while still a float, before the conversion to int; a kind
            // outside it leaves a gap in the row.
            kind = special >= 0 && special < float(count) ? int(special) : -1;
        } else {
            do
                kind = KRandom::rand() % count;
            while (!isPlain(kind));
        }
        rowKinds_[size_t(j)] = kind;
    }
}

// Fills rows from the top down. Each row is drawn separately and so advances the counter that
// decides which rows get specials.
void HoSceneBubbleShooter::addRandomRows(int count) {
    count = std::clamp(count, 0, rows_);
    for (int r = 0; r < count; ++r) {
        randomRowKinds();
        for (int j = 0; j < columns_; ++j)
            placeBubble(field(j, r), rowKinds_[size_t(j)]);
    }
}

bool HoSceneBubbleShooter::isRowEmpty(int row) const {
    for (int c = 0; c < columns_; ++c)
        if (fields_[size_t(row * columns_ + c)]->bubble)
            return false;
    return true;
}

// Pushes the board down by one row and fills the top from the layout or at random. It does nothing
// while bubbles still pop or a reset is pending; shots_ then keeps its value, so a later
// newRowCheck can try again.
void HoSceneBubbleShooter::addNewRow() {
    if (busy_ != 0 || resetTime_ != 0 || columns_ == 0)
        return;
    if (rows_ < 2) {
        if (toldCauses().first("bubbleshooter: grid"))
            KLog::print("bubbleshooter: a grid of one row takes no new rows");
        return;
    }
    shots_ = 0;
    const float y0 = fields_[0]->y;
    // Chosen before the event, so a combination changed by the onNewRow script counts from the
    // next row on.
    const Layout* layout = currentLayout();
    raise("onNewRow", nullptr);
    if (columns_ == 0)
        return; // the event reset the game
    if (layout) {
        // Walks up the drawing one row at a time and starts over from its lowest drawn line: with
        // drawn rows 2 to 9 and layoutRow_ at 4, the next rows are 3, 2, 9, 8.
        if (--layoutRow_ < layout->lowestRow)
            layoutRow_ = layout->highestRow;
        for (int i = 0; i < columns_; ++i)
            rowKinds_[size_t(i)] = layout->cell(i, layoutRow_);
    } else {
        randomRowKinds();
    }
    const size_t columns = size_t(columns_);
    // Copied before the rotation below, because the top fields are the old bottom fields and still
    // carry their own x.
    for (size_t i = 0; i < columns; ++i)
        rowX_[i] = fields_[columns + i]->x; // the new top row takes the second row's shift
    // A bubble left in the bottom row (the danger line lies past it) pops.
    for (size_t i = fields_.size() - columns; i < fields_.size(); ++i)
        if (Figure* bubble = fields_[i]->bubble) {
            toPopping(takeFromBoard(bubble), false);
            ++busy_;
        }
    // Only the pointers turn: rows A, B, C become C, A, B. The Field objects stay where they are,
    // so each bubble's field link still holds. The bottom row had to be emptied first because its
    // fields now serve as the top.
    std::rotate(fields_.begin(), fields_.end() - std::ptrdiff_t(columns), fields_.end());
    for (size_t i = 0; i < columns; ++i) {
        Field& top = *fields_[i];
        top.row = 0;
        top.x = rowX_[i];
        top.y = y0;
        // While parity_ is true the even rows are the unshifted ones, so the row coming in is
        // shifted and loses its last field.
        top.disabled = parity_ && i == columns - 1;
        if (!top.disabled)
            placeBubble(top, rowKinds_[i]);
    }
    // Must flip before dropUnconnected, whose neighbour search reads it.
    parity_ = !parity_;
    // The older rows keep their x and shift. Their row number must follow their place in fields_,
    // since neighbours computes indices from it.
    for (size_t i = columns; i < fields_.size(); ++i) {
        Field& moved = *fields_[i];
        moved.row += 1;
        moved.y += rowHeight_;
        if (moved.bubble)
            moved.bubble->setY(moved.y);
    }
    // A gap in the new row can leave bubbles that used to touch the ceiling without support.
    dropUnconnected();
}

// An option of 0 turns this off. Only an accepted row sets shots_ back to 0.
void HoSceneBubbleShooter::newRowCheck() {
    const float after = option(kNewBubblesAfter);
    if (after != 0 && shots_ >= after)
        addNewRow();
}

// Adds at most one row per call. Rows count from 0, so a value of 3 asks for a bubble in the
// fourth row; a value at or past rows_ does nothing.
void HoSceneBubbleShooter::keepMinimumRows() {
    const EValue* cell = HoSceneValues::keptCell(this, cells_.minimumRows, "#_minimum_rows");
    const float n = cell ? EValue::numberOr(cell, 0) : 0;
    if (n >= 1 && n < float(rows_) && isRowEmpty(int(n)))
        addNewRow();
}

// --- Neighbours and fills ---

void HoSceneBubbleShooter::neighbours(const Field& from, Field* (&out)[6]) const {
    // Gives the six touching fields, null where the grid ends. With parity_ true, row 2 and column
    // 4, d is 3: the neighbours are columns 3 and 5 beside it, and columns 4 and 3 both above and
    // below.
    const int r = from.row, c = from.column;
    // The diagonal side follows the row's shift, which flips with every new row.
    const int d = parity_ == (r % 2 == 0) ? c - 1 : c + 1;
    const int columns[6] = {c - 1, c + 1, c, c, d, d};
    const int rows[6] = {r, r, r - 1, r + 1, r - 1, r + 1};
    for (int n = 0; n < 6; ++n) {
        const int column = columns[n], row = rows[n];
        const bool outside = column < 0 || column >= columns_ || row < 0 || row >= rows_;
        out[n] = outside ? nullptr : fields_[size_t(row * columns_ + column)];
    }
}

// Breadth-first fill: collected_ is both the queue and the result, and a stamp equal to
// tickCounter marks a visited bubble. It does not advance the counter, so bubbles already stamped
// with the current value are passed over.
void HoSceneBubbleShooter::stampFrom(Figure* start, bool sameColour) {
    collected_.clear();
    start->stamp = tickCounter;
    collected_.push_back(start);
    for (size_t next = 0; next < collected_.size(); ++next) {
        const Figure* bubble = collected_[next];
        if (!bubble->field)
            continue;
        Field* around[6];
        neighbours(*bubble->field, around);
        for (Field* field : around) {
            Figure* other = field ? field->bubble : nullptr;
            if (!other || other->stamp == tickCounter)
                continue;
            // In a colour fill a god bubble neither joins the group nor passes the fill on; in a
            // support fill it holds its neighbours like any other.
            if (sameColour && (other->colour != start->colour || other->god))
                continue;
            other->stamp = tickCounter;
            collected_.push_back(other);
        }
    }
}

void HoSceneBubbleShooter::matchFrom(Figure* bubble) {
    if (board_.size() < 2 || !bubble)
        return;
    stampFrom(bubble, true);
    // The group includes the starting bubble, so two stay and three pop.
    if (collected_.size() <= 2)
        return;
    // Popping moves ownership without destroying the figures, so the pointers in collected_ stay
    // good through the loop. dropUnconnected refills that list and must come after.
    for (Figure* popped : collected_) {
        toPopping(takeFromBoard(popped), false);
        ++busy_;
    }
    dropUnconnected();
}

// Marks everything reachable from the top row and lets the rest fall. A nodrop bubble stays, but
// supports nothing, because the fill starts only from the top row.
void HoSceneBubbleShooter::dropUnconnected() {
    // A fresh value makes all earlier stamps stale, including those of a colour fill in the same
    // tick. It also moves on the clock that the shot and popping time-outs compare with.
    ++tickCounter;
    for (int c = 0; c < columns_; ++c) {
        Figure* bubble = fields_[size_t(c)]->bubble;
        if (bubble && bubble->stamp != tickCounter)
            stampFrom(bubble, false);
    }
    const size_t firstDropped = falling_.size();
    size_t kept = 0;
    // Closes the gaps in place, keeping the order. The slots past kept are empty pointers by the
    // end and are cut off by the resize.
    for (size_t i = 0; i < board_.size(); ++i) {
        Figure& bubble = *board_[i];
        if (bubble.stamp == tickCounter || bubble.nodrop) {
            if (kept != i)
                board_[kept] = std::move(board_[i]);
            ++kept;
            continue;
        }
        if (bubble.field) {
            bubble.field->bubble = nullptr;
            bubble.field = nullptr;
        }
        falling_.push_back(std::move(board_[i]));
    }
    board_.resize(kept);
    // The events wait until board and fields agree again. Only the newly dropped are reported, and
    // the size is read each time since a script may change the list.
    for (size_t i = firstDropped; i < falling_.size(); ++i)
        raise("onBubbleDrop", falling_[i].get());
}
