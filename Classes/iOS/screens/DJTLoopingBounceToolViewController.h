#pragma once
#include "Classes/iOS/screens/DJTAbstractDeckToolViewController.h"

/// The bounce-loop page: six buttons that loop the deck while held, from 2 beats (tag 1)
/// down to 1/16 beat (tag 6). Main thread.
class DJTLoopingBounceToolViewController : public DJTAbstractDeckToolViewController {
    QB_OBJECT(DJTLoopingBounceToolViewController)
public:
    using DJTAbstractDeckToolViewController::DJTAbstractDeckToolViewController;

    void loadView() override;
    void viewDidLoad() override;
    void bindControls() override;
    /// The control-model key of the button tagged `tag` (1 to 6).
    static const char* keyForTag(std::int64_t tag);
};
