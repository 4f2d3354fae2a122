/*
 * Runs a match-3 board over one scene element. The constructor takes over the element's image
 * place, and setupFromRecord builds the markers, prototypes and cells, after which each tick moves
 * the board on. A tick lets the cells and their figures play first, then clears the queued cells,
 * and only on a board that is not busy goes on to input, landing checks and gravity. Figures come
 * from a pool and are listed in liveFigures, whose order is the drawing order. Script handlers may
 * ask for a deal, an emptying or a remix in mid-pass; these wait until passDepth_ is back at 0.
 */
#include "MiniGames/Match3Engine/ETable.h"

#include "Core/App/HoEngine.h"
#include "Core/Base/Containers/EKeptStorage.h"
#include "MiniGames/Match3Engine/Effects/EEffectBounce.h"
#include "MiniGames/Match3Engine/Effects/EEffectImplode.h"
#include "MiniGames/Match3Engine/Effects/EEffectMatch4.h"
#include "MiniGames/Match3Engine/Effects/EEffectWhirl.h"
#include "MiniGames/Match3Engine/Level/EInfoTable.h"
#include "MiniGames/Match3Engine/EScriptCells.h"
#include "MiniGames/Match3Engine/ESpawner.h"
#include "SceneObjects/Scene/HoScene.h"
#include "Script/Runtime/HoScriptContext.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace NSMatch3 {

namespace {

// Compared with an unsigned difference of tick counts, so the age stays right even when tickCount
// wraps around.
constexpr uint32_t kDetachedLife = 1000;

// One byte of a packed colour as 0 to 1: a byte of 0x80 gives 128 / 255, about 0.502.
float channel(uint32_t tint, int shift) { return float((tint >> shift) & 0xFFu) / 255.0f; }

} // namespace

ETable::ETable(HoScene& scene, ESceneElement& element, const Templates& slots)
    : boardScene(scene), boardElement(element), templates(slots) {
    kind = kBoard;
    if (HoScriptContext* context = scene.scriptContext())
        HoScriptFunction::init(context, element.name);
    events.lookUp(scene);
    // Built while the element still holds its old image, which the renderer is given to keep as
    // previous; only then may the element's link be replaced below.
    renderer_ = std::make_unique<ERenderer>(*this, element.renderable);
    renderer_->liveIn(lifetime_.stamp());
    element.renderable = renderer_.get();
    // Room for the longest lines, so that searches never grow the lists during play.
    scratch_.reserve(2 * layout::kGridSide);
    scratchOther_.reserve(2 * layout::kGridSide);
    hintKinds_.reserve(size_t((layout::kGridSide + 2) * (layout::kGridSide + 2)));
    clear();
}

// The figures, lists and their items go back to the pools here, while the pools still exist.
ETable::~ETable() {
    clear();
    releaseValueLists();
    // The image is given back only while the board's renderer is still in place; an image set by
    // someone else since then stays.
    if (boardElement.renderable == renderer_.get())
        boardElement.renderable = renderer_->previous;
}

// Copies the element's placement into the board, which the cell sizes and positions are worked out
// from.
void ETable::place() {
    const ESceneElement& e = boardElement;
    const float w = e.baseWidth;
    const float h = e.baseHeight;
    const float px = EValue::readNumber(&e.transform.pivotX);
    const float py = EValue::readNumber(&e.transform.pivotY);
    width = w;
    height = h;
    // The distance from the pivot to the board's centre: pivot 0.5 gives 0, and pivot 0 with a
    // width of 800 gives 400.
    offsetX = -(px - 0.5f) * w;
    offsetY = -(py - 0.5f) * h;
    x = EValue::readNumber(&e.x);
    y = EValue::readNumber(&e.y);
    // The element's angle is in degrees and turns the other way: 90 becomes minus half pi.
    angle = -EValue::readNumber(&e.angle) * std::numbers::pi_v<float> / 180;
    scaleX = EValue::readNumber(&e.sx);
    scaleY = EValue::readNumber(&e.sy);
}

void ETable::setup() {
    place();
    EElement::setup();
}

