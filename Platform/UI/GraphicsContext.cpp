/*
 * Draws shapes, images and gradients into a bitmap through one QPainter, with its own drawing
 * state kept beside it. Colour, transform and clip calls change the current State, and paint
 * applies that state to the painter just before drawing. The transform maps user space to device
 * pixels, while clip, mask and shadow are stored in device pixels and so stay put when the
 * transform changes. A mask or shadow sends drawing through a scratch image first. The bitmap is
 * either owned, from makeBitmap, or borrowed through wrap, and then must outlive the context.
 */
#include "Platform/UI/GraphicsContext.h"

#include "Platform/Foundation/Log.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/Path.h"
#include "Platform/UI/detail/Blur.h"
#include "Platform/UI/detail/ContextAccess.h"
#include "Platform/UI/detail/ImageDrawing.h"
#include "Platform/UI/detail/QtBridge.h"
#include "Platform/UI/detail/TextDevice.h"

#include <QLinearGradient>
#include <QRadialGradient>

#include <cmath>
#include <cstring>
#include <optional>

namespace platform {

namespace {

struct Shadow {
    QPointF offset;   // device pixels
    double blur = 0.0;   // device pixels
    QColor color;
};

// Everything saveState and restoreState carry, copied as a whole. An absent clip, mask or shadow
// means that step is skipped.
struct State {
    QTransform transform;
    QColor fill = Qt::black;
    QColor stroke = Qt::black;
    double lineWidth = 1.0;
    bool roundCaps = false;
    double alpha = 1.0;
    BlendMode blend = BlendMode::normal;
    InterpolationQuality interpolation = InterpolationQuality::high;
    std::optional<Shadow> shadow;
    std::optional<QPainterPath> clip;        // device pixels
    // Shared between saved copies of the state and not written once stored; clipToMask builds a
    // new image instead.
    std::shared_ptr<const QImage> mask;      // device-sized coverage
};

QPainter::CompositionMode compositionOf(BlendMode mode)
{
    switch (mode) {
    case BlendMode::copy: return QPainter::CompositionMode_Source;
    case BlendMode::clear: return QPainter::CompositionMode_Clear;
    case BlendMode::sourceIn: return QPainter::CompositionMode_SourceIn;
    case BlendMode::destinationIn: return QPainter::CompositionMode_DestinationIn;
    case BlendMode::destinationOut: return QPainter::CompositionMode_DestinationOut;
    case BlendMode::multiply: return QPainter::CompositionMode_Multiply;
    case BlendMode::normal: break;
    }
    return QPainter::CompositionMode_SourceOver;
}

std::vector<std::pair<double, QColor>> gradientStops(const std::vector<Ref<Color>>& colors, const std::vector<double>& locations)
{
    std::vector<std::pair<double, QColor>> stops;
    for (std::size_t index = 0; index < colors.size(); ++index) {
        if (!colors[index]) continue;
        // Spreads colours evenly by index: three give 0, 0.5 and 1. A lone colour sits at 0, which
        // avoids dividing by zero. A null colour gets no stop but still counts in the spread.
        double location = colors.size() == 1 ? 0.0 : static_cast<double>(index) / static_cast<double>(colors.size() - 1);
        // A given location wins over the even spread and is held to 0 to 1, so 1.4 becomes 1. With
        // three colours and the one location 0.2, the stops are 0.2, 0.5 and 1.
        if (index < locations.size() && std::isfinite(locations[index])) location = std::clamp(locations[index], 0.0, 1.0);
        stops.emplace_back(location, detail::toQColor(*colors[index]));
    }
    return stops;
}

}  // namespace

// target points at owned or at a borrowed image, and must be set together with base before begin
// runs. The painter is declared after owned, so it is destroyed before the image it paints on.
struct GraphicsContext::Impl {
    QImage owned;
    QImage* target = nullptr;
    QTransform base;
    State state;
    std::vector<State> saved;
    QPainter painter;

    void begin()
    {
        painter.begin(target);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        state.transform = base;
    }

