#pragma once
#include "Classes/effects/engine/SBGlideTable.h"
#include "Classes/effects/engine/SBKnobSettings.h"

#include <array>
#include <cstdint>

class SBQuibLib;

namespace qbtest {

/// Everything a preset load may change in a host of the Filter effect: the 44 knob settings,
/// the knob engine's modes and curves, the Filter's options and both LFOs' modes, dividers,
/// steps and glide tables. Equal only when bit for bit the same: a NaN let through differs
/// from itself, a -0 from a 0.
struct EngineHostState {
    SBKnobSettings settings;
    std::int32_t mixMode, quantise, mode, link;
    std::array<std::int32_t, 5> curves;
    std::array<std::int32_t, 9> modulatorCurves;
    std::array<std::int32_t, 8> lfoModes;
    std::array<float, 2> dividers;
    std::array<std::array<float, 16>, 2> steps;
    std::array<SBGlideTable::Rows, 2> glideTables;

    static EngineHostState of(const SBQuibLib& host);
    bool operator==(const EngineHostState& other) const noexcept;
};

}  // namespace qbtest
