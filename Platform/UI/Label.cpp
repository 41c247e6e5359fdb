/*
 * Shows a string centred in the view's height, using properties that can also be reached by key.
 * The setters store their value under a ChangeNotice and ask for a redraw through changed().
 * displayedText() turns the stored state into one attributed string, and both sizeThatFits and
 * drawRect lay out that string, so measuring and drawing agree on font and line limit. No layout
 * is kept between calls.
 */
#include "Platform/UI/Label.h"

#include "Platform/UI/AttributedString.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/GraphicsContext.h"

#include <cmath>

namespace platform {

const ClassInfo& Label::staticClassInfo()
{
    static const auto info =
        ClassInfo::describe<Label>("Label", View::staticClassInfo())
            .property(kText, &Label::text, &Label::setText)
            .property(kAttributedText, &Label::attributedText, &Label::setAttributedText)
            .property(kFont, &Label::font, &Label::setFont)
            .property(kTextColor, &Label::textColor, &Label::setTextColor)
            .property(kTextAlignment, &Label::textAlignment, &Label::setTextAlignment)
            .property(kNumberOfLines, &Label::numberOfLines, &Label::setNumberOfLines)
            .property(kShadowColor, &Label::shadowColor, &Label::setShadowColor)
            .property(kShadowOffset, &Label::shadowOffset, &Label::setShadowOffset)
            .property(kHighlighted, &Label::isHighlighted, &Label::setHighlighted)
            .property(kHighlightedTextColor, &Label::highlightedTextColor, &Label::setHighlightedTextColor);
    return info;
}

QB_REGISTER_CLASS(Label);

Label::Label() : Label(Rect{}) {}

Label::Label(Rect frame) : View(frame), _font(Font::systemFont(17.0)), _textColor(Color::blackColor())
{
    setDrawsContent(true);
    setUserInteractionEnabled(false);
    // drawRect paints text and shadow only, so whatever lies behind the label has to show through.
    setOpaque(false);
}

void Label::changed()
{
    setNeedsDisplay();
}

void Label::setText(std::string text)
{
    {
        const ChangeNotice notice(*this, kText);
        _text = std::move(text);
        // Without this, displayedText() would go on preferring the old attributed text to the new
        // plain one.
        _attributedText = nullptr;
    }
    changed();
}

void Label::setAttributedText(Ref<AttributedString> text)
{
    {
        const ChangeNotice notice(*this, kAttributedText);
        _attributedText = std::move(text);
        // Keeps text() in step with what is shown. Null empties both, so an earlier plain text
        // does not come back.
        _text = _attributedText ? _attributedText->string() : std::string();
    }
    changed();
}

void Label::setFont(Ref<Font> font)
{
    const ChangeNotice notice(*this, kFont);
    // Null brings back the font the constructor chose, so displayedText() has a font to put in its
    // attributes.
    _font = font ? std::move(font) : Font::systemFont(17.0);
    changed();
}

void Label::setTextColor(Ref<Color> color)
{
    const ChangeNotice notice(*this, kTextColor);
    _textColor = color ? std::move(color) : Color::blackColor();
    changed();
}

void Label::setTextAlignment(TextAlignment alignment)
{
    const ChangeNotice notice(*this, kTextAlignment);
    _alignment = alignment;
    changed();
}

void Label::setNumberOfLines(int lines)
{
    const ChangeNotice notice(*this, kNumberOfLines);
    // A negative count becomes 0, which means no limit: -2 gives as many lines as needed.
    _numberOfLines = std::max(0, lines);
    changed();
}

void Label::setShadowColor(Ref<Color> color)
{
    const ChangeNotice notice(*this, kShadowColor);
    _shadowColor = std::move(color);
    changed();
}

void Label::setShadowOffset(Size offset)
{
    const ChangeNotice notice(*this, kShadowOffset);
    _shadowOffset = offset;
    changed();
}

void Label::setHighlighted(bool highlighted)
{
    const ChangeNotice notice(*this, kHighlighted);
    _highlighted = highlighted;
    changed();
}

void Label::setHighlightedTextColor(Ref<Color> color)
{
    const ChangeNotice notice(*this, kHighlightedTextColor);
    _highlightedTextColor = std::move(color);
    changed();
}

Ref<AttributedString> Label::displayedText() const
{
    // Attributed text goes out as it is; the label's font, text colour and highlighting do not
    // touch it.
    if (_attributedText) return _attributedText;
    const Ref<Color> color = _highlighted && _highlightedTextColor ? _highlightedTextColor : _textColor;
    ValueDictionary attributes{{AttributedString::kFontAttribute, Value(_font)},
                               {AttributedString::kForegroundColorAttribute, Value(color)}};
    return make<AttributedString>(_text, std::move(attributes));
}

Size Label::sizeThatFits(Size size) const
{
    const Ref<AttributedString> text = displayedText();
    if (text->empty()) return {0.0, 0.0};
    // A single line is laid out with width 0.0 in place of the offered width, so its measure does
    // not depend on size. The offered height is not used at all.
    const TextLayout layout(*text, _numberOfLines == 1 ? 0.0 : size.width, _numberOfLines, _alignment);
    const Size measured = layout.size();
    // Rounded up, so 41.2 by 20.3 becomes 42 by 21; a box rounded down would be narrower than the
    // text drawRect has to fit into it.
    return {std::ceil(measured.width), std::ceil(measured.height)};
}

void Label::drawRect(GraphicsContext& context, const Rect& rect)
{
    const Ref<AttributedString> text = displayedText();
    if (text->empty()) return;
    const Rect box = bounds();
    const TextLayout layout(*text, box.width, _numberOfLines, _alignment);
    if (_shadowColor) context.setShadow(_shadowOffset, 0.0, _shadowColor.get());
    // Text 20 high in a box 40 high starts 10 below the top. Text 30 high in a box 20 high starts
    // 5 above it and overhangs both ends alike.
    const double top = box.y + (box.height - layout.size().height) / 2.0;
    layout.draw(context, {box.x, top}, box.width);
}

}  // namespace platform
