#include "Classes/effects/engine/SBPreset.h"

#include <algorithm>
#include <cmath>

namespace {

template <class Values>
bool allFinite(const Values& values) noexcept
{
    return std::all_of(std::begin(values), std::end(values), [](float v) { return std::isfinite(v); });
}

void clampUnit(float& value) noexcept
{
    value = std::clamp(value, 0.0f, 1.0f);
}

template <class Values>
void clampUnits(Values& values) noexcept
{
    for (float& v : values) clampUnit(v);
}

void clampCurves(auto& curves) noexcept
{
    for (std::int32_t& c : curves) c = std::clamp(c, 0, SBPreset::kCurveCount - 1);
}

bool lfoFinite(const SBPreset::Lfo& lfo) noexcept
{
    return std::isfinite(lfo.rate) && std::isfinite(lfo.phase) && std::isfinite(lfo.amount) &&
           allFinite(lfo.curveAmounts) && std::isfinite(lfo.rateDivider) && allFinite(lfo.glideTable.values) &&
           allFinite(lfo.steps);
}

void clampLfo(SBPreset::Lfo& lfo) noexcept
{
    clampUnit(lfo.rate);
    clampUnit(lfo.phase);
    clampUnit(lfo.amount);
    clampUnits(lfo.curveAmounts);
    clampCurves(lfo.curves);
    lfo.rateMode = std::clamp(lfo.rateMode, 0, 2);
    lfo.runMode = std::clamp(lfo.runMode, 0, 2);
    lfo.quantiseSteps = std::clamp(lfo.quantiseSteps, 0, SBPreset::kMaxQuantisationSteps);
    lfo.shape = std::clamp(lfo.shape, 0, 13);
    clampUnit(lfo.rateDivider);
    clampUnits(lfo.steps);
}

}  // namespace

std::int32_t SBPreset::effectiveBodyVersion() const noexcept
{
    return std::clamp(bodyVersion, kOldestBody, kBodyWithRateDivider);
}

bool SBPreset::hasGlideTables() const noexcept
{
    const std::int32_t version = effectiveBodyVersion();
    return version == kBodyWithGlideTables || version == kBodyWithName;
}

bool SBPreset::isFinite() const noexcept
{
    const Envelope& e = envelope;
    return std::isfinite(tempo) && std::isfinite(sampleRate) && allFinite(base) && std::isfinite(bypass) &&
           allFinite(curveAmounts) && allFinite(depths) && lfoFinite(lfo1) && lfoFinite(lfo2) &&
           std::isfinite(e.attack) && std::isfinite(e.release) && std::isfinite(e.amount) && allFinite(e.curveAmounts);
}

void SBPreset::clamp() noexcept
{
    clampUnits(base);
    clampUnit(bypass);
    clampUnits(curveAmounts);
    clampCurves(curves);
    clampUnits(depths);
    mixMode = std::clamp(mixMode, 0, kMixModeCount - 1);
    clampLfo(lfo1);
    clampLfo(lfo2);
    clampUnit(envelope.attack);
    clampUnit(envelope.release);
    clampUnit(envelope.amount);
    clampUnits(envelope.curveAmounts);
    clampCurves(envelope.curves);
    quantise = std::clamp(quantise, 0, kMaxQuantise);
}
