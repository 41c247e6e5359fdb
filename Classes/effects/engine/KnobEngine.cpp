/*
 * Drives one engine effect from a single knob, split between slow control work and per-frame audio
 * work. setupEngine() must succeed first, then startEffect() arms the fade-in, and processBlock()
 * cuts the audio into chunks that never cross a control period. At the start of each period
 * engineTick() recomputes modulators, parameters and fade, and setGainTargets() turns mix and fade
 * into two gains; processChunk() then only applies them. Settings and depths live in the host's
 * shared structure, while curve values and scaled curve amounts are cached here and have to be
 * recomputed when their sources change.
 */
#include "Classes/effects/engine/KnobEngine.h"

#include "Classes/effects/engine/SBAmper.h"
#include "Classes/effects/engine/SBBeatStretcherKN.h"
#include "Classes/effects/engine/SBChunk.h"
#include "Classes/effects/engine/SBFilterBank.h"
#include "Classes/effects/engine/SBFilterPattern.h"
#include "Classes/effects/engine/SBFlangerT.h"
#include "Classes/effects/engine/SBKnobixPhaser.h"
#include "Classes/effects/engine/SBMetalAmpT.h"
#include "Classes/effects/engine/SBMultiModeFilterVurozuz.h"
#include "Classes/effects/engine/SBPanLooper.h"
#include "Classes/effects/engine/SBPatternDelay.h"
#include "Classes/effects/engine/SBPitchDelayT.h"
#include "Classes/effects/engine/SBPitchLooperVurozuz.h"
#include "Classes/effects/engine/SBPreset.h"
#include "Classes/effects/engine/SBReverb3.h"
#include "Classes/effects/engine/SBReverbHQ.h"
#include "Classes/effects/engine/SBReverseDelayV.h"
#include "Classes/effects/engine/SBRinger.h"
#include "Classes/effects/engine/SBSliceArranger.h"
#include "Classes/effects/engine/SBStutter.h"
#include "Classes/effects/engine/SBSystemInfo.h"
#include "Classes/effects/engine/SBTapeStopper.h"
#include "Classes/effects/engine/SBTonalizer.h"
#include "Classes/effects/engine/SBTrace.h"
#include "Classes/effects/engine/SBTransientLooper.h"
#include "Classes/effects/engine/SBTriggerLooper.h"
#include "Classes/effects/engine/SBVocodil.h"
#include "Classes/effects/engine/SBVowelFilterVurozuz.h"

#include <algorithm>
#include <cmath>