void ETable::start() {
    if (started)
        return;
    EElement::start();
    started = true;
}

// Needs width and height from an earlier place(). The pattern and prototypes must come before the
// cells, since figures spawned while a cell loads are cloned from them.
void ETable::setupFromRecord(const EInfoTable& record) {
    clear();
    ++passDepth_; // initial figures raise "e_m3_on_spawn" while the cells are built
    // Records from files are checked; one made in code may still be out of range.
    columns = std::clamp(record.columns, 1, layout::kGridSide);
    rows = std::clamp(record.rows, 1, layout::kGridSide);
    // The second remainder brings negative sides into range: -1 gives 3, and 6 gives 2.
    dropSide = ((record.dropSide % 4) + 4) % 4;
    const float cw = width / float(columns);
    const float ch = height / float(rows);

    for (auto [marker, elementName] : {std::pair{&selectionMarker, "selected_figure"}, {&hintMarker, "hint_figure"}}) {
        *marker = takeFigure();
        (*marker)->setupFromElement(boardScene.findElement(HoEngine::intern(elementName)), *this, true);
        (*marker)->node().parent = this;
        (*marker)->pulseResponse = false;
    }
    if (ESceneElement* patternElement = boardScene.findElement(HoEngine::intern("figure_pattern"))) {
        pattern = takeFigure();
        pattern->setupFromElement(patternElement, *this, true);
        pattern->node().width = 0.9f * cw;
        pattern->node().height = 0.9f * ch;
    }
    // Every slot gets a prototype, even one with a null template, so that a slot number is also
    // its index in prototypes.
    for (int slot = 0; slot < layout::kSlots; ++slot) {
        EFigure* prototype = takeFigure();
        prototype->setupFromElement(templates[size_t(slot)], *this, false);
        const EFigureInfo& info = record.figures[size_t(slot)];
        EElement& n = prototype->node();
        // The tint holds red in its top byte and alpha in its lowest: 0xFF8000FF reads as 1,
        // 0.502, 0, 1.
        n.red = channel(info.tint, 24);
        n.green = channel(info.tint, 16);
        n.blue = channel(info.tint, 8);
        n.alpha = channel(info.tint, 0);
        n.width = 0.9f * cw;
        n.height = 0.9f * ch;
        prototype->kindId = info.kind;
        prototypes.push_back(prototype);
    }
    // The array gets its full size at once and does not grow afterwards, so pointers to cells
    // (children, selection, landed, cleared) hold until the next clear().
    std::vector<EField>(size_t(columns * rows)).swap(cells);
    // Every cell may land or clear in one tick (a quiet board's checks come all at once).
    landed.reserve(cells.size());
    cleared.reserve(cells.size());
    for (int j = 0; j < rows; ++j) {
        for (int k = 0; k < columns; ++k) {
            EField& cell = cells[size_t(k + j * columns)];
            cell.table = this;
            cell.board = this;
            cell.row = j;
            cell.column = k;
            // The longest match: a full row and a full column through the cell.
            cell.matches.reserve(size_t(columns + rows));
            cell.loadCell(record.cell(j, k), *this);
            cell.width = cw;
            cell.height = ch;
            // Positions are cell centres measured from the board's centre: with a width of 800 and
            // 8 columns, column 0 is at -350 and column 7 at 350.
            cell.x = -width / 2 + cw / 2 + float(k) * cw;
            cell.y = -height / 2 + ch / 2 + float(j) * ch;
            addChild(&cell);
        }
    }
    keepRoomForPlay();
    // Requests made by spawn handlers run now, unless this set-up is itself inside an outer pass,
    // whose end then runs them.
    --passDepth_;
    runDeferred();
}

