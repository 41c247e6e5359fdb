/*
 * Finds what changed in a layer tree and draws it. collectChanges walks the tree, reports the old
 * and new rectangles of changed layers in root points, and records the new ones in each layer's
 * render state. paint then uses those recorded rectangles to skip subtrees outside its region, so
 * the collecting has to come first; paintTree takes no region and does not depend on it. Drawing
 * recurses from drawLayer through drawBody, while drawn content, shadows and rasterized subtrees
 * are kept as images in the render state and made again when their scale or contents no longer
 * match.
 */
#include "Platform/UI/detail/LayerRenderer.h"

#include "Platform/UI/Color.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/detail/Blur.h"
#include "Platform/UI/detail/ContextAccess.h"
#include "Platform/UI/detail/ImageDrawing.h"
#include "Platform/UI/detail/LayerTreeAccess.h"
#include "Platform/UI/detail/QtBridge.h"
#include "Platform/UI/detail/TextDevice.h"

#include <cmath>
#include <optional>

namespace platform::detail {

namespace {

// The square root of the area factor, so turning does not affect it: a uniform scale of 2 gives 2
// at any angle, and 4 by 1 also gives 2.
double deviceScaleOf(const QTransform& transform)
{
    return std::sqrt(std::abs(transform.m11() * transform.m22() - transform.m12() * transform.m21()));
}

QPainterPath shapeOf(const Rect& bounds, double cornerRadius)
{
    QPainterPath path;
    // Limited to half the shorter side: a 100 by 20 box with radius 30 gets 10. A radius of zero
    // or less gives a plain rectangle.
    const double radius = std::min(cornerRadius, std::min(bounds.width, bounds.height) / 2.0);
    if (radius > 0.0) path.addRoundedRect(toQRect(bounds), radius, radius);
    else path.addRect(toQRect(bounds));
    return path;
}

// Fractional sizes round up, so 10.2 becomes 11 pixels. Empty or oversized requests give a null
// image, which callers have to check for.
QImage transparentImage(double width, double height)
{
    const int pixelWidth = static_cast<int>(std::ceil(width)), pixelHeight = static_cast<int>(std::ceil(height));
    if (pixelWidth <= 0 || pixelHeight <= 0 || pixelWidth > Image::kLargestSide || pixelHeight > Image::kLargestSide)
        return {};
    QImage image(pixelWidth, pixelHeight, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return image;
    image.fill(Qt::transparent);
    prepareForText(image);
    return image;
}

}  // namespace

// True also guarantees a non-null shadow colour, which drawShadow dereferences without a check of
// its own.
bool LayerRenderer::castsShadow(const Layer& layer)
{
    const Ref<Color> color = layer.shadowColor();
    return layer.shadowOpacity() > 0.0f && color && color->alpha() > 0.0;
}

// The room in points left on each side for the blur. The extra two points cover the rounding of
// the blur to whole boxes: at scale 1, radius 5 uses boxes reaching 2 pixels, spreads 6, and gets
// a margin of 7.
double LayerRenderer::shadowMargin(const Layer& layer)
{
    return std::ceil(layer.shadowRadius()) + 2.0;
}

// Tells whether the region touches no border pixel, so that stroking can be skipped. A 100 by 100
// layer at scale 2 with border 2 and corner radius 8 has an inset of 10, so the region must lie
// within 21 to 179 device pixels both ways. A false answer costs only a needless stroke, hence the
// early way out for turned layers.
bool LayerRenderer::insideBorder(const Layer& layer, const Rect& bounds, const QTransform& toDevice, const QRegion& region)
{
    if (toDevice.type() > QTransform::TxScale) return false;
    // Clear of the rounded corners too, and of the pixel antialiasing may touch.
    const double inset = layer.borderWidth() + std::max(0.0, layer.cornerRadius());
    const QRectF inner = toDevice.mapRect(toQRect(bounds.insetBy(inset, inset))).adjusted(1.0, 1.0, -1.0, -1.0);
    return !inner.isEmpty() && inner.contains(QRectF(region.boundingRect()));
}

// When this is false, the layer itself can show nothing but its contents picture, which is what
// roundFootprint relies on.
bool LayerRenderer::showsLooksBesidesContents(const Layer& layer, const LayerPresentation& values)
{
    return (values.backgroundColor && values.backgroundColor->alpha() > 0.0) || (layer.borderWidth() > 0.0 && layer.borderColor()) ||
           layer.drawsContent() || layer.shouldRasterize() || castsShadow(layer);
}

bool LayerRenderer::showsOwnLooks(const Layer& layer, const LayerPresentation& values)
{
    const Ref<Image> contents = layer.contents();
    return (contents && !contents->isEmpty()) || showsLooksBesidesContents(layer, values);
}

// Gives a square around a disc-shaped picture that is the same at every angle, so a spinning
// picture does not dirty the larger bounding box of its turned corners. Gives nothing when the
// layer shows more than the picture or the transform would distort the disc.
std::optional<Rect> LayerRenderer::roundFootprint(const Layer& layer, const LayerPresentation& values, const AffineTransform& toRoot)
{
    const Ref<Image> contents = layer.contents();
    if (showsLooksBesidesContents(layer, values) || !contents || contents->isEmpty() || contents->isResizable()) return std::nullopt;
    // Turned and scaled alike in both directions, a disc stays a disc of the same place.
    const double scale = std::sqrt(std::abs(toRoot.a * toRoot.d - toRoot.b * toRoot.c));
    // The first row must have length `scale` and be perpendicular to the second; since the
    // determinant has size scale squared, the second row then has the same length. The tolerance
    // is relative, so it holds at any scale.
    const bool conformal = std::abs(toRoot.a * toRoot.a + toRoot.b * toRoot.b - scale * scale) < 1e-6 * scale * scale &&
                           std::abs(toRoot.a * toRoot.c + toRoot.b * toRoot.d) < 1e-6 * scale * scale;
    const Rect placed = placeContent(contents->size(), values.bounds, layer.contentsGravity());
    if (!conformal || scale <= 0.0 || std::abs(placed.width - placed.height) > 1e-9 || !ImageAccess::liesWithinInscribedDisc(*contents))
        return std::nullopt;
    const Point centre = toRoot.apply(Point{placed.midX(), placed.midY()});
    // The disc's smoothed edge may reach a pixel of the picture beyond it, and the smoothing of
    // a turned picture a point more.
    const double pixel = placed.width / ImageAccess::qImage(*contents).width();
    // A picture 100 points wide with 200 pixels at scale 1 reaches 50 + 0.5 + 1 = 51.5 points, a
    // square of 103, where its bounding box at 45 degrees would be about 141.
    const double reach = (placed.width / 2.0 + pixel) * scale + 1.0;
    return Rect{centre.x - reach, centre.y - reach, 2.0 * reach, 2.0 * reach};
}

// MARK: what changed

std::vector<Rect> LayerRenderer::collectChanges(Layer& root, bool everything)
{
    std::vector<Rect> dirty;
    collect(root, AffineTransform(), everything, true, dirty);
    return dirty;
}

void LayerRenderer::collect(Layer& layer, const AffineTransform& parentToRoot, bool parentMoved, bool isRoot,
                            std::vector<Rect>& dirty)
{
    LayerRenderState& state = LayerTreeAccess::state(layer);
    // Nothing changed here or below, so the recorded rectangles still hold and the caller can
    // unite them as they are.
    if (!parentMoved && !state.subtreeChanged && !state.geometryChanged && !state.contentChanged) return;
    const LayerPresentation values = layer.presentation(_now);
    // Maps the layer into its parent first, then the parent into the root. The root's own position
    // is ignored, as it is in paint, so both use the same coordinates.
    const AffineTransform toRoot = isRoot ? AffineTransform() : values.toSuperlayer(layer.anchorPoint()).concat(parentToRoot);
    const bool moved = parentMoved || state.geometryChanged;
    Rect own, subtree;
    // A hidden or fully transparent layer keeps both rectangles empty and its sublayers are not
    // visited.
    if (!layer.isHidden() && values.opacity > 0.0) {
        Rect covered = values.bounds;
        if (castsShadow(layer)) {
            const double margin = shadowMargin(layer);
            const Size offset = layer.shadowOffset();
            covered = covered.united(values.bounds.insetBy(-margin, -margin).offsetBy(offset.width, offset.height));
        }
        // A layer that draws nothing of its own (a container) changes no pixel by moving or
        // turning; its sublayers count for themselves.
        if (showsOwnLooks(layer, values)) own = roundFootprint(layer, values, toRoot).value_or(toRoot.apply(covered));
        subtree = own;
        for (const Ref<Layer>& sublayer : layer.sublayers()) {
            // The sublayer has to be collected before its rectangle is read below. Passing `moved`
            // down makes every layer under a moved one work out its place again, even if it did
            // not change itself.
            collect(*sublayer, toRoot, moved, false, dirty);
            // Clipping by masksToBounds is not taken into account, so this may be larger than what
            // shows.
            subtree = subtree.united(LayerTreeAccess::state(*sublayer).subtreeRect);
        }
    }
    // A move dirties the whole subtree both where it was and where it is: a layer 10 wide going
    // from x 0 to x 5 reports 0 to 10 and 5 to 15. The old rectangle must be pushed before the
    // state is overwritten below.
    if (moved) {
        dirty.push_back(state.subtreeRect);
        dirty.push_back(subtree);
    } else if (state.contentChanged && own.isEmpty() && state.ownRect.isEmpty()) {
        // Without looks of its own, what changed (the rounding of a clip) shapes its sublayers.
        dirty.push_back(state.subtreeRect);
        dirty.push_back(subtree);
    } else if (state.contentChanged) {
        // Only the layer's own looks changed in place; sublayers have already reported their
        // changes during the recursion.
        dirty.push_back(state.ownRect);
        dirty.push_back(own);
    }
    state.ownRect = own;
    state.subtreeRect = subtree;
    state.subtreeChanged = state.geometryChanged = state.contentChanged = false;
}

// MARK: drawing

void LayerRenderer::paint(QPainter& painter, Layer& root, const QRegion& region)
{
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // The region only lets layers and borders be skipped; no clip is set from it here.
    drawLayer(painter, root, QTransform::fromScale(_scale, _scale), 1.0, &region, true);
}

void LayerRenderer::paintTree(QPainter& painter, Layer& root)
{
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const Rect bounds = root.presentation(_now).bounds;
    // Moves the corner of the root's bounds to pixel 0, 0: with bounds starting at x 10 and scale
    // 2, point 15 lands on pixel 10.
    drawLayer(painter, root, QTransform::fromTranslate(-bounds.x, -bounds.y) * QTransform::fromScale(_scale, _scale), 1.0,
              nullptr, true);
}

void LayerRenderer::drawLayer(QPainter& painter, Layer& layer, const QTransform& toDevice, double opacity,
                              const QRegion* region, bool withShadow)
{
    if (layer.isHidden()) return;
    const LayerPresentation values = layer.presentation(_now);
    // Opacity multiplies down the tree, 0.5 within 0.5 giving 0.25, and is applied to each layer
    // separately, so overlapping layers show through each other unless an ancestor is rasterized.
    const double alpha = opacity * values.opacity;
    if (alpha <= 0.0) return;
    // The recorded rectangle is in root points, so this test fits only drawing at `_scale` from
    // the root's origin. Offscreen drawing passes no region for that reason. Rounding goes
    // outward: 2.5 to 6.5 becomes 2 to 7.
    if (region != nullptr) {
        const Rect covered = LayerTreeAccess::state(layer).subtreeRect;
        const QRect device = QRectF(covered.x * _scale, covered.y * _scale, covered.width * _scale, covered.height * _scale)
                                 .toAlignedRect();
        if (!region->intersects(device)) return;
    }
    ++_statistics.layersDrawn;
    // The raster already holds the layer's shadow, so this returns before the shadow is drawn
    // below.
    if (layer.shouldRasterize()) {
        drawRasterized(painter, layer, values, toDevice, alpha);
        return;
    }
    if (withShadow && castsShadow(layer)) drawShadow(painter, layer, values, toDevice, alpha);
    drawBody(painter, layer, values, toDevice, alpha, region);
}

// Draws the layer without its shadow, which lets drawShadow use it for the silhouette without
// calling itself.
void LayerRenderer::drawBody(QPainter& painter, Layer& layer, const LayerPresentation& values, const QTransform& toDevice,
                             double opacity, const QRegion* region)
{
    drawOwn(painter, layer, values, toDevice, opacity, region);
    const std::vector<Ref<Layer>> sublayers = layer.sublayers();
    if (sublayers.empty()) return;
    painter.save();
    if (layer.masksToBounds()) {
        // The clip path is read in the painter's current transform, so this must come first.
        // Intersecting keeps the clips of enclosing layers, and the restore at the end lifts this
        // one before siblings are drawn.
        painter.setTransform(toDevice);
        painter.setClipPath(shapeOf(values.bounds, layer.cornerRadius()), Qt::IntersectClip);
    }
    for (const Ref<Layer>& sublayer : sublayers) {
        // QTransform products apply the left factor first: from the sublayer into this layer, then
        // to the device.
        const QTransform childToDevice = toQTransform(sublayer->presentation(_now).toSuperlayer(sublayer->anchorPoint())) * toDevice;
        drawLayer(painter, *sublayer, childToDevice, opacity, region, true);
    }
    painter.restore();
}

// Paints from back to front: background, contents picture, drawn content, border. Sublayers come
// afterwards and so cover the border.
void LayerRenderer::drawOwn(QPainter& painter, Layer& layer, const LayerPresentation& values, const QTransform& toDevice,
                            double opacity, const QRegion* region)
{
    painter.setTransform(toDevice);
    painter.setOpacity(opacity);
    const QRectF box = toQRect(values.bounds);
    const bool rounded = layer.cornerRadius() > 0.0;
    if (values.backgroundColor && values.backgroundColor->alpha() > 0.0) {
        const QColor color = toQColor(*values.backgroundColor);
        if (rounded) painter.fillPath(shapeOf(values.bounds, layer.cornerRadius()), color);
        else painter.fillRect(box, color);
    }
    const Ref<Image> contents = layer.contents();
    const bool drawn = layer.drawsContent();
    if ((contents && !contents->isEmpty()) || drawn) {
        const bool clip = layer.masksToBounds() && rounded;
        if (clip) {
            painter.save();
            painter.setClipPath(shapeOf(values.bounds, layer.cornerRadius()), Qt::IntersectClip);
        }
        if (contents && !contents->isEmpty()) {
            const Rect placed = placeContent(contents->size(), values.bounds, layer.contentsGravity());
            drawImageInRect(painter, *contents, toQRect(placed));
        }
        if (drawn) {
            const QImage& pixels = backing(layer, values.bounds, deviceScaleOf(toDevice));
            if (!pixels.isNull()) {
                painter.setTransform(toDevice);
                // The size comes from the pixel count, not the bounds, so pixels are not
                // stretched: 10.2 points at scale 2 need 21 pixels, drawn 10.5 points wide. The
                // state is read after `backing` has brought the scale up to date.
                painter.drawImage(QRectF(box.topLeft(), QSizeF(pixels.width() / LayerTreeAccess::state(layer).backingScale,
                                                                pixels.height() / LayerTreeAccess::state(layer).backingScale)),
                                  pixels);
            }
        }
        if (clip) painter.restore();
    }
    const Ref<Color> border = layer.borderColor();
    if (layer.borderWidth() > 0.0 && border && !(region && insideBorder(layer, values.bounds, toDevice, *region))) {
        const double width = layer.borderWidth();
        QPen pen(toQColor(*border));
        pen.setWidthF(width);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // A stroke straddles its path, so the path moves in by half the width: a border of 4 on
        // bounds 0 to 100 runs along 2 to 98 and covers 0 to 4. Taking the same half off the
        // radius keeps the outer edge on the layer's corner.
        painter.drawPath(shapeOf(values.bounds.insetBy(width / 2.0, width / 2.0), std::max(0.0, layer.cornerRadius() - width / 2.0)));
        painter.setPen(Qt::NoPen);
    }
}

// Returns the layer's drawn content, calling drawInContext only when it needs display, has no
// pixels yet or the scale changed. The reference points into the render state. It may be a null
// image when the bounds are empty or too large.
const QImage& LayerRenderer::backing(Layer& layer, const Rect& bounds, double scale)
{
    LayerRenderState& state = LayerTreeAccess::state(layer);
    // The tolerance absorbs rounding in the matrix, so a layer that merely turns is not drawn
    // again.
    const bool sameScale = std::abs(state.backingScale - scale) < 0.01;
    if (!layer.needsDisplay() && !state.backing.isNull() && sameScale) return state.backing;
    // A layer drawn again at its size draws into its own pixels, cleared: a new image each
    // time costs an allocation and fresh pages as large as the layer.
    QImage pixels = std::move(state.backing);
    // Rounds up exactly as transparentImage does; otherwise fractional sizes would not match and
    // the old pixels would not be reused.
    const QSize wanted(static_cast<int>(std::ceil(bounds.width * scale)), static_cast<int>(std::ceil(bounds.height * scale)));
    if (!pixels.isNull() && pixels.size() == wanted) pixels.fill(Qt::transparent);
    else pixels = transparentImage(bounds.width * scale, bounds.height * scale);
    if (!pixels.isNull()) {
        // The context draws into `pixels` and must be gone before they are moved into the state,
        // which the enclosing block ensures.
        const auto context = ContextAccess::wrap(pixels, QTransform::fromTranslate(-bounds.x, -bounds.y) * QTransform::fromScale(scale, scale));
        layer.drawInContext(*context);
    }
    state.backing = std::move(pixels);
    state.backingScale = scale;
    LayerTreeAccess::markDisplayed(layer);
    ++_statistics.contentDraws;
    return state.backing;
}

void LayerRenderer::drawShadow(QPainter& painter, Layer& layer, const LayerPresentation& values, const QTransform& toDevice,
                               double opacity)
{
    LayerRenderState& state = LayerTreeAccess::state(layer);
    const double scale = deviceScaleOf(toDevice);
    const double margin = shadowMargin(layer);
    const Rect box = values.bounds;
    // Offset and shadow opacity are applied when the image is drawn, so the kept image depends on
    // neither.
    if (state.shadow.isNull() || state.shadowVersion != state.subtreeVersion || std::abs(state.shadowScale - scale) >= 0.01) {
        QImage shape = transparentImage((box.width + 2.0 * margin) * scale, (box.height + 2.0 * margin) * scale);
        if (shape.isNull()) return;
        {
            // The inner block ends this painter before the image is tinted and blurred.
            QPainter on(&shape);
            on.setRenderHint(QPainter::Antialiasing, true);
            const QTransform local = QTransform::fromTranslate(margin - box.x, margin - box.y) * QTransform::fromScale(scale, scale);
            // With no picture, drawing or sublayers the silhouette is the full rounded box,
            // whatever the background's opacity. Otherwise the body itself is drawn, and its
            // transparent parts cast no shadow.
            const bool plain = !layer.contents() && !layer.drawsContent() && layer.sublayers().empty();
            if (layer.shadowPath()) {
                on.setTransform(local);
                on.fillPath(PathAccess::qPath(*layer.shadowPath()), Qt::black);
            } else if (plain) {
                on.setTransform(local);
                on.fillPath(shapeOf(box, layer.cornerRadius()), Qt::black);
            } else {
                drawBody(on, layer, values, local, 1.0, nullptr);
            }
        }
        const Ref<Color> color = layer.shadowColor();
        QColor tint = toQColor(*color);
        tint.setAlphaF(static_cast<float>(color->alpha()));
        // Tinted before blurring, so every covered pixel has one colour and the blur spreads only
        // its coverage.
        shape = colorized(shape, tint);
        // The radius is in points and the image in device pixels: 4 at scale 2 blurs by 8, for
        // which the margin leaves 12.
        blurImage(shape, layer.shadowRadius() * scale);
        state.shadow = std::move(shape);
        state.shadowVersion = state.subtreeVersion;
        state.shadowScale = scale;
    }
    const Size offset = layer.shadowOffset();
    painter.setTransform(toDevice);
    painter.setOpacity(opacity * layer.shadowOpacity());
    painter.drawImage(QRectF(box.x - margin + offset.width, box.y - margin + offset.height, box.width + 2.0 * margin,
                             box.height + 2.0 * margin),
                      state.shadow);
}

void LayerRenderer::drawRasterized(QPainter& painter, Layer& layer, const LayerPresentation& values,
                                   const QTransform& toDevice, double opacity)
{
    LayerRenderState& state = LayerTreeAccess::state(layer);
    // The layer's own scale, not the device's, so the raster survives while the layer is turned or
    // resized on screen and is resampled on drawing.
    const double scale = layer.rasterizationScale();
    const bool shadow = castsShadow(layer);
    // The same margin goes on all sides, so it takes the larger offset by size: radius 4 with
    // offset 3, -5 gives 6 + 5 = 11.
    const double margin = shadow ? shadowMargin(layer) + std::max(std::abs(layer.shadowOffset().width), std::abs(layer.shadowOffset().height)) : 0.0;
    const Rect box = values.bounds;
    if (state.raster.isNull() || state.rasterVersion != state.subtreeVersion || state.rasterScale != scale) {
        QImage pixels = transparentImage((box.width + 2.0 * margin) * scale, (box.height + 2.0 * margin) * scale);
        if (pixels.isNull()) return;
        {
            QPainter on(&pixels);
            on.setRenderHint(QPainter::Antialiasing, true);
            on.setRenderHint(QPainter::SmoothPixmapTransform, true);
            const QTransform local = QTransform::fromTranslate(margin - box.x, margin - box.y) * QTransform::fromScale(scale, scale);
            if (shadow) drawShadow(on, layer, values, local, 1.0);
            // Drawn at full opacity; the layer's opacity is applied once, when the finished raster
            // is drawn, so the subtree fades as one picture.
            drawBody(on, layer, values, local, 1.0, nullptr);
        }
        state.raster = std::move(pixels);
        state.rasterVersion = state.subtreeVersion;
        state.rasterScale = scale;
    }
    painter.setTransform(toDevice);
    painter.setOpacity(opacity);
    painter.drawImage(QRectF(box.x - margin, box.y - margin, box.width + 2.0 * margin, box.height + 2.0 * margin), state.raster);
}

}  // namespace platform::detail
