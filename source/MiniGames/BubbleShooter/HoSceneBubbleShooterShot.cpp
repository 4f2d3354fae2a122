// The bubble-shooter shot: its flight in one-pixel steps with bounces, where it sticks, bombs
// and cannonballs, and the popping and falling bubbles.
#include "MiniGames/BubbleShooter/HoSceneBubbleShooter.h"

#include "Core/App/HoScreen.h"
#include "Core/App/HoTrig.h"
#include "Core/Base/Containers/EMovesOnChange.h"
#include "Core/Base/Text/ENumbers.h"
#include "Platform/System/KLog.h"
#include "SceneObjects/Element/ESceneElement.h"

#include <algorithm>
#include <cmath>

namespace {

float squared(float dx, float dy) {
    return dx * dx + dy * dy;
}

// An angle in degrees brought into 0 to 360.
float degrees360(float dx, float dy) {
    // With x first, 0 degrees points along growing y and 90 along growing x, matching the sine for
    // x and cosine for y used in bounceOff.
    const float a = std::atan2(dx, dy) * kDegreesPerRadian;
    return a < 0 ? a + 360 : a;
}

} // namespace

// Finds the nearest empty, enabled field by its centre, the earlier one in board order on a tie.
// Null means none is free within a screen width, and each caller has its own answer to that.
HoSceneBubbleShooter::Field* HoSceneBubbleShooter::findFreeField(float x, float y) {
    Field* best = nullptr;
    float nearest = screenWidth * screenWidth;
    for (Field* field : fields_) {
        if (field->bubble || field->disabled)
            continue;
        const float d = squared(field->x - x, field->y - y);
        if (d < nearest) {
            nearest = d;
            best = field;
        }
    }
    return best;
}

// Clears the shot, which may already have moved to another list, and then picks the next one. A
// due row is added before that choice.
void HoSceneBubbleShooter::endShot(bool checkNewRow) {
    shot_.reset();
    if (checkNewRow)
        newRowCheck();
    chooseNext();
}

// Returns true only when the shot has become a board bubble. After false the caller must still
// look at shot_, because an event script may have removed it.
bool HoSceneBubbleShooter::checkHit(float x, float y) {
    if (board_.empty())
        return false;
    // The nearest by squared distance: one root per step, not one per bubble.
    Figure* nearest = nullptr;
    float squaredNearest = screenWidth * screenWidth;
    for (const FigurePtr& bubble : board_) {
        const float distance = squared(bubble->x - x, bubble->y - y);
        if (distance < squaredNearest) {
            squaredNearest = distance;
            nearest = bubble.get();
        }
    }
    const float d = std::sqrt(squaredNearest);
    if (!nearest)
        return false;
    if (nearest->nosticky && d <= diameter_) {
        // One bounce per contact: the ticks right after it touch the same bubble.
        if (lastContactTick_ != tickCounter && lastContactTick_ != tickCounter - 1) {
            bounceOff(*nearest);
            raise("onBulletWallHit", shot_.get());
        }
        // Renewed on every touch, bounce or not, so a long contact counts as one: touches at ticks
        // 100, 101 and 102 bounce once, and one at 104 bounces again.
        lastContactTick_ = tickCounter;
        return false;
    }
    if (d > diameter_)
        return false;
    // A shot nearer than a diameter but farther than hitDistance_ may slip between bubbles. At the
    // ceiling it can go no further, so there the wider distance is enough.
    if (d > hitDistance_ && y - radius_ > tableTop())
        return false;
    raise("onBulletHit", shot_.get());
    if (!shot_)
        return false;
    // The position in flight, noted before setBubble moves the shot to the centre of its field.
    blastX_ = x;
    blastY_ = y;
    Field* field = findFreeField(x, y);
    if (!field)
        return false; // flies on
    // shot_ is empty after the move, so the match needs this pointer.
    Figure* bubble = shot_.get();
    setBubble(*field, std::move(shot_));
    matchFrom(bubble);
    return true;
}

void HoSceneBubbleShooter::bounceOff(const Figure& bubble) {
    if (!shot_)
        return;
    const float a = degrees360(directionX_, directionY_);
    const float b = degrees360(bubble.x - shot_->x, bubble.y - shot_->y);
    // A square reflects by side: a bubble mostly above or below turns the y direction, one mostly
    // beside it turns the x direction. An angle of 10 flips y, one of 90 flips x.
    if (bubble.square) {
        if (b > 315 || b < 45 || (b > 135 && b < 225))
            directionY_ = -directionY_;
        else
            directionX_ = -directionX_;
        return;
    }
    // Mirrors the flight at the line where the two circles touch. Flying straight up (a = 180)
    // into a bubble right above (b = 180) gives 360, straight down; into one at the upper right (b
    // = 135) it gives 270, to the left.
    const float turned = 2 * (b + 90) - a;
    directionX_ = tableSin(turned);
    directionY_ = tableCos(turned);
}

