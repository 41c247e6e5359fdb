/*
 * Passes each layout of the root view on to the landscape screen that owns it, and does nothing
 * while the view belongs to no such screen.
 */
#include "Classes/iOS/screens/DJTLandscapeRootView.h"

#include "Classes/iOS/screens/DJTLandscapeViewController.h"

const platform::ClassInfo& DJTLandscapeRootView::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJTLandscapeRootView>("DJTLandscapeRootView", platform::View::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(DJTLandscapeRootView);

void DJTLandscapeRootView::layoutSubviews()
{
    if (auto* screen = dynamic_cast<DJTLandscapeViewController*>(viewController().get())) screen->layoutViews();
}
