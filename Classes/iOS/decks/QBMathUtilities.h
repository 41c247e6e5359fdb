#pragma once
#include "Platform/UI/Point.h"

/// The plane geometry of the turntable view and of touch scratching: the angle of a point
/// around a centre and whether a point lies in a circle. Angles are degrees; in view
/// coordinates (y downwards) they grow clockwise on screen from the right of the centre.
/// Class operations only; any thread.
class QBMathUtilities {
public:
    QBMathUtilities() = delete;

    /// The angle of `point` around `center`, from 0 to below 360 (180 for the centre itself).
    static double convertPointToAngleInDegreesRelativeToCenter(platform::Point point, platform::Point center);
    /// Whether `point` lies within `radius` of `center`; the rim counts as inside.
    static bool isPointInCircleWithCenterAndRadius(platform::Point point, platform::Point center, double radius);
    static double angleInDegToRad(double degrees);
    /// The point `radius` away from `center` at `degrees` (sine and cosine in float).
    static platform::Point convertToPointFromAngleRadiusAndRelativeToCenter(double degrees, double radius,
                                                                           platform::Point center);
};
