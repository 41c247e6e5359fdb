/*
 * Draws a library row's text straight into a graphics context, and gives derived views the pieces
 * to lay out richer rows. Setters store state, and fonts, colours and positions are worked out
 * from it at drawing time, so a change shows once the view is redrawn. Text attributes pass
 * through the state colour choice, then serve as input to a shared layout cache for both measuring
 * and drawing. Measuring and drawing a line with the same text, attributes and width therefore ask
 * the cache for the same layout.
 */
#include "Pellucor/look/VQMediaDetailsView.h"

#include "Platform/UI/AttributedString.h"
#include "Platform/UI/GraphicsContext.h"
#include "Platform/UI/TextLayout.h"

#include <algorithm>
#include <cmath>

using platform::Color;
using platform::Font;
using platform::Rect;
using platform::Ref;
using platform::Value;
using platform::ValueDictionary;

namespace {
/// The text size of a row that names no font.
constexpr double kSystemFontSize = 14;
}  // namespace

const platform::ClassInfo& VQMediaDetailsView::staticClassInfo()
{
    using V = VQMediaDetailsView;
    // These names are the keys through which setStyles reaches the setters, so renaming one
    // disconnects the theme entries that use it.
    static const auto info = platform::ClassInfo::describe<V>("VQMediaDetailsView", VQMediaThemeableView::staticClassInfo())
                                 .property("titleColor", &V::titleColor, &V::setTitleColor)
                                 .property("titleFont", &V::titleFont, &V::setTitleFont)
                                 .property("subtitleColor", &V::subtitleColor, &V::setSubtitleColor)
                                 .property("subtitleFont", &V::subtitleFont, &V::setSubtitleFont)
                                 .property("highlightedColor", &V::highlightedColor, &V::setHighlightedColor)
                                 .property("disabledColor", &V::disabledColor, &V::setDisabledColor)
                                 .property("backgroundFillColor", &V::backgroundFillColor, &V::setBackgroundFillColor)
                                 .property("insetColor", &V::insetColor, &V::setInsetColor)
                                 .property("textShadowColor", &V::textShadowColor, &V::setTextShadowColor)
                                 .property("selected", &V::isSelected, &V::setSelected)
                                 .property("highlighted", &V::isHighlighted, &V::setHighlighted)
                                 .property("enabled", &V::isEnabled, &V::setEnabled)
                                 .property("drawBackground", &V::drawBackground, &V::setDrawBackground);
    return info;
}

QB_REGISTER_CLASS(VQMediaDetailsView);

VQMediaDetailsView::VQMediaDetailsView()
{
    setDrawsContent(true);
}

VQMediaDetailsView::VQMediaDetailsView(Rect frame) : VQMediaDetailsView()
{
    setFrame(frame);
}

// The state picks colours while drawing and nothing derived from it is stored, so asking for a
// redraw is all that is needed here.
void VQMediaDetailsView::setSelected(bool selected)
{
    _selected = selected;
    setNeedsDisplay();
}

void VQMediaDetailsView::setHighlighted(bool highlighted)
{
    _highlighted = highlighted;
    setNeedsDisplay();
}

void VQMediaDetailsView::setTitleColor(Ref<Color> color)
{
    _titleColor = std::move(color);
    setNeedsDisplay();
}

void VQMediaDetailsView::setHighlightedColor(Ref<Color> color)
{
    _highlightedColor = std::move(color);
    setNeedsDisplay();
}

void VQMediaDetailsView::setBackgroundFillColor(Ref<Color> color)
{
    _backgroundFillColor = std::move(color);
    setNeedsDisplay();
}

// Anything but a dictionary leaves the view as it was. A key absent from the set keeps its earlier
// value, so applying a second set layers it over the first rather than starting afresh.
void VQMediaDetailsView::setStyles(const Value& styles)
{
    if (!styles.isDictionary()) return;
    for (const auto& [key, value] : styles.asDictionary()) setValueForKey(value.isNull() ? Value() : value, platform::Key(key));
}

// Selection or touch wins over disabled, but a state whose colour is unset falls through: a
// selected, disabled row without a highlighted colour takes the disabled one. Since a view starts
// out not enabled, a disabled colour applies until setEnabled(true).
Ref<Color> VQMediaDetailsView::stateColor(const Ref<Color>& own) const
{
    if ((_selected || _highlighted) && _highlightedColor) return _highlightedColor;
    if (!_enabled && _disabledColor) return _disabledColor;
    return own ? own : Color::blackColor();
}

// The conditions must stay the same as the first two in stateColor, or callers would be told of a
// state colour that the text does not use.
bool VQMediaDetailsView::hasStateColor() const
{
    return ((_selected || _highlighted) && _highlightedColor) || (!_enabled && _disabledColor);
}

// The amount is limited to what the area has left, so asking for too much takes the whole area and
// leaves an empty rest. The area's size must not be negative, because std::clamp needs its lower
// bound not to exceed the upper. Cutting 40 off the left of x 0, width 320 gives a slice at x 0
// and leaves x 40, width 280.
Rect VQMediaDetailsView::divide(Rect& area, double amount, Edge edge)
{
    amount = std::clamp(amount, 0.0, edge == Edge::left || edge == Edge::right ? area.width : area.height);
    Rect slice = area;
    switch (edge) {
    case Edge::left:
        slice.width = amount;
        area.x += amount;
        area.width -= amount;
        break;
    case Edge::right:
        // The far edge has to be read before the width shrinks: with x 40 and width 280, cutting
        // 50 puts the slice at 320 - 50 = 270 and leaves width 230.
        slice.x = area.maxX() - amount;
        slice.width = amount;
        area.width -= amount;
        break;
    case Edge::top:
        slice.height = amount;
        area.y += amount;
        area.height -= amount;
        break;
    case Edge::bottom:
        slice.y = area.maxY() - amount;
        slice.height = amount;
        area.height -= amount;
        break;
    }
    return slice;
}

