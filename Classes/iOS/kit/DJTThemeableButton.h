#pragma once

#include "Classes/iOS/kit/DJTThemeable.h"
#include "Platform/UI/Button.h"

/// A button that the current skin styles by its `themeStyleName`; the skin's per-state
/// "image", "backgroundImage" and "titleColor" dictionaries set the button's values per
/// state. Main thread.
class DJTThemeableButton : public DJTThemeable<platform::Button> {
    QB_OBJECT(DJTThemeableButton)
public:
    using DJTThemeable<platform::Button>::DJTThemeable;

protected:
    void takeStyleValue(const platform::Value& value, const platform::Key& key) override;
};
