#include "Classes/tracks/DJTMediaItemTrack.h"

#include "Platform/Foundation/Log.h"

#include <cinttypes>
#include <cstdio>

const platform::ClassInfo& DJTMediaItemTrack::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJTMediaItemTrack>("DJTMediaItemTrack", QBTrack::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(DJTMediaItemTrack);

platform::Ref<DJTMediaItemTrack> DJTMediaItemTrack::trackWithAttributes(const platform::ValueDictionary& attributes)
{
    if (!attributes.contains(kPersistentIDKey)) {
        platform::log("%@: Invalid media object attributes: %@", std::string("DJTMediaItemTrack"),
                      platform::Value(attributes).description());
        return nullptr;
    }
    auto track = platform::make<DJTMediaItemTrack>();
    for (const auto& [key, value] : attributes) track->setAttribute(key, value);
    return track;
}

std::string DJTMediaItemTrack::persistentIDStringForNumber(std::uint64_t persistentID)
{
    char text[17];
    std::snprintf(text, sizeof text, "%" PRIX64, persistentID);
    return text;
}

std::optional<std::uint64_t> DJTMediaItemTrack::persistentIDNumberForString(std::string_view text)
{
    const auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
    if (text.substr(at, 2) == "0x" || text.substr(at, 2) == "0X") at += 2;
    if (at >= text.size() || digit(text[at]) < 0) return std::nullopt;
    std::uint64_t number = 0;
    for (; at < text.size() && digit(text[at]) >= 0; ++at) {
        if (number >> 60) return std::nullopt;  // a 65th bit
        number = (number << 4) | static_cast<std::uint64_t>(digit(text[at]));
    }
    return number;
}

platform::URL DJTMediaItemTrack::URL() const
{
    return attribute(kURLKey).asURL();
}

void DJTMediaItemTrack::setURL(const platform::URL& url)
{
    setAttribute(kURLKey, url.isValid() ? platform::Value(url) : platform::Value());
}

bool DJTMediaItemTrack::isAvailable() const
{
    return mediaObject() != nullptr;
}

bool DJTMediaItemTrack::isEqual(const platform::Object& other) const
{
    if (&other == this) return true;
    const auto* track = dynamic_cast<const DJTMediaItemTrack*>(&other);
    if (track == nullptr) return QBTrack::isEqual(other);
    const platform::Value own = attribute(kPersistentIDKey), theirs = track->attribute(kPersistentIDKey);
    if (!own.isNone() && !theirs.isNone()) return own == theirs;
    if (!own.isNone()) return own == track->persistentID();
    if (!theirs.isNone()) return persistentID() == theirs;
    return QBTrack::isEqual(other);
}

std::size_t DJTMediaItemTrack::hash() const
{
    if (const platform::Value stored = attribute(kPersistentIDKey); !stored.isNone()) return stored.hash();
    return QBTrack::hash();
}
