#pragma once
#include "Platform/UI/ViewController.h"

#include <functional>

/// An empty screen that stands in while the library view moves between a popover and the full
/// window: it holds the moving view, or the popover's place until the library takes it, and
/// says when its view has appeared. Main thread.
class VQMediaTransitionViewController : public platform::ViewController {
    QB_OBJECT(VQMediaTransitionViewController)
public:
    /// Runs once, the next time the view appears.
    void setViewDidAppearAction(std::function<void()> action) { _didAppear = std::move(action); }
    void viewDidAppear(bool animated) override;

private:
    std::function<void()> _didAppear;
};
