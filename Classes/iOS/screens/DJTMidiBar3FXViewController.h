#pragma once
#include "Classes/iOS/screens/DJTMidiBarViewController.h"

/// The controller bar of a controller with 3 effect slots a deck. Main thread.
class DJTMidiBar3FXViewController : public DJTMidiBarViewController {
    QB_OBJECT(DJTMidiBar3FXViewController)
public:
    DJTMidiBar3FXViewController() : DJTMidiBarViewController(3) {}
};
