#pragma once
#include "Classes/effects/engine/SBGlideTable.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

/// The contents of an effect preset file ("sbt"): the header and, for one effect type, the
/// knob engine's settings, depths, curve choices, mix mode, effect options, modulator settings
/// and start quantise. Which fields a file carries depends on its body version. A plain value,
/// read into and written from by SBPresetReader and SBPresetWriter; any thread.
struct SBPreset {
    static constexpr std::int32_t kFormatId = 26101977;
    static constexpr std::int32_t kFormatIdAlternate = 26101978;
    static constexpr std::int32_t kHeaderMark = 18467;
    static constexpr std::int32_t kMinimumHeaderVersion = 10;
    static constexpr std::int32_t kMaximumHeaderWord7 = 14;
    static constexpr std::int32_t kOptionListEnd = 6675;
    static constexpr std::size_t kMaxOptions = 5;
    static constexpr std::int32_t kCurveCount = 20;
    static constexpr std::int32_t kMixModeCount = 5;
    static constexpr std::int32_t kMaxQuantise = 5;
    static constexpr std::int32_t kMaxQuantisationSteps = 256;
    // Body versions: what each adds to the one before.
    static constexpr std::int32_t kOldestBody = 4300;
    static constexpr std::int32_t kBodyWithQuantise = 4301;
    static constexpr std::int32_t kBodyWithGlideTables = 4302;
    static constexpr std::int32_t kBodyWithName = 4303;
    static constexpr std::int32_t kBodyWithSteps = 4304;  ///< and no glide tables
    static constexpr std::int32_t kBodyWithBypass = 4305;
    static constexpr std::int32_t kBodyWithRateDivider = 4306;

    struct Lfo {
        float rate = 0.5f;
        float phase = 0.0f;
        float amount = 0.5f;
        std::array<float, 3> curveAmounts{0.5f, 0.5f, 0.5f};
        std::array<std::int32_t, 3> curves{};
        std::int32_t rateMode = 0;
        std::int32_t runMode = 0;
        std::int32_t quantiseSteps = 0;
        std::int32_t shape = 0;
        float rateDivider = 0.0f;
        SBGlideTable::Rows glideTable;
        std::array<float, 16> steps{};

        friend bool operator==(const Lfo&, const Lfo&) = default;
    };
    struct Envelope {
        float attack = 0.5f;
        float release = 0.5f;
        float amount = 0.5f;
        std::array<float, 3> curveAmounts{0.5f, 0.5f, 0.5f};
        std::array<std::int32_t, 3> curves{};

        friend bool operator==(const Envelope&, const Envelope&) = default;
    };
    struct Option {
        std::int32_t id;
        std::int32_t value;

        friend bool operator==(const Option&, const Option&) = default;
    };

    // Header.
    std::int32_t headerVersion = kMinimumHeaderVersion;
    std::int32_t headerWord1 = 0;
    float tempo = 120.0f;
    float sampleRate = 44100.0f;
    std::int32_t formatId = kFormatId;
    std::int32_t headerWord5 = 0;
    std::int32_t headerWord6 = 1;
    std::int32_t headerWord7 = 0;

    // Body.
    std::int32_t bodyVersion = kBodyWithRateDivider;
    std::int32_t typeId = 0;
    std::array<float, 5> base{0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    float bypass = 0.0f;
    std::array<float, 5> curveAmounts{0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
    std::array<std::int32_t, 5> curves{};
    /// In the knob engine's order: LFO1 on parameters 0..4, the envelope, then LFO2.
    std::array<float, 15> depths{};
    std::int32_t mixMode = 1;
    std::vector<Option> options;
    std::array<std::int32_t, 4> blockMarks{};  ///< read and skipped; kept so a file round-trips
    Lfo lfo1;
    Envelope envelope;
    Lfo lfo2;
    std::int32_t quantise = 0;
    std::string name;

    /// The version the body reads like: 4300..4306.
    std::int32_t effectiveBodyVersion() const noexcept;
    bool hasQuantise() const noexcept { return effectiveBodyVersion() >= kBodyWithQuantise; }
    bool hasGlideTables() const noexcept;
    bool hasName() const noexcept { return effectiveBodyVersion() >= kBodyWithName; }
    bool hasSteps() const noexcept { return effectiveBodyVersion() >= kBodyWithSteps; }
    bool hasBypass() const noexcept { return effectiveBodyVersion() >= kBodyWithBypass; }
    bool hasRateDivider() const noexcept { return effectiveBodyVersion() >= kBodyWithRateDivider; }

    /// Limits every value to its declared range: settings, depths, steps and dividers to 0..1,
    /// curve indices to 0..19, the mix mode to 0..4, quantise to 0..5, LFO shapes to 0..13,
    /// run and rate modes to 0..2, quantisation steps to 0..256. Effect options are the
    /// effect's to limit.
    void clamp() noexcept;

    friend bool operator==(const SBPreset&, const SBPreset&) = default;
};
