#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Ref.h"
#include "Platform/UI/AffineTransform.h"
#include "Platform/UI/Point.h"
#include "Platform/UI/Rect.h"
#include "Platform/UI/Size.h"

#include <memory>
#include <vector>

namespace platform {

class Color;
class Image;
class Path;

namespace detail {
struct ContextAccess;
}

/// How drawn pixels combine with those already there.
enum class BlendMode : std::uint8_t {
    normal,             ///< source over destination
    copy,               ///< source replaces destination
    clear,              ///< destination becomes transparent
    sourceIn,           ///< source where the destination has coverage
    destinationIn,      ///< destination kept only where the source has coverage
    destinationOut,     ///< destination kept only where the source has none
    multiply,
};

/// How images are resampled when drawn scaled.
enum class InterpolationQuality : std::uint8_t { none, low, high };

/// Where drawing goes: a bitmap with a current transformation, clip, colours, alpha, blend
/// mode, shadow and interpolation, kept on a stack of saved states. Coordinates are in the
/// context's user space. A bitmap context starts with its origin at the bottom-left corner and
/// y upwards, one unit a pixel; the context a view draws in starts with the origin at the
/// top-left of the view's bounds, y downwards, one unit a point. Owned by whoever made it;
/// one thread at a time (text needs the main thread).
class PLATFORM_API GraphicsContext {
public:
    enum class Format : std::uint8_t {
        argbPremultiplied,  ///< 32 bits a pixel, memory order blue, green, red, alpha
        alphaOnly,          ///< 8 bits of coverage a pixel
    };

    /// A bitmap context of `pixelWidth` × `pixelHeight` pixels (truncated), cleared to
    /// transparent. Null for a side of zero or less; null with one log line for a side that is
    /// not finite or above the largest image side, or when the memory cannot be had.
    static std::unique_ptr<GraphicsContext> makeBitmap(double pixelWidth, double pixelHeight,
                                                       Format format = Format::argbPremultiplied);
    ~GraphicsContext();
    GraphicsContext(const GraphicsContext&) = delete;
    GraphicsContext& operator=(const GraphicsContext&) = delete;

    int pixelWidth() const noexcept;
    int pixelHeight() const noexcept;
    Format format() const noexcept;
    /// The pixels drawn so far, as an image at `scale` (alpha-only for an alpha-only context).
    Ref<Image> makeImage(double scale = 1.0) const;
    /// The bytes of one row of the bitmap (4 a pixel, or 1 for alpha-only).
    std::vector<std::uint8_t> rowBytes(int y) const;
    /// Replaces one row of the bitmap; a row of the wrong length is ignored.
    void setRowBytes(int y, const std::vector<std::uint8_t>& bytes);

    void saveState();
    void restoreState();

    void translate(double dx, double dy);
    void scale(double sx, double sy);
    void rotate(double radians);
    void concat(const AffineTransform& transform);
    /// User space to the bitmap's pixels (origin top-left, y downwards).
    AffineTransform currentTransform() const;

    void setFillColor(const Color& color);
    void setStrokeColor(const Color& color);
    void setLineWidth(double width);
    void setRoundLineCaps(bool round);
    /// Multiplies everything drawn from now on.
    void setAlpha(double alpha);
    void setBlendMode(BlendMode mode);
    void setInterpolationQuality(InterpolationQuality quality);
    /// A shadow under everything drawn from now on: `offset` in the context's starting
    /// orientation, blurred by `blur` points; a null colour switches it off.
    void setShadow(Size offset, double blur, const Color* color);

    /// Makes the pixels of `rect` transparent, whatever the blend mode.
    void clearRect(const Rect& rect);
    void fillRect(const Rect& rect);
    void fillPath(const Path& path);
    void strokePath(const Path& path);
    void fillEllipse(const Rect& rect);
    /// Draws `image` stretched into `rect` with its top row at the rectangle's largest y, as
    /// upright images come out in a space whose y runs upwards.
    void drawImage(const Image& image, const Rect& rect);
    /// Draws `image` into `rect` with its top row at the rectangle's smallest y (upright where y
    /// runs downwards, as in a view); a resizable image keeps its caps.
    void drawImageInRect(const Image& image, const Rect& rect);
    /// Fills the clip with a gradient along the line from `start` to `end`; `locations` (0 to
    /// 1) pair with `colors`, spread evenly when empty.
    void drawLinearGradient(const std::vector<Ref<Color>>& colors, const std::vector<double>& locations, Point start,
                            Point end);
    /// Fills the clip with a gradient from the circle around `center` outwards to `radius`.
    void drawRadialGradient(const std::vector<Ref<Color>>& colors, const std::vector<double>& locations,
                            Point center, double radius);

    void clipToRect(const Rect& rect);
    void clipToPath(const Path& path);
    /// Limits drawing to where `mask` lets it through, the mask stretched over `rect`: an
    /// image mask by its samples, any other image by its alpha.
    void clipToMask(const Rect& rect, const Image& mask);

private:
    friend struct detail::ContextAccess;
    struct Impl;
    explicit GraphicsContext(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> _impl;
};

}  // namespace platform
