/*
 * Pairs a source endpoint with one destination by walking the list in order and returning the
 * first that fits. Hardware identity is checked first; names are compared only when neither
 * endpoint has an identity. The name helper both decides whether two ports match and supplies the
 * display name that goes into the result.
 */
#include "Classes/midi/QBMidiEndpointPairing.h"

#include <optional>
#include <string_view>

namespace {

constexpr std::size_t kLeastSharedNameLength = 4;

std::string trimmedName(std::string_view text)
{
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    return std::string(text);
}

// The device name that two software ports' names give when they belong together; none when
// they do not, an empty name when they are equal.
std::optional<std::string> sharedPortName(std::string_view source, std::string_view destination)
{
    // An empty string still counts as a match: the caller tests whether the optional holds
    // something, so equal names pair but give no display name.
    if (source == destination) return std::string();
    std::size_t prefix = 0;
    while (prefix < source.size() && prefix < destination.size() && source[prefix] == destination[prefix]) ++prefix;
    // The length is tested before trimming: "ABC In" and "ABC Out" share "ABC " with its space,
    // four characters, so they pair under the three-letter name "ABC".
    if (prefix >= kLeastSharedNameLength) return trimmedName(source.substr(0, prefix));
    std::size_t suffix = 0;
    while (suffix < source.size() && suffix < destination.size()
           && source[source.size() - 1 - suffix] == destination[destination.size() - 1 - suffix])
        ++suffix;
    if (suffix >= kLeastSharedNameLength) return trimmedName(source.substr(0, source.size() - suffix));
    return std::nullopt;
}

}  // namespace

QBMidiEndpointPairing QBMidiEndpointPairing::forSource(const platform::MidiEndpoint& source,
                                                       const std::vector<platform::Ref<platform::MidiEndpoint>>& destinations,
                                                       const std::function<bool(const platform::MidiEndpoint&)>& isUsed)
{
    for (const platform::Ref<platform::MidiEndpoint>& destination : destinations) {
        if (destination.get() == &source || isUsed(*destination)) continue;
        const bool sourceHasDevice = !source.deviceIdentity().empty();
        const bool destinationHasDevice = !destination->deviceIdentity().empty();
        // One identity is enough to rule out names, so a mismatch here moves on to the next
        // destination.
        if (sourceHasDevice || destinationHasDevice) {
            if (sourceHasDevice && destinationHasDevice && source.deviceIdentity() == destination->deviceIdentity()) return {destination, {}};
            continue;
        }
        if (auto name = sharedPortName(source.displayName(), destination->displayName())) return {destination, std::move(*name)};
    }
    return {};
}
