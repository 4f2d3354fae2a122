// What a board does while the player does nothing: the idle events, the hint marker and the
// remix of a board without moves.
#include "MiniGames/Match3Engine/ETable.h"
#include "MiniGames/Match3Engine/ESpawner.h"
#include "Platform/System/KRandom.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace NSMatch3 {

namespace {

// The integer part of a tick count the script may set; a value that is no number, or whose
// integer part is 0 or less (a divisor), takes the default.
int32_t ticksOr(const EValue& value, int32_t fallback) {
    if (value.kind() != vtNumber || !std::isfinite(value.number()))
        return fallback;
    const float whole = std::trunc(value.number());
    return whole >= 1 && whole < 2e9f ? int32_t(whole) : fallback;
}

constexpr float kPi = std::numbers::pi_v<float>;
// The marker's angle by direction code.
constexpr float kHintAngles[4] = {kPi / 2, 0, 3 * kPi / 2, kPi};

} // namespace

void ETable::tickHints() {
    if (!started || !hintMarker)
        return;
    updateHint();
    if (idleCount % ticksOr(hintDownArrowTime, 500) == 0)
        raiseEvent(*this, events.onArrowNeeded, "T", {*this});
}

void ETable::updateHint() {
    const int32_t idle = idleCount;
    if (idle > 100 && findHints() == 0) {
        remix();
        idleCount = 0;
        return;
    }
    const int32_t every = ticksOr(hintTime, 1000);
    const int32_t shown = ticksOr(hintDuration, 100);
    const int32_t phase = idle % every;
    EValue& opacity = hintMarker->element().a;
    const bool isNumber = opacity.kind() == vtNumber;
    if (idle < every) {
        if (isNumber)
            opacity.setNumber(opacity.number() * 0.9f);
    } else if (phase == 0) {
        if (hintCount_ == 0)
            return;
        const EHint& hint = hints_[size_t(KRandom::rand() % hintCount_)];
        EElement& marker = hintMarker->node();
        marker.x = (hint.cell->x + hint.partner->x) / 2;
        marker.y = (hint.cell->y + hint.partner->y) / 2;
        marker.angle = kHintAngles[hint.direction & 3];
        opacity.setNumber(0.1f);
        hintMarker->element().currentTime = 0;
        hintMarker->element().currentFrame.setNumber(0);
    } else if (phase < shown) {
        if (isNumber && opacity.number() < 1)
            opacity.setNumber(std::min(1.0f, opacity.number() + 0.1f));
    } else if (isNumber && opacity.number() > 0) {
        opacity.setNumber(opacity.number() * 0.9f);
    }
}

int ETable::findHints() {
    // The same search as findMatches with a partner for every pair, on a grid of the kinds of the
    // matchable cells taken once (nothing changes while it runs, and it runs every idle tick),
    // framed by a ring of cells that match nothing so that no walk needs a bounds check.
    hintCount_ = 0;
    const int stride = columns + 2;
    hintKinds_.assign(size_t(stride * (rows + 2)), kNotMatchable);
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            const EField& cell = cells[size_t(column + row * columns)];
            if (isMatchable(cell))
                hintKinds_[size_t(column + 1 + (row + 1) * stride)] = cell.figure->kindId;
        }
    int delta[4]; // grid steps of the direction codes under the drop side
    for (int code = 0; code < 4; ++code) {
        int columnStep = 0, rowStep = 0;
        offsetOf(kCodeSteps[code][0], kCodeSteps[code][1], columnStep, rowStep);
        delta[code] = columnStep + rowStep * stride;
    }
    const int32_t* grid = hintKinds_.data();
    // Cells of kind in a row from at along a step, at itself not counted.
    const auto run = [grid](int at, int step, int32_t kind) {
        int length = 0;
        for (at += step; grid[at] == kind; at += step)
            ++length;
        return length;
    };
    // The size of the line the cell at would stand in holding kind, its partner on the side of
    // code toPartner (0: none).
    const auto line = [&](int at, int toPartner, int32_t kind) {
        const int away = (toPartner + 2) & 3;
        const int axisA = run(at, delta[away], kind);
        const int axisB = run(at, delta[(away + 1) & 3], kind) + run(at, delta[(away + 3) & 3], kind);
        const int size = (axisA >= 2 ? axisA : 0) + (axisB >= 2 ? axisB : 0);
        return size > 0 ? size + 1 : 0;
    };
    for (int index = int(cells.size()); index-- > 0;) {
        const int column = index % columns, row = index / columns;
        const int at = column + 1 + (row + 1) * stride;
        const int32_t kind = grid[at];
        // A locked figure stands in lines but is never swapped.
        if (kind == kNotMatchable || cells[size_t(index)].locked)
            continue;
        for (int code = 0; code < 4; ++code) {
            const int partner = at + delta[code];
            const int32_t other = grid[partner];
            if (other == kNotMatchable || other == kind)
                continue;
            const int partnerIndex = partner % stride - 1 + (partner / stride - 1) * columns;
            if (cells[size_t(partnerIndex)].locked)
                continue;
            const int first = line(at, code, other);
            const int second = line(partner, (code + 2) & 3, kind);
            if (first <= 2 && second <= 2)
                continue;
            if (hintCount_ == kMaxHints)
                return hintCount_;
            hints_[size_t(hintCount_++)] = {&cells[size_t(index)], &cells[size_t(partnerIndex)], first + second, code};
        }
    }
    return hintCount_;
}

void ETable::remix() {
    const auto movable = [this](const EField& cell) {
        return isMatchable(cell) && !cell.locked && cell.figure->allowsSelect();
    };
    scratch_.clear();
    for (EField& cell : cells) {
        if (!movable(cell))
            continue;
        const int column = KRandom::rand() % columns;
        const int row = KRandom::rand() % rows;
        EField* other = cellAt(column, row);
        if (!other || !movable(*other))
            continue;
        cell.pullFigure(*other, true);
        scratch_.clear();
        if (findMatches(cell, scratch_, nullptr, true) || findMatches(*other, scratch_, nullptr, true))
            other->pullFigure(cell, true);
    }
    scratch_.clear();
}

} // namespace NSMatch3
