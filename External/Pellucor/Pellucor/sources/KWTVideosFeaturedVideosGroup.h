#pragma once
#include "Pellucor/model/KWCMutableMediaGroup.h"
#include "Platform/Foundation/URL.h"

#include <string_view>

/// "Featured" of the videos source: the movies shipped in the bundle's "Demo Content.localized"
/// folder and its sub-folders, as bundled-content media objects, walked in the background on
/// first demand. Without that folder the list is empty: there are no on-demand resources on
/// this platform. Main thread.
class KWTVideosFeaturedVideosGroup : public KWCMutableMediaGroup {
    QB_OBJECT(KWTVideosFeaturedVideosGroup)
public:
    /// The bundle's folder of featured videos.
    static constexpr std::string_view kContentFolderName = "Demo Content.localized";

    KWTVideosFeaturedVideosGroup() = default;
    explicit KWTVideosFeaturedVideosGroup(const platform::Ref<KWCMediaSource>& source);

    /// Starts `loadContent` when the group has no list and is not loading; the list as it is
    /// (none until the first load ends).
    const std::optional<KWCMediaObjectArray>& mediaObjects() override;
    /// Loads from the bundle's featured folder when it is there, else publishes an empty list.
    void loadContent();
    /// Lists every movie below `folder` (hidden entries left out, links only inside it) on a
    /// background queue, in name order, each folder's entries before the next sibling's, and
    /// publishes them on the main queue as one loading task.
    void loadMediaObjectsFromRootFolderURL(const platform::URL& folder);
};
