#pragma once
#include "Platform/MIDI/HidBackend.h"

namespace platform {

/// HID through hidapi's hidraw backend: the kernel's hidraw nodes, listed with their USB
/// vendor and product. The library is set up when the first backend is made and left set up
/// for the process. Main thread.
class PLATFORM_API HidapiBackend final : public HidBackend {
public:
    HidapiBackend();

    std::vector<HidDeviceInfo> enumerate() override;
    std::unique_ptr<HidDeviceHandle> open(const std::string& path, std::string& error) override;

private:
    bool m_initialized = false;
};

}  // namespace platform
