#pragma once
#include <cstdint>

namespace platform {

/// Parameter identifiers of the mixer units.
struct MixerParameter {
    /// Linear gain of an input element (input scope) or of the output (output scope).
    static constexpr std::uint32_t volume = 0;
    /// 1 to mix an input bus, 0 to leave it out (input scope).
    static constexpr std::uint32_t enable = 1;
    /// Average power after the gain of the last cycle, in dB (read only; metering must be on).
    static constexpr std::uint32_t postAveragePower = 3000;
    /// Peak level after the gain of the last cycle, in dB (read only; metering must be on).
    static constexpr std::uint32_t postPeakLevel = 4000;
};

}  // namespace platform
