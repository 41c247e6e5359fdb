#pragma once
#include "Classes/iOS/screens/DJTAbstractDeckToolViewController.h"

/// The instant page: six one-shot effects that sound while their button is held ("Absorb",
/// "Drift", "Sway", "Crush", "Punch", "Twist", tags 1 to 6); a finger may slide along the row.
/// Main thread.
class DJTEffectsInstantToolViewController : public DJTAbstractDeckToolViewController {
    QB_OBJECT(DJTEffectsInstantToolViewController)
public:
    using DJTAbstractDeckToolViewController::DJTAbstractDeckToolViewController;

    void loadView() override;
    void viewDidLoad() override;
    void bindControls() override;
    /// The title and control-model key of the button tagged `tag` (1 to 6).
    static const char* titleForTag(std::int64_t tag);
    static const char* keyForTag(std::int64_t tag);
};
