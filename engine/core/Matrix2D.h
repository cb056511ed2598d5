#pragma once
// A 2-D affine transform: p' = (a*x + c*y + tx, b*x + d*y + ty).
#include <cmath>

#include "engine/core/Vector2.h"

namespace engine {

struct Matrix2D {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static Matrix2D Translation(Vector2 t) { return {1, 0, 0, 1, t.x, t.y}; }
    // Scale, then rotate (degrees, counter-clockwise with y up), then translate.
    static Matrix2D Compose(Vector2 translation, float rotationDegrees, Vector2 scale) {
        float r = rotationDegrees * 3.14159265358979f / 180.0f;
        float cs = std::cos(r), sn = std::sin(r);
        return {cs * scale.x, sn * scale.x, -sn * scale.y, cs * scale.y, translation.x, translation.y};
    }

    Vector2 Apply(Vector2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Vector2 ApplyVector(Vector2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }

    // (this * o) applies o first, then this.
    Matrix2D operator*(const Matrix2D& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d,
                a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }

    Matrix2D Inverse() const {
        float det = a * d - b * c;
        if (det == 0) return {};
        float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
    }
};

} // namespace engine
