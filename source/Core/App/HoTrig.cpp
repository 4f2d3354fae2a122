/*
 * Fills the shared sine and cosine tables; until buildTrigTables has run, every lookup gives 0.
 */
#include "Core/App/HoTrig.h"

#include <cmath>

float sinTable[kTrigTableSize];
float cosTable[kTrigTableSize];

void buildTrigTables() {
    const float step = 9.58738e-5f; // 2 pi / 65536 in single precision
    for (int i = 0; i < kTrigTableSize; ++i) {
        float x = static_cast<float>(i) * step;
        sinTable[i] = std::sin(x);
        cosTable[i] = std::cos(x);
    }
}
