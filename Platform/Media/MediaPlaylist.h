#pragma once

#include "Platform/Foundation/Export.h"
#include "Platform/Media/MediaItemCollection.h"

#include <cstdint>
#include <string>

namespace platform {

/// A playlist of the music library: an M3U file in the music folder, with the entries that are
/// items of the library, in the file's order. Immutable; any thread.
class PLATFORM_API MediaPlaylist final : public MediaItemCollection {
    QB_OBJECT(MediaPlaylist)
public:
    MediaPlaylist(std::uint64_t persistentID, std::string name, MediaItemArray items)
        : MediaItemCollection(std::move(items)), _persistentID(persistentID), _name(std::move(name))
    {
    }
    std::uint64_t persistentID() const noexcept { return _persistentID; }
    /// The file's name without its extension.
    const std::string& name() const noexcept { return _name; }

private:
    std::uint64_t _persistentID;
    std::string _name;
};

}  // namespace platform