void ETable::keepRoomForPlay() {
    // Every cell and its figure may land, match, burst and be listed to the script in one
    // tick: the pools, the lists and the kept effects have room for the whole board first, so
    // that the first big cascade does not allocate.
    const int most = int(cells.size());
    figurePool_.reserve(most);
    detachedPool_.reserve(most);
    itemPool_.reserve(4 * most);
    constexpr int kListsATick = 8;
    listPool_.reserve(kListsATick);
    EValueArray* lists[kListsATick];
    // All the lists are taken before one is given back; otherwise the pool could hand out the same
    // list again and the others would get no room.
    for (EValueArray*& list : lists) {
        list = listPool_.take();
        list->reserve(most);
    }
    for (EValueArray* list : lists)
        listPool_.give(list);
    valueLists_.reserve(size_t(4 * kListsATick));
    // Figures in the cells and playing out their detached time, each with its copies of its
    // prototype's sub-figures and the pattern's.
    size_t copies = 0;
    for (const EFigure* prototype : prototypes)
        copies = std::max(copies, prototype->subFigures.size());
    // One for the figure itself. With at most 2 sub-figures in a prototype and 1 in the pattern,
    // copies is 4, and a board of 64 cells gets room for 4 * 192 = 768 live figures.
    copies += 1 + (pattern ? pattern->subFigures.size() : 0);
    liveFigures.reserve(copies * size_t(3 * most));
    detached.reserve(size_t(2 * most));
    // A match of four or more keeps a copy of its cells, as long as a row and a column at most.
    for (int length = 4; length <= columns + rows; ++length)
        EKeptStorage::reserve(size_t(length) * sizeof(EField*), 2);
    EKeptStorage::reserveFor<EEffectBounce>(2 * most);
    EKeptStorage::reserveFor<EEffectImplode>(2 * most);
    EKeptStorage::reserveFor<EEffectMatch4>(2 * most);
    EKeptStorage::reserveFor<EEffectWhirl>(2 * most);
}

void ETable::releaseMarker(EFigure*& marker) {
    if (!marker)
        return;
    releaseFigure(marker);
    marker = nullptr;
}

// Safe to call on an empty board. The selected figure is forgotten along with the cell, so
// tickMarkers does not raise a deselect event for a figure already released.
void ETable::clear() {
    selectedCell = nullptr;
    selectedFigure = nullptr;
    pressedCell = hoveredCell = nullptr;
    pressed = false;
    hoverLevel = 1;
    hintCount_ = 0;
    landed.clear();
    cleared.clear();
    for (EField& cell : cells) {
        cell.deleteEffects();
        releaseFigure(cell.detachFigure());
    }
    cells.clear();
    for (EFigure* prototype : prototypes) {
        prototype->release();
        giveFigure(prototype);
    }
    prototypes.clear();
    releaseMarker(pattern);
    // A board emptied keeps no figure playing out its detached time either.
    for (EDetachedFigure* record : detached) {
        releaseFigure(record->figure);
        detachedPool_.give(record);
    }
    detached.clear();
    columns = rows = 0;
    dropSide = 2;
    releaseMarker(selectionMarker);
    releaseMarker(hintMarker);
    liveFigures.clear();
    clearChildren();
    idleCount = 0;
}

// A figure is reset when taken, not when given back, so one lying in the pool may still hold its
// old state.
EFigure* ETable::takeFigure() {
    EFigure* figure = figurePool_.take();
    figure->reset();
    ++figuresInUse_;
    return figure;
}

void ETable::giveFigure(EFigure* figure) {
    if (!figure)
        return;
    figurePool_.give(figure);
    --figuresInUse_;
}

// Erasing keeps the others in drawing order; a figure that is not listed is ignored.
void ETable::removeLive(EFigure* figure) {
    auto found = std::find(liveFigures.begin(), liveFigures.end(), figure);
    if (found != liveFigures.end())
        liveFigures.erase(found);
}

// Null for a slot outside the prototypes, which covers the -1 of a spawner without chances and a
// board not yet set up from a record.
EFigure* ETable::makeFigure(int32_t slot) {
    if (slot < 0 || size_t(slot) >= prototypes.size())
        return nullptr;
    EFigure* figure = takeFigure();
    // Before its sub-figures, so that they draw over it at equal depth.
    liveFigures.push_back(figure);
    figure->cloneFrom(*prototypes[size_t(slot)], pattern);
    return figure;
}

