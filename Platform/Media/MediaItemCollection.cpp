/*
 * Describes a fixed list of media items to the object system, with its count and representative
 * item readable by name, and gives null as the representative when the list is empty.
 */
#include "Platform/Media/MediaItemCollection.h"

#include "Platform/Media/MediaItem.h"

namespace platform {

const ClassInfo& MediaItemCollection::staticClassInfo()
{
    static const auto info = ClassInfo::describe<MediaItemCollection>("MediaItemCollection", Object::staticClassInfo())
                                 .readOnly(Key("count"), &MediaItemCollection::count)
                                 .readOnly(Key("representativeItem"), &MediaItemCollection::representativeItem);
    return info;
}

Ref<MediaItem> MediaItemCollection::representativeItem() const { return _items.empty() ? nullptr : _items.front(); }

}  // namespace platform
