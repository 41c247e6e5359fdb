#pragma once
#include "Platform/Foundation/Export.h"

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

/// The hardware behind one sound card, read from sysfs: for a USB card its USB device's
/// vendor, product and place on the bus, else the card's id. Any thread; reads files.
struct PLATFORM_API SoundCardIdentity {
    /// "usb:<vendor>:<product>@<location>" in hex for a USB card, "card:<id>" otherwise.
    std::string deviceIdentity;
    std::uint32_t usbVendorProduct = 0;
    /// The bus number in the top byte, then one nibble a port of the path from the root hub.
    std::uint32_t usbLocationID = 0;

    /// The identity of card `card` under `sysfsRoot` ("/sys" outside tests); none when the
    /// card is not there.
    static std::optional<SoundCardIdentity> forCard(int card, const std::string& sysfsRoot = "/sys");
};

}  // namespace platform
