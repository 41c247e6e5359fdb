#pragma once

#include "Classes/iOS/screens/DJTAbstractDeckToolViewController.h"

#include "Platform/UI/Control.h"

#include <cstdint>
#include <string>
#include <vector>

/// The BPM panel of one deck, shown in the small popover from the deck's BPM label: the tempo
/// shortcuts that fit the state of the track's analysis. Always the tap button; for an analysed
/// tempo still in use, halving it (when half stays above 50 BPM) or doubling it (when double
/// stays below 200), each with the tempo it gives; for a tempo that differs from the analysed
/// one, going back to the analysed tempo once no beat-grid analysis runs. Only the offered
/// buttons stand, side by side with 1-point gaps, and the panel is as wide as they are. Its
/// controls act as the deck's control-model values. Main thread.
class DJTBPMPanelViewController : public DJTAbstractDeckToolViewController {
    QB_OBJECT(DJTBPMPanelViewController)
public:
    /// The tags code finds elements by.
    static constexpr std::int64_t kHalveTag = 1, kDoubleTag = 2, kTapTag = 3, kRestoreTag = 4, kHalfLabelTag = 11,
                                  kDoubleLabelTag = 12;

    DJTBPMPanelViewController() = default;
    /// The panel of deck `turntableNumber` (1 or 2), in the landscape view mode.
    explicit DJTBPMPanelViewController(std::int32_t turntableNumber) : DJTAbstractDeckToolViewController(turntableNumber, 0) {}

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    /// Closes the panel.
    void a_close(platform::Control& sender);

    /// A tempo as the panel writes it: "%.1f BPM".
    static std::string bpmText(float bpm);
    /// The tags of the views offered for a deck whose song `loaded`, whose tempo `bpm` is
    /// the analysed one (`analysedInUse`) and whose beat-grid analysis may be running, in the
    /// order the panel holds them.
    static std::vector<std::int64_t> offeredTags(bool loaded, bool analysedInUse, float bpm, bool beatGridRunning);

private:
    /// Keeps the offered subviews, in their order, side by side.
    void layOutOffered(const std::vector<std::int64_t>& offered);
};
