#pragma once
#include "Classes/effects/engine/SBPreset.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace qbtest {

/// A Filter preset whose every field differs from the defaults, for body version `version`.
inline SBPreset everyFieldPreset(std::int32_t version = SBPreset::kBodyWithRateDivider)
{
    SBPreset p;
    p.bodyVersion = version;
    p.typeId = 24;
    p.headerWord1 = 3;
    p.tempo = 128.0f;
    p.headerWord5 = 9;
    p.headerWord7 = 14;
    p.base = {0.1f, 0.2f, 0.3f, 0.4f, 0.9f};
    p.bypass = 0.75f;
    p.curveAmounts = {0.99f, 0.1f, 0.9f, 0.2f, 0.8f};
    p.curves = {1, 2, 3, 19, 0};
    for (std::size_t i = 0; i < 15; ++i) p.depths[i] = 0.05f * static_cast<float>(i);
    p.mixMode = 3;
    p.options = {{0, 2}, {2, 0}};
    p.blockMarks = {11, 12, 13, 14};
    p.lfo1 = {0.3f, 0.25f, 0.6f, {0.4f, 0.6f, 0.7f}, {4, 5, 6}, 1, 2, 4, 13, 0.5f, {}, {}};
    p.lfo1.glideTable.rows = 2;
    p.lfo1.glideTable.steps = 3;
    p.lfo1.glideTable.values = {0.5f, 1.0f, 1.5f, 2.0f, 2.5f, 3.0f};
    p.lfo1.glideTable.flags = {1, 0, 1, 0, 1, 0};
    p.lfo1.glideTable.range = 4.0f;
    for (std::size_t i = 0; i < 16; ++i) p.lfo1.steps[i] = static_cast<float>(i) / 15.0f;
    p.envelope = {0.2f, 0.8f, 0.4f, {0.3f, 0.7f, 0.45f}, {7, 8, 9}};
    p.lfo2 = {0.7f, 0.5f, 0.2f, {0.55f, 0.65f, 0.75f}, {10, 11, 12}, 2, 0, 8, 5, 1.0f, {}, {}};
    p.lfo2.steps.fill(0.25f);
    p.quantise = 3;
    p.name = "EveryField";
    return p;
}

/// `p` as a reader fills a default preset from a file of its body version: the fields that
/// version does not carry keep their defaults.
inline SBPreset carriedFields(SBPreset p)
{
    const SBPreset defaults;
    if (!p.hasBypass()) p.bypass = defaults.bypass;
    if (!p.hasQuantise()) p.quantise = defaults.quantise;
    if (!p.hasName()) p.name = defaults.name;
    for (SBPreset::Lfo* lfo : {&p.lfo1, &p.lfo2}) {
        if (!p.hasRateDivider()) lfo->rateDivider = 0.0f;
        if (!p.hasGlideTables()) lfo->glideTable = SBGlideTable::Rows{};
        if (!p.hasSteps()) lfo->steps = {};
    }
    return p;
}

/// The bundled filter presets' files, then a written everyFieldPreset() of each body version:
/// where a mutation of preset files starts. A bundled preset that cannot be read is left out.
std::vector<std::vector<std::uint8_t>> presetSeedFiles();

}  // namespace qbtest
