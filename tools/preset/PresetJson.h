#pragma once
#include "Classes/effects/engine/SBPreset.h"

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>

/// The readable source of an effect preset: a JSON object whose keys name the preset's fields
/// ("effect", "base", "curveAmounts", "depths", "lfo1", …). Every key but "effect" is optional
/// and takes the field's default; an unknown key, a wrong count or a value outside its range is
/// an error that names the key, so a typo never turns into a silent default.
class PresetJson {
public:
    /// A fault in the source, with the key path where it was found.
    struct Error : std::runtime_error {
        using std::runtime_error::runtime_error;
    };

    /// The preset `source` describes. Throws Error.
    static SBPreset presetFrom(const nlohmann::json& source);
    /// `preset` as a source that presetFrom() reads back into the same preset.
    static nlohmann::json sourceOf(const SBPreset& preset);
};
