/*
 * Turns each text into an attributed string when it is set, keeps the main and alternate results
 * ready, and draws the chosen one as a single line. Switching between them therefore needs only a
 * redraw. Drawing also records where the line went, so the text bounds describe the last drawing
 * and not the current settings.
 */
#include "Classes/iOS/kit/QBTStyledLabel.h"

#include "Platform/UI/Color.h"
#include "Platform/UI/GraphicsContext.h"
#include "Platform/UI/TextLine.h"

using platform::ContentMode;

const platform::ClassInfo& QBTStyledLabel::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<QBTStyledLabel>("QBTStyledLabel", platform::View::staticClassInfo())
            .property(kText, &QBTStyledLabel::text, &QBTStyledLabel::setText)
            .property(kAlternateText, &QBTStyledLabel::alternateText, &QBTStyledLabel::setAlternateText)
            .property(kDefaultAttributes, &QBTStyledLabel::defaultAttributes, &QBTStyledLabel::setDefaultAttributes)
            .property(kAlternateDefaultAttributes, &QBTStyledLabel::alternateDefaultAttributes,
                      &QBTStyledLabel::setAlternateDefaultAttributes)
            .property(kShadowOffset, &QBTStyledLabel::shadowOffset, &QBTStyledLabel::setShadowOffset)
            .property(kTextContentMode, &QBTStyledLabel::textContentMode, &QBTStyledLabel::setTextContentMode)
            .readOnly(kTextBounds, &QBTStyledLabel::textBounds)
            .property(kAlternate, &QBTStyledLabel::alternate, &QBTStyledLabel::setAlternate);
    return info;
}

QB_REGISTER_CLASS(QBTStyledLabel);

QBTStyledLabel::QBTStyledLabel(platform::Rect frame) : View(frame)
{
    setDrawsContent(true);
    // Only the text is painted, so what lies behind the view has to show through.
    setOpaque(false);
}

bool QBTStyledLabel::isSameText(const platform::Value& held, const platform::Value& text)
{
    // Objects by identity (an equal attributed string is still a new text); strings have no
    // identity, so an equal one counts as the same.
    if (held.isObject() || text.isObject()) return held.isObject() && text.isObject() && held.asObject() == text.asObject();
    // Two values that are neither strings nor objects count as different, so setting none twice
    // still asks for a redraw.
    return held.isString() && text.isString() && held.asString() == text.asString();
}

void QBTStyledLabel::setText(const platform::Value& text)
{
    // An equal string stops here, before formatting, so setting it again doesn't pick up default
    // attributes changed since.
    if (isSameText(m_text, text)) return;
    m_text = text;
    m_formatedText = formatTextIsAlternate(m_text, false);
    setNeedsDisplay();
}

void QBTStyledLabel::setAlternateText(const platform::Value& text)
{
    if (isSameText(m_alternateText, text)) return;
    m_alternateText = text;
    m_formatedAlternateText = formatTextIsAlternate(m_alternateText, true);
    setNeedsDisplay();
}

void QBTStyledLabel::setAlternate(bool alternate)
{
    if (alternate == m_alternate) return;
    m_alternate = alternate;
    setNeedsDisplay();
}

// Both setters format through this virtual method: an override changes what is drawn, while the
// text getters still return the value as it was set.
platform::Ref<platform::AttributedString> QBTStyledLabel::formatTextIsAlternate(const platform::Value& text, bool isAlternate) const
{
    if (text.isString())
        return platform::make<platform::AttributedString>(text.asString(),
                                                          isAlternate ? m_alternateDefaultAttributes : m_defaultAttributes);
    if (auto* attributed = text.as<platform::AttributedString>()) return platform::retained(attributed);
    return nullptr;
}

// Reads the main text even while the alternate is showing.
platform::Value QBTStyledLabel::accessibilityValue() const
{
    if (m_text.isString()) return m_text;
    if (auto* attributed = m_text.as<platform::AttributedString>()) return platform::Value(attributed->string());
    return {};
}

void QBTStyledLabel::drawRect(platform::GraphicsContext& context, const platform::Rect&)
{
    const platform::Ref<platform::AttributedString>& text = m_alternate ? m_formatedAlternateText : m_formatedText;
    // Leaving here or at the empty line keeps the text bounds of the previous drawing.
    if (!text) return;
    const platform::TextLine line(*text);
    if (line.isEmpty()) return;

    const platform::Rect box = bounds();
    context.saveState();
    // Text lines draw where y runs upwards: flip the view's space.
    context.translate(0.0, box.height);
    // After the flip, y counts up from the bottom edge: in a box 40 high, y 10 lies 30 below the
    // top.
    context.scale(1.0, -1.0);
    // Set before the line is drawn, as it affects only later drawing; restoring the state takes it
    // off again.
    if (m_shadowOffset.width != 0.0 || m_shadowOffset.height != 0.0) {
        const auto shadow = platform::Color::white(0.0, 1.0 / 3.0);
        context.setShadow(m_shadowOffset, 0.0, shadow.get());
    }
    // The ink may start off the drawing origin, so the placement subtracts its edges. In a box 200
    // wide, ink from 2 to 62 has its middle at 32, so centring gives x 68 and the ink covers 70 to
    // 130.
    const platform::Rect ink = line.imageBounds();
    double x = 0.0, y = 0.0;
    switch (m_textContentMode) {
    case ContentMode::center:
    case ContentMode::top:
    case ContentMode::bottom: x = box.midX() - ink.midX(); break;
    case ContentMode::right:
    case ContentMode::topRight:
    case ContentMode::bottomRight: x = box.maxX() - ink.maxX(); break;
    default: break;
    }
    // The top is the largest y here: with a box 40 high and ink from -4 to 12, top gives y 28 and
    // center gives 16. Bottom and scaling modes keep y at 0.
    switch (m_textContentMode) {
    case ContentMode::center:
    case ContentMode::left:
    case ContentMode::right: y = box.midY() - ink.midY(); break;
    case ContentMode::top:
    case ContentMode::topLeft:
    case ContentMode::topRight: y = box.maxY() - ink.maxY(); break;
    default: break;
    }
    line.draw(context, {x, y});
    m_textBounds = {x, y, ink.width, ink.height};
    context.restoreState();
}
