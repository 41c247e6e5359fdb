/*
 * Builds colours through one path: the factories, the copy with another alpha and the
 * interpolation all go through rgb() to the constructor, which clamps each component to 0 to 1.
 * The 8-bit packing relies on that range. Equality compares the full doubles, while the hash uses
 * the packed value.
 */
#include "Platform/UI/Color.h"

#include "Platform/Foundation/Log.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace platform {

namespace {

double unit(double component) noexcept
{
    return std::isfinite(component) ? std::clamp(component, 0.0, 1.0) : 0.0;
}

// Needs a component already in 0 to 1, since argb() shifts the result without masking it. Halves
// round up: 0.5 gives 127.5, hence 128.
std::uint32_t byte(double component) noexcept
{
    return static_cast<std::uint32_t>(std::lround(component * 255.0));
}

}  // namespace

const ClassInfo& Color::staticClassInfo()
{
    static const auto info = ClassInfo::describe<Color>("Color", Object::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(Color);

Color::Color(double red, double green, double blue, double alpha)
    : _red(unit(red)), _green(unit(green)), _blue(unit(blue)), _alpha(unit(alpha))
{
}

Ref<Color> Color::rgb(double red, double green, double blue, double alpha)
{
    return make<Color>(red, green, blue, alpha);
}

Ref<Color> Color::hsb(double hue, double saturation, double brightness, double alpha)
{
    // Wraps the hue into one turn: 1.25 and -0.75 both become 0.25.
    hue = std::isfinite(hue) ? hue - std::floor(hue) : 0.0;
    saturation = unit(saturation);
    brightness = unit(brightness);
    const double sector = hue * 6.0;
    // A tiny negative hue can round to exactly 1.0 after wrapping, making the sector 6; the
    // remainder brings it back to 0. Hue 0.25 at full saturation and brightness gives sector 1.5,
    // index 1, fraction 0.5 and q 0.5, so the result is (0.5, 1, 0).
    const int index = static_cast<int>(sector) % 6;
    const double fraction = sector - std::floor(sector);
    const double p = brightness * (1.0 - saturation);
    const double q = brightness * (1.0 - saturation * fraction);
    const double t = brightness * (1.0 - saturation * (1.0 - fraction));
    switch (index) {
    case 0: return rgb(brightness, t, p, alpha);
    case 1: return rgb(q, brightness, p, alpha);
    case 2: return rgb(p, brightness, t, alpha);
    case 3: return rgb(p, q, brightness, alpha);
    case 4: return rgb(t, p, brightness, alpha);
    default: return rgb(brightness, p, q, alpha);
    }
}

Ref<Color> Color::white(double white, double alpha)
{
    return rgb(white, white, white, alpha);
}

Ref<Color> Color::fromARGB(std::uint32_t argb)
{
    return rgb(((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0,
               ((argb >> 24) & 0xFF) / 255.0);
}

Ref<Color> Color::blackColor()
{
    static const Ref<Color> black = white(0.0);
    return black;
}

Ref<Color> Color::whiteColor()
{
    static const Ref<Color> color = white(1.0);
    return color;
}

Ref<Color> Color::clearColor()
{
    static const Ref<Color> clear = white(0.0, 0.0);
    return clear;
}

Ref<Color> Color::withAlpha(double alpha) const
{
    return rgb(_red, _green, _blue, alpha);
}

std::uint32_t Color::argb() const noexcept
{
    return byte(_alpha) << 24 | byte(_red) << 16 | byte(_green) << 8 | byte(_blue);
}

Ref<Color> Color::interpolate(const Color& from, const Color& to, double fraction)
{
    // A fraction outside 0 to 1 extrapolates, and the constructor then clamps the result.
    const auto mix = [fraction](double a, double b) { return a + (b - a) * fraction; };
    return rgb(mix(from._red, to._red), mix(from._green, to._green), mix(from._blue, to._blue),
               mix(from._alpha, to._alpha));
}

std::string Color::description() const
{
    return format("<Color: %.3f %.3f %.3f %.3f>", _red, _green, _blue, _alpha);
}

bool Color::isEqual(const Object& other) const
{
    const auto* color = dynamic_cast<const Color*>(&other);
    return color && color->_red == _red && color->_green == _green && color->_blue == _blue && color->_alpha == _alpha;
}

std::size_t Color::hash() const
{
    // Equal colours pack alike, so they hash alike; unequal ones closer than an 8-bit step may
    // share a hash.
    return std::hash<std::uint32_t>{}(argb());
}

}  // namespace platform
