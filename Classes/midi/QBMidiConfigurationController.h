#pragma once
#include "Platform/Foundation/Ref.h"

#include <functional>
#include <string>

namespace platform {
class Object;
}
class QBMidiDevice;

/// What the registry asks of the configuration screen of one device, which it makes when the
/// user agrees to configure a newly found device and closes when the device goes away. Main
/// thread.
class QBMidiConfigurationController {
public:
    /// Posted by `showWindow` with the screen as its object; the interface presents it.
    static inline const std::string kShowNotification = "QBMidiConfigurationShow";

    virtual ~QBMidiConfigurationController() = default;

    virtual QBMidiDevice& device() const = 0;
    /// Asks the interface to bring the screen on (posts the show notification).
    virtual void showWindow() = 0;
    /// Reverts what was learned and not saved, then closes the screen.
    virtual void revertAndClose() = 0;
};
