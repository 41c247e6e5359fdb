#pragma once
#include "Classes/iOS/screens/DJTMidiBarViewController.h"

/// The controller bar of a controller with 1 effect slot a deck. Main thread.
class DJTMidiBar1FXViewController : public DJTMidiBarViewController {
    QB_OBJECT(DJTMidiBar1FXViewController)
public:
    DJTMidiBar1FXViewController() : DJTMidiBarViewController(1) {}
};
