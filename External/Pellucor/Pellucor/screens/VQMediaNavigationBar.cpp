/*
 * Keeps a coloured line under a navigation bar as a subview of its own. The constructor adds it 1
 * point high, and a layout pass moves it to the bar's bottom edge and widens it to fit.
 */
#include "Pellucor/screens/VQMediaNavigationBar.h"

const platform::ClassInfo& VQMediaNavigationBar::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<VQMediaNavigationBar>("VQMediaNavigationBar", VQMediaThemeableNavigationBar::staticClassInfo())
            .property(kBorderColor, &VQMediaNavigationBar::borderColor, &VQMediaNavigationBar::setBorderColor);
    return info;
}

QB_REGISTER_CLASS(VQMediaNavigationBar);

VQMediaNavigationBar::VQMediaNavigationBar(platform::Rect frame)
    : VQMediaThemeableNavigationBar(frame), _borderView(platform::make<platform::View>(platform::Rect{0.0, 0.0, 0.0, 1.0}))
{
    _borderView->setBackgroundColor(platform::Color::blackColor());
    addSubview(_borderView);
}

void VQMediaNavigationBar::layoutSubviews()
{
    VQMediaThemeableNavigationBar::layoutSubviews();
    const platform::Rect box = bounds();
    // The line hangs just outside the bounds: a 320 by 44 bar puts it at (0, 44, 320, 1).
    _borderView->setFrame({0.0, box.height, box.width, _borderView->frame().height});
}
