// The player's moves on a board: pointer input, selection, swaps, the match search and the
// checks of landed figures.
#include "Game/Content/HoContent.h"
#include "MiniGames/Match3Engine/Effects/EEffectImplode.h"
#include "MiniGames/Match3Engine/Effects/EEffectMatch4.h"
#include "MiniGames/Match3Engine/ETable.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Scene/HoScene.h"

#include <cmath>

namespace NSMatch3 {

namespace {

// The remainder of a negative number is negative in C++, so 4 is added before the second one: -2
// gives -2, then 2, and stays 2.
int wrap4(int value) { return ((value % 4) + 4) % 4; }

} // namespace

// Turns a screen direction (0 up, 1 right, 2 down, 3 left) into a code relative to the fall. The
// screen direction that equals the drop side always becomes code 2, downstream: up under drop side
// 0 gives wrap4(-2) = 2, right under drop side 1 gives wrap4(2) = 2.
int ETable::rotateDirection(int screenDirection) const {
    switch (dropSide & 3) {
    case 0: return wrap4(screenDirection - 2);
    case 1: return wrap4(screenDirection + 1);
    case 3: return wrap4(screenDirection - 1);
    default: return wrap4(screenDirection);
    }
}

EField* ETable::step(const EField& cell, int code) const {
    const int* s = ETable::kCodeSteps[wrap4(code)];
    return neighbour(cell, s[0], s[1]);
}

// coolDown has to be below 0: swap sets it to 200 on the cells of a found line, which keeps them
// out of unforced searches until the value is negative again.
bool ETable::isMatchable(const EField& cell) const {
    return cell.exists && !cell.isBusy() && cell.figure && cell.moveState == EField::kRest && !cell.noMatch &&
           cell.figure->allowsMatch() && cell.coolDown < 0;
}

void ETable::inputStep() {
    auto* content = HoContentHost::contentOf(boardScene.host());
    if (!content || columns <= 0 || rows <= 0)
        return;
    const bool held = content->host().leftButtonHeld();
    float px = 0, py = 0;
    content->host().pointerPosition(px, py);
    // The local point is along the element's axes in its drawn size, which the cell size
    // (times the board's scale) matches.
    float lx = 0, ly = 0;
    const bool over = boardElement.hitTest(px, py, &lx, &ly);
    const float cw = width / float(columns) * scaleX;
    const float ch = height / float(rows) * scaleY;
    EField* cell = nullptr;
    // Negative points are refused before the cast, which would truncate -0.5 to 0 and hit the
    // first column or row.
    if (lx >= 0 && ly >= 0 && cw > 0 && ch > 0) {
        const float column = lx / cw, row = ly / ch;
        if (column < float(columns) && row < float(rows))
            cell = cellAt(int32_t(column), int32_t(row));
    }

    // A pressed cell that can no longer be selected ends the drag. pressed stays set, so no swap
    // follows until the button is released and pressed again.
    if (pressedCell && !pressedCell->isSelectable()) {
        pressedCell = nullptr;
        return;
    }
    if (over && cell && cell->isSelectable()) {
        if (cell != hoveredCell)
            hoverLevel = 1;
        // Shrinks by a fifth per step over the same cell, so the cell's own level climbs 0.2,
        // 0.36, 0.488 toward 1.
        hoverLevel *= 0.8f;
        hoveredCell = cell;
        cell->hoverLevel = 1 - hoverLevel;
    } else {
        hoveredCell = nullptr;
        hoverLevel = 1;
    }
    if (held && pressed) {
        if (pressedCell) {
            const float required = requiredDistance.kind() == vtNumber ? requiredDistance.number() : 20;
            const float dx = pressedX - lx, dy = pressedY - ly;
            if (std::sqrt(dx * dx + dy * dy) >= required) {
                const bool across = std::fabs(dx) >= std::fabs(dy);
                // dx and dy run from the pointer back to the press point, so a positive dx is a
                // move to the left (3) and a positive dy a move up (0). Equal distances count as
                // sideways.
                const int screen = across ? (dx > 0 ? 3 : 1) : (dy > 0 ? 0 : 2);
                EField* from = pressedCell;
                // Cleared before the request, so dragging asks for at most one swap per press.
                pressedCell = nullptr;
                requestSwap(*from, rotateDirection(screen));
            }
        }
    } else if (held) {
        if (over && cell) {
            pressedCell = cell;
            pressedX = lx;
            pressedY = ly;
            select(cell);
        } else if (!over) {
            select(nullptr);
        }
        // Set for a press off the board as well, so dragging onto the board with the button down
        // doesn't select a cell.
        pressed = true;
    } else {
        pressed = false;
        pressedCell = nullptr;
    }
}

void ETable::dropSelection() {
    if (!selectedCell)
        return;
    // The selection is cleared before the event, so the handler already finds none.
    EFigure* dropped = selectedFigure;
    selectedFigure = nullptr;
    selectedCell = nullptr;
    if (dropped)
        raiseEvent(*this, events.onDiselect, "TF", {*this, dropped});
}

void ETable::select(EField* cell) {
    if (!cell) {
        dropSelection();
        return;
    }
    if (selectedCell && cell != selectedCell && cell->figure) {
        const int dc = selectedCell->column - cell->column;
        const int dr = selectedCell->row - cell->row;
        if (std::abs(dc) + std::abs(dr) == 1) {
            const int screen = dr > 0 ? 0 : dc > 0 ? 3 : dc < 0 ? 1 : 2;
            requestSwap(*selectedCell, rotateDirection(screen));
            return;
        }
    }
    if (selectedCell) {
        const bool again = cell == selectedCell || !cell->figure;
        dropSelection();
        if (again)
            return;
    }
    if (!cell->figure)
        return;
    EFigure* offered = cell->figure;
    // Selected only if the handler agrees and the same figure is still in the cell after it ran.
    if (raiseEvent(*this, events.onSelect, "TF", {*this, offered}) && cell->figure == offered) {
        selectedCell = cell;
        selectedFigure = offered;
    }
}

void ETable::requestSwap(EField& cell, int code) {
    if (&cell != selectedCell || !cell.figure || cell.figure != selectedFigure)
        return;
    if (!raiseEvent(*this, events.onDrag, "TFd", {*this, cell.figure, float(code)}))
        return;
    // The handler may have dropped the selection or moved the figures.
    EField* target = step(cell, code);
    if (target && &cell == selectedCell)
        swap(cell, *target);
}

void ETable::swap(EField& a, EField& b) {
    if (!a.isSelectable() || !b.isSelectable() || !a.matches.empty() || !b.matches.empty())
        return;
    // findMatches refuses cells whose coolDown is 0 or more, so both are reset first.
    a.coolDown = b.coolDown = -1;
    // Each search asks which line a cell would get with the other's figure. The one at a runs only
    // when b finds none; resolveSwap later searches both.
    const bool found = findMatches(b, b.matches, &a, false) || findMatches(a, a.matches, &b, false);
    if (found) {
        // The figures of the line hold still while the swap plays.
        for (EField* listed : a.matches)
            listed->coolDown = 200;
        for (EField* listed : b.matches)
            listed->coolDown = 200;
        if (!raiseEvent(*this, events.onMix, "TFF", {*this, a.figure, b.figure})) {
            a.matches.clear();
            b.matches.clear();
            return;
        }
    }
    if (!a.figure || !b.figure) // the handler took one away
        return;
    a.pullFigure(b, false);
    dropSelection();
}

bool ETable::findMatches(EField& cell, std::vector<EField*>& out, EField* partner, bool forced) {
    if (partner && !isMatchable(*partner))
        return false;
    if (forced ? !(cell.figure && cell.coolDown < 0) : !isMatchable(cell))
        return false;
    int32_t kind = cell.figure->kindId;
    // Without a partner axis A is the line of codes 0 and 2; with one, the way away from it.
    int codes[4] = {0, 1, 3, 2};
    int count = 4, away = -1;
    // With a partner the search takes the partner's kind and skips its side, where the cell's own
    // figure will be after the swap. For a partner at code 1, away is 3: axis A is code 3 alone,
    // axis B is codes 0 and 2.
    if (partner) {
        if (partner->figure->kindId == kind)
            return false;
        kind = partner->figure->kindId;
        int toPartner = 0;
        while (toPartner < 4 && step(cell, toPartner) != partner)
            ++toPartner;
        if (toPartner == 4)
            return false;
        away = wrap4(toPartner + 2);
        codes[0] = away;
        codes[1] = wrap4(away + 1);
        codes[2] = wrap4(away + 3);
        count = 3;
    }
    int lengthA = 0, lengthB = 0;
    for (int i = 0; i < count; ++i) {
        const bool onA = partner ? codes[i] == away : codes[i] % 2 == 0;
        auto& axis = onA ? axisA_ : axisB_;
        int& length = onA ? lengthA : lengthB;
        for (EField* next = step(cell, codes[i]); next && length < int(axis.size()); next = step(*next, codes[i])) {
            const bool taken = forced ? next->figure && next->figure->kindId == kind
                                      : isMatchable(*next) && next->figure->kindId == kind;
            if (!taken)
                break;
            axis[size_t(length++)] = next;
        }
    }
    // Two neighbours plus the cell make the shortest line, 3. The axes count separately: 2 along A
    // and 1 along B list 3 cells, 2 and 2 list 5.
    if (lengthA < 2 && lengthB < 2)
        return false;
    // The cell goes first; resolveSwap starts the effect of a longer line on it.
    out.push_back(&cell);
    if (lengthA >= 2)
        out.insert(out.end(), axisA_.begin(), axisA_.begin() + lengthA);
    if (lengthB >= 2)
        out.insert(out.end(), axisB_.begin(), axisB_.begin() + lengthB);
    return true;
}

bool ETable::atBorder(const EField& cell) const {
    // Code 2 leads downstream. Cells that don't exist are passed over, so a cell above a gap isn't
    // at the border while a real cell follows.
    for (const EField* next = step(cell, 2); next; next = step(*next, 2))
        if (next->exists)
            return false;
    return true;
}

EValueArray* ETable::figureList(const std::vector<EField*>& listed) {
    EValueArray* list = newValueList();
    for (EField* cell : listed) {
        if (!cell->figure)
            continue;
        list->append(listItem(cell->figure->element()));
    }
    return list;
}

bool ETable::resolveSwap(EField& a, EField& b) {
    for (EField* cell : {&a, &b}) {
        for (EField* listed : cell->matches)
            listed->coolDown = -1;
        cell->matches.clear();
    }
    // Both searches run, without a short circuit, so a swap that makes two lines fills both lists.
    const bool atA = findMatches(a, a.matches, nullptr, false);
    const bool atB = findMatches(b, b.matches, nullptr, false);
    if (!atA && !atB)
        return false;
    for (EField* cell : {&a, &b})
        if (cell->figure && atBorder(*cell))
            raiseEvent(*this, events.onDropToBorder, "TF", {*this, cell->figure});
    if (!raiseEvent(*this, events.onMatch, "TAAd", {*this, figureList(a.matches), figureList(b.matches), 1.0f})) {
        a.matches.clear();
        b.matches.clear();
        // Still true: a line was found, and the handler only kept the effects from starting.
        return true;
    }
    for (EField* cell : {&a, &b}) {
        std::vector<EField*>& line = cell->matches;
        if (line.size() > 3) {
            EEffect::start<EEffectMatch4>(*line.front(), line);
        } else if (line.size() == 3) {
            for (EField* listed : line)
                if (listed->figure)
                    EEffect::start<EEffectImplode>(*listed);
        }
        line.clear();
    }
    return true;
}

void ETable::checkLandings() {
    // A cell that is busy waits in the list; the last cell takes the place of one checked.
    for (size_t i = 0; i < landed.size();) {
        EField* cell = landed[i];
        if (!cell->exists || cell->isBusy()) {
            ++i;
            continue;
        }
        // Removed before the check, so what its handlers do to the list can't upset the removal. i
        // stays, since the cell moved here hasn't been looked at yet.
        landed[i] = landed.back();
        landed.pop_back();
        checkLanding(*cell);
    }
}

void ETable::checkLanding(EField& cell) {
    if (!cell.skipDropEvent) {
        raiseEvent(*this, events.onDrop, "TF", {*this, cell.figure});
        if (atBorder(cell))
            raiseEvent(*this, events.onDropToBorder, "TF", {*this, cell.figure});
    }
    cell.skipDropEvent = false;
    // A filled list comes from a swap that resolveSwap has yet to settle, so it is left alone.
    if (!cell.matches.empty())
        return;
    // No effects start here, whatever the handler returns. The last argument is 0 for a landing
    // and 1 for a swap.
    if (findMatches(cell, cell.matches, nullptr, false))
        raiseEvent(*this, events.onMatch, "TAAd", {*this, figureList(cell.matches), newValueList(), 0.0f});
    cell.matches.clear();
}

} // namespace NSMatch3
