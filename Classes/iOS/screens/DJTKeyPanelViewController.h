#pragma once

#include "Classes/iOS/screens/DJTAbstractDeckToolViewController.h"

#include <cstdint>

/// The key panel of one deck, shown in the small popover from the deck's key display: the key
/// the deck plays in, key lock, matching the other deck's key, and the key shift down, back
/// and up. Its controls act as the deck's control-model values, bound while the panel is on
/// screen. Main thread.
class DJTKeyPanelViewController : public DJTAbstractDeckToolViewController {
    QB_OBJECT(DJTKeyPanelViewController)
public:
    /// The tags code finds elements by.
    static constexpr std::int64_t kKeyLockTag = 1, kMatchKeyTag = 2, kPitchMinusTag = 3, kPitchPlusTag = 4,
                                  kResetPitchTag = 5, kKeyLabelTag = 10;

    DJTKeyPanelViewController() = default;
    /// The panel of deck `turntableNumber` (1 or 2), in the landscape view mode.
    explicit DJTKeyPanelViewController(std::int32_t turntableNumber) : DJTAbstractDeckToolViewController(turntableNumber, 0) {}

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
};