namespace {

using S = SBKnobSettings;

// The position in kTypes is the type id, so rows can't be reordered or removed without renaming
// other types.
struct TypeRow {
    const char* name;
    std::int32_t parametersSentAtStart;
};

constexpr TypeRow kTypes[KnobEngine::kTypeCount] = {
    {"Classic Filter", 3}, {"Looper", 4},        {"Pitch Looper", 4},   {"Reactor", 4},      {"Granulizer", 4},
    {"Spectralizer", 4},   {"SpectralLooper", 4}, {"Tonalizer", 4},     {"Ringmodulator", 4}, {"Stutter", 4},
    {"Slice Looper", 4},   {"Pitch Delay", 4},    {"Pan Looper", 4},    {"Reverb", 4},       {"Phaser", 4},
    {"HoldSwapper", 4},    {"Vinylizer", 4},      {"Slicearranger", 4}, {"Vowel Filter", 4}, {"Vocodizer", 4},
    {"Pattern Delay", 4},  {"Reverse Delay", 4},  {"Levelizer", 4},     {"Guitar Amp", 4},   {"Filter", 4},
    {"Filter Pattern", 4}, {"FreezeVerb", 4},     {"Flanger", 4},
};

// The index counts from the start of the settings array or of the depths array, depending on which
// list of TypeDefaults holds the entry.
struct IndexValue {
    std::size_t index;
    float value;
};
struct OptionValue {
    std::uint32_t option;
    std::int32_t value;
};

// What an effect type starts with beyond the common defaults, in the order it is applied.
struct TypeDefaults {
    std::int32_t typeId;
    std::int32_t quantise;
    std::array<IndexValue, 3> settings;
    // The counts matter because unused array slots are zero-filled: applying such a slot would
    // write 0 to entry 0 instead of doing nothing.
    std::size_t settingCount;
    std::array<IndexValue, 2> depths;
    std::size_t depthCount;
    std::array<OptionValue, 4> options;
    std::size_t optionCount;
};

// Looked up by typeId, not by position. Types 0, 6, 10 and 15 have no row and keep the common
// defaults. In the last row LFO 1 gets rate 0.35, phase 0.5 and amount 0.08, and drives parameters
// 0 and 1 at full depth.
constexpr TypeDefaults kTypeDefaults[] = {
    {1, 2, {}, 0, {}, 0, {{{0, 0}, {3, 0}}}, 2},
    {2, 2, {}, 0, {}, 0, {{{0, 0}, {1, 0}, {3, 0}}}, 3},
    {3, 0, {}, 0, {}, 0, {{{0, 0}, {1, 0}, {2, 0}}}, 3},
    {4, 0, {}, 0, {}, 0, {{{0, 1}, {1, 0}, {2, 0}}}, 3},
    {5, 0, {{{S::kBase + 0, 0.4f}}}, 1, {}, 0, {{{0, 0}, {1, 0}, {2, 0}, {3, 0}}}, 4},
    {7, 0, {}, 0, {}, 0, {{{0, 0}, {1, 0}, {2, 0}, {3, 0}}}, 4},
    {8, 0, {}, 0, {}, 0, {{{0, 0}}}, 1},
    {9, 2, {}, 0, {}, 0, {{{0, 0}, {1, 0}}}, 2},
    {11, 0, {{{S::kBase + 4, 0.5f}}}, 1, {}, 0, {{{0, 0}, {1, 0}, {2, 0}, {3, 0}}}, 4},
    {12, 2, {}, 0, {}, 0, {{{0, 0}, {2, 0}, {3, 0}}}, 3},
    {13, 0, {{{S::kBase + 4, 0.2f}}}, 1, {}, 0, {{{2, 0}}}, 1},
    {14, 0, {{{S::kLfo1Rate, 0.35f}}}, 1, {{{S::kLfo1Depth + 0, 1.0f}}}, 1, {{{0, 3}, {1, 0}}}, 2},
    {16, 2, {}, 0, {}, 0, {{{0, 0}, {1, 0}}}, 2},
    {17, 2, {}, 0, {}, 0, {{{0, 0}, {1, 0}, {2, 0}, {3, 0}}}, 4},
    {18, 0, {{{S::kBase + 2, 0.0f}}}, 1, {}, 0, {{{0, 2}}}, 1},
    {19, 0, {{{S::kBase + 4, 0.5f}}}, 1, {}, 0, {{{0, 0}, {1, 0}, {2, 0}, {3, 0}}}, 4},
    {20, 0, {{{S::kBase + 4, 0.25f}}}, 1, {}, 0, {{{0, 0}, {1, 0}, {3, 0}}}, 3},
    {21, 0, {{{S::kBase + 4, 0.5f}}}, 1, {}, 0, {{{0, 0}, {1, 0}}}, 2},
    {22, 0, {}, 0, {}, 0, {{{2, 0}, {3, 0}}}, 2},
    {23, 0, {}, 0, {}, 0, {{{0, 1}, {1, 0}}}, 2},
    {24, 0, {}, 0, {}, 0, {{{2, 1}, {0, 0}}}, 2},
    {25, 2, {}, 0, {}, 0, {{{0, 1}, {1, 0}, {2, 0}, {3, 0}}}, 4},
    {26, 0, {{{S::kBase + 0, 0.5f}, {S::kBase + 4, 0.1f}}}, 2, {}, 0, {}, 0},
    {27, 0, {{{S::kLfo1Rate, 0.35f}, {S::kLfo1Phase, 0.5f}, {S::kLfo1Amount, 0.08f}}}, 3,
     {{{S::kLfo1Depth + 0, 1.0f}, {S::kLfo1Depth + 1, 1.0f}}}, 2, {{{0, 0}, {1, 0}, {2, 0}, {3, 1}}}, 4},
};

// Stands in when setupEngine() is given a negative id.
constexpr std::int32_t kSlicearrangerType = 17;

float clamp01(float v) noexcept
{
    return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v;
}

// Guards both lookups in kTypes, since a type id may be negative or past the end of the table.
bool isType(std::int32_t typeId) noexcept
{
    return typeId >= 0 && typeId < KnobEngine::kTypeCount;
}

// Applies a gain gliding from `gain.current` by `gain.step` per frame (or the flat target) to
// both channels, each frame's gain worked out once for the two.
void applyGain(SBSmoothedValue& gain, float* left, float* right, std::uint32_t frames) noexcept
{
    // A step of exactly zero means the gain has no glide under way, so the target is used and
    // `current` is not read.
    if (gain.step == 0.0) {
        const auto g = static_cast<float>(gain.target);
        for (std::uint32_t i = 0; i < frames; ++i) {
            left[i] *= g;
            right[i] *= g;
        }
        return;
    }
    // Each frame is interpolated between the chunk's two ends instead of adding the step
    // repeatedly, so rounding does not build up. With current 0, step 0.25 and 4 frames the gains
    // are 0, 0.25, 0.5 and 0.75; the end value 1 belongs to the next chunk's first frame.
    // `current` is left alone here, and processChunk() advances it.
    const double g0 = gain.current;
    const double g1 = gain.current + static_cast<double>(frames) * gain.step;
    for (std::uint32_t i = 0; i < frames; ++i) {
        const auto g = static_cast<float>(g0 + static_cast<double>(i) * (g1 - g0) / static_cast<double>(frames));
        left[i] *= g;
        right[i] *= g;
    }
}

}  // namespace

