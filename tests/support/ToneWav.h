#pragma once

#include <string>

namespace testsupport {

// A mono 16-bit WAV file of a steady tone (a sine of amplitude 10000 at rate / 63 Hz).
std::string toneWav(double seconds, int rate = 22050);

} // namespace testsupport
