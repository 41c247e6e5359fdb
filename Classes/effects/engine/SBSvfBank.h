#pragma once
#include "Platform/Foundation/Assert.h"

#include <array>
#include <cstddef>

/// A bank of 32 state-variable filters advanced together one frame at a time, each lane
/// delivering its low, band or high output. The owner sets each lane's frequency and damping
/// coefficients; the arrays are contiguous and 16-byte aligned so four lanes go through one
/// vector instruction. Embedded in its effect; thread of that effect.
class alignas(16) SBSvfBank {
public:
    static constexpr std::size_t kLanes = 32;
    enum class Output : unsigned char { low, band, high };
    using Lanes = std::array<float, kLanes>;

    /// All state and coefficients 0; every lane delivers its band output.
    SBSvfBank() noexcept;
    SBSvfBank(const SBSvfBank&) = delete;  // the outputs point into the bank
    SBSvfBank& operator=(const SBSvfBank&) = delete;

    /// Chooses what lane `lane` delivers.
    void setOutput(std::size_t lane, Output output) noexcept;
    /// Advances every lane by one frame with `values` as inputs and overwrites them with the outputs.
    QB_REALTIME void tick(Lanes& values) noexcept;

    alignas(16) Lanes low{};
    alignas(16) Lanes high{};
    alignas(16) Lanes band{};
    alignas(16) Lanes frequency{};
    alignas(16) Lanes damping{};

private:
    std::array<const float*, kLanes> m_outputs{};
};