KnobEngine::KnobEngine(SBKnobSettings& settings, const float& knob) noexcept : m_settings(settings), m_knob(knob) {}

// A new effect class needs a case here as well as its row in kTypes; without the case
// setupEngine() fails for that type even though it has a name.
std::unique_ptr<SBEffect> KnobEngine::createEffect(std::int32_t typeId, SBSystemInfo& timing)
{
    switch (typeId) {
    case 24: return std::make_unique<SBMultiModeFilterVurozuz>(typeId, timing);
    // Stutter, Levelizer, Guitar Amp, Vowel Filter, Spectralizer, the delays and the loopers.
    case SBStutter::kTypeId: return std::make_unique<SBStutter>(timing);
    case SBAmper::kTypeId: return std::make_unique<SBAmper>(timing);
    case SBMetalAmpT::kTypeId: return std::make_unique<SBMetalAmpT>(timing);
    case SBVowelFilterVurozuz::kTypeId: return std::make_unique<SBVowelFilterVurozuz>(timing);
    // The second half of the engine's effects.
    case SBFlangerT::kTypeId: return std::make_unique<SBFlangerT>(timing);
    case SBKnobixPhaser::kTypeId: return std::make_unique<SBKnobixPhaser>(timing);
    case SBRinger::kTypeId: return std::make_unique<SBRinger>(timing);
    case SBReverseDelayV::kTypeId: return std::make_unique<SBReverseDelayV>(timing);
    case SBPatternDelay::kTypeId: return std::make_unique<SBPatternDelay>(timing);
    case SBTapeStopper::kTypeId: return std::make_unique<SBTapeStopper>(timing);
    case SBTonalizer::kTypeId: return std::make_unique<SBTonalizer>(timing);
    case SBReverb3::kTypeId: return std::make_unique<SBReverb3>(typeId, timing);
    case SBReverbHQ::kTypeId: return std::make_unique<SBReverbHQ>(timing);
    case SBSliceArranger::kTypeId: return std::make_unique<SBSliceArranger>(timing);
    case SBBeatStretcherKN::kTypeId: return std::make_unique<SBBeatStretcherKN>(timing);
    case SBFilterPattern::kTypeId: return std::make_unique<SBFilterPattern>(timing);
    case SBVocodil::kTypeId: return std::make_unique<SBVocodil>(timing);
    case SBTriggerLooper::kTypeId: return std::make_unique<SBTriggerLooper>(timing);
    case SBPitchDelayT::kTypeId: return std::make_unique<SBPitchDelayT>(timing);
    case SBPanLooper::kTypeId: return std::make_unique<SBPanLooper>(timing);
    case SBTransientLooper::kTypeId: return std::make_unique<SBTransientLooper>(timing);
    case SBPitchLooperVurozuz::kTypeId: return std::make_unique<SBPitchLooperVurozuz>(timing);
    case SBFilterBank::kTypeId: return std::make_unique<SBFilterBank>(timing);
    // --
    default: return nullptr;  // no effect class, or one not built yet
    }
}

// This is an upper limit only: startEffect() also caps it by the effect's own parameter count and
// by 4. Type 0 sends three, the other types four.
std::int32_t KnobEngine::parametersSentAtStart(std::int32_t typeId) noexcept
{
    return isType(typeId) ? kTypes[typeId].parametersSentAtStart : 0;
}

const char* KnobEngine::typeName(std::int32_t typeId) noexcept
{
    return isType(typeId) ? kTypes[typeId].name : kSBUndefinedName;
}

