#pragma once
#include "Platform/UI/StatusBarStyle.h"
#include "Platform/UI/ViewController.h"

/// The main window's root while a docked controller holds the screen: its one child, the
/// docked layout, fills it, scaled as the main root scales its layouts. Main thread.
class DJTPortraitMidiTransitionViewController : public platform::ViewController {
    QB_OBJECT(DJTPortraitMidiTransitionViewController)
public:
    DJTPortraitMidiTransitionViewController() = default;
    ~DJTPortraitMidiTransitionViewController() override;

    /// Light status text over the dark layout, as the main root's.
    platform::StatusBarStyle preferredStatusBarStyle() const noexcept { return platform::StatusBarStyle::lightContent; }

    void loadView() override;
    /// Fits the child's view to the view's size.
    void layoutContent();
};
