/*
 * Builds a container of three effect pages named by class, supplies their toolbar titles by
 * position, and styles panels and buttons ahead of the base class's own loading step.
 */
#include "Classes/iOS/screens/DJTEffectsToolViewController.h"

#include "Classes/core/QBTAnalyticsController.h"
#include "Classes/iOS/kit/DJTStyledStateButton.h"
#include "Classes/iOS/screens/DJTToolPageStyle.h"
#include "Platform/UI/View.h"

const platform::ClassInfo& DJTEffectsToolViewController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJTEffectsToolViewController>(
        "DJTEffectsToolViewController", DJTToolsContainerViewController::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(DJTEffectsToolViewController);

DJTEffectsToolViewController::DJTEffectsToolViewController()
{
    setToolNames({"DJTEffectsPadToolViewController", "DJTEffectsInstantToolViewController", "DJTEffectsManualToolViewController"});
}

std::string DJTEffectsToolViewController::toolTitle(std::size_t index) const
{
    // Titles go by position and must stay in the order of the names given to setToolNames: index 1
    // is "INSTANT" for the instant page. An index of 3 or more gives an empty title.
    static const char* const titles[] = {"PAD", "INSTANT", "MANUAL"};
    return index < 3 ? titles[index] : std::string();
}

void DJTEffectsToolViewController::viewDidLoad()
{
    // Both loops look at direct subviews only and run before the base's viewDidLoad, so they reach
    // just the views present by then.
    for (const auto& subview : view()->subviews())
        if (DJTToolPageStyle::isPlainView(*subview)) subview->setBackgroundColor(DJTToolPageStyle::panelBackground(viewMode()));
    for (const auto& subview : toolbarView()->subviews())
        if (auto* button = dynamic_cast<DJTStyledStateButton*>(subview.get())) DJTToolPageStyle::glowWhenSelected(*button);
    DJTToolsContainerViewController::viewDidLoad();
}

void DJTEffectsToolViewController::viewWillAppear(bool animated)
{
    DJTToolsContainerViewController::viewWillAppear(animated);
    QBTAnalyticsController::logEvent(kShowFXToolEvent);
}