QB_REALTIME std::array<float, KnobEngine::kCurveCount> KnobEngine::curvesFor(float x) noexcept
{
    // The knob's quarter: 0 below 0.25, 1 below 0.5, 2 below 0.75, 3 up to 1.
    const auto quarter = std::clamp(static_cast<int>(static_cast<double>(x) * 3.9999999999), 0, 3);
    // The factor just under 4 keeps knob 1 inside quarter 3, and an exact boundary falls in the
    // lower quarter: 0.5 gives 1.99..., so quarter 1.
    const auto pick = [quarter](float q0, float q1, float q2, float q3) {
        return quarter == 0 ? q0 : quarter == 1 ? q1 : quarter == 2 ? q2 : q3;
    };
    const float twoX = 2.0f * x;
    // Rises from 0 at knob 0.25 to 1 at knob 0.5, and is used only in quarter 1.
    const float up = 4.0f * (x - 0.25f);
    // The position in this list is the curve number that presets and the curve arrays store, so
    // the order is fixed. For example, curve 13 peaks at the middle: knob 0.6 lies in quarter 2
    // and gives 1 - 4 * 0.1 = 0.6. The last four curves are staircases that round to the nearest
    // step: in the final one, knob 0.3 gives 8 * 0.3 + 0.5 = 2.9, cut to 2, so 0.25.
    return {
        x,
        x * x,
        static_cast<float>(1.0 - (1.0 - static_cast<double>(x)) * (1.0 - static_cast<double>(x))),
        pick(0.0f, (x - 0.25f) * 1.3333f, (x - 0.25f) * 1.3333f, (x - 0.25f) * 1.3333f),
        pick(0.0f, 0.0f, 2.0f * (x - 0.5f), 2.0f * (x - 0.5f)),
        pick(0.0f, 0.0f, 0.0f, 4.0f * (x - 0.75f)),
        pick(0.0f, 0.0f, 4.0f * (x - 0.5f), 1.0f),
        pick(0.0f, up, 1.0f, 1.0f),
        pick(4.0f * x, 1.0f, 1.0f, 1.0f),
        pick(twoX, twoX, 1.0f, 1.0f),
        pick(x * 1.3333334f, x * 1.3333334f, x * 1.3333334f, 1.0f),
        pick(twoX, 0.5f, 0.5f, 0.5f + 2.0f * (x - 0.75f)),
        pick(twoX, twoX, 1.0f - 2.0f * (x - 0.5f), 1.0f - 2.0f * (x - 0.5f)),
        pick(0.0f, up, 1.0f - 4.0f * (x - 0.5f), 0.0f),
        pick(0.0f, up, 1.0f - 2.0f * (x - 0.5f), 1.0f - 2.0f * (x - 0.5f)),
        pick(twoX, twoX, 1.0f - 4.0f * (x - 0.5f), 0.0f),
        static_cast<float>(static_cast<int>(2.0f * x + 0.5f)) * 0.5f,
        static_cast<float>(static_cast<int>(3.0f * x + 0.5f)) * 0.33333334f,
        static_cast<float>(static_cast<int>(4.0f * x + 0.5f)) * 0.25f,
        static_cast<float>(static_cast<int>(8.0f * x + 0.5f)) * 0.125f,
    };
}

// When this answers false, the effect, the envelope follower and the LFOs are null, so the engine
// must not be started, processed or given a preset.
bool KnobEngine::setupEngine(SBSystemInfo& timing, std::int32_t typeId)
{
    m_timing = &timing;
    m_wetGain.emplace(timing);
    m_dryGain.emplace(timing);
    m_effect = createEffect(typeId < 0 ? kSlicearrangerType : typeId, timing);
    if (!m_effect) return false;
    m_envelopeFollower = std::make_unique<SBEnvFollowerVurozuz>(timing);
    m_lfo1 = std::make_unique<SBLfoVurozuz>(timing);
    m_lfo2 = std::make_unique<SBLfoVurozuz>(timing);
    // Uses the id the effect reports rather than the argument, so a negative argument gets the
    // defaults of the effect that was really made.
    applyDefaults(m_effect->typeId());
    return true;
}

