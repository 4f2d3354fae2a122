/*
 * Changes the board over time through small effect objects: their steps move, scale, strike or
 * replace figures and shake the table until the effect marks itself finished. finish() then runs
 * the callbacks and hands the follow-up to the figure, which is how effects are chained. The
 * effects share the scene and its pooled figures. A script callback may release a figure halfway,
 * so the code compares the figure's uses count and free flag after such a call before touching it
 * again. Effects live in slots of EffectPool, and EffectDeleter gives the slots back.
 */
#include "MiniGames/Match3Scene/HoScenesMatch3Effects.h"

#include "Core/App/HoTrig.h"
#include "Platform/System/KRandom.h"
#include "SceneObjects/Element/ESceneElement.h"

#include <algorithm>
#include <cmath>

// Adds blocks of 64 until enough slots are free, so asking for 152 from an empty pool makes 192.
// Slots do not move when blocks_ grows, since each block is its own allocation.
void HoScenesMatch3::EffectPool::reserve(size_t count) {
    constexpr size_t kBlock = 64;
    while (free_.size() < count) {
        blocks_.push_back(std::make_unique<Slot[]>(kBlock));
        // Room for the slots of all blocks, so giving one back later does not allocate.
        free_.reserve(blocks_.size() * kBlock);
        // Pushed from last to first, so take() hands out a new block from its start.
        for (size_t i = kBlock; i-- > 0;)
            free_.push_back(&blocks_.back()[i]);
    }
}

// Gives bare memory: the caller constructs the effect in it, and EffectDeleter ends it.
void* HoScenesMatch3::EffectPool::take() {
    if (free_.empty())
        reserve(1);
    void* slot = free_.back();
    free_.pop_back();
    return slot;
}

void HoScenesMatch3::EffectDeleter::operator()(Effect* effect) const {
    if (!effect)
        return;
    // The memory belongs to a block and cannot be deleted alone, so the destructor is called by
    // hand before the slot goes back. The pool must outlive its effects.
    effect->~Effect();
    pool->give(effect);
}

// Takes ownership and returns the added effect, so that a chain can be continued from it. A second
// call on the same effect replaces the first follow-up.
HoScenesMatch3::Effect* HoScenesMatch3::Effect::then(EffectPtr next) {
    followUp = std::move(next);
    return followUp.get();
}

// Callbacks run in the order they were added. There is room for three, and a further one is
// ignored.
void HoScenesMatch3::Effect::addCallback(Callback callback) {
    if (callbackCount < 3)
        callbacks[callbackCount++] = callback;
}

void HoScenesMatch3::Effect::finish() {
    if (scene && figure) {
        // The pool reuses figures, so the free flag alone cannot show that this one was released
        // and handed out again; a changed count does.
        const uint32_t uses = figure->uses;
        for (int i = 0; i < callbackCount; ++i) {
            if (figure->uses != uses || figure->free)
                break; // a callback's script released the figure
            switch (callbacks[i]) {
            case kClearSelection:
                scene->clearSelection();
                break;
            case kDestroyMatch:
                scene->destroyMatch(figure);
                break;
            case kOnMove:
                scene->callPlain("onMove");
                break;
            }
        }
        // Cleared so that a second finish() would not run the callbacks again. The follow-up is
        // queued only if the figure outlived them.
        callbackCount = 0;
        if (followUp && figure->uses == uses && !figure->free)
            addEffect(*figure, std::move(followUp));
    }
}

// --- Move ---

HoScenesMatch3::EffectMove::EffectMove(HoScenesMatch3* scene, Match3Figure* figure, float targetX, float targetY,
                                       float speed)
    : Effect(kMove, scene, figure), targetX_(targetX), targetY_(targetY), speed_(speed > 0 ? speed : 20) {
    figure->moving = true;
}

