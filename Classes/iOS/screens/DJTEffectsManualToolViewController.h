#pragma once
#include "Classes/iOS/screens/DJTAbstractDeckToolViewController.h"

#include <string>

namespace platform {
class Control;
}
class DJTEffectsPadControl;
class FX;

/// The manual page of effect slot fx1: the effect's name (tag 1, opening the effects chooser)
/// between previous and next (2, 3), on/off (8), and a mode selector (20, buttons 0 and 1)
/// that shows either a hold pad (4: on while touched, its horizontal place the parameter) or
/// the view (5) of the parameter and wet/dry sliders (7, 10). The mode is kept in the
/// settings across launches. Main thread.
class DJTEffectsManualToolViewController : public DJTAbstractDeckToolViewController {
    QB_OBJECT(DJTEffectsManualToolViewController)
public:
    using DJTAbstractDeckToolViewController::DJTAbstractDeckToolViewController;

    std::string fxName() const { return "fx1"; }
    platform::Ref<FX> fx() const;
    /// The settings key of the mode: the class name.
    std::string selectedModeUserDefaultsKey() const { return className(); }
    /// Down in the waveform looks; otherwise up, or down where up does not fit.
    std::uint64_t effectsPanelArrowDirections() const;

    void selectToolMode(std::int64_t mode);
    void a_selectToolMode(platform::Control& sender);
    void a_showEffectsPanel(platform::Control& sender);

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void bindControls() override;
};