EFigure* ETable::spawnFigure(EField& cell, int32_t slot) {
    // Overwriting the figure of an occupied cell would lose the pointer by which it returns to the
    // pool.
    if (cell.figure)
        return nullptr;
    EFigure* figure = makeFigure(slot);
    cell.attachFigure(figure);
    return figure;
}

// Takes null, so callers can pass on what a cell's detachFigure returns. The figure leaves the
// live list before it is pooled, or render would go on drawing it.
void ETable::releaseFigure(EFigure* figure) {
    if (!figure)
        return;
    figure->release();
    removeLive(figure);
    giveFigure(figure);
}

void ETable::detachFigure(EFigure* figure, float sleepSeconds) {
    if (!figure)
        return;
    EField* cell = cellAt(int32_t(EValue::readNumber(&figure->column)), int32_t(EValue::readNumber(&figure->row)));
    // The figure's own column and row only suggest the cell; it must really hold the figure. This
    // also makes a second detach of the same figure do nothing.
    if (!cell || cell->figure != figure)
        return;
    cell->resetMove();
    figure->pulseResponse = false;
    // A zero, negative, infinite or NaN time leaves the cell without a sleep, free to be refilled.
    if (sleepSeconds > 0 && std::isfinite(sleepSeconds)) {
        cell->sleep.setNumber(sleepSeconds);
        cell->addBusy();
    }
    cell->detachFigure();
    EDetachedFigure* record = detachedPool_.take();
    record->figure = figure;
    record->stamp = tickCount;
    // Freed from the cell, the figure is placed relative to the board element instead. It stays in
    // liveFigures, so the board still draws it.
    figure->node().parent = nullptr;
    figure->element().parent = &boardElement;
    detached.push_back(record);
}

EValueArray* ETable::newValueList() {
    EValueArray* list = listPool_.take();
    // An item a script adds comes from the item pool too, whichever scene writes it: the board
    // takes every item back into that pool.
    list->setMemory(listsLifetime_.stamp(), &itemPool_);
    // Listed here so that releaseValueLists can take it back at the next tick.
    valueLists_.push_back(list);
    return list;
}

void ETable::releaseValueLists() {
    if (valueLists_.empty())
        return;
    for (EValueArray* list : valueLists_) {
        // Emptied from the end so that the list keeps its storage for the next use.
        while (list->count() > 0)
            itemPool_.give(list->removeAt(list->count() - 1).get());
        listPool_.give(list);
    }
    valueLists_.clear();
    // After taking the items back: a position reads as empty once its lifetime has ended.
    listsLifetime_.renew();
}

EValuePosition ETable::listItem(ESceneElement& element) {
    EValue* item = itemPool_.take();
    item->setElement(&element);
    return {item, listsLifetime_.stamp()};
}

EValueArray* ETable::collectFigures(int32_t index) {
    EValueArray* list = newValueList();
    for (EField& cell : cells) {
        if (!cell.exists || cell.isBusy() || !cell.figure || cell.figure->isBusy())
            continue;
        if (EValue::numberOr(&cell.figure->element().index, 0) != float(index))
            continue;
        list->append(listItem(cell.figure->element()));
    }
    return list;
}

// The push falls off evenly from strength at the origin to 0 at reach. With strength 10 and reach
// 200, a figure 100 to the right has k = 0.5 * 10 / 100 = 0.05 and dx = -100, so it gains 5 to the
// right. A negative strength pulls.
void ETable::pushFrom(const EField& origin, float strength, float radius) {
    const float reach = radius > 0 ? radius : std::sqrt(width * width + height * height) / 2;
    for (EField& cell : cells) {
        if (&cell == &origin || !cell.figure)
            continue;
        const float dx = origin.x - cell.x;
        const float dy = origin.y - cell.y;
        const float d = std::sqrt(dx * dx + dy * dy);
        if (!(d < reach))
            continue;
        // The tiny term keeps the division finite when two centres coincide.
        const float k = (1 - d / reach) * strength / (d + 1e-8f);
        cell.figure->pulseVelocityX -= k * dx;
        cell.figure->pulseVelocityY -= k * dy;
    }
}

