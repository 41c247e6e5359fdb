/*
 * Brings the numeric settings of a preset into their allowed ranges and settles which body version
 * decides the fields present, leaving the header, effect options and glide tables as they are.
 */
#include "Classes/effects/engine/SBPreset.h"

#include <algorithm>

namespace {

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
    // Versions outside the known range read like the nearest one: 4200 as 4300, 5000 as 4306.
    // bodyVersion itself keeps its value.
    return std::clamp(bodyVersion, kOldestBody, kBodyWithRateDivider);
}

bool SBPreset::hasGlideTables() const noexcept
{
    const std::int32_t version = effectiveBodyVersion();
    // Not a plain >= like the other checks: from 4304 on, step values take the place of the
    // tables, and expecting a table there would shift every later field.
    return version == kBodyWithGlideTables || version == kBodyWithName;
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
