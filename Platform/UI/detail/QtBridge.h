#pragma once
// Inside the platform layer only: the Qt objects behind the public UI types. Never included
// from a public header.
#include "Platform/UI/AffineTransform.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/Path.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QRectF>
#include <QTransform>

namespace platform::detail {

struct ImageAccess {
    static const QImage& qImage(const Image& image);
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