// Pops everything but god bubbles within reach of the shot, then drops what lost its support. The
// shot is on the board by now and goes as well, at distance 0, unless it is a god bubble.
void HoSceneBubbleShooter::explodeBomb(const Figure& shot) {
    const float k = kindNumber(kindElement(shot.colour), "bomb");
    // A whole part of 0 (or no number) is no bomb.
    if (!(std::abs(k) >= 1))
        return;
    // The extra tenth lets rounding not spare the bubbles at the edge: with a diameter of 40 and k
    // of 1 the reach is 44, while touching bubbles lie at 40.
    const float reach = diameter_ * k + diameter_ * 0.1f;
    blastX_ = shot.x;
    blastY_ = shot.y;
    for (size_t i = 0; i < board_.size();) {
        Figure* bubble = board_[i].get();
        const float d = std::sqrt(squared(bubble->x - blastX_, bubble->y - blastY_));
        if (bubble->god || !(d <= reach)) {
            ++i;
            continue;
        }
        // Sorts the popping list below. updatePopping starts bubbles in list order, so the blast
        // spreads outwards.
        bubble->distance = d;
        bubble->stamp = tickCounter;
        toPopping(takeFromBoard(bubble), false);
        ++busy_;
    }
    // Nearest first, the order kept among equals.
    for (size_t i = 1; i < popping_.size(); ++i)
        for (size_t j = i; j > 0 && popping_[j]->distance < popping_[j - 1]->distance; --j)
            std::swap(popping_[j], popping_[j - 1]);
    dropUnconnected();
}

// Pops what the cannonball touches at this step, measured to the field centres. Bubbles left
// hanging are not dropped here but when the flight ends at the ceiling or a wall.
void HoSceneBubbleShooter::sweepCannonball() {
    const float x = shot_->x, y = shot_->y;
    for (size_t i = 0; i < board_.size();) {
        Figure* bubble = board_[i].get();
        const HoSceneBubbleShooter::Field* field = bubble->field;
        if (bubble->god || !field || !(squared(field->x - x, field->y - y) <= diameter_ * diameter_)) {
            ++i;
            continue;
        }
        bubble->stamp = tickCounter;
        toPopping(takeFromBoard(bubble), false);
        ++busy_;
    }
}

// Ends a flight at the ceiling: a cannonball pops on the nearest free field, any other shot
// becomes part of the board there.
void HoSceneBubbleShooter::stickShot(bool cannonball) {
    Field* field = findFreeField(shot_->x, shot_->y);
    if (!field) {
        // A full grid: the shot pops where it is.
        toPopping(std::move(shot_), false);
        ++busy_;
        if (cannonball)
            dropUnconnected();
        endShot(true);
        return;
    }
    shot_->setX(field->x);
    shot_->setY(field->y);
    if (cannonball) {
        toPopping(std::move(shot_), false);
        ++busy_;
        dropUnconnected();
    } else {
        Figure* bubble = shot_.get();
        setBubble(*field, std::move(shot_));
        explodeBomb(*bubble);
        // The blast may have popped the shot itself, and then there is nothing to match. Here the
        // bomb goes before the match; after a hit on a bubble, checkHit has already matched when
        // the bomb goes off.
        if (field->bubble == bubble)
            matchFrom(bubble);
    }
    endShot(true);
}

