#pragma once

#include "SceneObjects/Drawing/HoTransform.h"
#include "SceneObjects/Effects/HoEffect.h"

#include <vector>

class EValue;

// Breaks the element's image into parts x parts pieces that fly from a centre with random
// speed, spin, friction, gravity and scaling, each fading over the last fifth of its own random
// lifetime and vanishing at its end. Draws in the element's place. The settings come from the
// named properties of a script function (defaults when absent or not numbers).
class HoEffectExplode : public HoEffect {
public:
    struct Particle {
        HoTransform placement;
        float source[4] = {}; // relative to the frame's top-left
        float velocityX = 0, velocityY = 0;
        float alpha = 1;
        float lifetime = 0; // steps
        float rotationSpeed = 0;
        float airFriction = 1;
        float targetScaleX = 1, targetScaleY = 1;
    };
    struct Settings {
        float parts = 30, angleOffset = 30, gravityX = 0, gravityY = 0;
        float airFrictionMin = 1, airFrictionMax = 1, offsetX = 0, offsetY = 0;
        float minSpeed = 0.3f, maxSpeed = 4, rotationMin = -5, rotationMax = 5;
        float scaleXMin = 0.02f, scaleXMax = 0.003f, scaleYMin = 0.02f, scaleYMax = 0.003f;
        // in steps (given in seconds)
        float delayAirFriction = 0, delayGravity = 0, delayRotate = 0, delayVelocityX = 0, delayVelocityY = 0;
        float delayScaleX = 0, delayScaleY = 0;
    };

    // The effect, or null (nothing made) without an element. settings: a script function whose
    // properties give the settings, or anything else for the defaults; time: seconds as a number.
    static HoEffectExplode* create(ESceneElement* element, const EValue* settings, const EValue* time);
    // Fills the kept storage for count explosions at once with these settings.
    static void keepRoomFor(int count, const EValue* settings);

    void step() override;
    void render(float alpha) override;

    // Held by value: an explosion makes up to parts x parts pieces at once, one block for all,
    // kept for the next explosion.
    std::vector<Particle, EKeptAllocator<Particle>> particles;
    float cellWidth = 0, cellHeight = 0;
    Settings settings;

private:
    HoEffectExplode(ESceneElement* element, const EValue* settings, const EValue* time);
    static void readSettings(const EValue* source, Settings& into);
    // The pieces a side, the setting held to 1 ... 256.
    static int partsOf(const Settings& settings);
};
