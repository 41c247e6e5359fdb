/*
 * Turns points around a centre into angles in degrees and back, and tests whether a point lies in
 * a circle.
 */
#include "Classes/iOS/decks/QBMathUtilities.h"

#include <cmath>
#include <numbers>

double QBMathUtilities::convertPointToAngleInDegreesRelativeToCenter(platform::Point point, platform::Point center)
{
    const double dx = point.x - center.x;
    const double dy = point.y - center.y;
    // Settled before the division; the centre itself falls here and gives 180.
    if (dy == 0.0) return dx > 0.0 ? 0.0 : 180.0;
    if (dx == 0.0) return dy > 0.0 ? 90.0 : 270.0;
    double angle = std::atan(dy / dx) * 180.0 / std::numbers::pi;
    // The arctangent covers only -90 to 90, so the left half is turned by 180: (-1, -1) gives 45,
    // then 225. At the upper right, (1, -1) gives -45, then 315.
    if (dx < 0.0) angle += 180.0;
    if (angle < 0.0) angle += 360.0;
    return angle;
}

bool QBMathUtilities::isPointInCircleWithCenterAndRadius(platform::Point point, platform::Point center, double radius)
{
    return radius >= std::hypot(point.x - center.x, point.y - center.y);
}

double QBMathUtilities::angleInDegToRad(double degrees)
{
    return degrees * std::numbers::pi / 180.0;
}

platform::Point QBMathUtilities::convertToPointFromAngleRadiusAndRelativeToCenter(double degrees, double radius,
                                                                                 platform::Point center)
{
    const auto radians = static_cast<float>(angleInDegToRad(degrees));
    return {center.x + std::cos(radians) * radius, center.y + std::sin(radians) * radius};
}
