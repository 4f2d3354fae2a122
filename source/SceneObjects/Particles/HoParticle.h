#pragma once

#include <cstdint>

class HoParticleSystem;
class HoParticleSystemInstance;

// One particle: born by spawn, aged by its instance's update, drawn by its render. Particles
// come from the content set's pool (HoParticlePools) and go back to it; never freed one by one.
struct HoParticle {
    int32_t life = 0;
    int32_t frameOffset = 0;
    // In its instance's ticks: its age is the instance's tick less born; it dies at death.
    int64_t born = 0;
    int64_t death = 0;
    float birthX = 0;
    float birthY = 0;
    float velocityX = 0;
    float velocityY = 0;
    // Picks in [0, 1) made at birth, placing each value inside its range.
    float pickSizeX = 0;
    float pickSizeY = 0;
    float pickWaveAmplitudeX = 0;
    float pickWaveAmplitudeY = 0;
    float pickWavePeriodX = 0;
    float pickWavePeriodY = 0;
    float pickRotation = 0;
    // The anchor's scale taken at a draw; -1 until taken.
    float capturedScaleX = -1;
    float capturedScaleY = -1;

    // Sets the particle up for the instance's definition (its usable one, read once an
    // emission) at its current progress; false when it is not to be born (a life of 0 or
    // less, or outside the spawn limits).
    bool spawn(HoParticleSystemInstance& instance, const HoParticleSystem& system);
};
