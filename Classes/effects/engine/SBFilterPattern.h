#pragma once
#include "Classes/effects/engine/SBBPMChangeInterface.h"
#include "Classes/effects/engine/SBDirectFilter.h"
#include "Classes/effects/engine/SBEffect.h"
#include "Classes/effects/engine/SBSampleBuffer.h"
#include "Platform/Foundation/Assert.h"

#include <array>
#include <cstdint>

/// The Filter Pattern effect. Pattern mode (option 0 "Var1" to "Var10"): a step sequencer over
/// one to four bars (option 1) whose steps each name a filter shape (a kind, or a pair of
/// formant filters, and a cutoff sweep from a start to an end value); the cutoff sweeps across
/// the step ("SweepSpeed", "SweepRange", option 2 the sweep style, option 3 the range mode), each
/// step fades in at its start and out over its last 128 frames, and the variations remap the
/// shapes. Sweep mode (option 0 "Sweep"): one filter whose cutoff follows a beat-synced
/// waveform. Counts its steps from its start, which the host puts on the beat grid. Nothing
/// allocates after construction. The output is the filtered input. Render thread of its host.
class SBFilterPattern : public SBEffect, public SBBPMChangeInterface {
public:
    static constexpr std::int32_t kTypeId = 25;
    static constexpr std::size_t kPatternCount = 26;
    static constexpr std::size_t kStepsPerPattern = 16;
    static constexpr std::int32_t kShapeCount = 33;
    static constexpr std::int32_t kSweepMode = 10;

    struct Step {
        double length = 0.25;  ///< a fraction of the pattern's span
        std::int32_t shape = 0;
        bool end = true;
    };
    using Pattern = std::array<Step, kStepsPerPattern>;
    using PatternSet = std::array<Pattern, kPatternCount>;
    /// The set pattern mode plays, and the one a restart in sweep mode reads.
    QB_REALTIME static const PatternSet& mainPatterns();
    QB_REALTIME static const PatternSet& sweepPatterns();
    /// Shape `s` (0..32) through remap table `table` (0..4).
    static std::int32_t remappedShape(std::int32_t table, std::int32_t s) noexcept;

    explicit SBFilterPattern(SBSystemInfo& timing);

    QB_REALTIME void process(float* left, float* right, std::uint32_t frames) override;
    /// Options 0 to 3, each clamped to its values; leaving sweep mode restarts the steps.
    void setOption(std::uint32_t index, std::int32_t value) override;
    std::int32_t getOption(std::uint32_t index) const override;
    void optionText(std::uint32_t index, std::vector<std::string>& texts) const override;
    QB_REALTIME void controlTick() override {}
    QB_REALTIME void tempoChanged() override;
    QB_REALTIME std::int32_t start() override;
    void parameterText(std::uint32_t index, char* buffer, std::size_t size, float value) const override;
    QB_REALTIME void bpmChanged(double) override { tempoChanged(); }

    static std::int32_t patternIndexOf(float v) noexcept;

    std::int32_t patternIndex() const noexcept { return m_pattern; }
    std::int32_t stepIndex() const noexcept { return m_step; }
    std::int32_t stepFramesLeft() const noexcept { return m_stepLeft; }
    std::int32_t shape() const noexcept { return m_shape; }
    SBDirectFilter::Kind kind() const noexcept { return m_kind; }
    float cutoff() const noexcept { return m_cutoff; }
    float lowerBound() const noexcept { return m_lower; }
    float upperBound() const noexcept { return m_upper; }
    bool falling() const noexcept { return m_falling; }
    /// Four beats times option 1 + 1, in frames.
    float patternSpan() const noexcept;
    double rate(std::size_t i) const noexcept { return m_rates[i]; }

private:
    QB_REALTIME void nextStep(bool restart) noexcept;
    /// Runs the current shape's filters over `frames` frames in place.
    QB_REALTIME void runFilters(float* left, float* right, std::uint32_t frames) noexcept;
    QB_REALTIME void runFilterKinds(float* left, float* right, std::uint32_t frames) noexcept;
    QB_REALTIME void setUpFilters(float cutoff) noexcept;
    QB_REALTIME float speedFactor() const noexcept;
    QB_REALTIME void processPattern(float* left, float* right, std::uint32_t frames) noexcept;
    QB_REALTIME void processSweep(float* left, float* right, std::uint32_t frames) noexcept;
    void computeRates() noexcept;

    SBDirectFilter m_filterA;
    SBDirectFilter m_filterB;
    SBSampleBuffer m_scratchLeft;
    SBSampleBuffer m_scratchRight;
    SBDirectFilter::Kind m_kind = SBDirectFilter::Kind::HighPass;
    std::int32_t m_shape = 0;
    SBDirectFilter::Kind m_pendingKind = SBDirectFilter::Kind::HighPass;
    std::int32_t m_pendingShape = 0;
    std::int32_t m_pattern = 0;
    std::int32_t m_step = 0;
    std::int32_t m_stepLeft = 0;
    std::int32_t m_stepLength = 0;
    std::int32_t m_framesSincePattern = 0;
    float m_cutoff = 0.0f, m_start = 0.0f, m_end = 0.0f, m_lower = 0.0f, m_upper = 0.0f, m_increment = 0.0f;
    bool m_falling = false;
    std::int32_t m_latchedStyle = 0;
    float m_fade = 0.0f;
    float m_fadeIncrement = 0.0078125f;
    bool m_fadingOut = false;
    std::array<double, 12> m_phases{};
    std::array<double, 12> m_rates{};
    float m_lastTarget = 0.0f, m_glided = 0.0f, m_glideStep = 0.0f;
    std::int32_t m_glideStepsLeft = 0;
    float m_controlPeriodsPerMillisecond = 0.0f;
    std::array<std::int32_t, 4> m_options{};
};
