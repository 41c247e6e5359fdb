#pragma once
#include "Pellucor/look/VQMediaThemeableNavigationBar.h"

#include "Platform/UI/Color.h"

/// The navigation bar of the library's stacks: a themeable bar with a 1-point line hanging
/// below its bottom edge across its whole width, black unless `borderColor` (a theme's
/// "borderColor") says otherwise. Main thread.
class VQMediaNavigationBar : public VQMediaThemeableNavigationBar {
    QB_OBJECT(VQMediaNavigationBar)
public:
    static inline const platform::Key kBorderColor{"borderColor"};

    explicit VQMediaNavigationBar(platform::Rect frame = {});

    /// The line below the bar.
    const platform::Ref<platform::View>& borderView() const noexcept { return _borderView; }
    /// The line's colour: the border view's background.
    platform::Ref<platform::Color> borderColor() const { return _borderView->backgroundColor(); }
    void setBorderColor(platform::Ref<platform::Color> color) { _borderView->setBackgroundColor(std::move(color)); }

    /// The line at (0, bar height), the bar's width across, its own height high.
    void layoutSubviews() override;

private:
    platform::Ref<platform::View> _borderView;
};
