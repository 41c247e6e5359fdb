#pragma once
#include "Pellucor/look/VQMediaThemeable.h"
#include "Platform/UI/Slider.h"

/// A slider that the library's theme styles by its `themeStyleName`; its sets give the track
/// and thumb images per control state. Main thread.
class VQMediaThemeableSlider : public VQMediaThemeable<platform::Slider> {
    QB_OBJECT(VQMediaThemeableSlider)
public:
    using VQMediaThemeable::VQMediaThemeable;

protected:
    /// "minimumTrackImage", "maximumTrackImage" and "thumbImage" take a dictionary of state to
    /// image.
    void takeStyleValue(const platform::Value& value, const platform::Key& key) override;
};
