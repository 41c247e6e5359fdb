#pragma once
#include <cstdint>

namespace platform {

/// When a render cycle happens: the output's running frame count at the render rate and the
/// monotonic clock in nanoseconds at the start of the cycle. A plain value.
struct RenderTime {
    double sampleTime = 0.0;
    std::uint64_t hostTimeNanoseconds = 0;
};

}  // namespace platform
