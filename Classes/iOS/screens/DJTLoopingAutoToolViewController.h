#pragma once
#include "Classes/iOS/screens/DJTAbstractDeckToolViewController.h"

/// The auto-loop page: loop on and off (tag 1), halve and double the length (2, 3), the
/// length in beats (4, from the deck's model) and loop in and out (5, 6). Main thread.
class DJTLoopingAutoToolViewController : public DJTAbstractDeckToolViewController {
    QB_OBJECT(DJTLoopingAutoToolViewController)
public:
    using DJTAbstractDeckToolViewController::DJTAbstractDeckToolViewController;

    void loadView() override;
    void viewDidLoad() override;
    void bindControls() override;
};
