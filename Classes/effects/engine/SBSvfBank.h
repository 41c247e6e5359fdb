#pragma once
#include "Classes/effects/engine/SBFloat4.h"
#include "Platform/Foundation/Assert.h"

#include <array>
#include <cstddef>

/// A bank of 32 state-variable filters advanced together one frame at a time, each lane
/// delivering its low, band or high output. The owner sets each lane's frequency and damping
/// coefficients; the arrays are contiguous and 16-byte aligned, and a frame runs four lanes to
/// an instruction. Embedded in its effect; thread of that effect.
class alignas(16) SBSvfBank {
public:
    static constexpr std::size_t kLanes = 32;
    enum class Output : unsigned char { low, band, high };
    using Lanes = std::array<float, kLanes>;

    /// All state and coefficients 0; every lane delivers its band output.
    SBSvfBank() noexcept = default;
    SBSvfBank(const SBSvfBank&) = delete;
    SBSvfBank& operator=(const SBSvfBank&) = delete;

    /// Chooses what lane `lane` delivers.
    void setOutput(std::size_t lane, Output output) noexcept;
    /// Advances every lane by one frame with `values` as inputs and overwrites them with the outputs.
    QB_REALTIME void tick(Lanes& values) noexcept
    {
        const Lanes inputs = values;
        run([&inputs](std::size_t i) { return sbLoad4(&inputs[i]); }, values);
    }
    /// Advances every lane by one frame with `input` as every lane's input; `outputs` gets the outputs.
    QB_REALTIME void tick(float input, Lanes& outputs) noexcept
    {
        const SBFloat4 inputs = sbSplat4(input);
        run([inputs](std::size_t) { return inputs; }, outputs);
    }

    /// One frame of four lanes whose states the caller holds (in registers over a block, say):
    /// the recursion every lane of the bank runs. `high` gets the high output.
    QB_REALTIME static void step4(SBFloat4 input, SBFloat4 f, SBFloat4 damping, SBFloat4& low, SBFloat4& band,
                                  SBFloat4& high) noexcept
    {
        step(input, f, damping, low, band, high);
    }
    /// step4 on lanes of any width (`Float` a vector of floats): each lane rounds as there.
    template <class Float>
    [[gnu::always_inline]] QB_REALTIME static void step(const Float& input, const Float& f, const Float& damping, Float& low,
                                                        Float& band, Float& high) noexcept
    {
        // The tiny offsets keep the recursions clear of denormal numbers.
        high = input - damping * band - low - 1e-10f;
        band = band + f * high + 1e-10f;
        low = low + f * band - 1e-10f;
    }

    alignas(16) Lanes low{};
    alignas(16) Lanes high{};
    alignas(16) Lanes band{};
    alignas(16) Lanes frequency{};
    alignas(16) Lanes damping{};

private:
    template <class Inputs>
    QB_REALTIME void run(Inputs inputAt, Lanes& outputs) noexcept
    {
        for (std::size_t i = 0; i < kLanes; i += 4) {
            SBFloat4 l = sbLoad4(&low[i]), b = sbLoad4(&band[i]), h;
            step4(inputAt(i), sbLoad4(&frequency[i]), sbLoad4(&damping[i]), l, b, h);
            sbStore4(&high[i], h);
            sbStore4(&band[i], b);
            sbStore4(&low[i], l);
            const SBMask4 takesLow = maskAt(&m_takesLow[i]);
            const SBMask4 takesHigh = maskAt(&m_takesHigh[i]);
            sbStore4(&outputs[i], takesLow ? l : takesHigh ? h : b);
        }
    }
    static SBMask4 maskAt(const std::int32_t* from) noexcept
    {
        SBMask4 m;
        std::memcpy(&m, from, sizeof m);
        return m;
    }

    // All bits set in a lane that delivers its low (high) output; a lane with neither delivers its band.
    alignas(16) std::array<std::int32_t, kLanes> m_takesLow{};
    alignas(16) std::array<std::int32_t, kLanes> m_takesHigh{};
};