void HoScenesMatch3::EffectMove::step() {
    const float dx = targetX_ - figure->x, dy = targetY_ - figure->y;
    const float distance = std::sqrt(dx * dx + dy * dy);
    if (firstStep) {
        firstStep = false;
        // Allows three times the steps that the straight way needs: 100 units at speed 5 gives 60.
        // The cap below keeps a huge distance from overflowing the int.
        const float steps = distance / speed_ * 3;
        limit_ = steps < 1e6f ? int(steps) : 1000000;
        stepCount = 0;
    }
    // Snaps to the target once it is nearer than a step and a half, under 30 units at speed 20, so
    // the figure does not overshoot. It also keeps distance above 0 for the divisions below.
    if (stepCount >= limit_ || speed_ * 1.5f > distance) {
        figure->x = targetX_;
        figure->y = targetY_;
        finished = true;
        return;
    }
    ++stepCount;
    figure->moving = true;
    figure->x += dx / distance * speed_;
    figure->y += dy / distance * speed_;
}

void HoScenesMatch3::EffectMove::finish() {
    // The flags change before the base call, so that callbacks and the follow-up see a figure at
    // rest.
    figure->moving = false;
    figure->landed = true;
    Effect::finish();
}

// --- Shake: strides right and left, one a step, each leg one shorter, back at the start ---

HoScenesMatch3::EffectShake::EffectShake(HoScenesMatch3* scene, Match3Figure* figure, int amount)
    : Effect(kShake, scene, figure), limit_(2 * amount + 1), counter_(amount), stride_(amount > 0 ? 10.0f / float(amount) : 0) {
    finished = amount < 1;
}

// The counter starts at amount, so the first leg covers only part of the way. For amount 2 the
// stride is 5 and the legs have 3, 4, 3 and 2 steps: +15, -20, +15 and -10 bring the figure back
// to its start.
void HoScenesMatch3::EffectShake::step() {
    if (limit_ > counter_) {
        figure->x += stride_ * direction_;
        ++counter_;
    }
    if (counter_ >= limit_) {
        --limit_;
        counter_ = 0;
        direction_ = -direction_;
        if (limit_ < 2)
            finished = true;
    }
}

// --- Implode and expand ---

void HoScenesMatch3::EffectImplode::step() {
    // Ends a step after both scales have come down to 0.1 or less. Each axis is tested apart
    // below, so one that is already small waits for the other.
    if (!(figure->scaleX > 0.1f || figure->scaleY > 0.1f)) {
        finished = true;
        return;
    }
    if (figure->scaleX > 0.1f)
        figure->scaleX = std::max(0.0f, figure->scaleX - step_);
    if (figure->scaleY > 0.1f)
        figure->scaleY = std::max(0.0f, figure->scaleY - step_);
}

// The sign of step_ picks growing or shrinking, and the clamp lands exactly on the target. From
// 0.5 to 1 by 0.3 the scale goes 0.8, then 1, and the following step finds nothing to move and
// finishes. A step of 0 finishes at once.
void HoScenesMatch3::EffectExpand::step() {
    bool moved = false;
    for (float* scale : {&figure->scaleX, &figure->scaleY}) {
        if (step_ > 0 && *scale < target_) {
            *scale = std::min(target_, *scale + step_);
            moved = true;
        } else if (step_ < 0 && *scale > target_) {
            *scale = std::max(target_, *scale + step_);
            moved = true;
        }
    }
    finished = !moved;
}

// --- Remove ---

void HoScenesMatch3::EffectRemoveFigure::finish() {
    HoScenesMatch3* owner = scene;
    Match3Figure* removed = figure;
    const uint32_t uses = removed->uses;
    // The script is told while the figure still stands on its cell, and may release it itself,
    // hence the check after the call.
    owner->callFigureCallback("onDestroyed", *removed, true);
    if (removed->uses != uses || removed->free)
        return;
    Effect::finish();
    if (removed->uses != uses || removed->free)
        return;
    Match3Cell* cell = removed->cell;
    // The cell is emptied only if it still holds this figure, since another may have taken the
    // place. This comes before the release so that the cell does not keep a pointer to a freed
    // figure.
    if (cell && cell->figure == removed) {
        cell->occupied = false;
        cell->figure = nullptr;
    }
    owner->releaseFigure(*removed); // deletes this effect's list; this effect is held by the walk
}

// --- Ping-pong: a bounce whose peak drops 5 units each time ---

