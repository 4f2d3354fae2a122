/*
 * Runs a board cell: it loads its state, takes in and gives up a figure, and advances the figure's
 * move tick by tick. A move begins when one cell pulls a figure from another and records the
 * distance back to the old place; the move step then shrinks that distance and walks through the
 * move states until the cell rests. Landed cells queue themselves on the table, while finished
 * swaps ask the table for a decision.
 */
#include "MiniGames/Match3Engine/EField.h"

#include "MiniGames/Match3Engine/EBoardEvents.h"
#include "MiniGames/Match3Engine/Effects/EEffectBounce.h"
#include "MiniGames/Match3Engine/EFigure.h"
#include "MiniGames/Match3Engine/Level/EInfoTable.h"
#include "MiniGames/Match3Engine/ESpawner.h"
#include "MiniGames/Match3Engine/ETable.h"

#include <cmath>

namespace NSMatch3 {

EField::EField() {
    kind = kCell;
    sleep.setNumber(0);
}

EField::~EField() = default;

bool EField::canDrop() const {
    return exists && !isBusy() && figure && moveState == kRest && !locked && figure->allowsDrop() && coolDown < 0;
}

bool EField::isSelectable() const {
    return exists && !isBusy() && figure && moveState == kRest && !locked && figure->allowsSelect() && coolDown < 0;
}

void EField::loadCell(const ECellInfo& record, ETable& owner) {
    exists = (record.flags & ECellInfo::kExists) != 0;
    closed = (record.flags & ECellInfo::kClosed) != 0;
    locked = (record.flags & ECellInfo::kLocked) != 0;
    noMatch = (record.flags & ECellInfo::kNoMatch) != 0;
    if (!exists || isBusy())
        return;
    if (record.initialSlot != -1 && !figure)
        owner.spawnFigure(*this, record.initialSlot);
    EValue nothing;
    raiseEvent(owner, owner.events.onSpawn, "TF&", {owner, figure, &nothing});
    moveState = kRest; // initial figures neither fall nor land
    if (record.hasSpawner) {
        if (!spawner)
            spawner = std::make_unique<ESpawner>(*this);
        spawner->load(record);
    }
}

void EField::tick() {
    --coolDown;
    // Sleep falls by 0.01 a tick, so a sleep of 1 lasts about 100 ticks. It has to count before
    // the base tick, which sets the busy flag from the counter.
    if (sleep.kind() == vtNumber && sleep.number() > 1e-6f) {
        sleep.setNumber(sleep.number() - 0.01f);
        addBusy();
    }
    // The watchdog: a quiet cell goes through the landing check every 2000 ticks.
    if (coolDown % 2000 == 0 && exists && !isBusy()) {
        // From the -1 set below, the next pass is due at -2000; a positive cool-down that runs
        // down to 0 can pass as well, since 0 is also a multiple of 2000.
        moveState = kRest;
        offsetX = offsetY = moveX = moveY = 0;
        if (table)
            table->landed.push_back(this);
        sleep.setNumber(-1);
        coolDown = -1;
        skipDropEvent = true;
        matches.clear();
    }
    EElement::tick();
    // The hover lift leaves the scale to a running effect (a landing bounce), which it would
    // otherwise undo every tick.
    if (effects().empty()) {
        if (isSelectable()) {
            scaleX = scaleY = 1 + 0.05f * hoverLevel;
            offsetY = -0.05f * hoverLevel * height;
        } else {
            scaleX = scaleY = 1;
        }
    }
    hoverLevel *= 0.9f;
    moveStep(table ? EValue::readNumber(&table->dropSpeed) : 0);
    // The light spreads: with a length of 10, a counter at 7 restarts the neighbours at (1, 0) and
    // (0, 1) with this cell's length.
    if (int(lightCounter) == int(0.7f * lightLength) && table) {
        for (EField* next : {table->neighbour(*this, 1, 0), table->neighbour(*this, 0, 1)})
            if (next)
                next->lightCounter = next->lightLength = lightLength;
    }
    lightCounter -= 1;
    if (entering && moveState == kRest)
        entering = false;
}

void EField::moveStep(float speed) {
    if (moveState == kRest)
        return;
    if (table)
        table->idleCount = 0;
    if (moveState == kSwap || moveState == kSwapBack || moveState == kFalling) {
        const float d = std::sqrt(moveX * moveX + moveY * moveY);
        const float s = speed * moveSpeedFactor;
        // A speed that is no finite number above 0 moves nothing: a negative one would grow the
        // offset without end.
        if (!(std::isfinite(s) && s > 0))
            return;
        // One factor for both parts keeps the direction: 30 and 40 at speed 10 is a distance of
        // 50, so 0.8 gives 24 and 32. Within one step of the goal, the switch below ends the leg.
        if (d > s) {
            const float shrink = (d - s) / (d + 1e-8f);
            moveX *= shrink;
            moveY *= shrink;
            return;
        }
    }
    switch (moveState) {
    case kSwap:
        moveState = kSwapDone;
        moveX = moveY = 0;
        moveSpeedFactor = 1;
        break;
    case kSwapDone:
        // The cell that finds its partner done too settles the swap for both; until then it waits
        // in this state.
        if (source && source->moveState == kSwapDone) {
            EField& other = *source;
            moveState = other.moveState = kRest;
            if (table && !table->resolveSwap(*this, other)) {
                // No match: the figures go back, both cells returning.
                pullFigure(other, false);
                // pullFigure has put both cells in kSwap, which would end in another match check;
                // kSwapBack ends at rest instead.
                moveState = other.moveState = kSwapBack;
            }
        }
        break;
    case kSwapBack:
        moveState = kRest;
        source = nullptr;
        moveX = moveY = 0;
        moveSpeedFactor = 1;
        break;
    case kFalling: {
        // If the cell below can take a figure, this one rests without landing or bouncing; if that
        // cell is still moving, this one keeps falling.
        const EField* next = table ? table->neighbour(*this, 0, 1) : nullptr;
        if (!next)
            moveState = kLanded;
        else if (next->isMoving())
            break;
        else
            moveState = next->isReceivable() ? kRest : kLanded;
        break;
    }
    case kDelay1:
        moveState = kDelay2;
        break;
    case kDelay2:
        moveState = kLanded;
        break;
    case kLanded:
        moveState = kRest;
        moveX = moveY = 0;
        moveSpeedFactor = 1;
        if (table)
            table->landed.push_back(this);
        startBounce(moveAngle);
        break;
    default:
        break;
    }
}

void EField::pullFigure(EField& from, bool keepState) {
    if (!from.figure)
        return;
    EFigure* moving = from.detachFigure();
    if (figure) {
        // The source was emptied above, so the nested pull finds no figure there and the exchange
        // stops after one level.
        from.pullFigure(*this, keepState);
        if (!keepState)
            moveState = from.moveState = kSwap;
        else
            moveState = kFalling;
    } else {
        moveState = kFalling;
    }
    attachFigure(moving);
    source = &from;
    // The figure starts out drawn where it was: a source at 100 and a target at 164 give -64,
    // which the move step shrinks to 0.
    moveX = from.x + from.offsetX - x;
    moveY = from.y + from.offsetY - y;
    moveAngle = std::atan2(moveY, moveX);
    moveSpeedFactor = from.moveSpeedFactor;
}

// The cell must be empty, as nothing here detaches a figure already held. A resting cell starts
// falling; a state set beforehand, such as kSwap, stays.
void EField::attachFigure(EFigure* held) {
    if (!held)
        return;
    held->row.setNumber(float(row));
    held->column.setNumber(float(column));
    held->cell = this;
    figure = held;
    addChild(held);
    if (moveState == kRest)
        moveState = kFalling;
}

EFigure* EField::detachFigure() {
    EFigure* held = figure;
    if (held) {
        held->cell = nullptr;
        removeChild(held);
    }
    figure = nullptr;
    moveState = kRest;
    return held;
}

void EField::resetMove() {
    if (figure)
        figure->node().deleteEffects();
    moveState = kRest;
    offsetX = offsetY = moveX = moveY = 0;
    sleep.setNumber(-1);
    coolDown = -1;
    matches.clear();
}

void EField::startBounce(float angle) { EEffect::start<EEffectBounce>(*this, angle); }

} // namespace NSMatch3
