#include "BubbleBot.h"

#include "MiniGames/BubbleShooter/HoSceneBubbleShooter.h"
#include "SceneObjects/Element/ESceneElement.h"

#include <cmath>
#include <vector>

namespace {

using Bubbles = HoSceneBubbleShooter;
using Field = HoSceneBubbleShooter::Field;

struct Target {
    Field* field = nullptr;
    int group = 0; // bubbles of the colour it joins
    float aimX = 0, aimY = 0;
};

// The bubbles of colour that a bubble put in field would join (not counting itself).
int groupBeside(Bubbles& bubbles, Field& field, int colour) {
    std::vector<Field*> seen, queue;
    auto visit = [&](Field* next) {
        if (!next || !next->bubble || next->bubble->colour != colour || next->bubble->god)
            return;
        for (Field* done : seen)
            if (done == next)
                return;
        seen.push_back(next);
        queue.push_back(next);
    };
    for (int n = 0; n < 6; ++n)
        visit(bubbles.neighbour(field, n));
    while (!queue.empty()) {
        Field* at = queue.back();
        queue.pop_back();
        for (int n = 0; n < 6; ++n)
            visit(bubbles.neighbour(*at, n));
    }
    return int(seen.size());
}

// A shot may come to rest in the field: it touches a bubble or the ceiling.
bool attachable(Bubbles& bubbles, Field& field) {
    if (field.bubble || field.disabled)
        return false;
    if (field.row == 0)
        return true;
    for (int n = 0; n < 6; ++n) {
        const Field* next = bubbles.neighbour(field, n);
        if (next && next->bubble)
            return true;
    }
    return false;
}

// Flies a shot from (x, y) towards (aimX, aimY) as the game does, the side walls reflecting
// it; true when it comes to rest in the target field.
bool lands(Bubbles& bubbles, float x, float y, float aimX, float aimY, const Field& target) {
    float dx = aimX - x, dy = aimY - y;
    const float length = std::hypot(dx, dy);
    if (length <= 0)
        return false;
    dx = dx / length * 3;
    dy = dy / length * 3;
    const float r = bubbles.radius(), left = bubbles.tableLeft() + r, right = bubbles.tableRight() - r;
    const float hit = bubbles.diameter() * 0.75f;
    for (int step = 0; step < 1000; ++step) {
        x += dx;
        y += dy;
        if (x < left || x > right) {
            x = x < left ? 2 * left - x : 2 * right - x;
            dx = -dx;
        }
        bool touches = y - r <= bubbles.tableTop();
        for (const auto& bubble : bubbles.board())
            touches = touches || std::hypot(bubble->x - x, bubble->y - y) <= hit;
        if (touches)
            return bubbles.findFreeField(x, y) == &target;
        if (y > bubbles.tableBottom())
            return false;
    }
    return false;
}

Target bestTarget(Bubbles& bubbles, int colour, float gunX, float gunY) {
    Target best;
    best.group = -1;
    for (Field* field : bubbles.fields()) {
        if (!attachable(bubbles, *field) || field->y >= gunY - bubbles.diameter())
            continue;
        const int group = groupBeside(bubbles, *field, colour);
        // Larger groups first; among equals the higher field, which keeps the board low.
        if (group < best.group || (group == best.group && best.field && field->y >= best.field->y))
            continue;
        const float r = bubbles.radius();
        const float mirrors[3] = {field->x, 2 * (bubbles.tableLeft() + r) - field->x,
                                  2 * (bubbles.tableRight() - r) - field->x};
        for (float aimX : mirrors) {
            // The gun turns only within 100 to 260 degrees (0 points down).
            float angle = std::atan2(aimX - gunX, field->y - gunY) * 57.29578f;
            angle += angle < 0 ? 360 : 0;
            if (angle < 100 || angle > 260)
                continue;
            if (lands(bubbles, gunX, gunY, aimX, field->y, *field)) {
                best = {field, group, aimX, field->y};
                break;
            }
        }
    }
    return best;
}

} // namespace

bool BubbleBot::nextAction(HoScene& scene, BotAction& action) {
    auto* bubbles = dynamic_cast<Bubbles*>(&scene);
    if (!bubbles || !bubbles->isSetUp() || bubbles->shot() || bubbles->busyCount() != 0 ||
        bubbles->fireCooldown() > 0 || !bubbles->place(0) || !bubbles->place(0)->visible)
        return false;
    const HoSceneVariable* gunEnable = bubbles->findVariable("#bubbleshooter_gun_enable");
    if (gunEnable && gunEnable->value && gunEnable->value->kind() == vtNumber && gunEnable->value->number() == 0)
        return false;
    const float gunX = EValue::readNumber(&bubbles->place(0)->cx), gunY = EValue::readNumber(&bubbles->place(0)->cy);
    const Target now = bestTarget(*bubbles, bubbles->currentColour(), gunX, gunY);
    action = BotAction();
    if (!swapped_ && now.group < 2) {
        const Target next = bestTarget(*bubbles, bubbles->nextColour(), gunX, gunY);
        if (next.group >= 2) {
            swapped_ = true;
            action.button = 1;
            action.add(gunX, gunY - 100);
            return true;
        }
    }
    swapped_ = false;
    if (now.field)
        action.add(now.aimX, now.aimY);
    else
        action.add(gunX, gunY - 300);
    return true;
}
