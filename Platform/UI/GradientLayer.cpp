/*
 * Holds a gradient's settings and turns them into one gradient call when the layer draws. The
 * setters open a change notice for their key, store the value and mark the layer for redisplay.
 * The described properties reach the same fields; colours and locations pass through value arrays,
 * whose setters convert and then call the ordinary setters, so both routes notify alike.
 */
#include "Platform/UI/GradientLayer.h"

#include "Platform/UI/Color.h"
#include "Platform/UI/GraphicsContext.h"

#include <cmath>

namespace platform {

const ClassInfo& GradientLayer::staticClassInfo()
{
    static const auto info =
        ClassInfo::describe<GradientLayer>("GradientLayer", Layer::staticClassInfo())
            .property(kColors, &GradientLayer::colorValues, &GradientLayer::setColorValues)
            .property(kLocations, &GradientLayer::locationValues, &GradientLayer::setLocationValues)
            .property(kStartPoint, &GradientLayer::startPoint, &GradientLayer::setStartPoint)
            .property(kEndPoint, &GradientLayer::endPoint, &GradientLayer::setEndPoint)
            .property(kType, &GradientLayer::type, &GradientLayer::setType);
    return info;
}

QB_REGISTER_CLASS(GradientLayer);

void GradientLayer::setColors(std::vector<Ref<Color>> colors)
{
    // A local object, so the notice spans the assignment and ends when the setter returns.
    const ChangeNotice notice(*this, kColors);
    _colors = std::move(colors);
    setNeedsDisplay();
}

void GradientLayer::setLocations(std::vector<double> locations)
{
    const ChangeNotice notice(*this, kLocations);
    _locations = std::move(locations);
    setNeedsDisplay();
}

void GradientLayer::setStartPoint(Point point)
{
    const ChangeNotice notice(*this, kStartPoint);
    _startPoint = point;
    setNeedsDisplay();
}

void GradientLayer::setEndPoint(Point point)
{
    const ChangeNotice notice(*this, kEndPoint);
    _endPoint = point;
    setNeedsDisplay();
}

void GradientLayer::setType(std::string type)
{
    const ChangeNotice notice(*this, kType);
    _type = std::move(type);
    setNeedsDisplay();
}

ValueArray GradientLayer::colorValues() const
{
    return ValueArray(_colors.begin(), _colors.end());
}

void GradientLayer::setColorValues(ValueArray values)
{
    std::vector<Ref<Color>> colors;
    // Values that yield no colour are left out, so the colours after them move up an index.
    for (const Value& value : values)
        if (Color* color = value.as<Color>()) colors.push_back(retained(color));
    setColors(std::move(colors));
}

ValueArray GradientLayer::locationValues() const
{
    return ValueArray(_locations.begin(), _locations.end());
}

void GradientLayer::setLocationValues(ValueArray values)
{
    std::vector<double> locations;
    for (const Value& value : values) locations.push_back(value.toDouble());
    setLocations(std::move(locations));
}

void GradientLayer::drawInContext(GraphicsContext& context)
{
    const Rect box = bounds();
    // Fractions become points in the layer's bounds: in a box of 200 by 100 at the origin, (0.5,
    // 0) becomes (100, 0) and (0.5, 1) becomes (100, 100).
    const Point start{box.x + _startPoint.x * box.width, box.y + _startPoint.y * box.height};
    const Point end{box.x + _endPoint.x * box.width, box.y + _endPoint.y * box.height};
    // The radius is the distance between the two points, 100 in that box. Any type other than
    // radial is drawn along the line.
    if (_type == kRadial) {
        context.drawRadialGradient(_colors, _locations, start, std::hypot(end.x - start.x, end.y - start.y));
    } else {
        context.drawLinearGradient(_colors, _locations, start, end);
    }
}

}  // namespace platform
