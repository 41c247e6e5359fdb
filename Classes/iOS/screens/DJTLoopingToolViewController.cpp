/*
 * Sets up a tool container with three looping pages and styles its toolbar. The constructor gives
 * the page class names, toolTitle answers with the title at an index, and viewDidLoad styles the
 * toolbar's subviews before the container's own loading step runs.
 */
#include "Classes/iOS/screens/DJTLoopingToolViewController.h"

#include "Classes/iOS/kit/DJTStyledStateButton.h"
#include "Classes/iOS/screens/DJTToolPageStyle.h"
#include "Platform/UI/View.h"

const platform::ClassInfo& DJTLoopingToolViewController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJTLoopingToolViewController>(
        "DJTLoopingToolViewController", DJTToolsContainerViewController::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(DJTLoopingToolViewController);

DJTLoopingToolViewController::DJTLoopingToolViewController()
{
    setToolNames({"DJTLoopingAutoToolViewController", "DJTLoopingBounceToolViewController", "DJTLoopingPadToolViewController"});
}

std::string DJTLoopingToolViewController::toolTitle(std::size_t index) const
{
    // Same order as the names given to setToolNames: index 1 is both the bounce page and "BOUNCE".
    // An index of 3 or more gives an empty string.
    static const char* const titles[] = {"AUTO", "BOUNCE", "PAD"};
    return index < 3 ? titles[index] : std::string();
}

void DJTLoopingToolViewController::viewDidLoad()
{
    for (const auto& subview : toolbarView()->subviews()) {
        if (DJTToolPageStyle::isPlainView(*subview)) subview->setBackgroundColor(DJTToolPageStyle::panelBackground(viewMode()));
        else if (auto* button = dynamic_cast<DJTStyledStateButton*>(subview.get())) DJTToolPageStyle::glowWhenSelected(*button);
    }
    DJTToolsContainerViewController::viewDidLoad();
}
