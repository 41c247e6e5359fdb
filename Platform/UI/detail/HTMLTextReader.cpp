/*
 * Turns HTML into attributed text runs by letting a QTextDocument parse it and then walking the
 * result. Each fragment, a stretch of text in one character format, becomes a run whose font and
 * colour come from that format. Block boundaries become newline runs, so the runs joined in order
 * give the plain text.
 */
#include "Platform/UI/detail/HTMLTextReader.h"

#include "Platform/UI/Color.h"
#include "Platform/UI/Font.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

namespace platform::detail {

namespace {

/// A document that loads nothing the markup names: no images, no style sheets, no files.
class SealedDocument final : public QTextDocument {
protected:
    QVariant loadResource(int, const QUrl&) override { return {}; }
};

ValueDictionary attributesOf(const QTextCharFormat& format)
{
    const QFont font = format.font();
    // A QFont sized in points reports a pixel size of -1, and the reverse holds for one sized in
    // pixels, so whichever is set is taken as the number.
    double size = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF();
    if (!(size > 0.0)) size = 12.0;
    ValueDictionary attributes;
    attributes[AttributedString::kFontAttribute] =
        make<Font>(font.family().toStdString(), size, font.bold(), font.italic());
    // Without a colour in the format the attribute is left out, not set to black.
    if (format.hasProperty(QTextFormat::ForegroundBrush)) {
        const QColor color = format.foreground().color();
        attributes[AttributedString::kForegroundColorAttribute] =
            Color::rgb(color.redF(), color.greenF(), color.blueF(), color.alphaF());
    }
    return attributes;
}

}  // namespace

std::vector<AttributedString::Run> readHTMLRuns(std::string_view html)
{
    SealedDocument document;
    QFont standard(QString::fromUtf8(Font::kSystemFamily));
    standard.setPointSizeF(12.0);
    document.setDefaultFont(standard);
    document.setHtml(QString::fromUtf8(html.data(), static_cast<qsizetype>(html.size())));
    std::vector<AttributedString::Run> runs;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // Newlines separate blocks and do not end them: two paragraphs a and b give "a", "\n",
        // "b". The newline takes the attributes of the run before it.
        if (block != document.begin()) {
            ValueDictionary previous = runs.empty() ? ValueDictionary{} : runs.back().attributes;
            runs.push_back({"\n", std::move(previous)});
        }
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const QTextFragment piece = fragment.fragment();
            if (!piece.isValid()) continue;
            QString text = piece.text();
            // Qt stores a line break within a block as U+2028.
            text.replace(QChar::LineSeparator, QLatin1Char('\n'));
            text.replace(QChar::Nbsp, QLatin1Char(' '));
            text.remove(QChar::ObjectReplacementCharacter);
            runs.push_back({text.toStdString(), attributesOf(piece.charFormat())});
        }
    }
    return runs;
}

}  // namespace platform::detail