Rect VQMediaDetailsView::measure(const std::string& text, const ValueDictionary& attributes, const Rect& area) const
{
    // Written as a negated comparison so that a NaN width is turned away along with zero and
    // negative ones.
    if (!(area.width > 0)) return {area.x, area.y, 0, 0};
    const platform::TextLayout& layout = _textLayouts.layout(text, attributes, area.width);
    const platform::Size size = layout.size();
    // Rounding up keeps a later drawText, which lays the text out again in this width, from
    // getting less room than was measured: 83.2 becomes 84. The area's own size still caps both
    // sides.
    return {area.x, area.y, std::min(std::ceil(size.width), area.width), std::min(std::ceil(size.height), std::max(0.0, area.height))};
}

// A height of 17 in an area of 44 gives an offset of 13.5, floored to 13. A rectangle taller than
// the area gets a negative offset and sticks out at both ends.
void VQMediaDetailsView::centreVertically(Rect& rect, const Rect& area)
{
    rect.y = area.y + std::floor((area.height - rect.height) / 2);
}

void VQMediaDetailsView::drawText(platform::GraphicsContext& context, const std::string& text, const ValueDictionary& attributes,
                                  const Rect& rect) const
{
    if (!(rect.width > 0)) return;
    const platform::TextLayout& layout = _textLayouts.layout(text, attributes, rect.width);
    layout.draw(context, rect.origin(), rect.width);
}

// The fill comes first because the line lies within the same bounds and would be painted over.
void VQMediaDetailsView::drawBackgroundFill(platform::GraphicsContext& context, bool lineWithoutInset) const
{
    if (_highlighted || _selected || !_drawBackground) return;
    if (_backgroundFillColor) {
        context.setFillColor(*_backgroundFillColor);
        context.fillRect(bounds());
    }
    if (_insetColor) context.setFillColor(*_insetColor);
    // With a fill but no inset colour, the fill colour set above is still current and paints the
    // line.
    if (_insetColor || (lineWithoutInset && _backgroundFillColor)) context.fillRect({0, 0, frame().width, 1});
}

// This changes the context's state, so callers save the state before and restore it after the
// texts, or later drawing would carry the shadow too.
void VQMediaDetailsView::setTextShadow(platform::GraphicsContext& context) const
{
    if (!_selected && !_highlighted && _textShadowColor && _drawTextShadow) context.setShadow({0, 1}, 1, _textShadowColor.get());
}

ValueDictionary VQMediaDetailsView::attributes(const Ref<Font>& font, const Ref<Color>& color) const
{
    return {{platform::AttributedString::kFontAttribute, Value(font ? font : Font::systemFont(kSystemFontSize))},
            {platform::AttributedString::kForegroundColorAttribute, Value(stateColor(color))}};
}

ValueDictionary VQMediaDetailsView::titleAttributes() const
{
    return attributes(_titleFont, _titleColor);
}

ValueDictionary VQMediaDetailsView::subtitleAttributes() const
{
    return attributes(_subtitleFont, _subtitleColor);
}

// The height is capped to the area before centring, so a line too tall starts at the area's top.
// The returned rectangle is the one after integral(), which is where the text was drawn, not the
// raw computed one.
Rect VQMediaDetailsView::drawLine(platform::GraphicsContext& context, const std::string& text, const ValueDictionary& attributes,
                                  const Rect& area, std::optional<double> top) const
{
    const double width = area.width - 10;
    const platform::TextLayout& layout = _textLayouts.layout(text, attributes, width);
    const double height = std::min(layout.size().height, area.height);
    const double y = top ? *top : area.y + std::floor((area.height - height) / 2);
    const Rect line = Rect{area.x + 5, y, width, height}.integral();
    layout.draw(context, line.origin(), line.width);
    return line;
}

// The dirty rectangle is ignored and the whole view is drawn. With a subtitle the two texts meet
// at the middle: in a 44-point row, a 17-point title starts at 22 - 17 = 5 and the subtitle at 22.
// Without one, the title is centred in the full height.
void VQMediaDetailsView::drawRect(platform::GraphicsContext& context, const Rect&)
{
    const Rect area = bounds();
    if (!_highlighted && !_selected && _drawBackground) {
        if (_backgroundFillColor) context.setFillColor(*_backgroundFillColor);
        context.fillRect(area);
        if (_insetColor) context.setFillColor(*_insetColor);
        context.fillRect({0, 0, frame().width, 1});
    }
    const Rect upper = _subtitle ? Rect{area.x, area.y, area.width, area.height / 2} : area;
    if (_title) {
        const ValueDictionary title = titleAttributes();
        std::optional<double> top;
        if (_subtitle) {
            // The width must match the one drawLine uses, so that the height measured here belongs
            // to the line drawn there.
            const double height = _textLayouts.layout(*_title, title, upper.width - 10).size().height;
            top = upper.maxY() - std::min(height, upper.height);
        }
        drawLine(context, *_title, title, upper, top);
    }
    if (_subtitle) {
        const Rect lower{area.x, area.y + area.height / 2, area.width, area.height / 2};
        drawLine(context, *_subtitle, subtitleAttributes(), lower, lower.y);
    }
}