void HoScenesMatch3::EffectPingPong::step() {
    // A figure that starts to move drops its bounce, as both would write to its y.
    if (figure->moving || startSpeed_ <= 0) {
        finished = true;
        return;
    }
    if (firstStep) {
        firstStep = false;
        // y grows downwards, so the peak is the smaller number.
        top_ = figure->y - amplitude_;
        base_ = figure->y;
    }
    if (speed_ > 0) {
        if (figure->y > top_) {
            figure->y -= speed_;
            speed_ -= 1;
            // Out of speed on the way up, at the top or short of it: this is the peak and the
            // next is 5 lower, so a bounce too slow for its offset still ends.
            if (speed_ <= 0)
                top_ = std::max(top_, figure->y) + 5;
        } else {
            speed_ = 0;
            top_ += 5;
        }
    } else if (figure->y < base_) {
        // speed_ is zero or negative here, so subtracting it moves the figure down, faster at each
        // step.
        figure->y -= speed_;
        speed_ -= 1;
    } else {
        speed_ = startSpeed_;
    }
    // Once the lowered peak reaches the base no bounce is left. y is set outright because the fall
    // may have gone past the base.
    if (top_ >= base_) {
        figure->y = base_;
        finished = true;
    }
}

// --- Change of kind ---

void HoScenesMatch3::EffectChangeFigure::step() {
    // Set first, so that each return below ends the effect.
    finished = true;
    if (kind_ < 0 || size_t(kind_) >= scene->kinds().size())
        return;
    const uint32_t uses = figure->uses;
    // Called before the change, so the script still sees the old kind.
    scene->callFigureCallback("onDestroyed", *figure, true);
    if (figure->uses != uses || figure->free)
        return;
    scene->changeKind(*figure, kind_);
    if (figure->has(kFigureSpecial))
        scene->shakeTable();
}

// --- Thunderbolt ---

HoScenesMatch3::EffectThunderbolt::EffectThunderbolt(HoScenesMatch3* scene, Match3Figure* figure, Match3Cell* cell)
    : Effect(kThunderbolt, scene, figure), cell_(cell), endTime_(scene->clock() + 200) {
    const int columns = scene->columns(), rows = scene->rows();
    // Rules out the directions that leave the board at once: up, right, down, left, as drawBeams()
    // expects them.
    directions_[0] = cell->row > 0;
    directions_[1] = cell->column < columns - 1;
    directions_[2] = cell->row < rows - 1;
    directions_[3] = cell->column > 0;
    Match3Figure* image = scene->thunderboltImage();
    if (!image) {
        finished = true;
        return;
    }
    image->main.visible = true;
    const int stepX[4] = {0, 1, 0, -1}, stepY[4] = {-1, 0, 1, 0};
    for (int direction = 0; direction < 4; ++direction) {
        if (!directions_[direction])
            continue;
        // Set again only when the walk passes an open cell, so a beam that meets a wall at once is
        // not drawn.
        directions_[direction] = false;
        float length = 0;
        for (int c = cell->column + stepX[direction], r = cell->row + stepY[direction];; c += stepX[direction], r += stepY[direction]) {
            Match3Cell* walked = scene->cellAt(c, r);
            if (!walked || (walked->type & kCellWall))
                break;
            // Figures are struck here, while the effect is being made; the later steps only draw
            // the beams. Immune figures stay, but the beam goes on past them.
            if (walked->occupied && walked->figure && !walked->figure->has(kFigureImmune))
                scene->destroyFigure(walked->figure, false, 0);
            directions_[direction] = true;
            const float cells = float(std::abs(c - cell->column) + std::abs(r - cell->row));
            // Grows with each cell passed: from column 2 to column 7 is 5 cells, which at a width
            // of 60 makes 300. For a picture 100 high that gives a scale of 3.
            length = cells * (stepX[direction] ? scene->cellWidth() : scene->cellHeight());
        }
        // A picture without height would divide by zero: such a beam draws at scale 1.
        beamScales_[direction] = image->height > 0 ? length / image->height : 1;
    }
}

void HoScenesMatch3::EffectThunderbolt::step() {
    if (firstStep) {
        firstStep = false;
        // The 200 ms are counted afresh from the first step, so time spent waiting does not
        // shorten the beams.
        endTime_ = scene->clock() + 200;
    }
    Match3Figure* image = scene->thunderboltImage();
    if (!image || scene->clock() >= endTime_) {
        if (image)
            image->main.visible = false;
        // finish() works on this figure, so callbacks and follow-up go to whatever stands on the
        // cell now. With null they are skipped.
        figure = cell_->occupied ? cell_->figure : nullptr;
        finished = true;
        return;
    }
    scene->drawBeams(*this, *cell_);
}

