#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Object.h"

#include <cstdint>

namespace platform {

/// An immutable colour: red, green, blue and alpha from 0 to 1 (device RGB, not
/// premultiplied), made from RGB, hue-saturation-brightness or a grey level. Shared by whoever
/// holds it; any thread.
class PLATFORM_API Color final : public Object {
    QB_OBJECT(Color)
public:
    /// Opaque black.
    Color() = default;
    Color(double red, double green, double blue, double alpha);

    static Ref<Color> rgb(double red, double green, double blue, double alpha = 1.0);
    /// Hue from 0 to 1 (a full turn), saturation, brightness and alpha from 0 to 1.
    static Ref<Color> hsb(double hue, double saturation, double brightness, double alpha = 1.0);
    /// A grey of `white` (0 black, 1 white).
    static Ref<Color> white(double white, double alpha = 1.0);
    /// From 0xAARRGGBB.
    static Ref<Color> fromARGB(std::uint32_t argb);

    static Ref<Color> blackColor();
    static Ref<Color> whiteColor();
    static Ref<Color> clearColor();

    double red() const noexcept { return _red; }
    double green() const noexcept { return _green; }
    double blue() const noexcept { return _blue; }
    double alpha() const noexcept { return _alpha; }
    /// The same colour with another alpha.
    Ref<Color> withAlpha(double alpha) const;
    /// 0xAARRGGBB, each component rounded to 8 bits.
    std::uint32_t argb() const noexcept;
    /// The colour `fraction` of the way from `from` to `to`, component by component.
    static Ref<Color> interpolate(const Color& from, const Color& to, double fraction);

    std::string description() const override;
    bool isEqual(const Object& other) const override;
    std::size_t hash() const override;

private:
    double _red = 0.0;
    double _green = 0.0;
    double _blue = 0.0;
    double _alpha = 1.0;
};

}  // namespace platform
