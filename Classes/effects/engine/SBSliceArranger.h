#pragma once
#include "Classes/effects/engine/SBBPMChangeInterface.h"
#include "Classes/effects/engine/SBEffect.h"
#include "Classes/effects/engine/SBSampleBuffer.h"
#include "Platform/Foundation/Assert.h"

#include <array>
#include <cstdint>

/// The Slicearranger effect: records one or two bars of its input from the grid point it starts
/// on and plays the take back rearranged. A slice pattern (50 of them, "Pattern") chooses step
/// by step which part of the loop sounds, for how long, at which speed and direction and how
/// loud; fills ("Fill 1", "Fill 2" and their modes) split a step into rapid repeats; a variation
/// (option 0) rewrites some steps; "Decay" shortens every slice. Option 3 picks one or two bars,
/// option 4 (recapture) takes a fresh bar every loop. The loop buffers hold two bars at the
/// slowest tempo the host follows, allocated at construction; a tempo change only resizes them
/// within that. The output is the wet signal. Render thread of its host.
class SBSliceArranger : public SBEffect, public SBBPMChangeInterface {
public:
    static constexpr std::int32_t kTypeId = 17;
    static constexpr std::size_t kPatternCount = 50;
    static constexpr std::size_t kStepsPerPattern = 16;
    static constexpr std::uint32_t kRecaptureOption = 4;

    struct Step {
        double start = 0.0;   ///< read position where the slice begins, a fraction of the loop
        double length = 0.25; ///< the step's duration, a fraction of the loop
        double rate = 1.0;    ///< read increment per frame; negative plays backwards
        float gain = 1.0f;
        bool fromFill1 = true;  ///< the step's fill follows "Fill 1" and option 1, else "Fill 2" and option 2
        bool end = true;        ///< the pattern's last step
    };
    using Pattern = std::array<Step, kStepsPerPattern>;
    static const std::array<Pattern, kPatternCount>& patterns();

    explicit SBSliceArranger(SBSystemInfo& timing);

    QB_REALTIME void process(float* left, float* right, std::uint32_t frames) override;
    /// Options 0 to 4, each clamped to its values; option 3 takes effect at the next slice.
    void setOption(std::uint32_t index, std::int32_t value) override;
    std::int32_t getOption(std::uint32_t index) const override;
    void optionText(std::uint32_t index, std::vector<std::string>& texts) const override;
    /// Bar and loop lengths from the tempo; the buffers resize within their capacity.
    QB_REALTIME void tempoChanged() override;
    /// A fresh take and the pattern from its first step.
    QB_REALTIME std::int32_t start() override;
    void parameterText(std::uint32_t index, char* buffer, std::size_t size, float value) const override;
    QB_REALTIME void bpmChanged(double) override { tempoChanged(); }

    /// The pattern index (0..49) and a fill's repeat count (1..8) that parameter value `v` gives.
    static std::int32_t patternIndexOf(float v) noexcept;
    static std::int32_t repeatsOf(float v) noexcept;

    std::uint32_t barFrames() const noexcept { return m_barFrames; }
    std::uint32_t loopFrames() const noexcept { return m_loopFrames; }
    std::uint32_t bufferCapacity() const noexcept { return m_left.capacity(); }
    bool recording() const noexcept { return m_recording; }
    std::int32_t patternIndex() const noexcept { return m_pattern; }
    std::int32_t stepIndex() const noexcept { return m_step; }

private:
    struct Fill {
        std::int32_t repeats;
        std::int32_t mode;
    };

    QB_REALTIME void recordFrame(float left, float right) noexcept;
    QB_REALTIME void sliceEvent() noexcept;
    QB_REALTIME void fillRepeat() noexcept;
    QB_REALTIME void stepChange() noexcept;
    /// Steps 6.f to 6.h of a step change: the fill of step `e` over `frames` frames.
    QB_REALTIME void setUpFill(const Step& e, std::int32_t frames) noexcept;
    QB_REALTIME void applyVariation(const Step& e) noexcept;
    QB_REALTIME void takeUpPatternRequest() noexcept;
    QB_REALTIME std::uint32_t loopFramesForLength() const noexcept;
    QB_REALTIME float decayEnvelope(float c, float d) const noexcept;

    SBSampleBuffer m_left;
    SBSampleBuffer m_right;
    const std::array<Pattern, kPatternCount>& m_patterns;
    std::uint32_t m_barFrames = 0;
    std::uint32_t m_loopFrames = 0;
    bool m_recording = false;
    std::uint32_t m_recordPosition = 0;
    std::int32_t m_pattern = 0;
    std::int32_t m_step = 0;
    std::int32_t m_frameCounter = 0;
    std::int32_t m_countdown = 0;
    std::int32_t m_repeatsLeft = 0;
    std::int32_t m_fillStep = -1;
    std::int32_t m_fillLength = 0;
    double m_readPosition = 0.0;
    double m_rate = 1.0;
    float m_stepGain = 1.0f;
    float m_decayPosition = 0.0f;
    float m_decayIncrement = 0.0f;
    float m_fadeIn = 1.0f;
    float m_fadeInIncrement = 0.0f;
    bool m_lengthPending = false;
    std::array<std::int32_t, 5> m_options{};
};
