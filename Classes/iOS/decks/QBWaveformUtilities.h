#pragma once
#include "Classes/core/QBTimeRange.h"
#include "Classes/core/RgbF.h"
#include "Classes/iOS/decks/QBGLTexture.h"

#include "Platform/UI/Rect.h"
#include "Platform/UI/Size.h"

#include <cstdint>

namespace platform {
class GraphicsContext;
}

/// The GL drawing of the waveform renderers: coloured rectangles, time regions as bands with a
/// fading gradient, cue marks, textured quads with a colour, and the upload of a drawn cache
/// into a texture. Coordinates are framebuffer pixels, y upwards; times are seconds of song
/// time mapped onto a rectangle through a song range. Class operations only; main thread,
/// with the drawing view's context current.
class QBWaveformUtilities {
public:
    QBWaveformUtilities() = delete;

    /// The GL blend factors the textured quads take.
    static constexpr std::uint32_t kSourceAlpha = 0x0302;
    static constexpr std::uint32_t kOne = 1;

    /// An untextured quad of `color`; the blend function is the caller's; the current colour
    /// is white afterwards.
    static void drawRectWithRGBColor(const platform::Rect& rect, const RgbF& color);
    /// With a border: the rectangle in black at the colour's alpha, then inset by one pixel in
    /// the colour; without: the rectangle in the colour.
    static void drawRectWithColorDrawingBlackBorder(const platform::Rect& rect, const RgbF& color, bool border);
    /// The time `region` as a band over the part of `rect` it covers in `songRange`; faded, it
    /// is strongest at its left edge.
    static void drawLoopRegion(QBTimeRange region, const RgbF& color, QBTimeRange songRange, const platform::Rect& rect,
                               bool fading);
    /// One cue mark at time `cue` (nothing unless it lies in the range and is above 0): the
    /// texture centred on it when `cueImage` has one, else a box of `cueSize` (doubled on a
    /// high-resolution screen) hanging from the rectangle's top edge.
    static void drawCuepoint(float cue, const QBGLTexture& cueImage, const RgbF& color, QBTimeRange songRange,
                             const platform::Rect& rect, platform::Size cueSize, bool border, bool isRetina);
    /// The part `from` (texture coordinates) of texture `name` into `rect`, tinted by `color`,
    /// blended with `sourceFactor` and one minus source alpha.
    static void drawTexture(std::uint32_t name, const platform::Rect& rect, const platform::Rect& from, const RgbF& color,
                            std::uint32_t sourceFactor = kSourceAlpha);
    /// The whole texture `name` (its part `extent`) stretched from x = `start` over `width`,
    /// at the rectangle's height, and cut to the rectangle's width (the texture's part with it).
    static void drawTextureStretchedAndCut(std::uint32_t name, double start, double width, const platform::Rect& rect,
                                           platform::Size extent, const RgbF& color);
    /// Fills texture `name` with what `context` has drawn (linear filters, clamped to the
    /// edges, at its own size); answers the part of the texture it covers ((1, 1) unless the
    /// GL needed power-of-two sides).
    static platform::Size uploadCacheToGLTexture(std::uint32_t name, const platform::GraphicsContext& context);
    /// Where time `time` of `songRange` lies across `rect`, in float as the marks are placed.
    static float xForTime(double time, QBTimeRange songRange, const platform::Rect& rect);
};