// Moves the shot for one tick, testing for hits after every step so that a fast shot cannot jump
// over a bubble. Events may remove the shot at several points, so shot_ is tested again after
// them.
void HoSceneBubbleShooter::updateShot() {
    if (!shot_ || !table())
        return;
    // Set again on each tick of flight, so the wait counts from the flight's end.
    fireCooldown_ = 10;
    // A shot that finds no end pops once its stamp is more than 500 ticks old: stamped at 1000, it
    // goes at 1501.
    if (shot_->stamp + 500 < tickCounter) {
        shot_->stamp = tickCounter;
        toPopping(std::move(shot_), false);
        ++busy_;
        endShot(false);
        return;
    }
    float speed = option(kBulletSpeed);
    // Below one step a tick the shot stands until it times out, and play with it.
    if (!(speed >= 1)) {
        if (toldCauses().first("bubbleshooter: bullet speed"))
            KLog::print("bubbleshooter: #_bullet_speed %g leaves the shot standing; the default %g is used",
                        double(speed), double(optionDefault(kBulletSpeed)));
        speed = optionDefault(kBulletSpeed);
    }
    // The fraction is dropped, so a speed of 7.9 makes 7 steps. The upper bound keeps the
    // conversion in range and the loop finite.
    const int steps = int(std::min(speed, 100000.0f));
    float x = shot_->x, y = shot_->y;
    for (int step = 0; step < steps && shot_; ++step) {
        x += directionX_;
        y += directionY_;
        shot_->setX(x);
        shot_->setY(y);
        const float boxLeft = x - radius_, boxRight = x + radius_, boxTop = y - radius_, boxBottom = y + radius_;
        if (cannonball_) {
            sweepCannonball();
        } else {
            // On a hit shot_ gives the bubble away, yet the bomb test still needs it.
            Figure* flying = shot_.get();
            if (checkHit(x, y)) {
                explodeBomb(*flying);
                endShot(true);
                return;
            }
            if (!shot_)
                return;
        }
        if (tableTop() >= boxTop) {
            // Too deep in the ceiling: the shot is set back below it and bounces even when the
            // ceiling is sticky. With the top at 100 and a radius of 20, a y of 117 overlaps by 3
            // and becomes 122. The rest of this tick's steps are given up.
            if (tableTop() - boxTop > 2 && !cannonball_) {
                y = tableTop() + 2 + radius_;
                shot_->setY(y);
                directionY_ = -directionY_;
                raise("onBulletWallHit", shot_.get());
                return;
            }
            if (option(kStickyCeiling) != 0 || cannonball_) {
                stickShot(cannonball_);
                return;
            }
            directionY_ = -directionY_;
            raise("onBulletWallHit", shot_.get());
            continue;
        }
        // The shot left through the bottom: it is gone without popping, but still lets a due row
        // come.
        if (boxBottom >= tableBottom()) {
            endShot(true);
            return;
        }
        if (boxRight >= tableRight() || tableLeft() >= boxLeft) {
            // More than one pixel inside a wall, the shot is set one pixel clear of it: with the
            // wall at 500 and a radius of 20, an x of 482 becomes 479. A smaller overlap only
            // turns the direction, and the next step leads out.
            if (boxRight - tableRight() > 1 && !cannonball_) {
                x = tableRight() - 1 - radius_;
            } else if (tableLeft() - boxLeft > 1 && !cannonball_) {
                x = tableLeft() + 1 + radius_;
            } else if (!cannonball_) {
                raise("onBulletWallHit", shot_.get());
                directionX_ = -directionX_;
                continue;
            } else {
                // A cannonball ends at the wall, on the nearest free field.
                Field* field = findFreeField(x, y);
                if (field) {
                    shot_->setX(field->x);
                    shot_->setY(field->y);
                }
                toPopping(std::move(shot_), false);
                ++busy_;
                dropUnconnected();
                // No row check yet, as the cannonball itself is still popping; updatePopping makes
                // it once the list is empty.
                endShot(false);
                return;
            }
            shot_->setX(x);
            directionX_ = -directionX_;
            raise("onBulletWallHit", shot_.get());
            return;
        }
    }
}

// Starts waiting bubbles, shrinks all in the list and removes the expired. busy_ falls as soon as
// a bubble has shrunk to nothing, so play can go on long before the figure is removed.
void HoSceneBubbleShooter::updatePopping() {
    if (popDelay_ > 0) {
        --popDelay_;
        return;
    }
    ESceneElement* destroying = destroyingElement();
    for (const FigurePtr& bubble : popping_) {
        if (bubble->started)
            continue;
        raise("onDestroyed", bubble.get());
        bubble->started = true;
        if (destroying) {
            auto child = std::make_unique<HoFigure>(this, destroying, nullptr);
            child->setX(bubble->x);
            child->setY(bubble->y);
            bubble->addChild(std::move(child));
            // With a pop picture, one bubble starts at a time and the next tick is skipped, which
            // makes a chain. Without one, all waiting bubbles start in the same tick.
            popDelay_ = 1;
            bubble->stamp = tickCounter;
            break;
        }
    }
    bool removed = false;
    for (size_t i = 0; i < popping_.size();) {
        Figure& bubble = *popping_[i];
        // A scale of 1 takes about 100 ticks to vanish. Each of them pushes the expiry to 1000
        // ticks ahead, so the figure outlives its shrinking by that long.
        if (bubble.scaleX > 0 || bubble.scaleY > 0) {
            bubble.setScaleX(std::max(0.0f, bubble.scaleX - 0.01f));
            bubble.setScaleY(std::max(0.0f, bubble.scaleY - 0.01f));
            bubble.stamp = tickCounter + 1000;
        } else if (bubble.animated) {
            bubble.setAnimated(false);
            --busy_;
        }
        if (bubble.stamp < tickCounter) {
            if (bubble.animated)
                --busy_;
            popping_.erase(popping_.begin() + std::ptrdiff_t(i));
            moveOnChange(popping_);
            removed = true;
            continue;
        }
        ++i;
    }
    // A row refused while bubbles were popping gets another chance here.
    if (removed && popping_.empty())
        newRowCheck();
}

// Moves each falling bubble down until its edge reaches the table's bottom. With a drop speed of 0
// or less nothing could arrive, so the bubbles are removed at once.
void HoSceneBubbleShooter::updateFalling() {
    const float bottom = tableBottom() - radius_;
    const float speed = option(kDropSpeed);
    for (size_t i = 0; i < falling_.size();) {
        Figure& bubble = *falling_[i];
        if (bubble.y < bottom && speed > 0) {
            bubble.setY(bubble.y + speed);
            ++i;
            continue;
        }
        // Raised while the bubble is still in the list, because the erase destroys it.
        raise("onBubbleDroped", &bubble);
        falling_.erase(falling_.begin() + std::ptrdiff_t(i));
    }
}
