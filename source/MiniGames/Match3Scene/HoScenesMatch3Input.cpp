// The pointer on the board: where it is, hover, press, drag, release and the selection.
#include "MiniGames/Match3Scene/HoScenesMatch3Effects.h"

#include "Core/App/HoScreen.h"
#include "Core/App/HoTrig.h"
#include "Game/Content/HoContent.h"
#include "SceneObjects/Element/ESceneElement.h"

#include <cmath>

namespace {

// Degrees in a radian: atan2 answers in radians, while the table angles are handled in degrees.
constexpr float kDegrees = 57.29577951308232f;

float match3Number(const EValue& value, float fallback) {
    return value.kind() == vtNumber ? value.number() : fallback;
}

} // namespace

// Turns the pointer's screen position into board coordinates by measuring its direction and
// distance from the table and taking the board's angle off the direction. Without a table the last
// position stays.
void HoScenesMatch3::updatePointer() {
    ESceneElement* table = tableElement();
    if (!table)
        return;
    float x = 0, y = 0;
    if (content_)
        content_->host().pointerPosition(x, y);
    pointerScreenX_ = x + screenOffsetX();
    pointerScreenY_ = y;
    const float dx = match3Number(table->x, 0) - pointerScreenX_;
    const float dy = match3Number(table->y, 0) - pointerScreenY_;
    const float distance = std::sqrt(dx * dx + dy * dy);
    // The arguments are x first, so 0 degrees lies along the y axis and sine goes with x below.
    // With no screen offset or turn, a table at (400, 300) and a pointer at (450, 300) give dx
    // -50, phi -90 and so 270, and a board x of width / 2 + 50.
    float phi = std::atan2(dx, dy) * kDegrees;
    if (phi < 0)
        phi += 360;
    // fmod keeps the sign of its first argument, so a direction of 10 on a board turned by 30
    // gives -20, which the next test brings to 340.
    phi = std::fmod(phi - board_->angle, 360.0f);
    if (phi < 0)
        phi += 360;
    const float width = board_->width * board_->scaleX, height = board_->height * board_->scaleY;
    pointerBoardX_ = width / 2 - tableSin(phi) * distance;
    pointerBoardY_ = height / 2 - tableCos(phi) * distance;
    // Compared in board coordinates, so a table that moves or turns under a resting pointer also
    // counts as pointer movement.
    pointerMoved_ = pointerBoardX_ != pointerLastX_ || pointerBoardY_ != pointerLastY_;
    if (pointerMoved_) {
        pointerLastX_ = pointerBoardX_;
        pointerLastY_ = pointerBoardY_;
    }
}

// Takes scaled board coordinates. On a board 800 wide with 8 columns a cell is 100 wide, so x 799
// gives column 7 and x 800 gives none. Column and row mean something only when the result is true.
bool HoScenesMatch3::cellUnder(float boardX, float boardY, int& column, int& row) const {
    if (!board_)
        return false;
    const float width = board_->width * board_->scaleX, height = board_->height * board_->scaleY;
    // The far edges belong to no cell: column = columns would be outside the board.
    if (!(boardX >= 0 && boardX < width && boardY >= 0 && boardY < height))
        return false;
    column = int(boardX / (width / float(columns_)));
    row = int(boardY / (height / float(rows_)));
    return column >= 0 && column < columns_ && row >= 0 && row < rows_;
}

