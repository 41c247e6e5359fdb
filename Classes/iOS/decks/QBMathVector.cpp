/*
 * Does the arithmetic of four-float vectors and of plane points. The operations on a vector change
 * it in place, while the static ones return new values and leave their arguments alone. Lengths,
 * distances and the cross product use x, y and z, but both dot products include w, so spatial
 * callers pass vectors made with w = 0. The plane functions compute in double, and those that
 * return a float narrow only the result, except the angle, which is worked out in float.
 */
#include "Classes/iOS/decks/QBMathVector.h"

#include <cmath>
#include <limits>
#include <numbers>

float QBMathVector::valueAtIndex(int index) const noexcept
{
    switch (index) {
    case 0: return m_x;
    case 1: return m_y;
    case 2: return m_z;
    case 3: return m_w;
    default: return 0.0f;
    }
}

void QBMathVector::setValueAtIndex(float value, int index) noexcept
{
    switch (index) {
    case 0: m_x = value; break;
    case 1: m_y = value; break;
    case 2: m_z = value; break;
    case 3: m_w = value; break;
    default: break;
    }
}

void QBMathVector::normalizeVector() noexcept
{
    const float length = std::sqrt(m_x * m_x + m_y * m_y + m_z * m_z);
    // Written as a negation so that a NaN length returns here too, as a zero length does, and the
    // components stay as they were.
    if (!(length > 0.0f)) return;
    m_x /= length;
    m_y /= length;
    m_z /= length;
}

void QBMathVector::computePerspectiveDivision() noexcept
{
    // w is kept after the division, so a second call would divide again.
    if (m_w == 0.0f) return;
    m_x /= m_w;
    m_y /= m_w;
    m_z /= m_w;
}

void QBMathVector::multiplyByScalar(float factor) noexcept
{
    m_x *= factor;
    m_y *= factor;
    m_z *= factor;
    m_w *= factor;
}

QBMathVector QBMathVector::computeAdditionOfVector1Vector2(const QBMathVector& a, const QBMathVector& b) noexcept
{
    return {a.m_x + b.m_x, a.m_y + b.m_y, a.m_z + b.m_z, a.m_w + b.m_w};
}

QBMathVector QBMathVector::computeSubstractOfVector1Vector2(const QBMathVector& a, const QBMathVector& b) noexcept
{
    return {a.m_x - b.m_x, a.m_y - b.m_y, a.m_z - b.m_z, a.m_w - b.m_w};
}

QBMathVector QBMathVector::computeComponentMultiplicationOfVector1Vector2(const QBMathVector& a, const QBMathVector& b) noexcept
{
    return {a.m_x * b.m_x, a.m_y * b.m_y, a.m_z * b.m_z, a.m_w * b.m_w};
}

QBMathVector QBMathVector::computeCrossProductOfVector1Vector2(const QBMathVector& a, const QBMathVector& b) noexcept
{
    // The order sets the sign: x axis × y axis gives (0, 0, 1), and the reverse gives (0, 0, -1).
    return {a.m_y * b.m_z - a.m_z * b.m_y, a.m_z * b.m_x - a.m_x * b.m_z, a.m_x * b.m_y - a.m_y * b.m_x, 0.0f};
}

float QBMathVector::computeDotProductOfVector1Vector2(const QBMathVector& a, const QBMathVector& b) noexcept
{
    return a.m_x * b.m_x + a.m_y * b.m_y + a.m_z * b.m_z + a.m_w * b.m_w;
}

float QBMathVector::compute3DDotProductOfVector1Vector2(const QBMathVector& a, const QBMathVector& b) noexcept
{
    return computeDotProductOfVector1Vector2(a, b);
}

