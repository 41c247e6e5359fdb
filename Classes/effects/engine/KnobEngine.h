#pragma once
#include "Classes/effects/engine/SBEffect.h"
#include "Classes/effects/engine/SBEnvFollowerVurozuz.h"
#include "Classes/effects/engine/SBKnobSettings.h"
#include "Classes/effects/engine/SBLfoVurozuz.h"
#include "Classes/effects/engine/SBPresetReader.h"
#include "Classes/effects/engine/SBSmoothedValue.h"
#include "Platform/Foundation/Assert.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

class SBChunk;
struct SBPreset;

// The engine keeps kernels of its own (SBSmoothedValue, SBSmoothedBiquad, SBSampleBuffer)
// beside Classes/dsp/ on purpose, not by accident. Its presets are tuned against its exact
// output, which its tests check to the bit: its sources build with -ffp-contract=off and
// -fno-fast-math (cmake/QuibSources.cmake), which Classes/dsp/ does not, and its kernels round
// where the engine fixes it (values glide in double per control period of the engine's own
// timing, biquad coefficients glide linearly over each control period and flush below 2^-24, sample
// buffers grow on the render thread inside a capacity set up front). The kernels of
// Classes/dsp/ glide in float from an atomic target and suit the wrappers; folding either set
// into the other would change one side's sound.

/// Turns one knob (0..1) into the parameters of one engine effect. Once per control period it
/// computes each of five parameters as a base value, plus a curve of the knob scaled by a curve
/// amount, plus two LFOs and an envelope follower scaled by their depths, clamped to 0..1;
/// parameters 0..3 go to the effect and parameter 4 is the wet/dry mix. It runs the effect on
/// sub-blocks of at most 64 frames, mixes wet and dry with smoothed gains by one of five mix
/// modes, and fades the effect in on start and out on stop. Owned by an effect host, which holds
/// the settings and the knob it reads; every call comes from the host's thread (the deck's
/// render thread once playing), and nothing allocates after setupEngine().
class KnobEngine {
public:
    static constexpr std::uint32_t kMaxBlockFrames = 64;
    static constexpr std::int32_t kTypeCount = 28;
    static constexpr std::size_t kCurveCount = 20;

    /// Reads `settings` and `knob`, which the host owns and which outlive the engine.
    KnobEngine(SBKnobSettings& settings, const float& knob) noexcept;
    virtual ~KnobEngine() = default;
    KnobEngine(const KnobEngine&) = delete;
    KnobEngine& operator=(const KnobEngine&) = delete;

    /// The effect of `typeId` from the factory, or null for a type without a built effect.
    static std::unique_ptr<SBEffect> createEffect(std::int32_t typeId, SBSystemInfo& timing);
    /// Parameters the engine sends when the effect starts; 0 for an unknown type.
    static std::int32_t parametersSentAtStart(std::int32_t typeId) noexcept;
    /// The type's name in the type table; "undefined" for an unknown type.
    static const char* typeName(std::int32_t typeId) noexcept;
    /// The knob's 20 curve values.
    QB_REALTIME static std::array<float, kCurveCount> curvesFor(float knob) noexcept;

    /// Construction thread, once. Makes the effect (type 17 for a negative id), the envelope
    /// follower and the two LFOs and applies the defaults; false when the type has no effect.
    bool setupEngine(SBSystemInfo& timing, std::int32_t typeId);

    /// The knob moved: the curves follow at once, the parameters at the next tick.
    QB_REALTIME void knobChanged() noexcept;
    /// Starts the effect: modulators restarted, parameters sent, fade-in from one step.
    QB_REALTIME void startEffect() noexcept;
    /// Begins the fade-out; the engine stays active until the fade has run out.
    QB_REALTIME void requestStop() noexcept;
    /// Processes `frames` frames in place (pieces of at most 64); only while active.
    QB_REALTIME void processBlock(float* left, float* right, std::uint32_t frames) noexcept;
    bool isActive() const noexcept { return m_active != 0.0f; }

    /// Reads a preset body into a copy, checks and limits it, and only then applies it; a body
    /// of another effect type or a faulty one changes nothing. `startPending` keeps the bypass
    /// setting (the host is waiting to start or stop). Control thread, before rendering.
    SBPresetAnswer readPresetBody(SBChunk& chunk, bool startPending, SBPresetFault* fault = nullptr);
    /// Applies a limited preset of this engine's effect type.
    void applyPreset(const SBPreset& preset, bool startPending);

