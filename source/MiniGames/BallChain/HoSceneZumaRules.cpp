// The ball-chain rules: the chain's advance, spawning, the shot and its insertion, runs,
// bursts with slow and bomb balls, and the dying list.
#include "MiniGames/BallChain/HoSceneZuma.h"

#include "Core/App/HoScreen.h"
#include "Core/App/HoTrig.h"
#include "Core/Base/Text/ENumbers.h"
#include "Platform/System/KRandom.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Scene/ESceneGroup.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

// Moves a row of balls along the path, lets a shot join it and takes runs out again. Item 0 is the
// newest ball, and each later item is pushed by the one before it, so advanceChain works upward
// from 0. updateShot flies the shot until it touches a ball, then a placeholder in the chain
// widens until landShot swaps the shot into its slot. matchAt looks for a run there, destroyAt
// only marks figures as dying, and matchAt then moves them to the dying list, which updateDying
// counts down. The enumerators are indices into particles_.
enum ZumaParticle { kParticleSpecial, kParticleDestroying, kParticleBomb, kParticleBarrier, kParticleSlow };

// The touching distance of two neighbours.
int touching(const HoSceneZuma::Figure& a, const HoSceneZuma::Figure& b) {
    // The sum is cut to whole path points: radii 15 and 15.5 give 30. A placeholder of width 1
    // adds only half a point, so its neighbours part only as its width grows.
    return HoSceneZuma::whole(a.radius() + b.radius());
}

// Scale x 0; the children lose as much, down to 0.
void flatten(HoSceneZuma::Figure& figure) {
    figure.setScaleX(0);
    for (auto& child : figure.children)
        if (child->scaleX < 0)
            child->setScaleX(0);
}

} // namespace

// Falls in a straight line from the start speed to the normal speed over the first spawns. With
// start 5, normal 1 and 50 spawns, the 25th gives (5 - 1) / 50 * 25 + 1 = 3. For a count from 0
// up, the division is reached only when after is above 0.
float HoSceneZuma::chainSpeed() const {
    const float after = option(kNormalSpeedAfter), normal = option(kNormalSpeed);
    if (spawned_ < after)
        return (option(kStartSpeed) - normal) / after * (after - spawned_) + normal;
    return normal;
}

// Needs i inside the chain. Items behind i shift down by one and insertIndex_ is left alone, so a
// caller that goes on inserting has to call syncInsertIndex.
HoSceneZuma::FigurePtr HoSceneZuma::takeChainItem(size_t i) {
    FigurePtr figure = std::move(chain_[i]);
    chain_.erase(chain_.begin() + std::ptrdiff_t(i));
    return figure;
}

void HoSceneZuma::syncInsertIndex() {
    if (!inserting_)
        return;
    // Searched by pointer, since spawns, bursts and exits all shift positions; it stays -1 when
    // the placeholder is no longer in the chain.
    insertIndex_ = -1;
    for (size_t i = 0; i < chain_.size(); ++i)
        if (chain_[i].get() == placeholder_)
            insertIndex_ = int(i);
}

// --- Advancing ---

void HoSceneZuma::spawn() {
    const int kinds = ballKindCount();
    if (kinds <= 0)
        return;
    FigurePtr ball;
    // A new ball comes only once the newest has cleared the start by more than its own diameter:
    // with start 100 and diameter 30, from path point 131 on.
    if (chain_.empty()) {
        ball = makeBall(KRandom::rand() % kinds);
    } else if (chain_[0]->pathIndex > startIndex_ + whole(chain_[0]->diameter())) {
        const EValueArray* specialKinds = specialKinds_.get();
        const int specials = specialKinds ? specialKinds->count() : 0;
        const float specialChance = option(kSpecialChance), bombChance = option(kBombChance);
        // The rolls are made in turn, each only after the one before failed, so a later chance
        // applies to what is left: special 10 and bomb 10 give bombs about 9 times in 100.
        if (specialChance != 0 && specials > 0 && KRandom::rand() % 100 < whole(specialChance)) {
            const int k = KRandom::rand() % specials;
            // k is also the colour, so a special ball joins runs of the ball kind with the same
            // number.
            ball = makeFigure(ownElement(arrayItem(specialKinds, k)), Figure::kSpecial, k);
            addParticle(*ball, kParticleSpecial);
        } else if (bombElement_ && bombChance != 0 && KRandom::rand() % 100 < whole(bombChance)) {
            // Colour -1 matches no ball kind, so a bomb does not extend a coloured run; it goes
            // off when something bursts beside it or within another bomb's reach.
            ball = makeFigure(bombElement_, Figure::kBomb, -1);
        } else if (slowElement_ && KRandom::rand() % 100 < whole(option(kSlowChance))) {
            ball = makeFigure(slowElement_, Figure::kSlow, -1);
        } else {
            ball = makeBall(KRandom::rand() % kinds);
        }
    }
    if (!ball)
        return;
    ball->moveTo(startIndex_);
    chain_.insert(chain_.begin(), std::move(ball));
    spawned_ += 1;
    // The new ball went in at the front, so the placeholder moved up one place.
    if (insertIndex_ >= 0)
        ++insertIndex_;
}

