/*
 * Shows the shared session controls above the table's rows, on the theme's view background. Each
 * layout pass asks isFullScreen() afresh and hands the answer to the controls.
 */
#include "Pellucor/screens/VQTHistorySessionTableHeaderView.h"

#include "Pellucor/look/VQPellucorThemeManager.h"
#include "Pellucor/look/VQTTheme.h"

#include "Platform/UI/UserInterfaceSizeClass.h"

const platform::ClassInfo& VQTHistorySessionTableHeaderView::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VQTHistorySessionTableHeaderView>("VQTHistorySessionTableHeaderView",
                                                                                              VQMediaThemeableView::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(VQTHistorySessionTableHeaderView);

VQTHistorySessionTableHeaderView::VQTHistorySessionTableHeaderView(platform::Rect frame) : VQMediaThemeableView(frame), _controls(*this)
{
    const platform::Ref<VQTTheme>& theme = VQPellucorThemeManager::sharedManager().theme();
    // Without a theme or a background colour in it, the base view's own background stays.
    if (theme && theme->viewBackgroundColor()) setBackgroundColor(theme->viewBackgroundColor());
}

bool VQTHistorySessionTableHeaderView::isFullScreen() const
{
    // Both conditions must hold: a regular-width window with a 320-point header is full screen,
    // one with a 319-point header is not.
    return platform::horizontalSizeClassOf(*this) != platform::UserInterfaceSizeClass::compact && bounds().width >= 320.0;
}

void VQTHistorySessionTableHeaderView::layoutSubviews() { _controls.layout(bounds(), isFullScreen()); }
