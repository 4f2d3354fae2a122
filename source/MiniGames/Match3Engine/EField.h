#pragma once

#include "MiniGames/Match3Engine/EElement.h"

namespace NSMatch3 {

class EFieldBoard;

// A cell of a board: its centre is its position in board space, its size one cell. It holds at
// most one figure, which is also its only child.
class EField : public EElement {
public:
    EField() { kind = kCell; }

    // Starts a bounce (a figure landed here); it ends a bounce still running.
    void startBounce(float angle);

    EFieldBoard* board = nullptr; // null until a board takes the cell
    EElement* figure = nullptr;   // null when empty
};

} // namespace NSMatch3
