// A 2D affine transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
#pragma once

#include "engine/base/Rect.h"
#include "engine/base/Vec2.h"

namespace engine {

struct AffineTransform {
    float a = 1, b = 0, c = 0, d = 1;
    float tx = 0, ty = 0;

    static constexpr AffineTransform identity() { return {}; }
    static AffineTransform translation(float x, float y) { return {1, 0, 0, 1, x, y}; }

    Vec2 apply(const Vec2& point) const { return {a * point.x + c * point.y + tx, b * point.x + d * point.y + ty}; }
    // First this transform, then `outer`.
    AffineTransform then(const AffineTransform& outer) const
    {
        return {a * outer.a + b * outer.c,
                a * outer.b + b * outer.d,
                c * outer.a + d * outer.c,
                c * outer.b + d * outer.d,
                tx * outer.a + ty * outer.c + outer.tx,
                tx * outer.b + ty * outer.d + outer.ty};
    }
    AffineTransform inverted() const
    {
        float determinant = a * d - b * c;
        if (determinant == 0) return identity();
        float inverse = 1.0f / determinant;
        return {d * inverse,
                -b * inverse,
                -c * inverse,
                a * inverse,
                (c * ty - d * tx) * inverse,
                (b * tx - a * ty) * inverse};
    }
    // The bounding box of the transformed rectangle.
    Rect apply(const Rect& rect) const;
};

inline Rect AffineTransform::apply(const Rect& rect) const
{
    Vec2 corners[4] = {apply(Vec2(rect.getMinX(), rect.getMinY())), apply(Vec2(rect.getMaxX(), rect.getMinY())),
                       apply(Vec2(rect.getMinX(), rect.getMaxY())), apply(Vec2(rect.getMaxX(), rect.getMaxY()))};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vec2& corner : corners) {
        minX = std::min(minX, corner.x);
        maxX = std::max(maxX, corner.x);
        minY = std::min(minY, corner.y);
        maxY = std::max(maxY, corner.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

}  // namespace engine
