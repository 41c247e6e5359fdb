/*
 * Runs a one-time action at the end of the screen's appearance, after the base class has done its
 * own part.
 */
#include "Pellucor/screens/VQMediaTransitionViewController.h"

#include "Platform/UI/View.h"

#include <utility>

const platform::ClassInfo& VQMediaTransitionViewController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VQMediaTransitionViewController>(
        "VQMediaTransitionViewController", platform::ViewController::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(VQMediaTransitionViewController);

void VQMediaTransitionViewController::viewDidAppear(bool animated)
{
    platform::ViewController::viewDidAppear(animated);
    // The member is emptied before the call, so an action that sets a new one keeps it for the
    // next appearance.
    if (const std::function<void()> action = std::exchange(_didAppear, {})) action();
}
