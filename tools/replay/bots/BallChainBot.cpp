/*
 * Picks one click per call for the ball-chain scene, working from the live chain, the gun position
 * and an optional barrier group. Each chain ball is scored by the run a shot would make beside it,
 * and a ball counts only if the straight line from the gun to it is open. The loaded colour is
 * scored first, then the next colour, unless the previous gesture was already a swap. The outcome
 * is a swap click on the gun, a click on the chosen ball, or a click in an open direction.
 */
#include "BallChainBot.h"

#include "MiniGames/BallChain/HoSceneZuma.h"
#include "SceneObjects/Element/ESceneElement.h"

#include <cmath>

namespace {

// ball stays -1 and run 0 when no ball of the colour can be reached, so two results can be
// compared by run alone.
struct ChainTarget {
    int ball = -1;
    int run = 0;
};

// The run a shot of colour would make beside chain ball i: itself and its touching
// neighbours of that colour, plus the shot.
int runBeside(HoSceneZuma& zuma, int i, int colour) {
    auto& chain = zuma.chain();
    if (chain[size_t(i)]->colour != colour)
        return 0;
    // Touching is judged by distance along the path, with a tenth of slack: two balls of radius 16
    // give a reach of 32 and count as touching up to 35 path steps apart.
    auto touching = [&chain](size_t a, size_t b) {
        const float reach = chain[a]->radius() + chain[b]->radius();
        return std::abs(chain[a]->pathIndex - chain[b]->pathIndex) <= int(reach * 1.1f);
    };
    // Starts at 2 for ball i and the shot itself; each loop then walks outward and stops at the
    // first gap or other colour.
    int run = 2;
    for (int j = i - 1; j >= 0 && chain[size_t(j)]->colour == colour && touching(size_t(j), size_t(j + 1)); --j)
        ++run;
    for (size_t j = size_t(i) + 1; j < chain.size() && chain[j]->colour == colour && touching(j - 1, j); ++j)
        ++run;
    return run;
}

// Nothing but the target stands in the way from the gun to (x, y): no other ball, no barrier.
bool clearLine(HoSceneZuma& zuma, float fromX, float fromY, float x, float y, int target, ESceneGroup* barriers) {
    const float dx = x - fromX, dy = y - fromY;
    const float length = std::hypot(dx, dy);
    if (length <= 0)
        return false;
    auto& chain = zuma.chain();
    for (size_t i = 0; i < chain.size(); ++i) {
        if (int(i) == target)
            continue;
        // Balls beside the target are no obstacle: a shot that meets one lands there as well.
        const HoSceneZuma::Figure& ball = *chain[i];
        // Distance along the line of fire to the point nearest this ball. Balls behind the gun are
        // skipped, and so are those near the end: with length 300 and radius 16, everything from
        // 268 on.
        const float along = ((ball.x - fromX) * dx + (ball.y - fromY) * dy) / length;
        if (along <= 0 || along >= length - 2 * ball.radius())
            continue;
        // Offset from the ball's centre to that nearest point; under two radii, a shot of the same
        // size would hit the ball on its way.
        const float px = fromX + dx * along / length - ball.x, py = fromY + dy * along / length - ball.y;
        if (std::hypot(px, py) < 2 * ball.radius())
            return false;
    }
    // Barriers are sampled every 8 units along the line; a null group skips the test.
    for (float s = 0; barriers && s < length; s += 8)
        for (ESceneElement* element : heldPointers(barriers->members))
            if (element && element->hitTest(fromX + dx * s / length, fromY + dy * s / length))
                return false;
    return true;
}

ChainTarget bestTarget(HoSceneZuma& zuma, int colour, float gunX, float gunY, ESceneGroup* barriers) {
    ChainTarget best;
    auto& chain = zuma.chain();
    for (size_t i = 0; i < chain.size(); ++i) {
        const int run = runBeside(zuma, int(i), colour);
        // The strict comparison keeps the earliest ball among equal runs, rejects a run of 0, and
        // spares the line test for balls that could not win.
        if (run > best.run && clearLine(zuma, gunX, gunY, chain[i]->x, chain[i]->y, int(i), barriers)) {
            best.ball = int(i);
            best.run = run;
        }
    }
    return best;
}

} // namespace

bool BallChainBot::nextAction(HoScene& scene, BotAction& action) {
    auto* zuma = dynamic_cast<HoSceneZuma*>(&scene);
    if (!zuma || !zuma->isSetUp() || zuma->shot() || !zuma->gun() || zuma->option(HoSceneZuma::kEnable) == 0)
        return false;
    const float gunX = EValue::readNumber(&zuma->gun()->x), gunY = EValue::readNumber(&zuma->gun()->y);
    const HoSceneVariable* barrierVariable = zuma->findVariable("#zuma_barriers");
    ESceneGroup* barriers = barrierVariable && barrierVariable->value ? barrierVariable->value->asGroup() : nullptr;
    const ChainTarget now = bestTarget(*zuma, zuma->currentColour(), gunX, gunY, barriers);
    action = BotAction();
    // After a swap this comparison is skipped once, so two swaps never follow each other without a
    // shot between them.
    if (!swapped_) {
        const ChainTarget next = bestTarget(*zuma, zuma->nextColour(), gunX, gunY, barriers);
        if (next.run > now.run) {
            swapped_ = true;
            action.button = 1;
            action.add(gunX, gunY);
            return true;
        }
    }
    swapped_ = false;
    if (now.ball >= 0) {
        const HoSceneZuma::Figure& ball = *zuma->chain()[size_t(now.ball)];
        action.add(ball.x, ball.y);
        return true;
    }
    // No ball of this colour in reach: spend it where nothing stands.
    for (int step = 0; step < 36; ++step) {
        // Ten-degree steps from straight down the y axis: step 0 aims at +y, step 9 at +x. The
        // target index -1 matches no ball, so none is exempt as the target.
        const float angle = float(step) * 10 * 3.14159265f / 180;
        const float x = gunX + std::sin(angle) * 2000, y = gunY + std::cos(angle) * 2000;
        if (clearLine(*zuma, gunX, gunY, x, y, -1, barriers)) {
            action.add(gunX + std::sin(angle) * 100, gunY + std::cos(angle) * 100);
            return true;
        }
    }
    action.add(gunX, gunY + 100);
    return true;
}
