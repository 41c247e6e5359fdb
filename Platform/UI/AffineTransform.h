#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/UI/Point.h"
#include "Platform/UI/Rect.h"

namespace platform {

/// A 2-D affine map: x' = a·x + c·y + tx, y' = b·x + d·y + ty. Rotations turn positive
/// angles from the x axis towards the y axis (clockwise on screen, where y grows downwards).
struct PLATFORM_API AffineTransform {
    double a = 1.0;
    double b = 0.0;
    double c = 0.0;
    double d = 1.0;
    double tx = 0.0;
    double ty = 0.0;

    static AffineTransform identity() noexcept { return {}; }
    static AffineTransform translation(double dx, double dy) noexcept { return {1.0, 0.0, 0.0, 1.0, dx, dy}; }
    static AffineTransform scale(double sx, double sy) noexcept { return {sx, 0.0, 0.0, sy, 0.0, 0.0}; }
    static AffineTransform rotation(double radians) noexcept;

    bool isIdentity() const noexcept { return *this == AffineTransform{}; }
    /// This map followed by `then`.
    AffineTransform concat(const AffineTransform& then) const noexcept;
    /// The inverse; the identity for a map that cannot be inverted.
    AffineTransform inverted() const noexcept;
    /// First `translation(dx, dy)`, then this map.
    AffineTransform translatedBy(double dx, double dy) const noexcept { return translation(dx, dy).concat(*this); }
    AffineTransform scaledBy(double sx, double sy) const noexcept { return scale(sx, sy).concat(*this); }
    AffineTransform rotatedBy(double radians) const noexcept { return rotation(radians).concat(*this); }

    Point apply(Point point) const noexcept { return {a * point.x + c * point.y + tx, b * point.x + d * point.y + ty}; }
    /// The smallest upright rectangle holding the mapped corners of `rect`.
    Rect apply(const Rect& rect) const noexcept;

    friend bool operator==(const AffineTransform&, const AffineTransform&) = default;
};

}  // namespace platform
