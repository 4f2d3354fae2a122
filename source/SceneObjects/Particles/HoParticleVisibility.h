#pragma once

#include <cstdint>

class HoParticleSystem;

// The line each one-letter key of a definition was last written on (0: not written).
struct HoParticleKeyLines {
    int32_t lines[128] = {};

    // A recognised line: its key counts when it is one letter ("A", not "AD").
    void note(const char* line, int32_t number);
    int32_t of(char key) const { return static_cast<unsigned char>(key) < 128 ? lines[static_cast<unsigned char>(key)] : 0; }
};

// Tells an effect that can never show a particle, whatever its element does: its picture is
// missing, it never emits, its particles are born dead, have no size or no alpha. One line at
// the key that causes it (the file alone when the key is missing). A definition with
// sub-systems may be a mere carrier of them: only its picture is told.
void tellParticlesNeverShow(const HoParticleSystem& definition, const HoParticleKeyLines& keys);

// Whether the effect, or one of its sub-systems, names a picture of its own (an I line); one
// that names none draws its particles with the picture of the element that emits it.
bool particlesHaveOwnPicture(const HoParticleSystem& definition);
