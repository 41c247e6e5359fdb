#pragma once

#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Media/MediaItemCollection.h"
#include "Platform/Media/MediaPropertyPredicate.h"
#include "Platform/Media/MediaQuerySection.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace platform {

class MediaLibrary;
struct MediaLibraryContents;

/// A question to the music library: the items that meet every filter predicate, grouped into
/// collections by the grouping type and put in order with titled sections (by the first letter
/// of what the grouping sorts by, "#" after the letters). The answer is worked out on first
/// demand from the library's contents at that moment, then kept. Configure it on one thread,
/// then read it on any (the answer is made under a lock); not from the render thread.
class PLATFORM_API MediaQuery final : public Object {
    QB_OBJECT(MediaQuery)
public:
    enum Grouping : std::int64_t {
        title = 0,
        album = 1,
        artist = 2,
        albumArtist = 3,
        composer = 4,
        genre = 5,
        playlist = 6,
    };

    /// A query of `library` (the default library when null) with `filter`.
    explicit MediaQuery(std::vector<MediaPropertyPredicate> filter = {}, Ref<MediaLibrary> library = nullptr);
    ~MediaQuery() override;

    std::int64_t groupingType() const noexcept { return _grouping; }
    /// Any other number groups by title.
    void setGroupingType(std::int64_t grouping) { _grouping = grouping; }
    const std::vector<MediaPropertyPredicate>& filterPredicates() const noexcept { return _filter; }
    void addFilterPredicate(MediaPropertyPredicate predicate) { _filter.push_back(std::move(predicate)); }

    /// The matching items in the grouping's order (a playlist query: the playlists' entries).
    const MediaItemArray& items();
    /// One per song, album, artist, composer or genre; for playlists, the playlists with their
    /// matching entries (MediaPlaylist).
    const std::vector<Ref<MediaItemCollection>>& collections();
    const std::vector<MediaQuerySection>& itemSections();
    const std::vector<MediaQuerySection>& collectionSections();

private:
    struct Answer;
    const Answer& answer();
    std::vector<MediaPropertyPredicate> _filter;
    Ref<MediaLibrary> _library;
    std::int64_t _grouping = title;
    std::mutex _lock;  // guards _answer
    std::unique_ptr<Answer> _answer;
};

}  // namespace platform
