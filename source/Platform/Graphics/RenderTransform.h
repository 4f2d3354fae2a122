#pragma once

#include <cmath>

namespace render {

// 2D affine map: x' = a x + c y + e, y' = b x + d y + f.
struct Affine {
    float a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

    Affine then(const Affine& inner) const { // this * inner
        return {a * inner.a + c * inner.b, b * inner.a + d * inner.b, a * inner.c + c * inner.d,
                b * inner.c + d * inner.d, a * inner.e + c * inner.f + e, b * inner.e + d * inner.f + f};
    }
    void apply(float& x, float& y) const {
        const float px = x, py = y;
        x = a * px + c * py + e;
        y = b * px + d * py + f;
    }
    bool identity() const { return a == 1 && b == 0 && c == 0 && d == 1 && e == 0 && f == 0; }
};

inline Affine rotation(float degrees) {
    // Positive angles turn counter-clockwise on a y-down screen.
    const double r = degrees * M_PI / 180.0;
    const float cs = float(std::cos(r)), sn = float(std::sin(r));
    return {cs, -sn, sn, cs, 0, 0};
}

} // namespace render
