#pragma once
#include "Classes/iOS/screens/DJTToolsContainerViewController.h"

/// The looping page of a deck's tools: itself a page container of the auto-loop, bounce-loop
/// and loop-pad pages, its toolbar buttons glowing when selected. Main thread.
class DJTLoopingToolViewController : public DJTToolsContainerViewController {
    QB_OBJECT(DJTLoopingToolViewController)
public:
    DJTLoopingToolViewController();

    void viewDidLoad() override;

protected:
    platform::Size defaultSize() const override { return {500, 185}; }
    std::string toolTitle(std::size_t index) const override;
};
