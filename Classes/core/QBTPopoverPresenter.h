#pragma once

#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/WeakInterface.h"
#include "Platform/UI/PopoverController.h"
#include "Platform/UI/Rect.h"

#include <cstdint>
#include <functional>

namespace platform {
class View;
class ViewController;
}  // namespace platform

/// What the screens' small views ask of the application delegate to show a popover: the
/// delegate adopts it and installs itself; until one is installed nothing is shown. The
/// presenter is held weakly. Main thread.
class QBTPopoverPresenter {
public:
    /// Makes the popover's content on demand; null shows nothing.
    using ContentFactory = std::function<platform::Ref<platform::ViewController>()>;

    virtual ~QBTPopoverPresenter() = default;
    /// Closes the popover shown now and presents the factory's content from `rect` in `view`
    /// with the arrows `permittedArrowDirections` allows, in the application's own popover
    /// when `customPopover` is true.
    virtual void presentPopoverFromRectInViewPermittedArrowDirectionsCustomPopover(
        ContentFactory content, platform::Rect rect, platform::View& view, std::uint64_t permittedArrowDirections,
        bool customPopover) = 0;
    /// The popover shown now, or null.
    virtual platform::Ref<platform::PopoverController> currentPopoverController() const { return nullptr; }
    /// Closes the popover shown now, if any.
    virtual void dismissPopover(bool animated) {}

    /// The application's presenter, which it installs here itself; held weakly, so it reads as
    /// null once that has gone. Lock it for the length of a call.
    static platform::WeakInterface<QBTPopoverPresenter>& applicationPresenter();
};
