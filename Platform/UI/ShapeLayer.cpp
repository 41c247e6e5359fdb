/*
 * Draws a path as an optional fill with an optional outline on top, the outline limited to a
 * stretch of the path's length. The setters store a property and request a redraw, and
 * drawInContext reads them all when the layer is painted. Only the outline follows the start and
 * end fractions; the fill takes the whole path.
 */
#include "Platform/UI/ShapeLayer.h"

#include "Platform/UI/Color.h"
#include "Platform/UI/GraphicsContext.h"
#include "Platform/UI/detail/QtBridge.h"

#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace platform {

const ClassInfo& ShapeLayer::staticClassInfo()
{
    static const auto info = ClassInfo::describe<ShapeLayer>("ShapeLayer", Layer::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(ShapeLayer);

void ShapeLayer::setPath(Path path)
{
    if (path == _path) return;
    _path = std::move(path);
    setNeedsDisplay();
}

void ShapeLayer::setFillColor(Ref<Color> color)
{
    _fillColor = std::move(color);
    setNeedsDisplay();
}

void ShapeLayer::setStrokeColor(Ref<Color> color)
{
    _strokeColor = std::move(color);
    setNeedsDisplay();
}

void ShapeLayer::setLineWidth(double width)
{
    if (width == _lineWidth) return;
    _lineWidth = width;
    setNeedsDisplay();
}

void ShapeLayer::setStrokeStart(double fraction)
{
    // Clamped before the comparison, so 1.5 on a layer already at 1 causes no redraw.
    fraction = std::clamp(fraction, 0.0, 1.0);
    if (fraction == _strokeStart) return;
    _strokeStart = fraction;
    setNeedsDisplay();
}

void ShapeLayer::setStrokeEnd(double fraction)
{
    fraction = std::clamp(fraction, 0.0, 1.0);
    if (fraction == _strokeEnd) return;
    _strokeEnd = fraction;
    setNeedsDisplay();
}

namespace {

/// The part of `path` from `start` to `end` (fractions of its length) as a polyline, a point
/// at most every 2 points of length.
Path trimmed(const Path& path, double start, double end)
{
    const QPainterPath& outline = detail::PathAccess::qPath(path);
    const double length = outline.length();
    Path part;
    // Written as a negated test so that a NaN length also gives the empty path.
    if (!(length > 0.0) || end <= start) return part;
    // From 0.25 to 0.75 of a length of 100 makes 25 steps, so 26 points 2 apart; very short
    // stretches still get 2 steps.
    const int steps = std::max(2, static_cast<int>(std::ceil((end - start) * length / 2.0)));
    for (int step = 0; step <= steps; ++step) {
        const double at = (start + (end - start) * step / steps) * length;
        // Qt's percent does not run evenly with length along curves, so the distance is converted
        // first.
        const QPointF point = outline.pointAtPercent(outline.percentAtLength(at));
        if (step == 0) part.moveTo({point.x(), point.y()});
        else part.lineTo({point.x(), point.y()});
    }
    return part;
}

}  // namespace

void ShapeLayer::drawInContext(GraphicsContext& context)
{
    if (_path.isEmpty()) return;
    if (_fillColor) {
        context.setFillColor(*_fillColor);
        context.fillPath(_path);
    }
    if (!_strokeColor || !(_lineWidth > 0.0) || _strokeEnd <= _strokeStart) return;
    context.setStrokeColor(*_strokeColor);
    context.setLineWidth(_lineWidth);
    // An untrimmed outline is stroked from the original path, which keeps its true curves and
    // closed corners.
    context.strokePath(_strokeStart == 0.0 && _strokeEnd == 1.0 ? _path : trimmed(_path, _strokeStart, _strokeEnd));
}

}  // namespace platform