float QBMathVector::compute3DDistanceOfPoint1ToPoint2(const QBMathVector& a, const QBMathVector& b) noexcept
{
    const float dx = a.m_x - b.m_x, dy = a.m_y - b.m_y, dz = a.m_z - b.m_z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

float QBMathVector::compute3DDistanceOfPointToLineFromPointTo(const QBMathVector& point, const QBMathVector& from,
                                                              const QBMathVector& to) noexcept
{
    QBMathVector direction(to.m_x - from.m_x, to.m_y - from.m_y, to.m_z - from.m_z);
    // At unit length, the dot product below is directly a distance along the line. If `from`
    // equals `to` the direction stays zero, the foot is `from`, and the result is the distance to
    // that point.
    direction.normalizeVector();
    const QBMathVector offset(point.m_x - from.m_x, point.m_y - from.m_y, point.m_z - from.m_z);
    const float along = compute3DDotProductOfVector1Vector2(offset, direction);
    // The foot may lie beyond either end, since the line is not cut to the segment: from (0, 0, 0)
    // to (2, 0, 0), the point (5, 3, 0) has its foot at (5, 0, 0) and distance 3.
    const QBMathVector foot(from.m_x + direction.m_x * along, from.m_y + direction.m_y * along,
                            from.m_z + direction.m_z * along);
    return compute3DDistanceOfPoint1ToPoint2(point, foot);
}

float QBMathVector::compute2DDistanceOfPointToPoint(platform::Point a, platform::Point b) noexcept
{
    return static_cast<float>(std::hypot(a.x - b.x, a.y - b.y));
}

float QBMathVector::compute2DEuclideanDistanceOfPoint1Point2(platform::Point a, platform::Point b) noexcept
{
    return compute2DDistanceOfPointToPoint(a, b);
}

float QBMathVector::compute2DDotProductOfPointAndP2(platform::Point a, platform::Point b) noexcept
{
    return static_cast<float>(a.x * b.x + a.y * b.y);
}

platform::Point QBMathVector::normalize2DPoint(platform::Point point) noexcept
{
    const double length = std::hypot(point.x, point.y);
    if (!(length > 0.0)) return point;
    return {point.x / length, point.y / length};
}

platform::Point QBMathVector::multiplyPointByScalar(platform::Point point, float factor) noexcept
{
    return {point.x * factor, point.y * factor};
}

int QBMathVector::computeSideOf2DPointRelativeToLineFromPointToPoint(platform::Point point, platform::Point from,
                                                                     platform::Point to) noexcept
{
    // For the line from (0, 0) to (1, 0), the point (0, 1) gives 1 and (0, -1) gives -1. The test
    // against zero is exact, so a point very near the line can still get a side.
    const double cross = (to.x - from.x) * (point.y - from.y) - (to.y - from.y) * (point.x - from.x);
    return cross > 0.0 ? 1 : (cross < 0.0 ? -1 : 0);
}

platform::Point QBMathVector::computeIntersectionOfLine1FromToToLine2FromTo(platform::Point a1, platform::Point a2,
                                                                           platform::Point b1, platform::Point b2) noexcept
{
    const double infinity = std::numeric_limits<double>::infinity();
    // A vertical line has no finite slope, so these cases are taken out before any division by a
    // difference in x.
    const bool aVertical = a1.x == a2.x, bVertical = b1.x == b2.x;
    if (aVertical && bVertical) return {infinity, infinity};
    if (aVertical) {
        const double slope = (b2.y - b1.y) / (b2.x - b1.x);
        // The other line is evaluated at the vertical line's x: with a at x = 3 and b through (0,
        // 0) and (1, 2), the result is (3, 6).
        return {a1.x, b1.y + slope * (a1.x - b1.x)};
    }
    if (bVertical) {
        const double slope = (a2.y - a1.y) / (a2.x - a1.x);
        return {b1.x, a1.y + slope * (b1.x - a1.x)};
    }
    const double slopeA = (a2.y - a1.y) / (a2.x - a1.x);
    const double slopeB = (b2.y - b1.y) / (b2.x - b1.x);
    const double offsetA = a1.y - slopeA * a1.x;
    const double offsetB = b1.y - slopeB * b1.x;
    // Has to precede the division by the slope difference. Identical lines end here as well;
    // slopes that differ only slightly give a finite point that may be far away.
    if (slopeA == slopeB) return {infinity, infinity};
    // For y = x and y = -x + 2 this is (2 - 0) / (1 + 1) = 1, so the lines cross at (1, 1).
    const double x = (offsetB - offsetA) / (slopeA - slopeB);
    return {x, slopeA * x + offsetA};
}

float QBMathVector::convertPointToAngleInDegreesRelativeToCenter(platform::Point point, platform::Point center) noexcept
{
    const auto dx = static_cast<float>(point.x - center.x);
    const auto dy = static_cast<float>(point.y - center.y);
    if (dy == 0.0f) return dx > 0.0f ? 0.0f : 180.0f;
    if (dx == 0.0f) return dy > 0.0f ? 90.0f : 270.0f;
    float angle = std::atan(dy / dx) * 180.0f / std::numbers::pi_v<float>;
    // The arctangent cannot tell opposite quadrants apart, so points left of the centre are turned
    // by 180: (-1, 1) gives -45, then 135.
    if (dx < 0.0f) angle += 180.0f;
    if (angle < 0.0f) angle += 360.0f;
    return angle;
}