// Runs after the effect and modulators exist, because it reads values from the effect and sets
// options on them. The later steps override the earlier ones: common values, then the effect's
// own, then the type's row.
void KnobEngine::applyDefaults(std::int32_t typeId)
{
    m_lfo1->setOption(0, 0);
    m_lfo2->setOption(0, 0);
    // Curve 0 is the knob itself, unshaped.
    m_parameterCurves.fill(0);
    m_modulatorCurves.fill(0);

    // Base 4 is the mix parameter, and 1 means fully wet. The effect's own values below fill at
    // most bases 0 to 3, so they can't overwrite it; only a type's row can.
    setting(S::kBase + 4) = 1.0f;
    // A curve amount of 0.5 is neutral, since 2 * 0.5 - 1 = 0. With all amounts there the knob
    // moves nothing yet, which is why the curve values need not be computed during setup.
    for (std::size_t j = 0; j < S::kModulatorSettingCount; ++j) setting(S::kModulatorCurveAmount + j) = 0.5f;
    for (const std::size_t i : {S::kLfo1Rate, S::kLfo1Amount, S::kEnvelopeAttack, S::kEnvelopeRelease,
                                S::kEnvelopeAmount, S::kLfo2Rate, S::kLfo2Amount})
        setting(i) = 0.5f;
    setting(S::kLfo1Phase) = 0.0f;
    setting(S::kLfo2Phase) = 0.0f;
    for (std::size_t i = 0; i < S::kParameterCount; ++i) setting(S::kCurveAmount + i) = 0.5f;
    const auto own = static_cast<std::uint32_t>(std::clamp(m_effect->parameterCount(), 0, 4));
    for (std::uint32_t i = 0; i < own; ++i) setting(S::kBase + i) = m_effect->value(i);

    m_settings.depths.fill(0.0f);
    m_quantise = 0;
    m_mixMode = 1;

    // Comes last so that a row wins over the value copied from the effect: type 5 ends with base 0
    // at 0.4 whatever the effect reported.
    const auto* defaults = std::find_if(std::begin(kTypeDefaults), std::end(kTypeDefaults),
                                        [typeId](const TypeDefaults& d) { return d.typeId == typeId; });
    if (defaults != std::end(kTypeDefaults)) {
        m_quantise = defaults->quantise;
        for (std::size_t k = 0; k < defaults->settingCount; ++k) setting(defaults->settings[k].index) = defaults->settings[k].value;
        for (std::size_t k = 0; k < defaults->depthCount; ++k)
            m_settings.depths[defaults->depths[k].index] = defaults->depths[k].value;
        for (std::size_t k = 0; k < defaults->optionCount; ++k)
            m_effect->setOption(defaults->options[k].option, defaults->options[k].value);
    }
    computeModulatorCurveAmounts();
}

// The cached values stay as they are until this runs again, so a change of the knob reaches the
// curves only through knobChanged() or applyPreset().
QB_REALTIME void KnobEngine::computeCurves() noexcept
{
    m_curveValues = curvesFor(m_knob);
}

QB_REALTIME void KnobEngine::computeModulatorCurveAmounts() noexcept
{
    // Maps 0..1 to -1..1, so a curve can pull a modulator down as well as up: 0.25 becomes -0.5.
    // applyModulators() reads this cache and not the settings, so it must be refreshed after those
    // settings change.
    for (std::size_t j = 0; j < S::kModulatorSettingCount; ++j)
        m_modulatorCurveAmounts[j] = 2.0f * setting(S::kModulatorCurveAmount + j) - 1.0f;
}

QB_REALTIME void KnobEngine::knobChanged() noexcept
{
    computeCurves();
    // Only parameters the curve can move are flagged, as an amount of exactly 0.5 multiplies it by
    // zero. The flag stays set until the next engineTick(). Modulators need no flag because
    // applyModulators() runs on each tick.
    for (std::size_t i = 0; i < S::kParameterCount; ++i)
        if (setting(S::kCurveAmount + i) != 0.5f) m_changed[i] = true;
}

// Works out the nine modulator settings for the current knob and hands rates, phases and envelope
// times on. The three amounts stay here and scale the outputs later.
QB_REALTIME void KnobEngine::applyModulators() noexcept
{
    // The order follows the settings from kLfo1Rate on: rate, phase and amount of LFO 1, attack,
    // release and amount of the envelope, then LFO 2. A setting of 0.5 with curve value 0.8 and
    // scaled amount 0.5 gives 0.9.
    std::array<float, S::kModulatorSettingCount> v{};
    for (std::size_t j = 0; j < S::kModulatorSettingCount; ++j)
        v[j] = clamp01(setting(S::kLfo1Rate + j) + m_curveValues[static_cast<std::size_t>(m_modulatorCurves[j])] *
                                                        m_modulatorCurveAmounts[j]);
    m_lfo1Rate = v[0];
    m_lfo1Phase = v[1];
    m_lfo1Amount = v[2];
    m_envelopeAttack = v[3];
    m_envelopeRelease = v[4];
    m_envelopeAmount = v[5];
    m_lfo2Rate = v[6];
    m_lfo2Phase = v[7];
    m_lfo2Amount = v[8];
    m_envelopeFollower->setParameter(0, m_envelopeAttack);
    m_envelopeFollower->setParameter(1, m_envelopeRelease);
    // The LFO takes phase as parameter 0 and rate as parameter 1, the reverse of their order in
    // the settings.
    m_lfo1->setParameter(0, m_lfo1Phase);
    m_lfo1->setParameter(1, m_lfo1Rate);
    m_lfo2->setParameter(0, m_lfo2Phase);
    m_lfo2->setParameter(1, m_lfo2Rate);
}

