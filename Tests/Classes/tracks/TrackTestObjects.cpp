/*
 * Builds a test media object whose URL and audio content type are set in the constructor, with
 * class info that names KWCMediaObject's as its base.
 */
#include "TrackTestObjects.h"

#include "Platform/Foundation/UniformType.h"

namespace qbtest {

const platform::ClassInfo& TrackTestMediaObject::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<TrackTestMediaObject>("TrackTestMediaObject", KWCMediaObject::staticClassInfo());
    return info;
}

TrackTestMediaObject::TrackTestMediaObject(std::string identifier, std::string sourceIdentifier)
    : _sourceIdentifier(std::move(sourceIdentifier))
{
    setIdentifier(identifier);
    // Identifier "a1" gives the path /music/a1.mp3; no file is created here.
    setURL(platform::URL::fileURL("/music/" + identifier + ".mp3"));
    setContentType(std::string(platform::UniformType::kAudio));
}

}  // namespace qbtest
