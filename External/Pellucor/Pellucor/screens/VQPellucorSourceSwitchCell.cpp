/*
 * Draws one row of the source chooser with its own thin line and pressed background in place of
 * the platform's. The constructor sets fallback colours, applyTheme then replaces those the theme
 * supplies, and layoutSubviews keeps the line at the bottom edge.
 */
#include "Pellucor/screens/VQPellucorSourceSwitchCell.h"

#include "Platform/UI/Color.h"
#include "Platform/UI/Font.h"

#include <algorithm>

using platform::Color;
using platform::Ref;

const platform::ClassInfo& VQPellucorSourceSwitchCell::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<VQPellucorSourceSwitchCell>("VQPellucorSourceSwitchCell", platform::TableViewCell::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(VQPellucorSourceSwitchCell);

VQPellucorSourceSwitchCell::VQPellucorSourceSwitchCell(std::string reuseIdentifier) : platform::TableViewCell(std::move(reuseIdentifier))
{
    textLabel()->setFont(platform::Font::boldSystemFont(17.0));
    textLabel()->setHighlightedTextColor(Color::whiteColor());
    _pressed = platform::make<platform::View>();
    _pressed->setBackgroundColor(Color::rgb(0.0, 122.0 / 255.0, 1.0));
    setSelectedBackgroundView(_pressed);
    setShowsSeparator(false);
    _line = platform::make<platform::View>();
    _line->setBackgroundColor(Color::white(0.8));
    addSubview(_line);
}

void VQPellucorSourceSwitchCell::applyTheme(const VQTTheme& theme)
{
    if (const Ref<Color> ground = theme.popoverBackgroundColor()) setBackgroundColor(ground);
    if (const Ref<Color> text = theme.primaryTextColor()) textLabel()->setTextColor(text);
    if (const Ref<Color> line = theme.tableRowSpacerColor()) _line->setBackgroundColor(line);
    if (const Ref<Color> blue = theme.blueTintColor()) _pressed->setBackgroundColor(blue);
}

void VQPellucorSourceSwitchCell::layoutSubviews()
{
    platform::TableViewCell::layoutSubviews();
    const platform::Rect box = bounds();
    // The line starts 15 points in and runs to the right edge: a row 250 by 60 gives x 15, y 59.5,
    // width 235. The max keeps the width from going negative in a row narrower than 15.
    _line->setFrame({15.0, box.maxY() - 0.5, std::max(0.0, box.width - 15.0), 0.5});
    // Subviews added since the last pass would otherwise lie over the line.
    bringSubviewToFront(*_line);
}
