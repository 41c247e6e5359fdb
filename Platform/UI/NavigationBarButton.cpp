/*
 * Sets up a titled bar button entirely in its constructor: one title colour for each of three
 * control states and a 17-point font whose weight follows the item's style.
 */
#include "Platform/UI/NavigationBarButton.h"

#include "Platform/UI/Color.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/Label.h"

namespace platform {

const ClassInfo& NavigationBarButton::staticClassInfo()
{
    static const auto info = ClassInfo::describe<NavigationBarButton>("NavigationBarButton", Button::staticClassInfo());
    return info;
}

NavigationBarButton::NavigationBarButton(const std::string& title, BarButtonItem::Style style)
{
    setTitle(title, ControlState::normal);
    setTitleColor(Color::rgb(0.0, 0.48, 1.0), ControlState::normal);
    setTitleColor(Color::rgb(0.0, 0.48, 1.0, 0.4), ControlState::highlighted);
    setTitleColor(Color::white(0.55, 0.7), ControlState::disabled);
    // Styles other than done get the regular weight.
    titleLabel()->setFont(style == BarButtonItem::Style::done ? Font::boldSystemFont(17.0) : Font::systemFont(17.0));
}

}  // namespace platform
