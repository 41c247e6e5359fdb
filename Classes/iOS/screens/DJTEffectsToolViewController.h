#pragma once
#include "Classes/iOS/screens/DJTToolsContainerViewController.h"

/// The effects page of a deck's tools: a page container of the pad, instant and manual effect
/// pages, its toolbar buttons glowing when selected; each time it comes on screen it counts
/// as "Show FX Tool" in the usage figures. Main thread.
class DJTEffectsToolViewController : public DJTToolsContainerViewController {
    QB_OBJECT(DJTEffectsToolViewController)
public:
    /// The usage event of showing the effects tools.
    static constexpr std::int32_t kShowFXToolEvent = 11;

    DJTEffectsToolViewController();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

protected:
    platform::Size defaultSize() const override { return {500, 185}; }
    std::string toolTitle(std::size_t index) const override;
};