// Only the sum is clamped, so a negative LFO part can bring back a sum that the knob pushed above
// 1. The LFO and envelope outputs already include their amounts. Base 0.2, curve value 0.5 at
// amount 1, and envelope depth 0.1 with output 0.5 give 0.2 + 0.5 + 2 * 0.1 * 0.5 = 0.8.
QB_REALTIME float KnobEngine::computeParameter(std::size_t i) const noexcept
{
    const float curve = m_curveValues[static_cast<std::size_t>(m_parameterCurves[i])];
    return clamp01(m_settings.settings[S::kBase + i] + curve * (2.0f * m_settings.settings[S::kCurveAmount + i] - 1.0f) +
                   depth(S::kLfo1Depth + i) * m_lfo1Output + 2.0f * depth(S::kEnvelopeDepth + i) * m_envelopeOutput +
                   depth(S::kLfo2Depth + i) * m_lfo2Output);
}

QB_REALTIME void KnobEngine::startEffect() noexcept
{
    // Has to precede the restarts, so that the LFOs restart with the present rate and phase and
    // their first outputs are scaled by the present amounts.
    applyModulators();
    m_lfo1Output = m_lfo1->restart() * m_lfo1Amount;
    m_lfo2Output = m_lfo2->restart() * m_lfo2Amount;
    m_envelopeFollower->clearEnvelope();
    m_envelopeOutput = 0.0f;
    const auto sent = static_cast<std::size_t>(
        std::min(parametersSentAtStart(m_effect->typeId()), std::min(m_effect->parameterCount(), 4)));
    // All parameters are computed, including the mix, which is not sent. Sending comes before
    // start(), so the effect starts with its parameters already in place.
    for (std::size_t i = 0; i < S::kParameterCount; ++i) {
        m_parameterValues[i] = computeParameter(i);
        if (i < sent) m_effect->setParameter(static_cast<std::uint32_t>(i), m_parameterValues[i]);
    }
    m_effect->start();
    // The level changes by 100 per second, so a full fade takes about 10 ms. With a control period
    // of 1 ms the step is 0.1.
    m_fadeLevel = m_fadeStep = 100.0f * m_timing->secondsPerControlPeriod();
    // Zero makes the next processBlock() begin with a control tick, which sets the gain targets
    // before audio is mixed.
    m_controlCountdown = 0;
    // The gains glide from fully dry, so the effect enters without a jump from the unprocessed
    // signal.
    m_dryGain->current = 1.0;
    m_wetGain->current = 0.0;
    m_active = 1.0f;
}

QB_REALTIME void KnobEngine::requestStop() noexcept
{
    // Only the direction changes: a stop during the fade-in falls from the level reached so far.
    // engineTick() does the actual stopping.
    m_fadeStep = -100.0f * m_timing->secondsPerControlPeriod();
}

// The order matters: modulators first, then their outputs, then the parameters that use them, and
// last the mix and fade that setGainTargets() reads.
QB_REALTIME bool KnobEngine::engineTick() noexcept
{
    applyModulators();
    m_lfo1Output = m_lfo1->nextValue() * m_lfo1Amount;
    m_envelopeOutput = m_envelopeFollower->currentEnvelope() * m_envelopeAmount;
    m_lfo2Output = m_lfo2->nextValue() * m_lfo2Amount;
    for (std::size_t i = 0; i < S::kParameterCount; ++i) {
        const bool modulated = depth(S::kLfo1Depth + i) != 0.0f || depth(S::kEnvelopeDepth + i) != 0.0f ||
                               depth(S::kLfo2Depth + i) != 0.0f;
        // A parameter with any modulation depth moves on its own and is recomputed each tick. The
        // others wait for a flag from knobChanged(), which saves needless setParameter() calls.
        if (!modulated && !m_changed[i]) continue;
        m_changed[i] = false;
        m_parameterValues[i] = computeParameter(i);
        // Parameter 4 stops here: it is recomputed like the rest but becomes the mix below instead
        // of going to the effect.
        if (static_cast<std::int32_t>(i) < m_effect->parameterCount() && i <= 3)
            m_effect->setParameter(static_cast<std::uint32_t>(i), m_parameterValues[i]);
    }
    const float v = m_parameterValues[4];
    // An S-shaped curve that is finer near both ends and continuous at 0.5: 0.25 gives 0.125, 0.5
    // gives 0.5 and 0.75 gives 0.875.
    m_mix = v < 0.5f ? 2.0f * v * v : 1.0f - 2.0f * (1.0f - v) * (1.0f - v);

    m_fadeLevel += m_fadeStep;
    // Holds the level at exactly 1 once the fade-in is complete, and stays there until
    // requestStop() sets a negative step.
    if (m_fadeLevel >= 1.0f && m_fadeStep > 0.0f) {
        m_fadeLevel = 1.0f;
        m_fadeStep = 0.0f;
    }
    // The test is strictly below zero, so a fade-out landing on exactly 0 runs one more silent
    // period before the effect is stopped.
    if (m_fadeLevel < 0.0f) {
        m_fadeLevel = m_fadeStep = 0.0f;
        m_active = 0.0f;
        m_effect->stop();
        return false;
    }
    return true;
}

