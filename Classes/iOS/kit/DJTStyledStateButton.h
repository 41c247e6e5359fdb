#pragma once

#include "Classes/iOS/kit/DJTButton.h"

#include <optional>
#include <string>

/// A button whose background colour and layer shadow (colour, opacity, radius, offset) follow
/// its control state: values are stored per style key and exact state, and applied whenever
/// the state changes. A skin gives them as per-state dictionaries under "backgroundColor",
/// "shadowColor" and "shadowRadius". Main thread.
class DJTStyledStateButton : public DJTButton {
    QB_OBJECT(DJTStyledStateButton)
public:
    using DJTButton::DJTButton;

    /// Stores `value` for `key` in exactly `state`; none removes it.
    void setStyleForKeyState(const platform::Value& value, const std::string& key, std::uint64_t state);
    /// The value stored for `key` in exactly `state`, or none.
    platform::Value styleForKeyState(const std::string& key, std::uint64_t state) const;

    /// The first colour stored for a state also keeps the button's colour then for every
    /// other basic state (normal, highlighted, selected, disabled) that has none yet.
    void setBackgroundColorForState(platform::Ref<platform::Color> color, std::uint64_t state);
    void setShadowColorForState(platform::Ref<platform::Color> color, std::uint64_t state);
    void setShadowOpacityForState(float opacity, std::uint64_t state);
    void setShadowRadiusForState(double radius, std::uint64_t state);
    void setShadowOffsetForState(platform::Size offset, std::uint64_t state);
    /// Applies the values of the current state; nothing before any value was stored.
    void updateStyle();

    void setSelected(bool selected) override;
    void setEnabled(bool enabled) override;
    void setHighlighted(bool highlighted) override;
    void setValueForKey(const platform::Value& value, const platform::Key& key) override;

protected:
    void takeStyleValue(const platform::Value& value, const platform::Key& key) override;

private:
    static std::string entryKey(const std::string& key, std::uint64_t state);

    std::optional<platform::ValueDictionary> m_styles;
};
