/*
 * Builds, chains, inverts and applies 2-D affine maps as plain values, without changing the map a
 * method is called on.
 */
#include "Platform/UI/AffineTransform.h"

#include <algorithm>
#include <cmath>

namespace platform {

AffineTransform AffineTransform::rotation(double radians) noexcept
{
    const double cosine = std::cos(radians), sine = std::sin(radians);
    return {cosine, sine, -sine, cosine, 0.0, 0.0};
}

// Order matters: translation(10, 0) followed by scale(2, 2) has tx = 10 * 2 = 20, while the
// reverse order keeps tx = 10.
AffineTransform AffineTransform::concat(const AffineTransform& then) const noexcept
{
    return {a * then.a + b * then.c,
            a * then.b + b * then.d,
            c * then.a + d * then.c,
            c * then.b + d * then.d,
            tx * then.a + ty * then.c + then.tx,
            tx * then.b + ty * then.d + then.ty};
}

AffineTransform AffineTransform::inverted() const noexcept
{
    const double determinant = a * d - b * c;
    // A flattening map such as scale(0, 1) has determinant 0 and would divide by zero.
    if (determinant == 0.0 || !std::isfinite(determinant)) return {};
    return {d / determinant,
            -b / determinant,
            -c / determinant,
            a / determinant,
            (c * ty - d * tx) / determinant,
            (b * tx - a * ty) / determinant};
}

Rect AffineTransform::apply(const Rect& rect) const noexcept
{
    // All four corners are needed, as a rotation can make any of them the extreme one. A quarter
    // turn takes {0, 0, 10, 20} to about {-20, 0, 20, 10}.
    const Point corners[] = {apply(Point{rect.x, rect.y}), apply(Point{rect.maxX(), rect.y}),
                             apply(Point{rect.x, rect.maxY()}), apply(Point{rect.maxX(), rect.maxY()})};
    double left = corners[0].x, right = left, top = corners[0].y, bottom = top;
    for (const Point& corner : corners) {
        left = std::min(left, corner.x);
        right = std::max(right, corner.x);
        top = std::min(top, corner.y);
        bottom = std::max(bottom, corner.y);
    }
    return {left, top, right - left, bottom - top};
}

}  // namespace platform
