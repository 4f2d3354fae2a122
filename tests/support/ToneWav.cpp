/*
 * Builds a whole WAV file in memory: a 44-byte header with sizes taken from the frame count, then
 * the samples, written least significant byte first.
 */
#include "support/ToneWav.h"

#include <cmath>
#include <cstdint>

namespace testsupport {

std::string toneWav(double seconds, int rate) {
    const uint32_t frames = static_cast<uint32_t>(rate * seconds);
    std::string out = "RIFF";
    auto put = [&](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.push_back(static_cast<char>(v >> (8 * i)));
    };
    // Counts what follows this field: 1 s at 22050 Hz gives 36 + 44100 = 44136.
    put(36 + frames * 2, 4);
    out += "WAVEfmt ";
    put(16, 4), put(1, 2), put(1, 2), put(static_cast<uint32_t>(rate), 4), put(static_cast<uint32_t>(rate) * 2, 4),
        put(2, 2), put(16, 2);
    out += "data";
    put(frames * 2, 4);
    for (uint32_t i = 0; i < frames; ++i)
        put(static_cast<uint16_t>(static_cast<int16_t>(10000 * std::sin(i * 0.1))), 2);
    return out;
}

} // namespace testsupport
