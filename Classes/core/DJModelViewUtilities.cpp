/*
 * Turns a model value into a control position, and strips or restores the deck identifier in key
 * paths. A value passes through the optional transformer, is scaled by the range, clipped if asked
 * and finally given the centre detent; the later steps work on the result of the earlier ones. The
 * overload without parameters fetches them by key path, and that lookup in turn uses the anonymous
 * form made here.
 */
#include "Classes/core/DJModelViewUtilities.h"

#include "Classes/core/DJModelParameters.h"
#include "Classes/core/DJModelValueTransformer.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace {
constexpr std::string_view kTurntable = "turntable";

// Keeps "turntable" from matching inside a longer name, such as "myturntable1".
bool startsSegment(const std::string& path, std::size_t at) { return at == 0 || path[at - 1] == '.'; }
}  // namespace

float DJModelViewUtilities::viewValueForModelValue(float modelValue, const std::string& keyPath)
{
    return viewValueForModelValue(modelValue, keyPath, *DJModelParameters::modelParametersForKeyPath(keyPath));
}

float DJModelViewUtilities::viewValueForModelValue(float modelValue, const std::string& keyPath,
                                                   const DJModelParameters& parameters)
{
    float m = modelValue;
    if (const auto transformer = parameters.valueTransformer()) {
        // Only the path-aware kind of transformer can use the key path; a plain one gets just the
        // value.
        const auto* model = dynamic_cast<const DJModelValueTransformer*>(transformer.get());
        const platform::Value result = model ? model->transformedValueForKeyPath(platform::Value(m), keyPath)
                                             : transformer->transformedValue(platform::Value(m));
        // A transformer that yields nothing leaves the model value as it was.
        if (!result.isNoneOrNull()) m = result.toFloat();
    }
    const float minimum = parameters.minValue();
    // For a range of -12 to 12 the width is 24, so a value of 6 gives (6 + 12) / 24 = 0.75.
    const float range = std::fabs(parameters.maxValue() - minimum);
    // An empty range has no position inside it; 0 rather than a division by zero.
    float v = range == 0.0f ? 0.0f : (m - minimum) / range;
    // NaN is tested first because clamp would let it through.
    if (parameters.clipValue()) v = std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
    if (!parameters.centerReset()) return v;
    // Both sides are squeezed slightly to make room for a flat centre, while the ends stay put: 0
    // gives 0, 0.25 gives about 0.246, 0.5 gives 0.5 and 1 gives (125 + 2) / 127 = 1.
    if (v < 62.5f / 127.0f) return v * 125.0f / 127.0f;
    if (v > 64.5f / 127.0f) return (v * 125.0f + 2.0f) / 127.0f;
    return 63.5f / 127.0f;
}

std::string DJModelViewUtilities::anonymousKeyPathForKeyPath(const std::string& keyPath, std::string* identifier)
{
    const auto at = keyPath.find(kTurntable);
    if (at == std::string::npos || !startsSegment(keyPath, at)) return keyPath;
    const auto start = at + kTurntable.size();
    // Without a following dot the identifier runs to the end of the path, so "turntable2" becomes
    // "turntable".
    const auto end = std::min(keyPath.find('.', start), keyPath.size());
    const std::string found = keyPath.substr(start, end - start);
    // Exactly one digit counts: "turntable2.x" becomes "turntable.x" with identifier "2", but
    // "turntable12.x" and "turntable.x" come back unchanged and `identifier` isn't written.
    const bool digit = found.size() == 1 && std::isdigit(static_cast<unsigned char>(found[0]));
    if (!digit && found != "Selected") return keyPath;
    if (identifier) *identifier = found;
    return keyPath.substr(0, start) + keyPath.substr(end);
}

std::string DJModelViewUtilities::keyPathFromAnonymousKeyPath(const std::string& keyPath,
                                                              const std::optional<std::string>& identifier)
{
    if (!identifier) return keyPath;
    const auto at = keyPath.find(kTurntable);
    if (at == std::string::npos || !startsSegment(keyPath, at)) return keyPath;
    std::string result = keyPath;
    // The path must already be anonymous, since the identifier goes in whatever follows:
    // "turntable.x" with "2" becomes "turntable2.x".
    result.insert(at + kTurntable.size(), *identifier);
    return result;
}
