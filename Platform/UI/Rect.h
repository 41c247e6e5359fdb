#pragma once
#include "Platform/UI/EdgeInsets.h"
#include "Platform/UI/Point.h"
#include "Platform/UI/Size.h"

#include <algorithm>
#include <cmath>

namespace platform {

/// A rectangle in points: origin and size, as the view tree lays views out. A rectangle with
/// a width or height of zero or less is empty.
struct Rect {
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;

    static Rect from(Point origin, Size size) noexcept { return {origin.x, origin.y, size.width, size.height}; }

    Point origin() const noexcept { return {x, y}; }
    Size size() const noexcept { return {width, height}; }
    double minX() const noexcept { return x; }
    double midX() const noexcept { return x + width / 2.0; }
    double maxX() const noexcept { return x + width; }
    double minY() const noexcept { return y; }
    double midY() const noexcept { return y + height / 2.0; }
    double maxY() const noexcept { return y + height; }
    Point center() const noexcept { return {midX(), midY()}; }
    bool isEmpty() const noexcept { return !(width > 0.0) || !(height > 0.0); }

    /// Whether `point` lies inside: the left and top edges count, the right and bottom do not.
    bool contains(Point point) const noexcept
    {
        return point.x >= x && point.x < maxX() && point.y >= y && point.y < maxY();
    }
    bool intersects(const Rect& other) const noexcept { return !intersection(other).isEmpty(); }
    /// The common part; empty (at the origin) when there is none.
    Rect intersection(const Rect& other) const noexcept
    {
        const double left = std::max(x, other.x), top = std::max(y, other.y);
        const double right = std::min(maxX(), other.maxX()), bottom = std::min(maxY(), other.maxY());
        if (!(right > left) || !(bottom > top)) return {};
        return {left, top, right - left, bottom - top};
    }
    /// The smallest rectangle holding both; an empty rectangle adds nothing.
    Rect united(const Rect& other) const noexcept
    {
        if (isEmpty()) return other;
        if (other.isEmpty()) return *this;
        const double left = std::min(x, other.x), top = std::min(y, other.y);
        return {left, top, std::max(maxX(), other.maxX()) - left, std::max(maxY(), other.maxY()) - top};
    }
    /// Shrunk by `dx` on the left and right and `dy` at the top and bottom (grown when negative).
    Rect insetBy(double dx, double dy) const noexcept { return {x + dx, y + dy, width - 2.0 * dx, height - 2.0 * dy}; }
    Rect inset(const EdgeInsets& insets) const noexcept
    {
        return {x + insets.left, y + insets.top, width - insets.left - insets.right, height - insets.top - insets.bottom};
    }
    Rect offsetBy(double dx, double dy) const noexcept { return {x + dx, y + dy, width, height}; }
    /// Grown outward to whole points.
    Rect integral() const noexcept
    {
        if (isEmpty()) return {std::floor(x), std::floor(y), 0.0, 0.0};
        const double left = std::floor(x), top = std::floor(y);
        return {left, top, std::ceil(maxX()) - left, std::ceil(maxY()) - top};
    }

    friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace platform