    void setUp(QPainter& on, bool forScratch) const
    {
        // The clip is kept in pixels: set it before the user space.
        on.resetTransform();
        if (state.clip) on.setClipPath(*state.clip, Qt::ReplaceClip);
        else on.setClipping(false);
        on.setTransform(state.transform);
        on.setRenderHint(QPainter::SmoothPixmapTransform, state.interpolation != InterpolationQuality::none);
        on.setRenderHint(QPainter::Antialiasing, true);
        // Opacity and blend mode are left for the step that puts the scratch image on the target.
        // Applied here too, an alpha of 0.5 would come out as 0.25.
        if (forScratch) {
            on.setOpacity(1.0);
            on.setCompositionMode(QPainter::CompositionMode_SourceOver);
        } else {
            on.setOpacity(state.alpha);
            on.setCompositionMode(compositionOf(state.blend));
        }
    }

    // Runs one drawing under the current state. With no mask or shadow it goes straight to the
    // target; otherwise it is drawn on a transparent scratch image, cut by the mask, and then laid
    // on the target with its shadow beneath.
    void paint(const std::function<void(QPainter&)>& draw)
    {
        if (!state.mask && !state.shadow) {
            setUp(painter, false);
            draw(painter);
            return;
        }
        // The same size as the target, so device positions match and the result can be laid down
        // at (0, 0).
        QImage scratch(target->size(), QImage::Format_ARGB32_Premultiplied);
        scratch.fill(Qt::transparent);
        detail::prepareForText(scratch);
        {
            // The inner scope ends this painter before the scratch pixels are read for the shadow
            // and the final copy.
            QPainter on(&scratch);
            setUp(on, true);
            draw(on);
            if (state.mask) {
                // The mask already lies in device pixels, so it is applied without transform or
                // clip. DestinationIn multiplies the scratch by the mask's alpha and clears what
                // the mask leaves out.
                on.resetTransform();
                on.setClipping(false);
                on.setCompositionMode(QPainter::CompositionMode_DestinationIn);
                on.drawImage(0, 0, *state.mask);
            }
        }
        painter.resetTransform();
        // The clip is needed again here, because the offset and blur can carry the shadow outside
        // it.
        if (state.clip) painter.setClipPath(*state.clip, Qt::ReplaceClip);
        else painter.setClipping(false);
        painter.setOpacity(state.alpha);
        painter.setCompositionMode(compositionOf(state.blend));
        // Made from the masked scratch, so the shadow follows what is left of the shape, and drawn
        // first so that the shape lies over it.
        if (state.shadow) {
            QImage shadow = detail::colorized(scratch, state.shadow->color);
            detail::blurImage(shadow, state.shadow->blur);
            painter.drawImage(state.shadow->offset, shadow);
        }
        painter.drawImage(0, 0, scratch);
    }
};

GraphicsContext::GraphicsContext(std::unique_ptr<Impl> impl) : _impl(std::move(impl))
{
    _impl->begin();
}

// Ends painting while the target still exists; a borrowed image must therefore be alive at this
// point.
GraphicsContext::~GraphicsContext()
{
    _impl->painter.end();
}

std::unique_ptr<GraphicsContext> GraphicsContext::makeBitmap(double pixelWidth, double pixelHeight, Format format)
{
    // Checked before the conversion to int, which is undefined for a NaN or a value out of range.
    if (!std::isfinite(pixelWidth) || !std::isfinite(pixelHeight) || pixelWidth > Image::kLargestSide ||
        pixelHeight > Image::kLargestSide) {
        log("Error: cannot make a canvas of %g x %g pixels", pixelWidth, pixelHeight);
        return nullptr;
    }
    // Fractions are cut off: 99.9 gives 99 pixels, and 0.5 gives 0, which returns null without a
    // log entry.
    const int width = static_cast<int>(pixelWidth), height = static_cast<int>(pixelHeight);
    if (width <= 0 || height <= 0) return nullptr;
    auto impl = std::make_unique<Impl>();
    impl->owned = QImage(width, height, format == Format::alphaOnly ? QImage::Format_Alpha8 : QImage::Format_ARGB32_Premultiplied);
    if (impl->owned.isNull()) {
        log("Error: cannot make a canvas of %d x %d pixels: out of memory", width, height);
        return nullptr;
    }
    impl->owned.fill(Qt::transparent);
    detail::prepareForText(impl->owned);
    impl->target = &impl->owned;
    // Maps y to height minus y: on a canvas 100 pixels high, y 0 falls on device y 100, the bottom
    // edge, and y 30 on device y 70.
    impl->base = QTransform(1.0, 0.0, 0.0, -1.0, 0.0, height);   // origin bottom-left, y upwards
    return std::unique_ptr<GraphicsContext>(new GraphicsContext(std::move(impl)));
}

int GraphicsContext::pixelWidth() const noexcept
{
    return _impl->target->width();
}

int GraphicsContext::pixelHeight() const noexcept
{
    return _impl->target->height();
}

GraphicsContext::Format GraphicsContext::format() const noexcept
{
    return _impl->target->format() == QImage::Format_Alpha8 ? Format::alphaOnly : Format::argbPremultiplied;
}

Ref<Image> GraphicsContext::makeImage(double scale) const
{
    // A deep copy, so later drawing does not change the image already handed out.
    QImage copy = _impl->target->copy();
    copy.setDevicePixelRatio(std::isfinite(scale) && scale > 0.0 ? scale : 1.0);
    return detail::ImageAccess::make(std::move(copy));
}

std::vector<std::uint8_t> GraphicsContext::rowBytes(int y) const
{
    const QImage& image = *_impl->target;
    if (y < 0 || y >= image.height()) return {};
    const std::uint8_t* row = image.constScanLine(y);
    // Rows count from the top of the bitmap, and the length leaves out the padding QImage adds to
    // a scan line: an alpha-only row 5 pixels wide returns 5 bytes, not 8.
    return std::vector<std::uint8_t>(row, row + static_cast<std::size_t>(image.width()) * (image.depth() / 8));
}

void GraphicsContext::setRowBytes(int y, const std::vector<std::uint8_t>& bytes)
{
    QImage& image = *_impl->target;
    const std::size_t length = static_cast<std::size_t>(image.width()) * (image.depth() / 8);
    // A row outside the bitmap or a length that does not match exactly leaves the pixels
    // unchanged.
    if (y < 0 || y >= image.height() || bytes.size() != length) return;
    // Drawing and direct writes must not interleave: the painter may hold pixels back.
    _impl->painter.end();
    std::memcpy(image.scanLine(y), bytes.data(), length);
    // Beginning again resets the painter's settings; the next drawing call sets transform, clip,
    // opacity and blend mode from the state.
    _impl->painter.begin(&image);
}

void GraphicsContext::saveState()
{
    _impl->saved.push_back(_impl->state);
}

void GraphicsContext::restoreState()
{
    // A restore without a matching save does nothing.
    if (_impl->saved.empty()) return;
    _impl->state = std::move(_impl->saved.back());
    _impl->saved.pop_back();
}

void GraphicsContext::translate(double dx, double dy)
{
    // In Qt the left factor meets a point first, so the newest transform applies before the
    // earlier ones. After translate(10, 0) and then scale(2, 2), the point (1, 1) becomes (2, 2)
    // and then (12, 2), before the base mapping.
    _impl->state.transform = QTransform::fromTranslate(dx, dy) * _impl->state.transform;
}

void GraphicsContext::scale(double sx, double sy)
{
    _impl->state.transform = QTransform::fromScale(sx, sy) * _impl->state.transform;
}

void GraphicsContext::rotate(double radians)
{
    _impl->state.transform = detail::toQTransform(AffineTransform::rotation(radians)) * _impl->state.transform;
}

void GraphicsContext::concat(const AffineTransform& transform)
{
    _impl->state.transform = detail::toQTransform(transform) * _impl->state.transform;
}

AffineTransform GraphicsContext::currentTransform() const
{
    // Includes the base mapping, so a new bitmap context reports its vertical flip, not the
    // identity.
    return detail::fromQTransform(_impl->state.transform);
}

void GraphicsContext::setFillColor(const Color& color)
{
    _impl->state.fill = detail::toQColor(color);
}

void GraphicsContext::setStrokeColor(const Color& color)
{
    _impl->state.stroke = detail::toQColor(color);
}

void GraphicsContext::setLineWidth(double width)
{
    // Zero is accepted, and Qt draws such a pen one pixel wide at any scale. Negative or
    // non-finite widths become 1.
    _impl->state.lineWidth = std::isfinite(width) && width >= 0.0 ? width : 1.0;
}

void GraphicsContext::setRoundLineCaps(bool round)
{
    _impl->state.roundCaps = round;
}

void GraphicsContext::setAlpha(double alpha)
{
    _impl->state.alpha = std::isfinite(alpha) ? std::clamp(alpha, 0.0, 1.0) : 1.0;
}

void GraphicsContext::setBlendMode(BlendMode mode)
{
    _impl->state.blend = mode;
}

void GraphicsContext::setInterpolationQuality(InterpolationQuality quality)
{
    _impl->state.interpolation = quality;
}

void GraphicsContext::setShadow(Size offset, double blur, const Color* color)
{
    // No colour, or a fully transparent one, removes the shadow and so spares later drawing the
    // scratch image.
    if (color == nullptr || color->alpha() <= 0.0) {
        _impl->state.shadow.reset();
        return;
    }
    // The offset follows the context's starting orientation, not its current transform.
    const QPointF origin = _impl->base.map(QPointF(0.0, 0.0));
    // Subtracting the mapped origin leaves the direction without the base's translation. On a
    // flipped canvas 100 high, the offset (0, -3) maps to (0, 103), the origin to (0, 100), and
    // the shadow moves 3 pixels down.
    const QPointF moved = _impl->base.map(QPointF(offset.width, offset.height));
    // The base's mean scale: doubling both axes gives determinant 4 and unit 2, so a blur of 5
    // becomes 10 pixels. The absolute value is needed because a flip makes the determinant
    // negative.
    const double unit = std::sqrt(std::abs(_impl->base.determinant()));
    _impl->state.shadow = Shadow{moved - origin, std::max(0.0, blur) * unit, detail::toQColor(*color)};
}

void GraphicsContext::clearRect(const Rect& rect)
{
    // Goes to the painter directly instead of through paint, so transform and clip apply but mask
    // and shadow do not.
    _impl->setUp(_impl->painter, false);
    _impl->painter.setCompositionMode(QPainter::CompositionMode_Clear);
    _impl->painter.fillRect(detail::toQRect(rect), Qt::transparent);
}

void GraphicsContext::fillRect(const Rect& rect)
{
    const QColor color = _impl->state.fill;
    _impl->paint([&](QPainter& painter) { painter.fillRect(detail::toQRect(rect), color); });
}

void GraphicsContext::fillPath(const Path& path)
{
    const QColor color = _impl->state.fill;
    _impl->paint([&](QPainter& painter) { painter.fillPath(detail::PathAccess::qPath(path), color); });
}

void GraphicsContext::strokePath(const Path& path)
{
    QPen pen(_impl->state.stroke);
    // The width is in user units, so the current transform scales the line as well as the path.
    pen.setWidthF(_impl->state.lineWidth);
    pen.setCapStyle(_impl->state.roundCaps ? Qt::RoundCap : Qt::FlatCap);
    _impl->paint([&](QPainter& painter) { painter.strokePath(detail::PathAccess::qPath(path), pen); });
}

void GraphicsContext::fillEllipse(const Rect& rect)
{
    fillPath(Path::ellipse(rect));
}

void GraphicsContext::drawImage(const Image& image, const Rect& rect)
{
    if (image.isEmpty() || rect.isEmpty()) return;
    const QImage& pixels = detail::ImageAccess::qImage(image);
    // The flip is combined with the context's transform and applies before it. For a rectangle at
    // y 10 with height 40, y becomes 60 minus y, so 10 and 50 change places.
    _impl->paint([&](QPainter& painter) {
        // Flip about the rectangle's middle so the top row lands at its largest y.
        painter.setTransform(QTransform(1.0, 0.0, 0.0, -1.0, 0.0, 2.0 * rect.y + rect.height), true);
        detail::drawPixelsExactly(painter, pixels, detail::toQRect(rect), &image);
    });
}

void GraphicsContext::drawImageInRect(const Image& image, const Rect& rect)
{
    if (image.isEmpty() || rect.isEmpty()) return;
    // Unlike drawImage, adds no flip here before handing the rectangle to the helper.
    _impl->paint([&](QPainter& painter) { detail::drawImageInRect(painter, image, detail::toQRect(rect)); });
}

void GraphicsContext::drawLinearGradient(const std::vector<Ref<Color>>& colors, const std::vector<double>& locations,
                                         Point start, Point end)
{
    QLinearGradient gradient(detail::toQPoint(start), detail::toQPoint(end));
    for (const auto& [location, color] : gradientStops(colors, locations)) gradient.setColorAt(location, color);
    // The whole bitmap taken back to user space, so that the fill covers it once the transform is
    // applied again; the clip alone limits the gradient. At a scale of 2, a bitmap 200 pixels wide
    // gives a rectangle 100 wide.
    const QRectF everything = _impl->state.transform.inverted().mapRect(QRectF(_impl->target->rect()));
    _impl->paint([&](QPainter& painter) { painter.fillRect(everything, gradient); });
}

void GraphicsContext::drawRadialGradient(const std::vector<Ref<Color>>& colors, const std::vector<double>& locations,
                                         Point center, double radius)
{
    QRadialGradient gradient(detail::toQPoint(center), radius);
    for (const auto& [location, color] : gradientStops(colors, locations)) gradient.setColorAt(location, color);
    // Fills the whole bitmap as the linear gradient does; beyond the radius Qt carries on the last
    // stop's colour.
    const QRectF everything = _impl->state.transform.inverted().mapRect(QRectF(_impl->target->rect()));
    _impl->paint([&](QPainter& painter) { painter.fillRect(everything, gradient); });
}

void GraphicsContext::clipToRect(const Rect& rect)
{
    clipToPath(Path::rect(rect));
}

void GraphicsContext::clipToPath(const Path& path)
{
    // Mapped with the transform of this moment, so later transforms leave the clip where it is.
    const QPainterPath device = _impl->state.transform.map(detail::PathAccess::qPath(path));
    // A further clip can only narrow the area; restoreState brings back a wider one.
    _impl->state.clip = _impl->state.clip ? _impl->state.clip->intersected(device) : device;
}

void GraphicsContext::clipToMask(const Rect& rect, const Image& mask)
{
    // The mask becomes a coverage image over the whole bitmap; later drawing goes through it.
    auto coverage = std::make_shared<QImage>(_impl->target->size(), QImage::Format_ARGB32_Premultiplied);
    // Starts with no coverage, so nothing outside the rectangle gets painted. An empty mask or
    // rectangle leaves it that way, and later drawing through paint leaves no marks.
    coverage->fill(Qt::transparent);
    if (!mask.isEmpty() && !rect.isEmpty()) {
        QImage source = detail::ImageAccess::qImage(mask);
        if (mask.isMask()) {
            // Samples of 0 paint: coverage is the inverted sample.
            QImage alpha(source.size(), QImage::Format_Alpha8);
            // Reads one byte per pixel: a sample of 0 becomes full coverage 255, 64 becomes 191,
            // and 255 becomes 0. An image that is not a mask skips this and serves through its own
            // alpha.
            for (int y = 0; y < source.height(); ++y) {
                const std::uint8_t* in = source.constScanLine(y);
                std::uint8_t* out = alpha.scanLine(y);
                for (int x = 0; x < source.width(); ++x) out[x] = static_cast<std::uint8_t>(255 - in[x]);
            }
            source = alpha;
        }
        QPainter painter(coverage.get());
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        // The same flip about the rectangle's middle as in drawImage, followed by the current
        // transform, so the mask lines up with an image drawn in the same rectangle.
        painter.setTransform(QTransform(1.0, 0.0, 0.0, -1.0, 0.0, 2.0 * rect.y + rect.height) * _impl->state.transform);
        painter.drawImage(detail::toQRect(rect), source, QRectF(source.rect()));
    }
    // Multiplies the new coverage by the earlier one, so masks narrow like clips: half coverage
    // over half leaves a quarter.
    if (_impl->state.mask) {
        QPainter painter(coverage.get());
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        painter.drawImage(0, 0, *_impl->state.mask);
    }
    _impl->state.mask = std::move(coverage);
}

// Borrows the image without taking ownership, and uses the caller's mapping as the base that
// shadows and currentTransform build on.
std::unique_ptr<GraphicsContext> detail::ContextAccess::wrap(QImage& target, const QTransform& base)
{
    auto impl = std::make_unique<GraphicsContext::Impl>();
    impl->target = &target;
    impl->base = base;
    return std::unique_ptr<GraphicsContext>(new GraphicsContext(std::move(impl)));
}

// Lets outside painter code draw under the context's transform, clip, mask, shadow, alpha and
// blend mode, as the context's own shapes do.
void detail::ContextAccess::paint(GraphicsContext& context, const std::function<void(QPainter&)>& draw)
{
    context._impl->paint(draw);
}

const QImage& detail::ContextAccess::pixels(const GraphicsContext& context)
{
    return *context._impl->target;
}

QColor detail::ContextAccess::fillColor(const GraphicsContext& context)
{
    return context._impl->state.fill;
}

}  // namespace platform