void HoSceneZuma::advanceChain() {
    float s = chainSpeed();
    if (slowTimer_ > 0)
        s = 0.2f;
    // Steps are whole path points, so speeds below 1 are saved up: at 0.5 the chain moves one
    // point every second tick. The excess over a whole step is dropped, and a speed such as 2.7
    // moves 2.
    if (slowTimer_ > 0 || s < 1) {
        const float sum = speedRemainder_ + s;
        if (sum >= 1) {
            s = sum;
            speedRemainder_ = 0;
        } else {
            speedRemainder_ = sum;
        }
    }
    spawn();
    if (chain_.empty())
        return;
    const int count = pathCount();
    const int step = whole(s);
    // The tail reaches the end as the balls ahead do.
    if (startIndex_ + chain_[0]->pathIndex + step > count) {
        size_t c = 0;
        reachEnd(c);
    } else {
        chain_[0]->moveTo(chain_[0]->pathIndex + step);
        chain_[0]->previousPathIndex = chain_[0]->pathIndex;
    }
    const int backward = whole(option(kBackwardSpeed));
    bool pulling = false;
    for (size_t c = 1; c < chain_.size();) {
        Figure& prev = *chain_[c - 1];
        Figure& p = *chain_[c];
        p.previousPathIndex = p.pathIndex;
        const int h = touching(p, prev);
        // While pulling, prev has already moved back this tick, so the gap is measured from where
        // it stood. With h 30 and a pull of 8, a ball touching prev would otherwise show a gap of
        // 38, over the limit of 35, and count as detached.
        const int gap = p.pathIndex - (pulling ? prev.previousPathIndex : prev.pathIndex);
        if (gap > h + 5) {
            // Across a real gap only a ball of the same colour is drawn back, and the balls
            // touching it follow. With another colour the front part stands still until it is
            // pushed.
            if (p.colour == prev.colour) {
                p.moveTo(p.pathIndex - backward);
                p.pullingBack = true;
                pulling = true;
            } else {
                pulling = false;
            }
        } else if (pulling) {
            p.moveTo(prev.pathIndex + h);
        } else {
            const int target = prev.pathIndex + h;
            if (startIndex_ + target > count) {
                reachEnd(c);
                // c is not stepped here: either the next ball has dropped into this slot, or
                // reachEnd has already moved c on.
                continue;
            }
            p.moveTo(target);
            if (p.pullingBack) {
                // The rejoin: a run may burst again; the advance ends here this tick. The balls
                // ahead still trail by up to five points, so a run they complete is matched once
                // they have closed up.
                p.pullingBack = false;
                const size_t before = chain_.size();
                matchAt(int(c));
                // An unchanged size means nothing burst, so c still names the rejoined ball. The
                // return below also skips the slow timer's countdown for this tick.
                if (chain_.size() == before && closeUpAhead(c))
                    matchAt(int(c));
                return;
            }
        }
        ++c;
    }
    if (slowTimer_ > 0)
        slowTimer_ -= 1;
}

