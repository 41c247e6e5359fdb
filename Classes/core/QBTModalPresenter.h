#pragma once

#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/WeakInterface.h"

namespace platform {
class ViewController;
}  // namespace platform

/// What the screens ask of the application delegate to show a screen above everything else
/// until it is dismissed (a form sheet): the delegate adopts it and installs itself; until
/// one is installed nothing is shown. The presenter is held weakly. Main thread.
class QBTModalPresenter {
public:
    virtual ~QBTModalPresenter() = default;
    virtual void presentModalViewController(platform::Ref<platform::ViewController> controller, bool animated) = 0;
    /// Takes `controller` (or the navigation controller that holds it) off screen.
    virtual void dismissModalViewController(platform::ViewController& controller, bool animated) = 0;

    /// The application's presenter, which it installs here itself; held weakly. Lock it for
    /// the length of a call.
    static platform::WeakInterface<QBTModalPresenter>& applicationPresenter();
};
