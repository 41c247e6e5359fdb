#pragma once
#include "Classes/effects/engine/SBPreset.h"

#include <cstdint>
#include <vector>

/// Writes an SBPreset as an effect preset file, carrying the fields of its body version, in
/// the layout SBPresetReader reads (a counting pass, then the write). Any thread.
class SBPresetWriter {
public:
    static std::vector<std::uint8_t> write(const SBPreset& preset);
};
