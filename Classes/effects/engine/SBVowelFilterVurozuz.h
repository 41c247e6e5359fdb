#pragma once
#include "Classes/effects/engine/SBEffect.h"
#include "Classes/effects/engine/SBSampleBuffer.h"
#include "Platform/Foundation/Assert.h"

#include <array>
#include <cstdint>

/// The Vowel Filter effect: gives the sound the colour of a vowel. Two filters per channel run
/// side by side, tuned to the two formants of a vowel of nine ("U" to "I"), and their outputs
/// are summed. Parameter 0 ("Vowel A") and 1 ("Vowel B") choose two vowels, 2 ("Vowel Mix")
/// moves the formants from A to B with a glide of about 24 ms, 3 ("Resonance") sharpens the
/// filters. Option 0 chooses the filters: state-variable high-pass and band-pass (0), resonant
/// band-pass biquads (1), stacked state-variable band-passes (2) or saturating feedback combs
/// (3, stored as mode 4). Every mode keeps its state while another runs. Made by the knob
/// engine's factory and driven by it on the render thread; the comb buffers are allocated at
/// construction for the highest sample rate a host takes, and nothing allocates afterwards.
class SBVowelFilterVurozuz : public SBEffect {
public:
    static constexpr std::int32_t kTypeId = 18;
    static constexpr std::uint32_t kModeOption = 0;
    static constexpr std::int32_t kVowelCount = 9;
    enum Mode : std::int32_t { stateVariable = 0, biquad = 1, stackedBandPass = 2, comb = 4 };

    explicit SBVowelFilterVurozuz(SBSystemInfo& timing);

    QB_REALTIME void process(float* left, float* right, std::uint32_t frames) override;
    QB_REALTIME void setParameter(std::uint32_t index, float value) override;
    /// The filter type 0..3 (3 and 4 both choose the combs, mode 4); others are clamped to it.
    void setOption(std::uint32_t index, std::int32_t value) override;
    std::int32_t getOption(std::uint32_t index) const override;
    void optionText(std::uint32_t index, std::vector<std::string>& texts) const override;
    QB_REALTIME void controlTick() override;
    /// Derived constants from the sample rate; resizes and clears the comb buffers.
    QB_REALTIME void tempoChanged() override;
    std::int32_t effectFlag() const override { return 1; }
    /// Keeps the value; the output does not use it.
    QB_REALTIME void setWetDry(float mix) override { m_storedWetDry = mix; }
    void parameterText(std::uint32_t index, char* buffer, std::size_t size, float value) const override;
    std::int32_t parameterFlag(std::uint32_t index) const override { return index == 2 ? 1 : 0; }
    void parameterLabels(std::uint32_t index, std::vector<std::string>& labels) const override;
    float parameterStepCount(std::uint32_t index) const override { return index < 2 ? 9.0f : 0.0f; }

    /// The vowel `x` selects: trunc(8x + 0.5), within the table.
    static std::int32_t vowelIndex(float x) noexcept;
    /// The formant frequencies of vowel `k` in hertz.
    static float formant1(std::int32_t k) noexcept;
    static float formant2(std::int32_t k) noexcept;

    float f1() const noexcept { return m_f1; }
    float f2() const noexcept { return m_f2; }
    float mixPosition() const noexcept { return m_mixCurrent; }
    float combDelay(std::size_t filter) const noexcept { return m_filters[filter].delay; }
    float combFeedback() const noexcept { return m_feedback; }
    float rowPosition(std::int32_t mode) const noexcept;

private:
    struct Coefficients {
        float f = 0.0f, q = 0.0f;                       // modes 0 and 2
        float b0 = 0.0f, a1 = 0.0f, a2 = 0.0f;          // mode 1
        float delay = 0.0f;                             // mode 4
    };
    struct StateVariable {
        float band = 0.0f, low = 0.0f, high = 0.0f;
        void run(float x, float f, float q) noexcept;
    };
    struct FilterState {
        StateVariable single;         // mode 0
        float y1 = 0.0f, y2 = 0.0f;   // mode 1
        StateVariable stage1, stage2; // mode 2
        float combM = 0.0f, combY = 0.0f, combRead = 0.0f;  // mode 4
    };
    struct ChannelState {
        std::array<FilterState, 2> filters;
        float x1 = 0.0f;  // the biquads' shared previous input
    };

    void setFormants() noexcept;
    void computeCoefficients() noexcept;
    Coefficients coefficientsFor(float hertz) const noexcept;
    float damped(FilterState& state, float s) const noexcept;
    static float saturated(float u) noexcept;

    std::int32_t m_vowelA = 1;
    std::int32_t m_vowelB = 8;
    float m_mixTarget = 0.0f;
    float m_mixLastTarget = -1.0f;
    float m_mixCurrent = 0.0f;
    float m_mixStep = 0.0f;
    float m_mixTicks = 0.0f;
    float m_f1 = 0.0f, m_f2 = 0.0f;
    float m_resonance = 0.0f;
    float m_l = 0.0f;
    std::int32_t m_mode = stateVariable;
    float m_columnScale = 0.0f, m_topCutoff = 0.0f, m_bottomCutoff = 0.0f, m_angularFactor = 0.0f;
    float m_framesPerMillisecond = 0.0f;
    float m_combK = 0.0f, m_combKMinusOne = 0.0f, m_combInverseKPlusOne = 0.0f;
    float m_feedback = 0.0f;
    std::array<Coefficients, 2> m_filters{};
    std::array<ChannelState, 2> m_channels{};
    std::array<SBSampleBuffer, 4> m_combBuffers;  // filter 1 left, right; filter 2 left, right
    std::array<std::uint32_t, 2> m_writePositions{};
    float m_storedWetDry = 0.0f;
};
