#pragma once

#include "Platform/Foundation/Ref.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/Rect.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {
class GraphicsContext;
}

/// Draws one skin's pictures from their file names: what a file shows (a button and its
/// symbol, a knob, a track, a platter, a background) and in which state follows from its
/// name, the colours from the skin's palette. Any thread.
class SkinPainter {
public:
    struct Palette {
        platform::Ref<platform::Color> accent;   ///< active buttons, lights, logos
        platform::Ref<platform::Color> base;     ///< backgrounds
        platform::Ref<platform::Color> raised;   ///< button faces, knobs

        static Palette fromARGB(std::uint32_t accent, std::uint32_t base, std::uint32_t raised);
    };

    explicit SkinPainter(Palette palette) : _palette(std::move(palette)) {}

    /// The picture of `file` ("button-play-active.png") at `scale` pixels a point.
    platform::Ref<platform::Image> draw(const std::string& file, double scale) const;
    /// The skin's icon as the program's icon in the desktop's icon themes: `pixels` wide and high.
    platform::Ref<platform::Image> drawApplicationIcon(int pixels) const;

private:
    /// The state a file name marks (0, 1 pressed, 2 disabled, 4 active, 5 active and pressed)
    /// and the name without the mark, the tall-phone mark and the extension.
    static std::uint64_t splitState(std::string& name);
    static platform::Size sizeFor(std::string_view name);
    /// `name` in `state`, `size` points drawn `scale` pixels a point onto `pixels`.
    platform::Ref<platform::Image> drawSized(std::string_view name, std::uint64_t state, platform::Size size, double scale,
                                             platform::Size pixels) const;
    void paint(platform::GraphicsContext& context, std::string_view name, std::uint64_t state, platform::Size size) const;
    void paintButton(platform::GraphicsContext& context, std::string_view name, std::uint64_t state, const platform::Rect& box) const;
    /// A mapping row's picture of its control type: a pad, a fader or a knob, dark on a light row.
    void paintControlType(platform::GraphicsContext& context, std::string_view type, platform::Size size) const;
    void paintSymbol(platform::GraphicsContext& context, std::string_view name, const platform::Rect& box,
                     const platform::Color& ink) const;

    Palette _palette;
};