// Needed because the advance treats a gap of up to h + 5 as touching while matchAt allows only a
// tenth more than h: for h 30 that is 35 against 33. It stops at the first real gap, or where a
// ball would have to leave the path, which is left to the next advance.
bool HoSceneZuma::closeUpAhead(size_t c) {
    bool moved = false;
    for (size_t j = c + 1; j < chain_.size(); ++j) {
        const Figure& prev = *chain_[j - 1];
        Figure& p = *chain_[j];
        const int h = touching(p, prev);
        const int target = prev.pathIndex + h;
        if (p.pathIndex - prev.pathIndex > h + 5 || startIndex_ + target > pathCount())
            break;
        if (p.pathIndex != target) {
            p.moveTo(target);
            moved = true;
        }
    }
    return moved;
}

void HoSceneZuma::reachEnd(size_t& c) {
    Figure* p = chain_[c].get();
    if (p == placeholder_ && insertIndex_ >= 0) {
        const size_t before = chain_.size();
        // The shot is still on its way in, so it lands at once, taking the placeholder's path
        // index without being moved on screen.
        landShot(false);
        c += before - chain_.size() + 1;
        return;
    }
    FigurePtr gone = takeChainItem(c);
    if (gone.get() == placeholder_) {
        // The placeholder is reused for every insertion, so it goes back to its store and is not
        // retired.
        placeholderStore_ = std::move(gone);
        inserting_ = false;
        insertIndex_ = -1;
        return;
    }
    syncInsertIndex();
    // Raised after the ball has left the chain but before it is retired, so the figure is still
    // alive for the event.
    raiseBall("onBallReachedEnd", *gone);
    retire(std::move(gone));
}

// --- The shot ---

void HoSceneZuma::dropShot() {
    // The move leaves shot_ empty before chooseNext runs; references to the old shot must not be
    // used after this call.
    retire(std::move(shot_));
    chooseNext();
}

void HoSceneZuma::updateShot() {
    if (!shot_)
        return;
    if (insertIndex_ >= 0) {
        stepInsertion();
        return;
    }
    Figure& shot = *shot_;
    const float r = shot.radius();
    const float w = screenWidth + 2 * screenLeft, h = screenHeight;
    if (shot.x < -r || shot.x > w + r || shot.y < -r || shot.y > h + r) {
        dropShot();
        return;
    }
    if (const ESceneGroup* barriers = barriers_.get()) {
        // The barrier test uses the shot's leading edge, not its centre: with radius 15 and
        // velocity (3, 4) the tested point is (9, 12) ahead. A shot at rest is tested at its
        // centre.
        const float speed = std::hypot(velocityX_, velocityY_);
        const float frontX = speed > 0 ? shot.x + velocityX_ * r / speed : shot.x;
        const float frontY = speed > 0 ? shot.y + velocityY_ * r / speed : shot.y;
        for (ESceneElement* element : heldPointers(barriers->members)) {
            if (!element || !element->hitTest(frontX, frontY))
                continue;
            if (ESceneElement* source = ownElement(particles_[kParticleBarrier])) {
                FigurePtr figure = makeFigure(source, Figure::kBall, 0);
                figure->setX(shot.x);
                figure->setY(shot.y);
                figure->dying = true;
                figure->life = 400;
                figure->fadeDelay = 100;
                dying_.push_back(std::move(figure));
            }
            dropShot();
            return;
        }
    }
    int nearest = -1;
    // Balls a screen height or more away are not considered, so nearest can stay -1 even with a
    // full chain.
    float best = h;
    for (size_t i = 0; i < chain_.size(); ++i) {
        const float d = std::hypot(chain_[i]->x - shot.x, chain_[i]->y - shot.y);
        if (d < best) {
            best = d;
            nearest = int(i);
        }
    }
    if (nearest >= 0 && placeholder_ && best <= chain_[size_t(nearest)]->radius() + r) {
        startInsertion(size_t(nearest));
        return;
    }
    shot.setX(shot.x + velocityX_);
    shot.setY(shot.y + velocityY_);
}

