#pragma once
#include <array>
#include <cstddef>

/// The knob engine's 29 settings and 15 modulation depths, all 0..1: what a preset fills and
/// the engine reads. Held by the effect host; thread of the host.
struct SBKnobSettings {
    static constexpr std::size_t kSettingCount = 29;
    static constexpr std::size_t kDepthCount = 15;
    static constexpr std::size_t kParameterCount = 5;  ///< four effect parameters and the mix
    static constexpr std::size_t kModulatorSettingCount = 9;

    // Setting indexes.
    static constexpr std::size_t kBase = 0;             ///< base value of parameter i: kBase + i
    static constexpr std::size_t kBypass = 5;
    static constexpr std::size_t kCurveAmount = 6;      ///< curve amount of parameter i: kCurveAmount + i
    static constexpr std::size_t kLfo1Rate = 11;
    static constexpr std::size_t kLfo1Phase = 12;
    static constexpr std::size_t kLfo1Amount = 13;
    static constexpr std::size_t kEnvelopeAttack = 14;
    static constexpr std::size_t kEnvelopeRelease = 15;
    static constexpr std::size_t kEnvelopeAmount = 16;
    static constexpr std::size_t kLfo2Rate = 17;
    static constexpr std::size_t kLfo2Phase = 18;
    static constexpr std::size_t kLfo2Amount = 19;
    static constexpr std::size_t kModulatorCurveAmount = 20;  ///< curve amount of setting 11 + j: 20 + j

    // Depth indexes: the depth of a modulator on parameter i is its base + i.
    static constexpr std::size_t kLfo1Depth = 0;
    static constexpr std::size_t kEnvelopeDepth = 5;
    static constexpr std::size_t kLfo2Depth = 10;

    std::array<float, kSettingCount> settings{};
    std::array<float, kDepthCount> depths{};

    friend bool operator==(const SBKnobSettings&, const SBKnobSettings&) = default;
};
