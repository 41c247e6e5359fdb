/*
 * Registers the playlist's class description on first use, exposing its identifier and name as
 * read-only keys on top of the collection's.
 */
#include "Platform/Media/MediaPlaylist.h"

namespace platform {

const ClassInfo& MediaPlaylist::staticClassInfo()
{
    static const auto info = ClassInfo::describe<MediaPlaylist>("MediaPlaylist", MediaItemCollection::staticClassInfo())
                                 .readOnly(Key("persistentID"), &MediaPlaylist::persistentID)
                                 .readOnly(Key("name"), &MediaPlaylist::name);
    return info;
}

}  // namespace platform