    SBEffect& effect() noexcept { return *m_effect; }
    const SBEffect& effect() const noexcept { return *m_effect; }
    const SBLfoVurozuz& lfo1() const noexcept { return *m_lfo1; }
    const SBLfoVurozuz& lfo2() const noexcept { return *m_lfo2; }
    const SBEnvFollowerVurozuz& envelopeFollower() const noexcept { return *m_envelopeFollower; }
    const std::array<float, kCurveCount>& curveValues() const noexcept { return m_curveValues; }
    float parameterValue(std::size_t i) const noexcept { return m_parameterValues[i]; }
    float mix() const noexcept { return m_mix; }
    float fadeLevel() const noexcept { return m_fadeLevel; }
    float fadeStep() const noexcept { return m_fadeStep; }
    const SBSmoothedValue& wetGain() const noexcept { return *m_wetGain; }
    const SBSmoothedValue& dryGain() const noexcept { return *m_dryGain; }
    std::int32_t quantise() const noexcept { return m_quantise; }
    std::int32_t mixMode() const noexcept { return m_mixMode; }
    std::int32_t parameterCurve(std::size_t i) const noexcept { return m_parameterCurves[i]; }
    std::int32_t modulatorCurve(std::size_t j) const noexcept { return m_modulatorCurves[j]; }
    float lfo1Output() const noexcept { return m_lfo1Output; }
    float envelopeOutput() const noexcept { return m_envelopeOutput; }
    float lfo2Output() const noexcept { return m_lfo2Output; }

private:
    float& setting(std::size_t i) noexcept { return m_settings.settings[i]; }
    float depth(std::size_t i) const noexcept { return m_settings.depths[i]; }
    void applyDefaults(std::int32_t typeId);
    QB_REALTIME void computeCurves() noexcept;
    QB_REALTIME void computeModulatorCurveAmounts() noexcept;
    QB_REALTIME void applyModulators() noexcept;
    QB_REALTIME float computeParameter(std::size_t i) const noexcept;
    /// Answers false when the fade has run out and the effect stopped.
    QB_REALTIME bool engineTick() noexcept;
    QB_REALTIME void setGainTargets() noexcept;
    QB_REALTIME void processChunk(float* left, float* right, std::uint32_t frames) noexcept;

    SBSystemInfo* m_timing = nullptr;
    std::unique_ptr<SBEffect> m_effect;
    std::array<float, kMaxBlockFrames> m_wetLeft{};
    std::array<float, kMaxBlockFrames> m_wetRight{};
    std::array<float, SBKnobSettings::kModulatorSettingCount> m_modulatorCurveAmounts{};
    std::array<float, kCurveCount> m_curveValues{};
    std::unique_ptr<SBLfoVurozuz> m_lfo1;
    std::unique_ptr<SBLfoVurozuz> m_lfo2;
    std::unique_ptr<SBEnvFollowerVurozuz> m_envelopeFollower;
    float m_fadeLevel = 0.0f;
    float m_fadeStep = 0.0f;
    float m_mix = 0.0f;
    std::array<bool, SBKnobSettings::kParameterCount> m_changed{};
    std::array<std::int32_t, SBKnobSettings::kParameterCount> m_parameterCurves{};
    std::array<std::int32_t, SBKnobSettings::kModulatorSettingCount> m_modulatorCurves{};
    std::int32_t m_mixMode = 1;
    SBKnobSettings& m_settings;
    const float& m_knob;
    std::array<float, SBKnobSettings::kParameterCount> m_parameterValues{};
    float m_lfo1Amount = 0.0f, m_lfo1Phase = 0.0f, m_lfo1Rate = 0.0f, m_lfo1Output = 0.0f;
    float m_envelopeAmount = 0.0f, m_envelopeAttack = 0.0f, m_envelopeRelease = 0.0f, m_envelopeOutput = 0.0f;
    float m_lfo2Amount = 0.0f, m_lfo2Phase = 0.0f, m_lfo2Rate = 0.0f, m_lfo2Output = 0.0f;
    float m_active = 0.0f;
    std::optional<SBSmoothedValue> m_wetGain;
    std::optional<SBSmoothedValue> m_dryGain;
    std::int32_t m_quantise = 0;
    std::int32_t m_controlCountdown = 0;
};
