/*
 * Builds outlines on a Qt painter path that copies of a Path share. Each method that changes the
 * outline goes through mutableImpl, which first gives this Path an outline of its own when another
 * copy holds the same one; the reading methods use the shared one directly. PathAccess is the way
 * in and out for code that works with the Qt type.
 */
#include "Platform/UI/Path.h"

#include "Platform/UI/detail/QtBridge.h"

#include <cmath>
#include <numbers>

namespace platform {

struct Path::Impl {
    // Qt starts a path with the odd-even rule, under which overlapping parts would leave holes.
    Impl() { path.setFillRule(Qt::WindingFill); }
    QPainterPath path;
};

Path::Path() : _impl(std::make_shared<Impl>()) {}
Path::~Path() = default;
Path::Path(const Path&) = default;
Path::Path(Path&&) noexcept = default;
Path& Path::operator=(const Path&) = default;
Path& Path::operator=(Path&&) noexcept = default;

// After b = a both hold one Impl, so b.lineTo copies it first and a keeps its outline. A
// moved-from Path has no Impl and starts an empty one here.
Path::Impl& Path::mutableImpl()
{
    if (!_impl) _impl = std::make_shared<Impl>();
    else if (_impl.use_count() > 1) _impl = std::make_shared<Impl>(*_impl);
    return *_impl;
}

Path Path::rect(const Rect& rect)
{
    Path path;
    path.addRect(rect);
    return path;
}

Path Path::ellipse(const Rect& rect)
{
    Path path;
    path.addEllipse(rect);
    return path;
}

Path Path::roundedRect(const Rect& rect, double cornerRadius)
{
    Path path;
    // Half the shorter side is the limit: a 40 by 20 rectangle asked for 15 gets 10, and a
    // negative radius gives square corners.
    const double radius = std::max(0.0, std::min(cornerRadius, std::min(rect.width, rect.height) / 2.0));
    path.mutableImpl().path.addRoundedRect(detail::toQRect(rect), radius, radius);
    return path;
}

void Path::moveTo(Point point)
{
    mutableImpl().path.moveTo(point.x, point.y);
}

void Path::lineTo(Point point)
{
    mutableImpl().path.lineTo(point.x, point.y);
}

void Path::curveTo(Point control1, Point control2, Point end)
{
    mutableImpl().path.cubicTo(control1.x, control1.y, control2.x, control2.y, end.x, end.y);
}

void Path::addArc(Point center, double radius, double startAngle, double endAngle, bool clockwise)
{
    QPainterPath& path = mutableImpl().path;
    // Whole turns are added until the sign fits the direction: from 0 to π/2 clockwise, the sweep
    // π/2 becomes -3π/2. Equal angles stay at 0.
    double sweep = endAngle - startAngle;
    const double turn = 2.0 * std::numbers::pi;
    // "Clockwise" in a y-up space runs towards −y; the angles are kept as the caller gave them.
    if (clockwise) {
        while (sweep > 0.0) sweep -= turn;
    } else {
        while (sweep < 0.0) sweep += turn;
    }
    const QRectF box(center.x - radius, center.y - radius, 2.0 * radius, 2.0 * radius);
    const Point start{center.x + radius * std::cos(startAngle), center.y + radius * std::sin(startAngle)};
    // Without this move an empty path would join the arc to Qt's default position, the origin.
    if (path.elementCount() == 0) path.moveTo(start.x, start.y);
    else path.lineTo(start.x, start.y);
    // Qt measures arc angles in degrees towards −y; ours run towards +y.
    path.arcTo(box, -startAngle * 180.0 / std::numbers::pi, -sweep * 180.0 / std::numbers::pi);
}

void Path::addRect(const Rect& rect)
{
    mutableImpl().path.addRect(detail::toQRect(rect));
}

void Path::addEllipse(const Rect& rect)
{
    mutableImpl().path.addEllipse(detail::toQRect(rect));
}

void Path::closeSubpath()
{
    mutableImpl().path.closeSubpath();
}

Path Path::transformed(const AffineTransform& transform) const
{
    return detail::PathAccess::make(detail::toQTransform(transform).map(_impl->path));
}

bool Path::isEmpty() const noexcept
{
    return _impl->path.isEmpty();
}

Rect Path::bounds() const
{
    return detail::fromQRect(_impl->path.controlPointRect());
}

bool Path::contains(Point point) const
{
    return _impl->path.contains(detail::toQPoint(point));
}

// Unchanged copies share their Impl and compare equal without a walk over the elements.
bool operator==(const Path& a, const Path& b)
{
    return a._impl == b._impl || a._impl->path == b._impl->path;
}

const QPainterPath& detail::PathAccess::qPath(const Path& path)
{
    return path._impl->path;
}

// A path built elsewhere may carry another fill rule, so it is set again here.
Path detail::PathAccess::make(QPainterPath qPath)
{
    Path path;
    qPath.setFillRule(Qt::WindingFill);
    path.mutableImpl().path = std::move(qPath);
    return path;
}

}  // namespace platform