// --- Bomb ---

void HoScenesMatch3::EffectBomb::step() {
    // The blast lasts 100 steps and looks at the neighbours again in each, so figures that drop in
    // beside the bomb are struck too.
    if (counter_ > 99) {
        finished = true;
        return;
    }
    if (counter_ == 0 && cell_->occupied && cell_->figure) {
        Match3Figure& bomb = *cell_->figure;
        scene->showOverlay(bomb, scene->explosionKind, 50);
        bomb.layer = 2;
        // A bomb without a follow-up gets its own end here: a timer, then its removal. An immune
        // bomb stays.
        if (!bomb.has(kFigureImmune) && !followUp) {
            auto timer = scene->makeEffect<EffectTimer>(&bomb);
            timer->then(scene->makeEffect<EffectRemoveFigure>(&bomb));
            addEffect(bomb, std::move(timer));
        }
    }
    const int column = cell_->column, row = cell_->row;
    const int around[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {1, -1}, {1, 0}, {1, 1}, {0, -1}, {0, 1}};
    for (const auto& offset : around) {
        // Null beyond the edge, so a bomb in a corner strikes at most 3 neighbours.
        Match3Cell* neighbour = scene->cellAt(column + offset[0], row + offset[1]);
        if (neighbour && neighbour->occupied && neighbour->figure && !neighbour->figure->has(kFigureImmune))
            scene->destroyFigure(neighbour->figure, false, 0);
    }
    ++counter_;
}

void HoScenesMatch3::EffectTimer::step() {
    // Compares with >= so that the timer still ends if the exact tick was missed.
    if (scene->tickCount() >= endTick_)
        finished = true;
}

// --- Table shake ---

HoScenesMatch3::EffectShakeTable::EffectShakeTable(HoScenesMatch3* scene) : Effect(kShakeTable, scene, nullptr) {
    // Remembers where the table stood, so that restore() puts it back exactly and no drift builds
    // up.
    if (ESceneElement* table = scene->tableElement()) {
        startX_ = table->x.number();
        startY_ = table->y.number();
    }
}

void HoScenesMatch3::EffectShakeTable::restore() {
    ESceneElement* table = scene->tableElement();
    if (!table)
        return;
    // A coordinate that does not hold a number is left alone.
    if (table->x.kind() == vtNumber)
        table->x.setNumber(startX_);
    if (table->y.kind() == vtNumber)
        table->y.setNumber(startY_);
}

void HoScenesMatch3::EffectShakeTable::step() {
    if (lastTick_ == scene->tickCount())
        return; // once a tick, however often the scene draws
    lastTick_ = scene->tickCount();
    ESceneElement* table = scene->tableElement();
    Match3Board* board = scene->board();
    if (!table || !board) {
        // Clears the scene's pointer to the shake as soon as there is nothing left to move.
        scene->setRunningTableShake(nullptr);
        finished = true;
        return;
    }
    if (stepCount >= duration) {
        // The last step may have left the table pushed aside, so it is put back before the effect
        // ends.
        restore();
        finished = true;
        return;
    }
    if (alternate_) {
        // The push grows with the board: 600 units wide at scale 1 gives 4. Below 150 it is cut to
        // 0 and the table stays still.
        const float amount = std::trunc(board->scaleX * board->width / 150);
        const float degrees = float(KRandom::rand() % 360);
        if (table->x.kind() == vtNumber)
            table->x.setNumber(table->x.number() + amount * tableSin(degrees));
        if (table->y.kind() == vtNumber)
            table->y.setNumber(table->y.number() + amount * tableCos(degrees));
    } else {
        // Every other step returns to the start, so the random pushes do not add up.
        restore();
    }
    alternate_ = !alternate_;
    ++stepCount;
}

void HoScenesMatch3::EffectShakeTable::finish() {
    // Another shake may be registered by now, and its pointer must not be cleared.
    if (scene->runningTableShake() == this)
        scene->setRunningTableShake(nullptr);
    Effect::finish();
}
