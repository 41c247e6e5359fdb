/*
 * Holds the colours and part factories that tool pages share, so that pages built in code look
 * alike. The factories set frame, tag, text and font but leave the colours that depend on the page
 * to colourSubviews, which a page runs over its views once they are in place. No state is kept:
 * each call builds new colours or parts from its arguments.
 */
#include "Classes/iOS/screens/DJTToolPageStyle.h"

#include "Classes/iOS/kit/DJTStyledStateButton.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Control.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/View.h"

namespace {
// Hues are fractions of the full circle, so 220° becomes about 0.611.
constexpr double kHue = 220.0 / 360.0;
constexpr double kGlowHue = 215.0 / 360.0;
}  // namespace

platform::Ref<platform::Color> DJTToolPageStyle::panelBackground(std::int32_t viewMode)
{
    const bool waveformLook = viewMode == 1 || viewMode == 3;
    return waveformLook ? platform::Color::hsb(kHue, 0.2, 0.4, 0.95) : platform::Color::hsb(kHue, 0.25, 0.25, 0.95);
}

platform::Ref<platform::Color> DJTToolPageStyle::labelText()
{
    return platform::Color::hsb(kHue, 0.2, 0.4, 1.0);
}

void DJTToolPageStyle::styleButton(DJTStyledStateButton& button)
{
    button.setBackgroundColorForState(platform::Color::clearColor(), platform::ControlState::normal);
    // The darker panel colour, but with alpha 1 where the panel has 0.95.
    button.setBackgroundColorForState(platform::Color::hsb(kHue, 0.25, 0.25, 1.0), platform::ControlState::highlighted);
}

void DJTToolPageStyle::glowWhenSelected(DJTStyledStateButton& button)
{
    // States are bit flags, and a selected button being pressed has both bits set. That
    // combination gets its own entries, so the glow stays during the press.
    for (const std::uint64_t state : {platform::ControlState::selected, platform::ControlState::selected | platform::ControlState::highlighted}) {
        button.setShadowColorForState(platform::Color::hsb(kGlowHue, 0.9, 1.0, 1.0), state);
        button.setShadowOpacityForState(1.0f, state);
        button.setShadowRadiusForState(4.0, state);
    }
    // The shadow is hidden by its opacity alone; its colour and radius need no values for the
    // normal state.
    button.setShadowOpacityForState(0.0f, platform::ControlState::normal);
}

platform::Ref<DJTStyledStateButton> DJTToolPageStyle::button(platform::Rect frame, std::int64_t tag, const std::string& title)
{
    // The background is left to styleButton and the glow to glowWhenSelected. The tag is how
    // callers find the button again.
    auto button = platform::make<DJTStyledStateButton>(frame);
    button->setTag(tag);
    button->setTitle(title, platform::ControlState::normal);
    button->setTitleColor(platform::Color::white(0.78), platform::ControlState::normal);
    button->setTitleColor(platform::Color::whiteColor(), platform::ControlState::highlighted);
    button->setTitleColor(platform::Color::hsb(kGlowHue, 0.6, 1.0, 1.0), platform::ControlState::selected);
    button->titleLabel()->setFont(platform::Font::boldSystemFont(12));
    button->layer()->setCornerRadius(4);
    button->layer()->setBorderColor(platform::Color::white(1.0, 0.14));
    button->layer()->setBorderWidth(1);
    return button;
}

platform::Ref<platform::Label> DJTToolPageStyle::label(platform::Rect frame, const std::string& text, double fontSize)
{
    auto label = platform::make<platform::Label>(frame);
    label->setText(text);
    label->setFont(platform::Font::boldSystemFont(fontSize));
    label->setTextAlignment(platform::TextAlignment::center);
    label->setBackgroundColor(platform::Color::clearColor());
    label->setOpaque(false);
    return label;
}

platform::Ref<platform::View> DJTToolPageStyle::panel(platform::Rect frame, std::int64_t tag)
{
    // Has no background until colourSubviews gives it one, which it does because the view is
    // exactly a plain one.
    auto view = platform::make<platform::View>(frame);
    view->setTag(tag);
    return view;
}

bool DJTToolPageStyle::isPlainView(const platform::View& view)
{
    // Compares the addresses of the class descriptions, which works because each class has a
    // single one. A dynamic_cast would accept subclasses too.
    return &view.classInfo() == &platform::View::staticClassInfo();
}

void DJTToolPageStyle::colourSubviews(platform::View& root, std::int32_t viewMode)
{
    // Goes one level deep: labels inside a panel are reached only by calling this with the panel
    // as root. The types are tested in order, so a label tagged 102 gets the label colour. Views
    // that fit no case keep their look.
    for (const auto& subview : root.subviews()) {
        if (auto* styled = dynamic_cast<DJTStyledStateButton*>(subview.get())) styleButton(*styled);
        else if (auto* label = dynamic_cast<platform::Label*>(subview.get())) label->setTextColor(labelText());
        else if (isPlainView(*subview) || subview->tag() == 102) subview->setBackgroundColor(panelBackground(viewMode));
    }
}