void ETable::emitPulse(int32_t column, int32_t row, float strength, float radius) {
    if (EField* cell = cellAt(column, row))
        pushFrom(*cell, strength, radius);
}

EField* ETable::cellAt(int32_t column, int32_t row) {
    if (column < 0 || row < 0 || column >= columns || row >= rows)
        return nullptr;
    return &cells[size_t(column + row * columns)];
}

// On side 2, b = 1 is a step down and a = 1 a step right. On side 1 the figures fall right: b = 1
// gives column +1 and a = 1 gives row -1.
void ETable::offsetOf(int a, int b, int& columnStep, int& rowStep) const {
    static constexpr int kDirections[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    const int side = dropSide & 3;
    const bool vertical = side == 0 || side == 2;
    columnStep = kDirections[side][0] * (vertical ? a : b);
    rowStep = kDirections[side][1] * (vertical ? b : a);
}

EField* ETable::neighbour(const EField& cell, int a, int b) const {
    int columnStep = 0, rowStep = 0;
    offsetOf(a, b, columnStep, rowStep);
    return const_cast<ETable*>(this)->cellAt(cell.column + columnStep, cell.row + rowStep);
}

void ETable::tick() {
    ++passDepth_;
    ++tickCount;
    ++idleCount;
    // The counter has just left 0, so the event comes once after each reset of the idle time, not
    // on every tick.
    if (idleCount == 1)
        raiseEvent(*this, events.onIdleReset, "T", {*this});
    tickHints();
    // Read anew each tick, since the element may have been moved, turned or scaled meanwhile.
    place();
    // The side is the non-negative remainder; no finite number means the default side.
    const float side = dropSideValue.kind() == vtNumber ? dropSideValue.number() : NAN;
    // The remainder is taken before the cast, so a huge number cannot overflow the int: 5 gives 1,
    // and -1.7 is cut to -1 and gives 3.
    if (std::isfinite(side))
        dropSide = (int(std::fmod(std::trunc(side), 4.0f)) + 4) % 4;
    else
        dropSide = 2;
    releaseValueLists();
    EElement::tick();
    if (!started) {
        --passDepth_;
        runDeferred();
        return;
    }
    tickMarkers();
    // Emptied after the children's tick, so a cell can ask for its own clearing without losing its
    // effects and figure while they are being ticked.
    for (EField* cell : cleared) {
        cell->deleteEffects();
        releaseFigure(cell->detachFigure());
    }
    cleared.clear();
    if (!isBusy()) {
        // The value is rounded, so 0.6 blocks input as 1 does, while 2 does not.
        if (std::lround(EValue::readNumber(&disableInput)) != 1)
            inputStep();
        checkLandings();
        applyGravity();
    }
    sortLiveFigures();
    tickDetached();
    --passDepth_;
    runDeferred();
}

void ETable::runDeferred() {
    if (passDepth_ > 0)
        return;
    // Each request is dropped before it is carried out: deal ends in a nested call of this method,
    // which would otherwise start the same deal again without end. A waiting remix runs in that
    // nested call, on the new board.
    if (const EInfoTable* record = dealPending_) {
        // A fresh deal is full: an emptying asked before it has nothing left to do.
        dealPending_ = nullptr;
        emptyPending_ = false;
        deal(*record);
    }
    if (emptyPending_) {
        emptyPending_ = false;
        emptyCells();
    }
    if (remixPending_) {
        remixPending_ = false;
        remix();
    }
}

void ETable::requestRemix() {
    if (passDepth_ > 0)
        remixPending_ = true;
    else
        remix();
}

void ETable::requestDeal(const EInfoTable& record) {
    // Only the address is kept, and a later request in the same pass replaces an earlier one.
    if (passDepth_ > 0)
        dealPending_ = &record;
    else
        deal(record);
}

void ETable::deal(const EInfoTable& record) {
    setupFromRecord(record);
    // Each tick takes the drop side from this member, so without the write the next tick would
    // bring back the old side.
    dropSideValue.setNumber(float(dropSide));
}

void ETable::requestEmpty() {
    if (passDepth_ > 0)
        emptyPending_ = true;
    else
        emptyCells();
}

// Unlike clear(), this keeps the cells, prototypes and markers, and detached figures play on.
void ETable::emptyCells() {
    // The selection goes silently: its figure is about to be released.
    selectedCell = nullptr;
    selectedFigure = nullptr;
    pressedCell = hoveredCell = nullptr;
    landed.clear();
    cleared.clear();
    for (EField& cell : cells) {
        cell.deleteEffects();
        cell.matches.clear();
        releaseFigure(cell.detachFigure());
    }
}

void ETable::tickMarkers() {
    if (!selectionMarker || !hintMarker) // started without a record
        return;
    if (selectedCell) {
        selectionMarker->node().parent = selectedCell;
        selectionMarker->element().visible = true;
    } else {
        // The cell was deselected but its figure is still remembered. It is forgotten before the
        // event, so the event is raised once for each lost selection.
        if (selectedFigure) {
            EFigure* dropped = selectedFigure;
            selectedFigure = nullptr;
            raiseEvent(*this, events.onDiselect, "TF", {*this, dropped});
        }
        selectionMarker->element().visible = false;
    }
    hintMarker->tick();
    selectionMarker->tick();
}

// The list is nearly in order from the tick before, which makes this pass cheap. Equal depths must
// not change places: makeFigure and drawOnTop rely on their order.
void ETable::sortLiveFigures() {
    // Stable insertion sort, larger depth first: figures are drawn back to front.
    for (size_t i = 1; i < liveFigures.size(); ++i) {
        EFigure* figure = liveFigures[i];
        size_t j = i;
        while (j > 0 && liveFigures[j - 1]->node().depth < figure->node().depth) {
            liveFigures[j] = liveFigures[j - 1];
            --j;
        }
        liveFigures[j] = figure;
    }
}

void ETable::tickDetached() {
    for (size_t i = 0; i < detached.size();) {
        EDetachedFigure* record = detached[i];
        if (tickCount - record->stamp >= kDetachedLife) {
            releaseFigure(record->figure);
            detachedPool_.give(record);
            detached.erase(detached.begin() + std::ptrdiff_t(i));
            // The next record has moved into this index, so i stays.
            continue;
        }
        record->figure->tick();
        ++i;
    }
}

void ETable::render(float alpha) {
    for (EFigure* figure : liveFigures)
        figure->render(alpha);
}

void ETable::clearLater(EField& cell) { cleared.push_back(&cell); }

// The end of the list is drawn last. The next sort still puts the figure behind those of smaller
// depth, so it stays on top only among equals.
void ETable::drawOnTop(EElement& figure) {
    auto* drawn = dynamic_cast<EFigure*>(&figure);
    auto found = std::find(liveFigures.begin(), liveFigures.end(), drawn);
    if (!drawn || found == liveFigures.end())
        return;
    liveFigures.erase(found);
    liveFigures.push_back(drawn);
}

EValue* ETable::getMember(const char* member) {
    if (!member)
        return HoScriptFunction::getMember(member);
    if (std::strcmp(member, "columns_count") == 0) {
        // Filled from the grid at each read, so a number a script writes here does not resize the
        // board.
        columnsCount.setNumber(float(columns));
        return &columnsCount;
    }
    if (std::strcmp(member, "rows_count") == 0) {
        rowsCount.setNumber(float(rows));
        return &rowsCount;
    }
    if (std::strcmp(member, "index") == 0)
        return &boardElement.index;
    static const EScriptCell<ETable> cells[] = {
        {"drop_side", &ETable::dropSideValue},
        {"drop_speed", &ETable::dropSpeed},
        {"disable_input", &ETable::disableInput},
        {"hint_time", &ETable::hintTime},
        {"hint_duration", &ETable::hintDuration},
        {"hint_down_arrow_time", &ETable::hintDownArrowTime},
        {"required_distance", &ETable::requiredDistance},
    };
    // The board's own names are looked up first and hide function members of the same name.
    if (EValue* found = findScriptCell(*this, cells, member))
        return found;
    return HoScriptFunction::getMember(member);
}

} // namespace NSMatch3