QB_REALTIME void KnobEngine::setGainTargets() noexcept
{
    const float m = m_mix;
    const float f = m_fadeLevel;
    // Starting from the last targets gives an unknown mix mode something to keep.
    auto dry = static_cast<float>(m_dryGain->target);
    auto wet = static_cast<float>(m_wetGain->target);
    // Bypass only changes the gains. The effect still processes every chunk, so its internal state
    // keeps following the audio.
    if (setting(S::kBypass) > 0.5f) {
        dry = 1.0f;
        wet = 0.0f;
    } else {
        // Mode 0 is a linear crossfade. Mode 1 uses square roots, so the squares of the two gains
        // add up to 1 once faded in. Mode 2 adds wet on top of full dry, mode 3 lets the mix set
        // the dry level under a full wet signal, and mode 4 removes the dry signal as the fade
        // rises.
        switch (m_mixMode) {
        case 0: dry = 1.0f - m, wet = m * f; break;
        case 1: dry = std::sqrt(1.0f - m), wet = std::sqrt(m) * f; break;
        case 2: dry = 1.0f, wet = m * f; break;
        case 3: dry = m, wet = f; break;
        case 4: dry = 1.0f - f, wet = m * f; break;
        default: break;  // keeps the previous targets
        }
    }
    // While fading, the dry signal makes up for what the wet part has not reached yet.
    dry = dry + (1.0f - dry) * (1.0f - f);
    // In mode 1 with mix 1 and fade 0.25, the dry gain was 0 and is now 0.75 beside a wet gain of
    // 0.25. Targets are set before the control ticks so this period already works with them.
    m_dryGain->setTarget(dry);
    m_wetGain->setTarget(wet);
    m_dryGain->controlTick();
    m_wetGain->controlTick();
}

// The effect works in place, so it gets a copy and the caller's buffers keep the dry signal until
// the sum. `frames` must not exceed kMaxBlockFrames, the size of the wet buffers.
QB_REALTIME void KnobEngine::processChunk(float* left, float* right, std::uint32_t frames) noexcept
{
    std::copy(left, left + frames, m_wetLeft.begin());
    std::copy(right, right + frames, m_wetRight.begin());
    m_effect->process(m_wetLeft.data(), m_wetRight.data(), frames);
    applyGain(*m_wetGain, m_wetLeft.data(), m_wetRight.data(), frames);
    applyGain(*m_dryGain, left, right, frames);
    // Moves each gain to where applyGain() ended, so the next chunk continues the glide without a
    // step.
    for (SBSmoothedValue* gain : {&*m_wetGain, &*m_dryGain})
        if (gain->step != 0.0) gain->current += static_cast<double>(frames) * gain->step;
    for (std::uint32_t i = 0; i < frames; ++i) {
        left[i] += m_wetLeft[i];
        right[i] += m_wetRight[i];
    }
}

