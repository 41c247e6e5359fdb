#pragma once
#include "Platform/Foundation/Ref.h"
#include "Platform/UI/Color.h"

/// What the current theme sets for every bar and activity indicator inside the library's
/// screens: bars without the hairline shadow under them, and the indicators' colour. The
/// library's views read it when they are made; a theme that becomes current writes it, so
/// switching themes overwrites the last one's values. Main thread.
class VQTLibraryAppearance {
public:
    /// Library bars draw no shadow line once a theme applied itself.
    static bool barsDrawShadow() noexcept { return _barsDrawShadow; }
    /// The activity indicators' colour; none before the first theme.
    static const platform::Ref<platform::Color>& activityIndicatorColor() noexcept { return _activityIndicatorColor; }
    /// Takes shadowless bars and indicators in `indicatorColor`.
    static void apply(platform::Ref<platform::Color> indicatorColor)
    {
        _barsDrawShadow = false;
        _activityIndicatorColor = std::move(indicatorColor);
    }

private:
    static inline bool _barsDrawShadow = true;
    static inline platform::Ref<platform::Color> _activityIndicatorColor;
};
