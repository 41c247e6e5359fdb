#pragma once

#include "Classes/iOS/kit/DJTThemeable.h"
#include "Platform/UI/Slider.h"

/// A slider that the current skin styles by its `themeStyleName`; the skin's per-state
/// "thumbImage" dictionary sets the thumb per state. Main thread.
class DJTThemeableSlider : public DJTThemeable<platform::Slider> {
    QB_OBJECT(DJTThemeableSlider)
public:
    using DJTThemeable<platform::Slider>::DJTThemeable;

protected:
    void takeStyleValue(const platform::Value& value, const platform::Key& key) override;
};
