/*
 * Lays out attributed text as one unwrapped line and stores its measurements in the constructor,
 * so the getters only read them back. Empty text leaves zeros and the empty flag set, and draw()
 * then paints nothing.
 */
#include "Platform/UI/TextLine.h"

#include "Platform/UI/AttributedString.h"
#include "Platform/UI/detail/ContextAccess.h"
#include "Platform/UI/detail/QtText.h"

namespace platform {

struct TextLine::Impl {
    std::unique_ptr<QTextLayout> layout;
    Rect ink;
    double width = 0.0;
    double ascent = 0.0;
    double descent = 0.0;
    bool empty = true;
};

TextLine::TextLine(const AttributedString& text) : _impl(std::make_unique<Impl>())
{
    _impl->layout = detail::makeQtLayout(text);
    QTextLayout& layout = *_impl->layout;
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid()) line.setLineWidth(1e7);
    layout.endLayout();
    if (!line.isValid() || text.empty()) return;
    _impl->empty = false;
    _impl->width = line.naturalTextWidth();
    _impl->ascent = line.ascent();
    _impl->descent = line.descent();
    const QRectF ink = detail::inkBounds(line);
    // Ink reaching from 10 above to 3 below the baseline runs from -10 to 3 with y downwards, and
    // becomes y = -3 with height 13.
    _impl->ink = {ink.x(), -ink.bottom(), ink.width(), ink.height()};   // y upwards from the baseline
}

TextLine::~TextLine() = default;

bool TextLine::isEmpty() const noexcept
{
    return _impl->empty;
}

Rect TextLine::imageBounds() const noexcept
{
    return _impl->ink;
}

double TextLine::width() const noexcept
{
    return _impl->width;
}

double TextLine::ascent() const noexcept
{
    return _impl->ascent;
}

double TextLine::descent() const noexcept
{
    return _impl->descent;
}

void TextLine::draw(GraphicsContext& context, Point position) const
{
    if (_impl->empty) return;
    const QTextLayout& layout = *_impl->layout;
    // Drawing the layout this far up puts its baseline at y = 0, which the flip maps onto
    // `position`. With an ascent of 12, the line's top lands at position.y + 12.
    const double baseline = layout.lineAt(0).ascent();
    detail::ContextAccess::paint(context, [&](QPainter& painter) {
        // Glyphs come out upright in a y-up space: flip around the baseline.
        painter.setTransform(QTransform(1.0, 0.0, 0.0, -1.0, position.x, position.y), true);
        layout.draw(&painter, QPointF(0.0, -baseline));
    });
}

}  // namespace platform
