/*
 * Makes the three video groups and finds a media object from its stored identifier. A lookup
 * strips the source's own prefix, chooses a group by how the rest begins, and scans that group's
 * list for an exact match. The groups are keyed by the same type identifiers that
 * groupTypeForIdentifier returns, so the map and that function must stay in step.
 */
#include "Pellucor/sources/KWTVideosSource.h"

#include "Pellucor/model/KWCMediaGroup.h"
#include "Pellucor/sources/KWTVideosFeaturedVideosGroup.h"
#include "Pellucor/sources/KWTVideosPhotosVideosGroup.h"
#include "Pellucor/sources/KWTVideosiTunesVideosGroup.h"

const platform::ClassInfo& KWTVideosSource::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<KWTVideosSource>("KWTVideosSource", KWCMediaSource::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(KWTVideosSource);

KWTVideosSource::KWTVideosSource()
{
    setIdentifier(std::string(KWTMediaSourceVideosIdentifier));
    setName("Videos");
    const auto self = platform::retained<KWCMediaSource>(this);
    setGroups({{std::string(KWTVideosFeaturedVideosGroupTypeIdentifier), platform::make<KWTVideosFeaturedVideosGroup>(self)},
               {std::string(KWTVideosiTunesVideosGroupTypeIdentifier), platform::make<KWTVideosiTunesVideosGroup>(self)},
               {std::string(KWTVideosPhotosVideosGroupTypeIdentifier), platform::make<KWTVideosPhotosVideosGroup>(self)}});
}

std::string KWTVideosSource::strippedIdentifier(std::string identifier)
{
    if (!identifier.starts_with(KWTMediaSourceVideosIdentifier)) return identifier;
    static const std::string prefix = std::string(KWTMediaSourceVideosIdentifier) + ":";
    // Searches again after each removal, so nested prefixes all go: "videos:videos:photos:A1"
    // becomes "photos:A1". A bare "videos" has no colon to match and stays as it is.
    for (std::size_t found; (found = identifier.find(prefix)) != std::string::npos;) identifier.erase(found, prefix.size());
    return identifier;
}

std::string_view KWTVideosSource::groupTypeForIdentifier(std::string_view identifier)
{
    // The returned views point at constants, so they stay valid after the identifier is gone.
    if (identifier.starts_with("bundle")) return KWTVideosFeaturedVideosGroupTypeIdentifier;
    if (identifier.starts_with("itunes")) return KWTVideosiTunesVideosGroupTypeIdentifier;
    if (identifier.starts_with("photos")) return KWTVideosPhotosVideosGroupTypeIdentifier;
    return {};
}

platform::Ref<KWCMediaObject> KWTVideosSource::mediaObjectForIdentifier(const std::string& identifier)
{
    const std::string wanted = strippedIdentifier(identifier);
    const std::string_view type = groupTypeForIdentifier(wanted);
    if (type.empty()) return nullptr;
    // The local map keeps the iterator below valid for the rest of the lookup.
    const Groups all = groups();
    const auto found = all.find(type);
    if (found == all.end()) return nullptr;
    const auto& objects = found->second->mediaObjects();
    // Null here means the list has not arrived yet, not that the object is gone; the same
    // identifier may be found once the group has loaded.
    if (!objects) return nullptr;
    for (const platform::Ref<KWCMediaObject>& object : *objects)
        if (object->identifier() == wanted) return object;
    return nullptr;
}
