/*
 * Adapts the chorus-flanger kit to an effect slot through the hooks of QBKitFX. The hooks create
 * the kit, give it its starting sound and map the knob to a sweep rate. A preset chosen on another
 * thread waits in an atomic until takeOverSettings() applies it on the render thread.
 */
#include "Classes/effects/QBChorusFlanger.h"

#include "Classes/effects/FXRegistry.h"

#include <array>

namespace {
// Indexed by the kit's parameter ID, so the order must match the kit's numbering.
constexpr std::array<float, ChorusFlangerKit::kParameterCount> kMaxima{0.1f, 5.0f, 0.15f, 0.9999f, 1.0f,
                                                                      1.0f, 0.9999f, 1.0f, 1.0f};
}  // namespace

const platform::ClassInfo& QBChorusFlanger::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<QBChorusFlanger>("QBChorusFlanger", QBAbstractFX::staticClassInfo());
    return info;
}

QB_REGISTER_FX(QBChorusFlanger, .shownName = "Flanger");

QBChorusFlanger::QBChorusFlanger() : QBKitFX(ChorusFlangerKit::kRate, ChorusFlangerKit::kMix, false) {}

std::unique_ptr<ChorusFlangerKit> QBChorusFlanger::makeKit(float sampleRateHz) const
{
    return std::make_unique<ChorusFlangerKit>(2, sampleRateHz);
}

void QBChorusFlanger::setStartingValues(ChorusFlangerKit& kit) const
{
    // The preset goes first so that the waveform and channel offset set after it stand.
    kit.selectPreset(kStartingPreset);
    kit.setLfoWaveform(kStartingWaveform);
    kit.setLfoChannelOffset(kStartingChannelOffset);
}

QB_REALTIME float QBChorusFlanger::kitValueFor(float knob) const noexcept
{
    const int id = ChorusFlangerKit::kRate;
    // Linear between the rate's limits: knob 0.5 gives 0.05 + 4.95 * 0.5 = 2.525 Hz. The knob is
    // not clamped here.
    return minValueForParamID(id) + (maxValueForParamID(id) - minValueForParamID(id)) * knob;
}

float QBChorusFlanger::minValueForParamID(int id) noexcept { return id == ChorusFlangerKit::kRate ? 0.05f : 0.0f; }

float QBChorusFlanger::maxValueForParamID(int id) noexcept
{
    return id >= 0 && id < ChorusFlangerKit::kParameterCount ? kMaxima[static_cast<std::size_t>(id)] : 0.0f;
}

void QBChorusFlanger::setPresetValue(int preset) noexcept
{
    if (preset >= 0 && preset < ChorusFlangerKit::kPresetCount) m_pendingPreset.store(preset, std::memory_order_release);
}

QB_REALTIME void QBChorusFlanger::takeOverSettings(ChorusFlangerKit& kit) noexcept
{
    // The exchange takes the request and clears it in one step, so each is applied once; of
    // several made between two blocks, only the last counts.
    const int preset = m_pendingPreset.exchange(kNoPreset, std::memory_order_acq_rel);
    if (preset == kNoPreset) return;
    // Read before the preset is selected, as that may overwrite both values.
    const float rate = kit.parameter(ChorusFlangerKit::kRate);
    const float mix = kit.parameter(ChorusFlangerKit::kMix);
    kit.selectPreset(preset);
    // The knob and the wet/dry value stay the wrapper's.
    kit.setParameter(ChorusFlangerKit::kRate, rate);
    kit.setParameter(ChorusFlangerKit::kMix, mix);
}
