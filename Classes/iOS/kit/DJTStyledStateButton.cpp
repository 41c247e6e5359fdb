/*
 * Keeps a table of style values per style key and control state, and copies the entries for the
 * current state onto the button and its layer. Values arrive through the per-state setters, or
 * from a skin through setValueForKey and takeStyleValue, which split a per-state dictionary into
 * those setters. Storing changes nothing on screen by itself: updateStyle does the drawing side,
 * and the overrides of the three state setters run it after a change. Lookup is by exact state, so
 * a combined state such as selected plus highlighted needs its own entries.
 */
#include "Classes/iOS/kit/DJTStyledStateButton.h"

#include "Platform/Foundation/Log.h"
#include "Platform/UI/Screen.h"

namespace {
namespace State = platform::ControlState;
}

const platform::ClassInfo& DJTStyledStateButton::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJTStyledStateButton>("DJTStyledStateButton", DJTButton::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(DJTStyledStateButton);

// Joins key and state into one flat dictionary key: "shadowColor" in state 4 becomes
// "shadowColor-4".
std::string DJTStyledStateButton::entryKey(const std::string& key, std::uint64_t state)
{
    return platform::format("%@-%lu", key, static_cast<unsigned long>(state));
}

void DJTStyledStateButton::setStyleForKeyState(const platform::Value& value, const std::string& key, std::uint64_t state)
{
    // Erasing never creates the table, and erasing the last entry leaves an empty table in place,
    // so updateStyle still runs and clears the shadow.
    if (value.isNoneOrNull()) {
        if (m_styles) m_styles->erase(entryKey(key, state));
        return;
    }
    if (!m_styles) m_styles.emplace();
    (*m_styles)[entryKey(key, state)] = value;
}

platform::Value DJTStyledStateButton::styleForKeyState(const std::string& key, std::uint64_t state) const
{
    if (!m_styles) return {};
    const auto found = m_styles->find(entryKey(key, state));
    return found == m_styles->end() ? platform::Value() : found->second;
}

void DJTStyledStateButton::setBackgroundColorForState(platform::Ref<platform::Color> color, std::uint64_t state)
{
    // The fill has to come before the new colour is stored. Without it, a button given a colour
    // just for selected would keep that colour after deselection, since updateStyle leaves the
    // background alone when a state has no entry. Combined states are not filled.
    for (const std::uint64_t other : {State::normal, State::highlighted, State::selected, State::disabled}) {
        if (other == state || !styleForKeyState("backgroundColor", other).isNone()) continue;
        setStyleForKeyState(platform::Value(backgroundColor()), "backgroundColor", other);
    }
    setStyleForKeyState(platform::Value(std::move(color)), "backgroundColor", state);
}

void DJTStyledStateButton::setShadowColorForState(platform::Ref<platform::Color> color, std::uint64_t state)
{
    setStyleForKeyState(platform::Value(std::move(color)), "shadowColor", state);
}

void DJTStyledStateButton::setShadowOpacityForState(float opacity, std::uint64_t state)
{
    setStyleForKeyState(platform::Value(opacity), "shadowOpacity", state);
}

void DJTStyledStateButton::setShadowRadiusForState(double radius, std::uint64_t state)
{
    // Narrowed to float because updateStyle reads the radius back with toFloat.
    setStyleForKeyState(platform::Value(static_cast<float>(radius)), "shadowRadius", state);
}

void DJTStyledStateButton::setShadowOffsetForState(platform::Size offset, std::uint64_t state)
{
    setStyleForKeyState(platform::Value(platform::Boxed::of(offset)), "shadowOffset", state);
}

// A missing background entry keeps the present colour, whereas missing shadow entries reset the
// shadow, so a shadow does not linger from the previous state.
void DJTStyledStateButton::updateStyle()
{
    if (!m_styles) return;
    const std::uint64_t current = state();
    if (auto* color = styleForKeyState("backgroundColor", current).as<platform::Color>()) setBackgroundColor(platform::retained(color));
    const platform::Ref<platform::Layer> shadow = layer();
    auto* shadowColor = styleForKeyState("shadowColor", current).as<platform::Color>();
    shadow->setShadowColor(platform::retained(shadowColor));
    float opacity = styleForKeyState("shadowOpacity", current).toFloat();
    // A shadow colour alone is enough to show a shadow: with a colour and no stored opacity, 0
    // becomes 1. A stored opacity of 0 beside a colour is treated the same way.
    if (opacity == 0.0f && shadowColor != nullptr) opacity = 1.0f;
    shadow->setShadowOpacity(opacity);
    shadow->setShadowRadius(styleForKeyState("shadowRadius", current).toFloat());
    shadow->setShadowOffset(styleForKeyState("shadowOffset", current).unbox<platform::Size>().value_or(platform::Size{}));
    // A rasterized layer is drawn into a bitmap at this scale; at the default of 1 the button
    // would look blurred on a high-resolution screen.
    shadow->setRasterizationScale(platform::Screen::mainScale());
    shadow->setShouldRasterize(opacity > 0.0f);
}

void DJTStyledStateButton::setSelected(bool selected)
{
    // The base class goes first because updateStyle reads state(), which must already include the
    // change. The same order holds in setEnabled and setHighlighted.
    DJTButton::setSelected(selected);
    updateStyle();
}

void DJTStyledStateButton::setEnabled(bool enabled)
{
    DJTButton::setEnabled(enabled);
    updateStyle();
}

void DJTStyledStateButton::setHighlighted(bool highlighted)
{
    DJTButton::setHighlighted(highlighted);
    updateStyle();
}

void DJTStyledStateButton::setValueForKey(const platform::Value& value, const platform::Key& key)
{
    // Just a dictionary on a styled button is taken apart by state; a plain colour goes on to the
    // base class as an ordinary property.
    if (key == platform::View::kBackgroundColor && isStyled() && value.isDictionary()) {
        DJTThemeStyling::forEachState(value, [this](std::uint64_t state, const platform::Value& color) {
            setBackgroundColorForState(platform::retained(color.as<platform::Color>()), state);
        });
        return;
    }
    DJTButton::setValueForKey(value, key);
}

void DJTStyledStateButton::takeStyleValue(const platform::Value& value, const platform::Key& key)
{
    if (key.name() == "shadowColor") {
        DJTThemeStyling::forEachState(value, [this](std::uint64_t state, const platform::Value& color) {
            setShadowColorForState(platform::retained(color.as<platform::Color>()), state);
        });
    } else if (key.name() == "shadowRadius") {
        DJTThemeStyling::forEachState(value, [this](std::uint64_t state, const platform::Value& radius) {
            setShadowRadiusForState(radius.toFloat(), state);
        });
    }
    // The base class receives every key, including the two shadow keys already stored above.
    DJTButton::takeStyleValue(value, key);
}
