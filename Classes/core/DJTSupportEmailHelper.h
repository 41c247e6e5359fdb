#pragma once
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/URL.h"

#include <string>

namespace platform {
class ViewController;
}  // namespace platform

/// The mail to support: the desktop's mail program gets a `mailto:` link to the support
/// address whose plain-text body ends with the program's version, the system's version and
/// the device; when no mail program takes it, an alert names the address to write to
/// instead. Main thread.
class DJTSupportEmailHelper : public platform::Object {
    QB_OBJECT(DJTSupportEmailHelper)
public:
    static inline const std::string kSupportAddress = "support@corvandine.com";

    /// Writes the mail, or shows the alert; `controller` is the screen it is asked from.
    static void presentSupportMailWithViewController(platform::ViewController& controller);
    /// The body: three empty lines and "-- ", then the program, system and device lines.
    static std::string mailBody();
    /// The `mailto:` link to the support address with the body, percent-encoded.
    static platform::URL mailURL();
};
