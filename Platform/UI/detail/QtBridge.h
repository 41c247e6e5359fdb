#pragma once
// Inside the platform layer only: the Qt objects behind the public UI types. Never included
// from a public header.
#include "Platform/UI/AffineTransform.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/Path.h"
#include "Platform/UI/detail/TurnInvariantBand.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include <QColor>
#include <QSize>
#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QRectF>
#include <QTransform>

namespace platform::detail {

/// How a drawing wants an image's pixels: turned by the signs of a quarter-turn or mirroring
/// matrix, resampled to a size in pixels, smoothly or not. Placed off whole pixels, the
/// picture lies at `phase` within the first pixel and covers `extent` device pixels: the
/// variant holds it resampled there, its edges' partial pixels too, as drawing it at that
/// place would.
struct ImageVariant {
    std::array<std::int8_t, 4> orientation{1, 0, 0, 1};
    QSize size;
    bool smooth = false;
    double phaseX = 0.0, phaseY = 0.0;
    double extentWidth = 0.0, extentHeight = 0.0;
    /// A ring of a round picture only (device radii; an outer one below zero: to the edge);
    /// both zero for the whole picture.
    double ringInner = 0.0, ringOuter = 0.0;
    /// A picture turned by no quarter turn: the transform from its pixels' place to the kept
    /// picture's (m11, m12, m21, m22, dx, dy); all zero for an upright one.
    std::array<double, 6> turn{};

    friend bool operator==(const ImageVariant&, const ImageVariant&) = default;
};

struct ImageAccess {
    static const QImage& qImage(const Image& image);
    /// The image's pixels as a drawing asks for them (`variant` names the turn and the size),
    /// made by `make` and kept with the image once the same variant was asked for twice in a
    /// row: a picture drawn the same way frame after frame is turned and resampled once.
    static QImage variant(const Image& image, const ImageVariant& variant, const std::function<QImage()>& make);
    /// The variant when it is kept or was the one asked for just before (then made by `make`
    /// and kept); otherwise null, and the ask is noted. For a variant that costs as much to
    /// make as drawing without it: a picture drawn at one place once makes nothing.
    static QImage keptVariant(const Image& image, const ImageVariant& variant, const std::function<QImage()>& make);
    /// Whether every pixel that is not fully transparent lies within a pixel of the disc
    /// inscribed in the square picture (its smoothed edge); false for a picture that is not
    /// square. Measured once.
    static bool liesWithinInscribedDisc(const Image& image);
    /// Whether every pixel of the picture is fully opaque. Measured once.
    static bool isOpaque(const Image& image);
    /// The ring of the square, round picture that looks the same at every turn, in its pixels;
    /// none for other pictures. Measured once.
    static std::optional<TurnInvariantBand> turnInvariantBand(const Image& image);
    /// An image over `pixels` (taken as it is, its device pixel ratio the scale).
    static Ref<Image> make(QImage pixels, bool isMask = false);
};

struct PathAccess {
    static const QPainterPath& qPath(const Path& path);
    static Path make(QPainterPath path);
};

inline QColor toQColor(const Color& color)
{
    return QColor::fromRgbF(static_cast<float>(color.red()), static_cast<float>(color.green()),
                            static_cast<float>(color.blue()), static_cast<float>(color.alpha()));
}

inline QRectF toQRect(const Rect& rect) { return {rect.x, rect.y, rect.width, rect.height}; }
inline Rect fromQRect(const QRectF& rect) { return {rect.x(), rect.y(), rect.width(), rect.height()}; }
inline QPointF toQPoint(Point point) { return {point.x, point.y}; }

inline QTransform toQTransform(const AffineTransform& t) { return {t.a, t.b, t.c, t.d, t.tx, t.ty}; }
inline AffineTransform fromQTransform(const QTransform& t) { return {t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy()}; }

QFont toQFont(const Font& font);

}  // namespace platform::detail
