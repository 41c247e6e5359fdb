#pragma once
#include "Classes/iOS/screens/DJTAbstractDeckToolViewController.h"

#include <string>

namespace platform {
class Control;
}
class DJTEffectsPadControl;
class FX;

/// The pad page: an XY pad (tag 4) whose touch switches the slot's effect on (fully wet) for
/// as long as the finger stays, whose horizontal place is the effect's parameter and whose
/// vertical place the deck's filter; above it the effect's name (1, opening the effects
/// chooser) between previous and next (2, 3). Main thread.
class DJTEffectsPadToolViewController : public DJTAbstractDeckToolViewController {
    QB_OBJECT(DJTEffectsPadToolViewController)
public:
    using DJTAbstractDeckToolViewController::DJTAbstractDeckToolViewController;

    /// "fx2" in the controller layout on a machine of two cores or more, else "fx1".
    std::string fxName() const;
    platform::Ref<FX> fx() const;
    platform::Ref<DJTEffectsPadControl> pad() const;
    /// Down in the waveform looks and the controller layout; otherwise up, or down where up does not fit.
    std::uint64_t effectsPanelArrowDirections() const;

    void a_showEffectsPanel(platform::Control& sender);

    void loadView() override;
    void viewDidLoad() override;
    void bindControls() override;
};
