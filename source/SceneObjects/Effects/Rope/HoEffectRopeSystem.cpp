/*
 * Integrates a chain of point masses joined by damped springs. Each sub-step clears the forces,
 * sums spring, gravity and air forces over the whole chain, and only then moves the masses, so
 * every spring is measured at the same instant. The constructor leaves all masses unheld at 0, 0.
 */
#include "SceneObjects/Effects/Rope/HoEffectRopeSystem.h"

#include <cmath>

HoEffectRopeSystem::HoEffectRopeSystem(int massCount, float massEach, float stiffness, float restLength,
                                       float friction, float gx, float gy, float air)
    : gravityX(gx), gravityY(gy), airFriction(air) {
    masses.resize(size_t(massCount > 0 ? massCount : 0));
    for (HoEffectRopeMass& mass : masses)
        mass.mass = massEach;
    // n masses get n - 1 springs: 4 masses give 0-1, 1-2 and 2-3, while 0 or 1 mass gives none.
    for (int i = 0; i + 1 < massCount; ++i)
        springs.push_back({i, i + 1, stiffness, restLength, friction});
}

void HoEffectRopeSystem::subStep() {
    for (HoEffectRopeMass& mass : masses)
        mass.forceX = mass.forceY = 0;
    for (const HoEffectRopeSpring& spring : springs) {
        HoEffectRopeMass& a = masses[size_t(spring.first)];
        HoEffectRopeMass& b = masses[size_t(spring.second)];
        const float vx = a.x - b.x, vy = a.y - b.y;
        const float length = std::sqrt(vx * vx + vy * vy);
        float fx = 0, fy = 0;
        // Masses on one spot have no direction to pull along, and dividing by the length would
        // give NaN; friction still acts.
        if (length != 0) {
            // Negative when stretched: at rest length 10 with a.x 12 and b.x 0, fx is -2 *
            // stiffness, toward b.
            const float pull = (length - spring.restLength) * -spring.stiffness / length;
            fx = vx * pull;
            fy = vy * pull;
        }
        fx -= (a.velocityX - b.velocityX) * spring.friction;
        fy -= (a.velocityY - b.velocityY) * spring.friction;
        a.forceX += fx;
        a.forceY += fy;
        b.forceX -= fx;
        b.forceY -= fy;
    }
    for (HoEffectRopeMass& mass : masses) {
        mass.forceX += gravityX * mass.mass - mass.velocityX * airFriction;
        mass.forceY += gravityY * mass.mass - mass.velocityY * airFriction;
    }
    for (HoEffectRopeMass& mass : masses) {
        if (mass.fixed) {
            // Held masses still pull on their neighbours, but gather no speed to release later.
            mass.velocityX = mass.velocityY = 0;
            continue;
        }
        mass.velocityX += (mass.extraForceX + mass.forceX / mass.mass) * kSubStep;
        mass.velocityY += (mass.extraForceY + mass.forceY / mass.mass) * kSubStep;
        mass.x += mass.velocityX * kSubStep;
        mass.y += mass.velocityY * kSubStep;
    }
}
