#pragma once

#include <vector>

// One point of a rope: its mass, whether something holds it, where it is and how it moves.
struct HoEffectRopeMass {
    float mass = 0;
    bool fixed = false; // held by a control element: it no longer moves by itself
    float x = 0, y = 0;
    float velocityX = 0, velocityY = 0;
    float forceX = 0, forceY = 0;
    float extraForceX = 0, extraForceY = 0; // always 0
};

// A spring between two neighbouring masses (indices into the system's masses).
struct HoEffectRopeSpring {
    int first = 0, second = 0;
    float stiffness = 0, restLength = 0, friction = 0;
};

// The mass-spring chain of a rope: masses in a row, each joined to the next by a spring, under
// gravity and air friction.
class HoEffectRopeSystem {
public:
    static constexpr float kSubStep = 0.002f; // seconds

    HoEffectRopeSystem(int massCount, float massEach, float stiffness, float restLength, float friction,
                       float gravityX, float gravityY, float airFriction);

    // One explicit Euler step of kSubStep.
    void subStep();

    std::vector<HoEffectRopeMass> masses;
    std::vector<HoEffectRopeSpring> springs;
    float gravityX = 0, gravityY = 0;
    float airFriction = 0;
};