// Takes the figure's offset from the board, scales and turns it with the table, adds the table's
// position, then zooms about the screen centre. The drawing of particles and the screen box both
// build on these fields, so it must run after the figure or table moves.
void HoScenesMatch3::placeOnScreen(Match3Figure& figure) const {
    if (!board_)
        return;
    const ESceneElement* table = board_->table;
    const float s = camera.viewScale;
    const float sx = match3Number(table->sx, 1), sy = match3Number(table->sy, 1);
    const float a = match3Number(table->angle, 0);
    const float bx = match3Number(table->x, 0), by = match3Number(table->y, 0);
    const float ox = (figure.x - board_->x) * sx, oy = (figure.y - board_->y) * sy;
    const float d = std::sqrt(ox * ox + oy * oy);
    const float theta = std::atan2(oy, ox) * kDegrees;
    const float w = screenWidth, h = screenHeight;
    // The zoom keeps the screen centre still: with a screen 800 wide and a view scale of 2, a
    // point at 500 lands at (500 - 400) * 2 + 400 = 600.
    figure.screenX = (tableCos(theta - a) * d + bx - w / 2) * s + w / 2;
    figure.screenY = (tableSin(theta - a) * d + by - h / 2) * s + h / 2;
    figure.screenWidth = sx * s * figure.width * figure.scaleX;
    figure.screenHeight = sy * s * figure.height * figure.scaleY;
    // The box is built from the unturned size, so it stays upright even when the table is at an
    // angle.
    figure.screenLeft = figure.screenX - figure.screenWidth / 2;
    figure.screenRight = figure.screenX + figure.screenWidth / 2;
    figure.screenTop = figure.screenY - figure.screenHeight / 2;
    figure.screenBottom = figure.screenY + figure.screenHeight / 2;
}

void HoScenesMatch3::updateHover() {
    int column = 0, row = 0;
    Match3Cell* cell = cellUnder(pointerBoardX_, pointerBoardY_, column, row) ? cellAt(column, row) : nullptr;
    Match3Figure* under = cell && cell->inputEnabled && cell->occupied ? cell->figure : nullptr;
    if (under && under == hovered_)
        return;
    // An expand cancels a figure's earlier effects, so hover growth starts only on a figure that
    // has none. Going straight from one figure to another takes two calls: the first shrinks the
    // old one and empties hovered_, the second grows the new one.
    if (under && !hovered_ && !under->moving && !under->has(kFigureLocked) && under->effects.empty()) {
        hovered_ = under;
        addEffect(*under, makeEffect<EffectExpand>(under, 1.2f, 0.01f));
        return;
    }
    // The hovered figure may have been released since the last call, hence the test of free. One
    // that never grew past 1 needs no shrinking.
    if (hovered_ && !hovered_->free && hovered_->scaleX > 1 && hovered_->scaleY > 1)
        addEffect(*hovered_, makeEffect<EffectExpand>(hovered_, 1.0f, -0.01f));
    hovered_ = nullptr;
}

void HoScenesMatch3::onPointerPressed() {
    for (;;) {
        int column = 0, row = 0;
        Match3Cell* cell = cellUnder(pointerBoardX_, pointerBoardY_, column, row) ? cellAt(column, row) : nullptr;
        if (!cell || !cell->inputEnabled || !cell->occupied || !cell->figure) {
            clearSelection();
            return;
        }
        Match3Figure* figure = cell->figure;
        // A press on a moving figure is ignored and, unlike a press on an empty or fixed place,
        // leaves the selection alone.
        if (figure->moving)
            return;
        if (figure->has(kFigureFixed)) {
            clearSelection();
            return;
        }
        // With a pair already chosen, the press is taken again as a first pick. The loop runs at
        // most twice, because clearSelection empties both pointers.
        if (firstSelected_ && secondSelected_) {
            clearSelection();
            continue;
        }
        if (firstSelected_) {
            Match3Figure* first = firstSelected_;
            // Pressing the selected figure again drops the selection, as does a first figure that
            // has since left the board.
            if (first->free || !first->cell || first == figure) {
                clearSelection();
                return;
            }
            if (figure->has(kFigureLocked)) {
                clearSelection();
                addEffect(*figure, makeEffect<EffectShake>(figure, 2));
                return;
            }
            const int dc = std::abs(first->cell->column - column), dr = std::abs(first->cell->row - row);
            if ((dc == 1 && dr == 0) || (dc == 0 && dr == 1)) {
                // A click on a direct neighbour is handled as a drag from the first press point,
                // so the distance and direction between the two presses decide the swap.
                onPointerDragged();
                return;
            }
            // A figure further away, diagonal neighbours included, becomes the new first pick, and
            // the press point moves with it.
            clearSelection();
            firstSelected_ = figure;
            showSelection();
            pressX_ = pointerBoardX_;
            pressY_ = pointerBoardY_;
            return;
        }
        if (figure->has(kFigureLocked)) {
            clearSelection();
            addEffect(*figure, makeEffect<EffectShake>(figure, 2));
            return;
        }
        pressX_ = pointerBoardX_;
        pressY_ = pointerBoardY_;
        pressed_ = figure;
        firstSelected_ = figure;
        secondSelected_ = nullptr;
        showSelection();
        return;
    }
}

