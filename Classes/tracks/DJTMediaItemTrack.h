#pragma once
#include "Classes/core/QBTrack.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

/// A track over an item of the music library, kept by the library's persistent ID. Restored
/// from a stored archive it keeps the stored name, artist and duration; until the music
/// library's items can be looked up it finds no item, so it is unavailable and has no URL
/// but the one set after an export. Main thread.
class DJTMediaItemTrack : public QBTrack {
    QB_OBJECT(DJTMediaItemTrack)
public:
    static inline const std::string kURLKey = "URL";
    static inline const std::string kBPMKey = "BPM";

    DJTMediaItemTrack() = default;

    /// The track of a stored dictionary that holds "Persistent ID"; null and one log line
    /// otherwise.
    static platform::Ref<DJTMediaItemTrack> trackWithAttributes(const platform::ValueDictionary& attributes);

    /// A persistent ID as the library writes it: upper-case hexadecimal without leading zeros.
    static std::string persistentIDStringForNumber(std::uint64_t persistentID);
    /// The number a hexadecimal persistent ID string stands for; none when the string does not
    /// begin with a hexadecimal digit or the number does not fit in 64 bits.
    static std::optional<std::uint64_t> persistentIDNumberForString(std::string_view text);

    /// The "URL" attribute (set after an export).
    platform::URL URL() const override;
    void setURL(const platform::URL& url) override;
    /// A track whose item is not found cannot be loaded.
    bool isAvailable() const override;

    /// With another music-library track: the stored persistent IDs; else the base rule.
    bool isEqual(const platform::Object& other) const override;
    std::size_t hash() const override;
};
