#include "BubbleBot.h"

#include "MiniGames/BubbleShooter/HoSceneBubbleShooter.h"
#include "SceneObjects/Element/ESceneElement.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using Bubbles = HoSceneBubbleShooter;
using Field = HoSceneBubbleShooter::Field;

struct Target {
    Field* field = nullptr;
    int score = -1; // see takenOff
    float aimX = 0, aimY = 0;
};

// Fields reached from the start fields over neighbours whose bubbles pass `joins`.
template <class Joins>
std::vector<const Field*> flood(Bubbles& bubbles, std::vector<const Field*> queue, Joins joins) {
    std::vector<const Field*> seen = queue;
    while (!queue.empty()) {
        const Field* at = queue.back();
        queue.pop_back();
        Field* around[6];
        bubbles.neighbours(*at, around);
        for (const Field* next : around) {
            if (!next || !next->bubble || !joins(*next->bubble) || std::find(seen.begin(), seen.end(), next) != seen.end())
                continue;
            seen.push_back(next);
            queue.push_back(next);
        }
    }
    return seen;
}

// What a bubble of colour put in field is worth. When it completes a group of three or more:
// the bubbles that pop with it and those that then hang from nothing and fall, all of which
// count towards the win. Otherwise the bubbles of its colour it joins (0 or 1), so that a shot
// that pops nothing still builds a group.
int takenOff(Bubbles& bubbles, Field& field, int colour) {
    std::vector<const Field*> group =
        flood(bubbles, {&field}, [colour](const Bubbles::Figure& bubble) { return bubble.colour == colour && !bubble.god; });
    const int joined = int(group.size()) - 1;
    if (joined < 2)
        return joined;
    auto popped = [&group](const Field* at) { return std::find(group.begin(), group.end(), at) != group.end(); };
    std::vector<const Field*> top;
    for (const Field* at : bubbles.fields())
        if (at->row == 0 && at->bubble && !popped(at))
            top.push_back(at);
    std::vector<const Field*> held = flood(bubbles, top, [&popped](const Bubbles::Figure& bubble) {
        return !bubble.field || !popped(bubble.field);
    });
    int falls = 0;
    for (const Field* at : bubbles.fields())
        if (at->bubble && !at->bubble->nodrop && !popped(at) && std::find(held.begin(), held.end(), at) == held.end())
            ++falls;
    return int(group.size()) + falls;
}

// A shot may come to rest in the field: it touches a bubble or the ceiling.
bool attachable(Bubbles& bubbles, Field& field) {
    if (field.bubble || field.disabled)
        return false;
    if (field.row == 0)
        return true;
    Field* around[6];
    bubbles.neighbours(field, around);
    for (const Field* next : around)
        if (next && next->bubble)
            return true;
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
    for (Field* field : bubbles.fields()) {
        if (!attachable(bubbles, *field) || field->y >= gunY - bubbles.diameter())
            continue;
        const int score = takenOff(bubbles, *field, colour);
        // What takes most off the board first; among equals the higher field, which keeps the
        // board low.
        if (score < best.score || (score == best.score && best.field && field->y >= best.field->y))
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
                best = {field, score, aimX, field->y};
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
    if (!swapped_) {
        const Target next = bestTarget(*bubbles, bubbles->nextColour(), gunX, gunY);
        if (next.score > now.score) {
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
