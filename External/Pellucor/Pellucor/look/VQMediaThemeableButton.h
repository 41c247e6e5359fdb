#pragma once
#include "Pellucor/look/VQMediaThemeable.h"
#include "Platform/UI/Button.h"

/// A button that the library's theme styles by its `themeStyleName`, or by a set handed to
/// `styles` (a parent's set reaches it as "contextMenuButton.styles"). Its sets give images,
/// background images and title colours per control state. Main thread.
class VQMediaThemeableButton : public VQMediaThemeable<platform::Button> {
    QB_OBJECT(VQMediaThemeableButton)
public:
    using VQMediaThemeable::VQMediaThemeable;

    /// The style set last given.
    platform::Value styles() const { return _styles; }
    /// Keeps `styles` and, when it is a set, puts each entry on the button by key path.
    void setStyles(const platform::Value& styles);
    /// Takes the current theme's set of the name as `styles`.
    void applyThemeStyle() override;

protected:
    /// "image", "backgroundImage" and "titleColor" take a dictionary of state to value.
    void takeStyleValue(const platform::Value& value, const platform::Key& key) override;
    /// Puts one state's "image", "backgroundImage" or "titleColor" on the button.
    void setStateValue(const std::string& name, std::uint64_t state, const platform::Value& entry);

private:
    platform::Value _styles;
};
