/*
 * Breaks attributed text into lines once, in the constructor, and answers measuring and drawing
 * from the stored result. The full text goes into one Qt layout; when a line limit cuts it, a
 * second one-line layout takes the place of the last shown line. Measuring and draw() both pick
 * that elided line for the last index, so the reported size matches what is painted.
 */
#include "Platform/UI/TextLayout.h"

#include "Platform/UI/AttributedString.h"
#include "Platform/UI/detail/ContextAccess.h"
#include "Platform/UI/detail/QtText.h"
#include "Platform/UI/detail/TextDevice.h"

#include <QFontMetricsF>

#include <algorithm>
#include <vector>

namespace platform {

struct TextLayout::Impl {
    std::unique_ptr<QTextLayout> layout;
    std::unique_ptr<QTextLayout> elidedLast;   // the last line when text was cut
    int shownLines = 0;
    double width = 0.0;
    double height = 0.0;
    // Zero when the text does not wrap; draw() then falls back to the measured width.
    double wrapWidth = 0.0;
    TextAlignment alignment = TextAlignment::left;
};

TextLayout::TextLayout(const AttributedString& text, double width, int maximumLines, TextAlignment alignment)
    : _impl(std::make_unique<Impl>())
{
    _impl->alignment = alignment;
    _impl->wrapWidth = width > 0.0 ? width : 0.0;
    _impl->layout = detail::makeQtLayout(text);
    QTextLayout& layout = *_impl->layout;
    QTextOption option = layout.textOption();
    // Without a width, only line breaks in the text itself start a new line, and 1e7 below serves
    // as unlimited room.
    option.setWrapMode(width > 0.0 ? QTextOption::WordWrap : QTextOption::ManualWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    double y = 0.0;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width > 0.0 ? width : 1e7);
        line.setPosition(QPointF(0.0, y));
        y += line.height();
    }
    layout.endLayout();
    const int lines = layout.lineCount();
    _impl->shownLines = maximumLines > 0 ? std::min(lines, maximumLines) : lines;
    if (_impl->shownLines < lines && _impl->shownLines > 0) {
        // The last shown line takes the rest of the text, cut to fit with an ellipsis.
        const QTextLine last = layout.lineAt(_impl->shownLines - 1);
        // Takes everything from the start of the last shown line; simplified() folds line breaks
        // and runs of spaces into single spaces, so the remainder is one line before it is cut.
        const QString rest = layout.text().mid(last.textStart()).simplified();
        const QFont font = layout.formats().isEmpty() ? layout.font() : layout.formats().front().format.font();
        const QFontMetricsF metrics(font, &detail::textDevice());
        const QString cut = metrics.elidedText(rest, Qt::ElideRight, width > 0.0 ? width : 1e7);
        std::vector<AttributedString::Run> runs;
        ValueDictionary attributes;
        // Only the first run's attributes style the elided line, whatever runs the cut text
        // covers.
        for (const AttributedString::Run& run : text.runs()) {
            attributes = run.attributes;
            break;
        }
        _impl->elidedLast = detail::makeQtLayout(AttributedString(cut.toStdString(), attributes));
        _impl->elidedLast->beginLayout();
        QTextLine only = _impl->elidedLast->createLine();
        if (only.isValid()) {
            // The string is already cut to fit, so the wide limit keeps it from breaking again.
            only.setLineWidth(1e7);
            only.setPosition(QPointF(0.0, last.y()));
        }
        _impl->elidedLast->endLayout();
    }
    for (int index = 0; index < _impl->shownLines; ++index) {
        const QTextLine line = (index == _impl->shownLines - 1 && _impl->elidedLast) ? _impl->elidedLast->lineAt(0)
                                                                                    : layout.lineAt(index);
        _impl->width = std::max(_impl->width, line.naturalTextWidth());
        // Lines run downwards, so the last pass leaves the bottom edge of the last shown line as
        // the total height.
        _impl->height = line.y() + line.height();
    }
}

TextLayout::~TextLayout() = default;

Size TextLayout::size() const noexcept
{
    return {_impl->width, _impl->height};
}

int TextLayout::lineCount() const noexcept
{
    return _impl->shownLines;
}

double TextLayout::firstBaseline() const noexcept
{
    if (_impl->shownLines == 0) return 0.0;
    return _impl->layout->lineAt(0).ascent();
}

void TextLayout::draw(GraphicsContext& context, Point origin, double width) const
{
    if (_impl->shownLines == 0) return;
    const double box = width > 0.0 ? width : (_impl->wrapWidth > 0.0 ? _impl->wrapWidth : _impl->width);
    detail::ContextAccess::paint(context, [&](QPainter& painter) {
        for (int index = 0; index < _impl->shownLines; ++index) {
            const bool elided = index == _impl->shownLines - 1 && _impl->elidedLast;
            const QTextLine line = elided ? _impl->elidedLast->lineAt(0) : _impl->layout->lineAt(index);
            double x = origin.x;
            if (_impl->alignment == TextAlignment::center) x += (box - line.naturalTextWidth()) / 2.0;
            else if (_impl->alignment == TextAlignment::right) x += box - line.naturalTextWidth();
            // The line adds its own stored y, so only the origin is passed.
            line.draw(&painter, QPointF(x, origin.y));
        }
    });
}

}  // namespace platform
