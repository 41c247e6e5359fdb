#include "Platform/UI/detail/ImageDrawing.h"

#include "Platform/UI/detail/QtBridge.h"
#include "Platform/UI/detail/TurnedPictureClips.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <QRegion>

namespace platform::detail {

namespace {

/// Draws `pixels` (of `source`) upright into `device` (device pixels, off whole pixels) from
/// the picture kept resampled at that place, when it is kept or now made to be kept: a
/// picture that stays where it is (a background, a gloss, at a window scale that puts it
/// between pixels) is then copied, not resampled, frame after frame. Given `only` (device
/// pixels), the kept picture holds just those pixels (`wanted` then names them). False where
/// nothing is kept yet; the caller draws it then.
bool drawResampledInPlace(QPainter& painter, const QImage& pixels, const QRectF& device, const Image& source, ImageVariant wanted,
                          const QRegion* only = nullptr)
{
    const QPointF origin(std::floor(device.left()), std::floor(device.top()));
    wanted.phaseX = device.left() - origin.x();
    wanted.phaseY = device.top() - origin.y();
    wanted.extentWidth = device.width();
    wanted.extentHeight = device.height();
    wanted.size = QSize(static_cast<int>(std::ceil(wanted.phaseX + wanted.extentWidth)),
                        static_cast<int>(std::ceil(wanted.phaseY + wanted.extentHeight)));
    if (wanted.size.isEmpty() || wanted.size.width() > Image::kLargestSide || wanted.size.height() > Image::kLargestSide) return false;
    const bool antialiased = painter.testRenderHint(QPainter::Antialiasing);
    const QImage placed = ImageAccess::keptVariant(source, wanted, [&] {
        const auto& o = wanted.orientation;
        const QTransform orientation(o[0], o[1], o[2], o[3], 0.0, 0.0);
        const QImage turned = orientation.isIdentity() ? pixels : pixels.transformed(orientation);
        QImage made(wanted.size, QImage::Format_ARGB32_Premultiplied);
        if (made.isNull()) return made;
        made.fill(Qt::transparent);
        QPainter on(&made);
        on.setRenderHint(QPainter::Antialiasing, antialiased);
        on.setRenderHint(QPainter::SmoothPixmapTransform, wanted.smooth);
        on.drawImage(QRectF(wanted.phaseX, wanted.phaseY, wanted.extentWidth, wanted.extentHeight), turned, QRectF(turned.rect()));
        if (only) {
            on.setClipRegion(QRegion(made.rect()).subtracted(only->translated(-origin.toPoint())));
            on.setCompositionMode(QPainter::CompositionMode_Clear);
            on.fillRect(made.rect(), Qt::transparent);
        }
        return made;
    });
    if (placed.isNull()) return false;
    painter.save();
    painter.resetTransform();
    painter.drawImage(origin.toPoint(), placed);
    painter.restore();
    return true;
}

/// Draws `pixels` (of `source`) into `target` turned by `turn` (device pixels) from the picture
/// kept turned at that place, when it is kept or now made to be kept: a picture that turns only
/// now and then (a tone arm) is copied, not turned, in the frames between. False where nothing
/// is kept yet; the caller draws it then.
bool drawTurnedInPlace(QPainter& painter, const QImage& pixels, const QRectF& target, const QTransform& turn, const Image& source)
{
    // A pixel more on each side, for the smoothing of the turned edges.
    const QRectF device = turn.mapRect(target);
    const QPoint origin(static_cast<int>(std::floor(device.left())) - 1, static_cast<int>(std::floor(device.top())) - 1);
    const QTransform placed = turn * QTransform::fromTranslate(-origin.x(), -origin.y());
    ImageVariant wanted;
    wanted.orientation = {0, 0, 0, 0};
    wanted.turn = {placed.m11(), placed.m12(), placed.m21(), placed.m22(), placed.dx(), placed.dy()};
    wanted.size = QSize(static_cast<int>(std::ceil(device.right())) + 1 - origin.x(), static_cast<int>(std::ceil(device.bottom())) + 1 - origin.y());
    wanted.smooth = painter.testRenderHint(QPainter::SmoothPixmapTransform);
    wanted.phaseX = target.left();
    wanted.phaseY = target.top();
    wanted.extentWidth = target.width();
    wanted.extentHeight = target.height();
    if (wanted.size.isEmpty() || wanted.size.width() > Image::kLargestSide || wanted.size.height() > Image::kLargestSide) return false;
    const bool antialiased = painter.testRenderHint(QPainter::Antialiasing);
    const QImage kept = ImageAccess::keptVariant(source, wanted, [&] {
        QImage made(wanted.size, QImage::Format_ARGB32_Premultiplied);
        if (made.isNull()) return made;
        made.fill(Qt::transparent);
        QPainter on(&made);
        on.setRenderHint(QPainter::Antialiasing, antialiased);
        on.setRenderHint(QPainter::SmoothPixmapTransform, wanted.smooth);
        on.setTransform(placed);
        on.drawImage(target, pixels, QRectF(pixels.rect()));
        return made;
    });
    if (kept.isNull()) return false;
    painter.save();
    painter.resetTransform();
    painter.drawImage(origin, kept);
    painter.restore();
    return true;
}

}  // namespace

bool drawTurnedRoundPicture(QPainter& painter, const Image& image, const QRectF& target)
{
    const QTransform turn = painter.transform();
    const double scale = std::sqrt(std::abs(turn.determinant()));
    const double dust = 1e-9 * std::max(1.0, scale);
    // Turned and scaled alike in both directions, by no quarter turn.
    const bool conformal = std::abs(turn.m11() - turn.m22()) < dust && std::abs(turn.m12() + turn.m21()) < dust;
    const bool turned = std::abs(turn.m12()) > dust && std::abs(turn.m11()) > dust;
    if (image.isResizable() || turn.type() > QTransform::TxRotate || !conformal || !turned || scale <= 0.0 ||
        std::abs(target.width() - target.height()) > 1e-9 || target.isEmpty())
        return false;
    const std::optional<TurnInvariantBand> band = ImageAccess::turnInvariantBand(image);
    if (!band) return false;
    const QImage& pixels = ImageAccess::qImage(image);
    const double radius = pixels.width() / 2.0;
    const double devicePerPixel = target.width() / pixels.width() * scale;
    // The seams lie two pixels into the band, clear of what the smoothing of either side reads.
    const double innerSeam = band->inner > 0.0 ? (band->inner + 2.0) * devicePerPixel : 0.0;
    const bool rimTurns = band->outer <= radius + 1.0;
    const double outerSeam = rimTurns ? (band->outer - 2.0) * devicePerPixel : 0.0;
    if (rimTurns && outerSeam - innerSeam < 4.0) return false;
    // The centre as turning leaves it, without the rounding dust each angle leaves in the
    // matrix (a 1/1024 pixel): the upright ring lies at the same place at every turn.
    const QPointF turnedCentre = turn.map(target.center());
    const QPointF centre(std::round(turnedCentre.x() * 1024.0) / 1024.0, std::round(turnedCentre.y() * 1024.0) / 1024.0);
    // What the picture covers at any turn: the square around its circumscribed circle.
    const double coverRadius = target.width() / 2.0 * scale * std::sqrt(2.0) + 2.0;
    const QRect covered = QRectF(centre.x() - coverRadius, centre.y() - coverRadius, 2.0 * coverRadius, 2.0 * coverRadius).toAlignedRect();
    // The ring upright, about the same centre at the same scale: the same pixels at every turn.
    const QTransform still(scale, 0.0, 0.0, scale, centre.x() - scale * target.center().x(), centre.y() - scale * target.center().y());
    const QRectF stillDevice = still.mapRect(target);
    const TurnedPictureClips clips =
        turnedPictureClips(centre, innerSeam, rimTurns ? outerSeam : -1.0, covered, stillDevice.toAlignedRect().adjusted(-2, -2, 2, 2));
    const QRegion& inside = clips.inside;
    const QRegion& outside = clips.outside;
    const QRegion& upright = clips.upright;
    const auto drawClipped = [&painter](const QRegion& pixelsOf, const QTransform& transform, const auto& draw) {
        if (pixelsOf.isEmpty()) return;
        painter.save();
        painter.resetTransform();
        painter.setClipRegion(pixelsOf, Qt::IntersectClip);
        painter.setTransform(transform);
        draw();
        painter.restore();
    };
    // Kept cut to the ring, it is copied under the painter's own clip, not drawn under a clip of
    // many rectangles.
    ImageVariant ring;
    ring.smooth = painter.testRenderHint(QPainter::SmoothPixmapTransform);
    ring.ringInner = innerSeam;
    ring.ringOuter = rimTurns ? outerSeam : -1.0;
    // (Until then drawn as it is, asking for no other variant of the picture.)
    if (!drawResampledInPlace(painter, pixels, stillDevice, image, ring, &upright))
        drawClipped(upright, still, [&] { drawPixelsExactly(painter, pixels, target); });
    // Inside it, only the pixels around the centre turn.
    const double reach = std::min(radius, band->inner + 4.0);
    const QRectF middle(radius - reach, radius - reach, 2.0 * reach, 2.0 * reach);
    const double pointsPerPixel = target.width() / pixels.width();
    const QRectF middleTarget(target.left() + middle.left() * pointsPerPixel, target.top() + middle.top() * pointsPerPixel,
                              middle.width() * pointsPerPixel, middle.height() * pointsPerPixel);
    drawClipped(inside, turn, [&] { painter.drawImage(middleTarget, pixels, middle); });
    drawClipped(outside, turn, [&] { painter.drawImage(target, pixels, QRectF(pixels.rect())); });
    return true;
}

void drawPixelsExactly(QPainter& painter, const QImage& pixels, const QRectF& target, const Image* source)
{
    // Turns by quarter turns leave rounding dust in the matrix: snap it away.
    const auto snap = [](double value) { return std::abs(value) < 1e-9 ? 0.0 : value; };
    const QTransform given = painter.transform();
    const QTransform full(snap(given.m11()), snap(given.m12()), snap(given.m21()), snap(given.m22()), given.dx(), given.dy());
    const bool straight = full.m12() == 0.0 && full.m21() == 0.0;
    const bool quarter = full.m11() == 0.0 && full.m22() == 0.0;
    if (full.type() > QTransform::TxRotate || (!straight && !quarter)) {
        if (full.type() > QTransform::TxRotate || source == nullptr || !drawTurnedInPlace(painter, pixels, target, full, *source))
            painter.drawImage(target, pixels, QRectF(pixels.rect()));
        return;
    }
    const auto sign = [](double value) -> std::int8_t { return value > 0.0 ? 1 : value < 0.0 ? -1 : 0; };
    ImageVariant wanted;
    wanted.orientation = {sign(full.m11()), sign(full.m12()), sign(full.m21()), sign(full.m22())};
    const QTransform orientation(wanted.orientation[0], wanted.orientation[1], wanted.orientation[2], wanted.orientation[3], 0.0, 0.0);
    const QRectF device = full.mapRect(target);
    const QRect whole = device.toRect();
    const bool onWholePixels = QRectF(whole) == device && !whole.isEmpty();
    const QSize turnedSize = quarter ? pixels.size().transposed() : pixels.size();
    // On whole pixels the pixels themselves are scaled (an axis that keeps its size keeps its
    // pixels exactly) and copied.
    wanted.size = onWholePixels ? whole.size() : turnedSize;
    wanted.smooth = painter.testRenderHint(QPainter::SmoothPixmapTransform);
    const auto prepare = [&] {
        QImage turned = orientation.isIdentity() ? pixels : pixels.transformed(orientation);
        if (turned.size() == wanted.size) return turned;
        return turned.scaled(wanted.size, Qt::IgnoreAspectRatio, wanted.smooth ? Qt::SmoothTransformation : Qt::FastTransformation);
    };
    if (!onWholePixels && source != nullptr && drawResampledInPlace(painter, pixels, device, *source, wanted)) return;
    const bool asIs = orientation.isIdentity() && wanted.size == pixels.size();
    const QImage prepared = asIs ? pixels : source != nullptr ? ImageAccess::variant(*source, wanted, prepare) : prepare();
    painter.save();
    painter.resetTransform();
    // Placed by pixels, whatever the image's scale: given both rectangles, the painter does
    // not read it (setting it would copy the pixels).
    const QRectF from(prepared.rect());
    painter.drawImage(onWholePixels ? QRectF(whole.topLeft(), QSizeF(prepared.size())) : device, prepared, from);
    painter.restore();
}

void drawImageInRect(QPainter& painter, const Image& image, const QRectF& target)
{
    if (image.isEmpty() || target.isEmpty()) return;
    const QImage& pixels = ImageAccess::qImage(image);
    if (!image.isResizable()) {
        if (!drawTurnedRoundPicture(painter, image, target)) drawPixelsExactly(painter, pixels, target, &image);
        return;
    }
    const EdgeInsets caps = image.capInsets();
    const double scale = image.scale();
    const double width = pixels.width(), height = pixels.height();
    // Caps never overlap, in the source or in the target.
    const double left = std::min(caps.left, image.size().width / 2.0), right = std::min(caps.right, image.size().width - left);
    const double top = std::min(caps.top, image.size().height / 2.0), bottom = std::min(caps.bottom, image.size().height - top);
    const double targetLeft = std::min(left, target.width() / 2.0), targetRight = std::min(right, target.width() - targetLeft);
    const double targetTop = std::min(top, target.height() / 2.0), targetBottom = std::min(bottom, target.height() - targetTop);
    const double sourceX[] = {0.0, left * scale, width - right * scale, width};
    const double sourceY[] = {0.0, top * scale, height - bottom * scale, height};
    const double targetX[] = {target.left(), target.left() + targetLeft, target.right() - targetRight, target.right()};
    const double targetY[] = {target.top(), target.top() + targetTop, target.bottom() - targetBottom, target.bottom()};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const QRectF source(sourceX[column], sourceY[row], sourceX[column + 1] - sourceX[column],
                                sourceY[row + 1] - sourceY[row]);
            const QRectF into(targetX[column], targetY[row], targetX[column + 1] - targetX[column],
                              targetY[row + 1] - targetY[row]);
            if (source.width() <= 0.0 || source.height() <= 0.0 || into.width() <= 0.0 || into.height() <= 0.0) continue;
            painter.drawImage(into, pixels, source);
        }
    }
}

}  // namespace platform::detail