void HoSceneZuma::startInsertion(size_t at) {
    Figure& ball = *chain_[at];
    Figure& shot = *shot_;
    hitX_ = shot.x;
    hitY_ = shot.y;
    const PathPoint& before = path_[size_t(clampIndex(ball.pathIndex - 1))];
    const PathPoint& after = path_[size_t(clampIndex(ball.pathIndex + 1))];
    const float dPrev = std::hypot(before.x - hitX_, before.y - hitY_);
    const float dNext = std::hypot(after.x - hitX_, after.y - hitY_);
    // One step for each 10 pixels between shot and ball: 30 pixels give 3 steps, and a shot of
    // radius 15 then widens the placeholder by 10 a step, from 1 to 31.
    const int steps = whole(0.1f * std::hypot(ball.x - hitX_, ball.y - hitY_));
    insertSteps_ = insertStepsLeft_ = steps;
    // No steps: the gap does not grow and the shot lands in the next tick.
    insertGrowth_ = steps > 0 ? 2 * shot.radius() / float(steps) : 0;
    placeholder_->setWidth(1);
    inserting_ = true;
    raiseBall("onHit", ball);
    FigurePtr placeholder = std::move(placeholderStore_);
    // The shot goes in on the side whose path point is closer to it, but never behind item 0. The
    // placeholder's position is rough; the advance spaces it once it counts as touching.
    if (dNext > dPrev && at > 0) {
        placeholder->moveTo(ball.pathIndex - whole(ball.radius()));
        chain_.insert(chain_.begin() + std::ptrdiff_t(at), std::move(placeholder));
    } else {
        placeholder->moveTo(ball.pathIndex + 1);
        chain_.insert(chain_.begin() + std::ptrdiff_t(at + 1), std::move(placeholder));
    }
    // Sets insertIndex_, which makes updateShot call stepInsertion from the next tick on.
    syncInsertIndex();
}

void HoSceneZuma::stepInsertion() {
    if (insertStepsLeft_ <= 0) {
        landShot(true);
        return;
    }
    Figure& placeholder = *placeholder_;
    placeholder.setWidth(placeholder.width + insertGrowth_);
    const PathPoint& q = path_[size_t(clampIndex(placeholder.pathIndex))];
    const PathPoint& ahead = path_[size_t(clampIndex(placeholder.pathIndex + 3))];
    // A right angle to the path's direction: where the path runs towards larger x, atan2 gives 90,
    // theta is 0 and the control point lies one shot diameter towards larger y.
    const float theta = std::atan2(ahead.x - q.x, ahead.y - q.y) * kDegreesPerRadian - 90;
    const float reach = shot_->diameter();
    const float cx = q.x + reach * tableSin(theta), cy = q.y + reach * tableCos(theta);
    const float t = float(insertSteps_ - insertStepsLeft_) / float(insertSteps_);
    auto lerp = [t](float a, float b) { return a + (b - a) * t; };
    // A quadratic Bezier curve from the hit point to the placeholder, whose current position is
    // read each tick because the chain keeps moving. With 4 steps t is 0, 0.25, 0.5 and 0.75;
    // landShot covers the rest.
    shot_->setX(lerp(lerp(hitX_, cx), lerp(cx, placeholder.x)));
    shot_->setY(lerp(lerp(hitY_, cy), lerp(cy, placeholder.y)));
    --insertStepsLeft_;
}

void HoSceneZuma::landShot(bool moved) {
    syncInsertIndex();
    if (insertIndex_ < 0) {
        // The placeholder left the chain meanwhile: the shot has nowhere to go.
        inserting_ = false;
        dropShot();
        return;
    }
    const size_t at = size_t(insertIndex_);
    FigurePtr placeholder = std::move(chain_[at]);
    if (moved)
        shot_->moveTo(placeholder->pathIndex);
    else
        shot_->pathIndex = placeholder->pathIndex;
    shot_->kind = Figure::kBall;
    // Shot and placeholder change places, so the chain keeps its length and at still names the
    // shot for matchAt.
    chain_[at] = std::move(shot_);
    placeholderStore_ = std::move(placeholder);
    inserting_ = false;
    insertIndex_ = -1;
    matchAt(int(at));
    chooseNext();
}

// --- Runs and bursts ---

