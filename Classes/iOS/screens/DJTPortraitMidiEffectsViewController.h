#pragma once
#include "Platform/UI/ViewController.h"

#include <array>
#include <cstdint>

namespace platform {
class Control;
}  // namespace platform
class DJTToolsSheetViewController;

/// The docked layout's effects area: each deck's tools sheet (effects pad, instant effects,
/// loop pad) side by side, and between them the automix button, which shows whether automix
/// runs and opens the automix panel. Main thread.
class DJTPortraitMidiEffectsViewController : public platform::ViewController {
    QB_OBJECT(DJTPortraitMidiEffectsViewController)
public:
    static constexpr std::int64_t kAutomixButtonTag = 321;
    /// The tools sheets' view mode.
    static constexpr std::int32_t kViewMode = 4;

    DJTPortraitMidiEffectsViewController();
    ~DJTPortraitMidiEffectsViewController() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    /// Places the sheets in the two halves of the area and the button between them.
    void layoutArea();

    const platform::Ref<DJTToolsSheetViewController>& toolsSheet(std::int32_t turntable) const;
    void a_showAutomixPanel(platform::Control& sender);

private:
    std::array<platform::Ref<DJTToolsSheetViewController>, 2> m_toolsViewController;
};
