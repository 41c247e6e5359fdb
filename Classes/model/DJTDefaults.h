#pragma once

#include "Platform/Foundation/Value.h"

#include <string>

namespace platform {
class Defaults;
}

/// The factory value of every setting, registered once per process before the launch, as the
/// fall-back the settings store gives while the user has stored nothing of their own.
/// Class operations only; main thread.
class DJTDefaults {
public:
    DJTDefaults() = delete;

    /// Registers the factory values with the standard settings store in one call.
    static void registerDefaults();
    /// Registers them with `store`.
    static void registerDefaultsIn(platform::Defaults& store, const std::string& samplerPresetPath);

    /// Every factory value: the settings table, the effect slot types and the entries of the
    /// built-in sampler preset at `samplerPresetPath`.
    static platform::ValueDictionary factoryValues(const std::string& samplerPresetPath);
    /// The built-in sampler preset that sets the factory pads: "1 Essentials.plist" in the
    /// bundle's "Sampler Presets".
    static std::string builtInSamplerPresetPath();
};