void HoSceneZuma::matchAt(int i) {
    if (i < 0 || size_t(i) >= chain_.size())
        return;
    const int colour = chain_[size_t(i)]->colour;
    int lowest = i, count = 1;
    auto joins = [colour](const Figure& last, const Figure& next) {
        const int c = touching(last, next);
        // A tenth of slack: balls touching at 30 join up to 33 points apart, so a run does not
        // reach across an open gap.
        return next.colour == colour && std::abs(next.pathIndex - last.pathIndex) <= c + c / 10;
    };
    for (int j = i - 1; j >= 0 && joins(*chain_[size_t(j + 1)], *chain_[size_t(j)]); --j) {
        ++count;
        lowest = j;
    }
    for (int j = i + 1; size_t(j) < chain_.size() && joins(*chain_[size_t(j - 1)], *chain_[size_t(j)]); ++j)
        ++count;
    if (count < 3)
        return;
    // Figures are only marked here and stay in place, so the indices hold while bombs spread; the
    // loop below takes them out, keeping the others in order.
    for (int k = lowest; k < lowest + count; ++k)
        destroyAt(k);
    size_t kept = 0;
    for (size_t r = 0; r < chain_.size(); ++r) {
        Figure& figure = *chain_[r];
        if (figure.dying && &figure != placeholder_) {
            dying_.push_back(std::move(chain_[r]));
            continue;
        }
        figure.dying = false;
        chain_[kept++] = std::move(chain_[r]);
    }
    chain_.resize(kept);
    syncInsertIndex();
}

void HoSceneZuma::addParticle(Figure& figure, int particle) {
    ESceneElement* source = ownElement(particles_[particle]);
    if (!source)
        return;
    auto child = std::make_unique<HoFigure>(this, source, nullptr);
    child->setX(figure.x);
    child->setY(figure.y);
    figure.addChild(std::move(child));
}

void HoSceneZuma::burst(Figure& figure, int particle, int life, int fadeDelay) {
    addParticle(figure, particle);
    // Set before the event and before a bomb spreads, so that destroyAt passes over this figure
    // and chained bombs come to an end.
    figure.dying = true;
    figure.life = life;
    figure.fadeDelay = fadeDelay;
    destroyed_ = true;
}

void HoSceneZuma::destroyAt(int n) {
    if (n < 0 || size_t(n) >= chain_.size())
        return;
    // The neighbours are visited for slow balls and bombs only: a run at 4 to 6 sets off a bomb at
    // 7, while an ordinary ball there stays.
    for (int i = std::max(n - 1, 0); i <= n + 1 && size_t(i) < chain_.size(); ++i) {
        Figure& figure = *chain_[size_t(i)];
        if (figure.dying)
            continue;
        if (i == n && (figure.kind == Figure::kBall || figure.kind == Figure::kSpecial)) {
            burst(figure, kParticleDestroying, 300, 50);
            flatten(figure);
            if (figure.kind == Figure::kSpecial)
                special_ = true;
            raiseBall("onDestroyed", figure);
        } else if (figure.kind == Figure::kSlow) {
            burst(figure, kParticleSlow, 300, 50);
            // Added, not set, so slow balls burst together last longer; the advance takes off 1 a
            // tick.
            slowTimer_ += option(kSlowDuration);
            flatten(figure);
            raiseBall("onDestroyed", figure);
        } else if (figure.kind == Figure::kBomb) {
            burst(figure, kParticleBomb, 400, 200);
            figure.setScaleY(0);
            raiseBall("onDestroyed", figure);
            const int reach = whole(option(kBombRadius)), size = whole(figure.diameter());
            // A ball must be near both in chain places and along the path: radius 2 and size 30
            // take up to two places either way and less than 65 points. Both factors can reach
            // 1e9, hence 64 bits.
            const int64_t within = int64_t(reach) * size + 5;
            const int last = int(chain_.size()) - 1;
            for (int j = std::max(i - reach, 0); j <= std::min(i + reach, last); ++j)
                if (std::abs(int64_t(chain_[size_t(j)]->pathIndex) - figure.pathIndex) < within)
                    destroyAt(j);
        }
    }
}

void HoSceneZuma::updateDying() {
    for (size_t i = 0; i < dying_.size();) {
        Figure& figure = *dying_[i];
        // Both counters run together: a ball with life 300 and delay 50 stops animating on the
        // 51st update and leaves on the 301st. A bomb's delay of 200 is also how long drawBoard
        // hides the other burst balls.
        if (figure.fadeDelay > 0)
            --figure.fadeDelay;
        else
            figure.setAnimated(false);
        if (figure.life > 0) {
            --figure.life;
            ++i;
            continue;
        }
        FigurePtr gone = std::move(dying_[i]);
        dying_.erase(dying_.begin() + std::ptrdiff_t(i));
        retire(std::move(gone));
    }
}