void HoScenesMatch3::onPointerDragged() {
    Match3Figure* first = firstSelected_;
    // Once trySwap has set the second figure, further dragging cannot start another swap until the
    // selection is cleared.
    if (!first || secondSelected_ || first->free || !first->cell)
        return;
    const float dx = pointerBoardX_ - pressX_, dy = pointerBoardY_ - pressY_;
    const float cellW = cellWidth_ * board_->scaleX, cellH = cellHeight_ * board_->scaleY;
    const float diagonal = std::sqrt(cellW * cellW + cellH * cellH);
    // The drag must pass a fifth of the cell's diagonal: for a cell of 60 by 80 the diagonal is
    // 100, so 20 is not enough and 21 is.
    if (!(std::sqrt(dx * dx + dy * dy) > 0.2f * diagonal))
        return;
    const int column = first->cell->column, row = first->cell->row;
    // The longer axis picks the direction, and an exact tie goes to the vertical. A drag that
    // points off the board does nothing and keeps the selection.
    if (std::fabs(dx) > std::fabs(dy)) {
        if (dx < 0 && column > 0)
            trySwap(first, column - 1, row);
        else if (dx > 0 && column < columns_ - 1)
            trySwap(first, column + 1, row);
    } else {
        if (dy < 0 && row > 0)
            trySwap(first, column, row - 1);
        else if (dy > 0 && row < rows_ - 1)
            trySwap(first, column, row + 1);
    }
}

void HoScenesMatch3::onPointerReleased() {
    int column = 0, row = 0;
    Match3Cell* cell = cellUnder(pointerBoardX_, pointerBoardY_, column, row) ? cellAt(column, row) : nullptr;
    // The event goes to whatever figure is under the pointer at release; it is not compared with
    // the one that was pressed.
    if (cell && cell->inputEnabled && cell->occupied && cell->figure)
        callFigureCallback("onClick", *cell->figure, false);
}

void HoScenesMatch3::showSelection() {
    if (Match3Figure* first = firstSelected_) {
        first->main.animate = true;
        showOverlay(*first, selectionKind, 0);
        first->overlay.animate = true;
        // Layer 2 marks a figure already shown as first, so onSelected is sent once even though
        // trySwap calls this again. clearSelection puts the layer back to 0, which allows the
        // event next time.
        const bool wasOnTop = first->layer == 2;
        first->layer = 2;
        if (!wasOnTop)
            callFigureCallback("onSelected", *first, false);
    }
    if (Match3Figure* second = secondSelected_) {
        second->main.animate = true;
        showOverlay(*second, selectionKind, 0);
        second->overlay.animate = true;
        second->layer = 1;
    }
}

// Runs on direct calls and as the last stage of a swap through kClearSelection. Overlays are only
// hidden, and the main picture goes back to its first frame so that it rests there.
void HoScenesMatch3::clearSelection() {
    for (Match3Figure* figure : {firstSelected_, secondSelected_}) {
        if (!figure)
            continue;
        figure->main.animate = false;
        resetImageFrame(figure->main);
        figure->overlay.visible = false;
        figure->layer = 0;
    }
    firstSelected_ = secondSelected_ = nullptr;
}
