#pragma once
#include <optional>
#include <string>

class DJModelParameters;

/// Translates between model values and the 0-to-1 values controls show, and between deck key
/// paths ("turntable2.…") and their anonymous form ("turntable.…") under which per-path
/// parameters are kept. Class operations only; main thread (the parameter table is shared).
class DJModelViewUtilities {
public:
    DJModelViewUtilities() = delete;

    /// The shown value of `modelValue` at `keyPath`: transformed, scaled by the parameters'
    /// range (0 for an empty range), clipped to 0..1 and given a centre detent where the
    /// parameters ask.
    static float viewValueForModelValue(float modelValue, const std::string& keyPath);
    /// The same with the parameters given.
    static float viewValueForModelValue(float modelValue, const std::string& keyPath, const DJModelParameters& parameters);
    /// `keyPath` without the deck identifier after its first "turntable" (a digit or
    /// "Selected"), which goes to `identifier`; unchanged when there is none.
    static std::string anonymousKeyPathForKeyPath(const std::string& keyPath, std::string* identifier);
    /// Puts `identifier` back after the first "turntable" at the start or after a dot.
    static std::string keyPathFromAnonymousKeyPath(const std::string& keyPath, const std::optional<std::string>& identifier);
};
