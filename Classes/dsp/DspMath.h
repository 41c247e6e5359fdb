#pragma once

#include <cmath>
#include <cstdint>

/// Small numeric helpers shared by the effect DSP: unit conversions and the guards that keep
/// recursive state finite and free of denormals. Stateless; any thread, wait-free. Kept inline
/// because they run per sample.
class DspMath {
public:
    /// π.
    static constexpr double kPi = 3.14159265358979323846;
    /// Frames between two parameter and coefficient updates inside every effect.
    static constexpr std::uint32_t kControlBlockFrames = 32;
    /// Recursive state smaller than this is treated as silence and set to zero.
    static constexpr float kDenormalFloor = 1.0e-15f;
    /// Largest magnitude a feedback path may carry; beyond it the path is clipped.
    static constexpr float kFeedbackCeiling = 64.0f;

    /// Linear gain of a level in decibels.
    static float decibelsToGain(float decibels) noexcept {
        return static_cast<float>(std::pow(10.0, static_cast<double>(decibels) / 20.0));
    }

    /// Zero for values too small to matter, so silence never decays through denormals.
    static float flushDenormal(float value) noexcept {
        return std::fabs(value) < kDenormalFloor ? 0.0f : value;
    }

    /// A value safe to feed back: non-finite becomes 0, huge values are clipped to the ceiling,
    /// tiny values are flushed to 0.
    static float guardFeedback(float value) noexcept {
        if (!(std::fabs(value) <= kFeedbackCeiling))  // also true for NaN
            return std::isnan(value) ? 0.0f : std::copysign(kFeedbackCeiling, value);
        return flushDenormal(value);
    }

    /// `value` limited to [low, high]; NaN stays NaN, for the caller to refuse.
    static float clamp(float value, float low, float high) noexcept {
        return value < low ? low : (value > high ? high : value);
    }
};