QB_REALTIME void KnobEngine::processBlock(float* left, float* right, std::uint32_t frames) noexcept
{
    // Chunks end at the control period, the block's end or 64 frames, whichever is first. With a
    // period of 100, a block of 256 frames runs as 64, 36, 64, 36 and 56, with ticks before the
    // first, third and fifth; the remaining 44 frames of the period carry over to the next call.
    // The period must be at least 1, or the loop would not advance.
    while (frames > 0) {
        std::uint32_t chunk = 0;
        if (m_controlCountdown <= 0) {
            m_controlCountdown = m_timing->controlPeriod();
            chunk = std::min({static_cast<std::uint32_t>(m_controlCountdown), frames, kMaxBlockFrames});
            // The follower has to hear the input before processChunk() overwrites it, and before
            // engineTick() reads the envelope.
            m_envelopeFollower->analyse(left, right, chunk);
            if (!engineTick()) return;  // faded out: the rest passes unchanged
            // Runs after engineTick() has sent the new parameters and before the effect processes
            // the chunk.
            m_effect->controlTick();
            setGainTargets();
        } else {
            chunk = std::min({static_cast<std::uint32_t>(m_controlCountdown), frames, kMaxBlockFrames});
            m_envelopeFollower->analyse(left, right, chunk);
        }
        processChunk(left, right, chunk);
        m_controlCountdown -= static_cast<std::int32_t>(chunk);
        frames -= chunk;
        left += chunk;
        right += chunk;
    }
}

SBPresetAnswer KnobEngine::readPresetBody(SBChunk& chunk, bool startPending, SBPresetFault* fault)
{
    SBPreset preset;
    const SBPresetAnswer answer = SBPresetReader::readBody(chunk, m_effect->typeId(), preset, fault);
    if (answer != SBPresetAnswer::loaded) return answer;
    // Must precede applyPreset(), which stores curve numbers without checking them; they later
    // index the 20 curve values directly.
    preset.clamp();
    applyPreset(preset, startPending);
    return answer;
}

void KnobEngine::applyPreset(const SBPreset& p, bool startPending)
{
    for (std::size_t i = 0; i < S::kParameterCount; ++i) {
        setting(S::kBase + i) = p.base[i];
        setting(S::kCurveAmount + i) = p.curveAmounts[i];
        m_parameterCurves[i] = p.curves[i];
    }
    // A preset that carries no bypass value switches bypass off, unless a start or stop is
    // pending.
    if (!startPending) setting(S::kBypass) = p.hasBypass() ? p.bypass : 0.0f;
    m_settings.depths = p.depths;
    m_mixMode = p.mixMode;
    for (const SBPreset::Option& option : p.options)
        m_effect->setOption(static_cast<std::uint32_t>(option.id), option.value);

    // `first` is the LFO's offset in the nine modulator settings: 0 for LFO 1 and 6 for LFO 2,
    // with the envelope at 3 to 5 between them.
    const auto applyLfo = [&](SBLfoVurozuz& lfo, const SBPreset::Lfo& l, std::size_t first) {
        setting(S::kLfo1Rate + first) = l.rate;
        setting(S::kLfo1Rate + first + 1) = l.phase;
        setting(S::kLfo1Rate + first + 2) = l.amount;
        for (std::size_t k = 0; k < 3; ++k) {
            setting(S::kModulatorCurveAmount + first + k) = l.curveAmounts[k];
            m_modulatorCurves[first + k] = l.curves[k];
        }
        lfo.setOption(0, l.rateMode);
        lfo.setRunMode(l.runMode);
        lfo.setQuantiseSteps(l.quantiseSteps);
        lfo.setShape(l.shape);
        // A missing rate divider is reset to 0, whereas missing glide tables or steps leave the
        // LFO's present ones in place.
        lfo.setRateDivider(p.hasRateDivider() ? l.rateDivider : 0.0f);
        if (p.hasGlideTables()) lfo.glideTable().setRows(l.glideTable);
        if (p.hasSteps()) lfo.setSteps(l.steps);
    };
    applyLfo(*m_lfo1, p.lfo1, 0);
    setting(S::kEnvelopeAttack) = p.envelope.attack;
    setting(S::kEnvelopeRelease) = p.envelope.release;
    setting(S::kEnvelopeAmount) = p.envelope.amount;
    for (std::size_t k = 0; k < 3; ++k) {
        setting(S::kModulatorCurveAmount + 3 + k) = p.envelope.curveAmounts[k];
        m_modulatorCurves[3 + k] = p.envelope.curves[k];
    }
    applyLfo(*m_lfo2, p.lfo2, 6);
    if (p.hasQuantise()) m_quantise = p.quantise;

    // The caches are refreshed in order of dependence: applyModulators() needs both the curve
    // values and the scaled amounts.
    computeCurves();
    computeModulatorCurveAmounts();
    applyModulators();
    // A running effect is restarted so that it takes the new parameters, and it fades in again
    // from dry.
    if (isActive()) startEffect();
    // Gives an inactive engine up-to-date values to report too; its effect receives them only when
    // startEffect() runs.
    for (std::size_t i = 0; i < S::kParameterCount; ++i) m_parameterValues[i] = computeParameter(i);
}
