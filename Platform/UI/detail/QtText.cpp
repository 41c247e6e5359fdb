/*
 * Turns an attributed string into a Qt text layout and measures the ink of a laid-out line. Each
 * run becomes one format range over the joined text, with defaults where an attribute is absent.
 * Lines must be made in the layout before their ink can be measured.
 */
#include "Platform/UI/detail/QtText.h"

#include "Platform/UI/Color.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/detail/QtBridge.h"
#include "Platform/UI/detail/TextDevice.h"

#include <QGlyphRun>
#include <QRawFont>

namespace platform::detail {

std::unique_ptr<QTextLayout> makeQtLayout(const AttributedString& text)
{
    QString whole;
    QList<QTextLayout::FormatRange> formats;
    const Font standard("", 12.0);
    for (const AttributedString::Run& run : text.runs()) {
        const QString piece = QString::fromStdString(run.text);
        QTextLayout::FormatRange range;
        // Ranges count the UTF-16 units of the QString, not the bytes of the run: "é" is two bytes
        // in UTF-8 but has length 1.
        range.start = static_cast<int>(whole.size());
        range.length = static_cast<int>(piece.size());
        const auto font = run.attributes.find(AttributedString::kFontAttribute);
        const Font* chosen = font != run.attributes.end() ? font->second.as<Font>() : nullptr;
        range.format.setFont(toQFont(chosen ? *chosen : standard));
        const auto color = run.attributes.find(AttributedString::kForegroundColorAttribute);
        const Color* ink = color != run.attributes.end() ? color->second.as<Color>() : nullptr;
        range.format.setForeground(ink ? toQColor(*ink) : QColor(Qt::black));
        if (const auto kern = run.attributes.find(AttributedString::kKernAttribute); kern != run.attributes.end()) {
            // Spacing is part of the font, so this must come after the run's font is set, which
            // would otherwise replace it.
            QFont spaced = range.format.font();
            spaced.setLetterSpacing(QFont::AbsoluteSpacing, kern->second.toDouble());
            range.format.setFont(spaced);
        }
        formats.append(range);
        whole += piece;
    }
    auto layout = std::make_unique<QTextLayout>(whole, toQFont(standard), &textDevice());
    layout->setFormats(formats);
    QTextOption option;
    option.setUseDesignMetrics(true);
    layout->setTextOption(option);
    return layout;
}

QRectF inkBounds(const QTextLine& line)
{
    QRectF ink;
    const double baseline = line.y() + line.ascent();
    for (const QGlyphRun& run : line.glyphRuns()) {
        const QRawFont font = run.rawFont();
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype index = 0; index < glyphs.size(); ++index) {
            const QRectF glyph = font.boundingRect(glyphs[index]);
            // Blank glyphs such as spaces add nothing; a line of them alone gives an empty
            // rectangle.
            if (glyph.isEmpty()) continue;
            ink = ink.united(glyph.translated(positions[index]));
        }
    }
    // Glyph positions are in layout coordinates: with the line at y 20 and ascent 10, ink starting
    // at 22 ends up at -8.
    return ink.translated(-line.x(), -baseline);
}

}  // namespace platform::detail
