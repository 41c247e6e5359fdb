#pragma once
#include "Classes/iOS/screens/DJTAbstractDeckToolViewController.h"

class DJTEffectsPadControl;

/// The loop-pad page: an XY pad (tag 1) whose touch holds a bounce loop, whose horizontal
/// place chooses its length and whose vertical place sweeps the deck's filter. Main thread.
class DJTLoopingPadToolViewController : public DJTAbstractDeckToolViewController {
    QB_OBJECT(DJTLoopingPadToolViewController)
public:
    using DJTAbstractDeckToolViewController::DJTAbstractDeckToolViewController;

    void loadView() override;
    void viewDidLoad() override;
    void bindControls() override;
    platform::Ref<DJTEffectsPadControl> pad() const;
};
