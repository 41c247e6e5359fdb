/*
 * Makes tracks for files shipped in the app's bundle and keeps their state in the attributes. The
 * factory resolves the filename to a path and stores its file URL under kURLKey. The persistent
 * ID, equality and hash are all derived from that URL, so changing it changes the track's
 * identity.
 */
#include "Classes/tracks/DJTBundledTrack.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/PathUtilities.h"
#include "Platform/UI/Image.h"

#include <functional>

const platform::ClassInfo& DJTBundledTrack::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJTBundledTrack>("DJTBundledTrack", QBTrack::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(DJTBundledTrack);

platform::Ref<DJTBundledTrack> DJTBundledTrack::trackWithTrackDictionary(const platform::ValueDictionary& dictionary)
{
    const auto named = dictionary.find(kFilenameKey);
    // A missing key and an empty name end alike: no bundle lookup, and null returned.
    const std::string filename = named == dictionary.end() ? std::string() : named->second.toString();
    // The bundle refuses names that would leave it.
    const std::optional<std::string> path =
        filename.empty() ? std::nullopt : platform::Bundle::main().pathForExactResource(filename, "");
    if (!path) {
        platform::log("Error: %@ missing in bundle", filename);
        return nullptr;
    }
    auto track = platform::make<DJTBundledTrack>();
    for (const auto& [key, value] : dictionary) track->setAttribute(key, value);
    // Set after the copy loop, so a URL carried in the dictionary gives way to the one just
    // resolved.
    track->setAttribute(kURLKey, platform::Value(platform::URL::fileURL(*path)));
    return track;
}

platform::Ref<platform::Object> DJTBundledTrack::mediaObject() const
{
    // Hands out this very track, not a copy, so changes made through the result show here.
    return platform::Ref<platform::Object>(const_cast<DJTBundledTrack*>(this));
}

platform::URL DJTBundledTrack::URL() const
{
    return attribute(kURLKey).asURL();
}

void DJTBundledTrack::setURL(const platform::URL& url)
{
    setAttribute(kURLKey, url.isValid() ? platform::Value(url) : platform::Value());
}

platform::Value DJTBundledTrack::persistentID() const
{
    // A file "intro.mp3" gives "intro", so files that differ only in folder or extension share an
    // ID.
    return platform::paths::deletingExtension(URL().lastPathComponent());
}

platform::Ref<platform::Object> DJTBundledTrack::artworkImage() const
{
    const std::string name = attribute(kArtworkNameKey).toString();
    return name.empty() ? nullptr : platform::Image::named(name);
}

platform::ValueDictionary DJTBundledTrack::resourceNames() const
{
    platform::ValueDictionary names;
    // Names that are not set are left out of the result rather than added as empty values.
    for (const std::string* key : {&kFilenameKey, &kArtworkNameKey})
        if (platform::Value value = attribute(*key); !value.isNoneOrNull()) names.emplace(*key, std::move(value));
    return names;
}

bool DJTBundledTrack::isEqual(const platform::Object& other) const
{
    if (&other == this) return true;
    // The track is its own media object, so the base rule would ask this very method again.
    const auto* track = dynamic_cast<const DJTBundledTrack*>(&other);
    return track != nullptr && URL() == track->URL();
}

std::size_t DJTBundledTrack::hash() const
{
    // Draws on the same URL that isEqual compares, so a track's URL must not change while a hashed
    // container holds it.
    return std::hash<std::string>{}(URL().absoluteString());
}
