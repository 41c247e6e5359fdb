#pragma once
#include <cstdint>

namespace platform {

/// What the session asks of a device it opens. A device that cannot give it says so in one
/// log line and plays with what it can.
struct AudioDeviceRequest {
    double sampleRate = 44100.0;
    std::uint32_t framesPerBuffer = 512;
};

}  // namespace platform
