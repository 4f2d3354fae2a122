#pragma once

#include "Core/Base/Values/EValue.h"
#include "MiniGames/Match3Engine/EElement.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace NSMatch3 {

class EFieldBoard;
class EFigure;
class ESpawner;
class ETable;
struct ECellInfo;

// A cell of a board: its centre is its position in board space, its size one cell. It holds at
// most one figure, which is also its only child, and moves it in from other cells through its
// move state.
class EField : public EElement {
public:
    // 0 rest, 1 first leg of a swap, 2 swap leg done, 3 returning from a refused swap, 4 falling,
    // 5 and 6 delay, 7 landed.
    enum MoveState : int32_t { kRest = 0, kSwap = 1, kSwapDone = 2, kSwapBack = 3, kFalling = 4, kDelay1 = 5,
                               kDelay2 = 6, kLanded = 7 };

    EField();
    ~EField() override;

    // Flags, the initial figure (announced through "e_m3_on_spawn") and the spawner of a record.
    virtual void loadCell(const ECellInfo& record, ETable& owner);
    void tick() override;

    // Moves source's figure here; a figure held here goes to source in exchange. keepState: this
    // cell falls (state 4) rather than both taking the first swap leg.
    void pullFigure(EField& source, bool keepState);
    void attachFigure(EFigure* held);
    EFigure* detachFigure();
    // One move step of at most speed board units (a speed that is not a finite number above 0
    // moves nothing).
    void moveStep(float speed);
    void resetMove();

    // Starts a bounce (a figure landed here); it ends a bounce still running.
    void startBounce(float angle);

    bool isMoving() const { return moveState != kRest; }
    bool isReceivable() const { return exists && !isBusy() && !figure && !closed; }
    bool canDrop() const;
    bool isSelectable() const;

    EFieldBoard* board = nullptr; // null until a board takes the cell
    ETable* table = nullptr;      // the same board with its rules; null in effect-only use
    bool exists = false;
    bool closed = false;
    bool locked = false;
    bool noMatch = false;
    int32_t column = 0;
    int32_t row = 0;
    EFigure* figure = nullptr; // null when empty
    float moveX = 0;           // where the figure is drawn from the centre while it moves
    float moveY = 0;
    float moveSpeedFactor = 1;
    float moveAngle = 0;
    int32_t moveState = kRest;
    EField* source = nullptr; // the cell the current figure came from; null for none
    std::unique_ptr<ESpawner> spawner;
    int32_t coolDown = -1; // the cell acts only while it is negative
    std::vector<EField*> matches;
    float hoverLevel = 0;
    float lightCounter = 0;
    float lightLength = 10;
    bool entering = false; // a spawned figure slides in, clipped to the cell
    EValue sleep;
    bool skipDropEvent = false;
};

} // namespace NSMatch3
