#pragma once
#include "Platform/UI/ViewController.h"

/// The main window's root while a docked controller holds the screen: its one child, the
/// docked layout, fills it, scaled as the main root scales its layouts. Main thread.
class DJTPortraitMidiTransitionViewController : public platform::ViewController {
    QB_OBJECT(DJTPortraitMidiTransitionViewController)
public:
    DJTPortraitMidiTransitionViewController() = default;
    ~DJTPortraitMidiTransitionViewController() override;

    void loadView() override;
    /// Fits the child's view to the view's size.
    void layoutContent();
};
