#pragma once
#include "Classes/iOS/screens/DJTToolsContainerViewController.h"

/// The tools sheet of one deck: the equaliser, looping, cue-point and effects pages, or in
/// the controller layout the effect pad, instant effects and loop pad. In the waveform looks
/// the toolbar stands beside the pages, on the outer side of deck 2's. Main thread.
class DJTToolsSheetViewController : public DJTToolsContainerViewController {
    QB_OBJECT(DJTToolsSheetViewController)
public:
    DJTToolsSheetViewController() = default;
    DJTToolsSheetViewController(std::int32_t turntableNumber, std::int32_t viewMode);

    /// The pages of a sheet in `viewMode`, in toolbar order.
    static std::vector<std::string> toolNamesForViewMode(std::int32_t viewMode);

    void viewDidLoad() override;

protected:
    std::string toolTitle(std::size_t index) const override;
};
