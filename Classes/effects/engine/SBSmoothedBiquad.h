#pragma once
#include "Platform/Foundation/Assert.h"

#include <array>
#include <cstdint>

class SBSystemInfo;

/// A cookbook biquad (low-pass, high-pass, band-reject, band-pass) whose coefficients glide
/// linearly to new targets over one control period, so a sweep never clicks. Outputs below
/// 2^-24 become 0, keeping the recursion out of denormal numbers. Embedded in its effect;
/// thread of that effect, no allocation.
class SBSmoothedBiquad {
public:
    enum class Type : std::int32_t { lowPass = 0, highPass = 1, bandReject = 2, bandPass = 3 };

    /// Passes its input (b0 = 1, everything else 0).
    explicit SBSmoothedBiquad(const SBSystemInfo& timing) noexcept : m_timing(timing) {}

    /// Recomputes the targets for `frequencyHz`, `q` and `type` and sets the increments that
    /// reach them after one control period; `atOnce` jumps there and clears the state. When
    /// nothing changed since the last computation only the increments become 0.
    QB_REALTIME void compute(float frequencyHz, float q, Type type, bool atOnce) noexcept;
    /// Filters `frames` frames in place.
    QB_REALTIME void process(float* samples, std::uint32_t frames) noexcept;

    /// The target coefficients b0, b1, b2, a1, a2.
    std::array<float, 5> targets() const noexcept { return {m_target[0], m_target[1], m_target[2], m_target[3], m_target[4]}; }
    /// The current coefficients b0, b1, b2, a1, a2.
    std::array<float, 5> current() const noexcept { return {m_b0, m_coefficients[0], m_coefficients[1], m_coefficients[2], m_coefficients[3]}; }

private:
    const SBSystemInfo& m_timing;
    std::array<float, 5> m_target{1.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    alignas(16) std::array<float, 4> m_coefficients{};  // b1, b2, a1, a2
    alignas(16) std::array<float, 4> m_increments{};
    alignas(16) std::array<float, 4> m_state{};  // x1, x2, y1, y2
    float m_b0 = 1.0f;
    float m_b0Increment = 0.0f;
    float m_frequency = 0.0f;
    float m_q = 0.0f;
    Type m_type = Type::lowPass;
    bool m_computed = false;
};
