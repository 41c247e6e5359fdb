#pragma once
#include "Classes/iOS/screens/DJTMidiBarViewController.h"

/// The controller bar of a controller with 2 effect slots a deck. Main thread.
class DJTMidiBar2FXViewController : public DJTMidiBarViewController {
    QB_OBJECT(DJTMidiBar2FXViewController)
public:
    DJTMidiBar2FXViewController() : DJTMidiBarViewController(2) {}
};
