#pragma once
#include "Classes/iOS/screens/DJTMediaCollectionPickerController.h"

#include "Platform/Media/MediaItemCollection.h"
#include "Platform/Media/MediaQuery.h"

#include <optional>
#include <string>

/// The music library's lists for automix: "None", then either "Music" (every song) and the
/// playlists, or the albums. Items of the cloud are left out. Main thread.
class DJTiTunesCollectionPickerController : public DJTMediaCollectionPickerController {
    QB_OBJECT(DJTiTunesCollectionPickerController)
public:
    /// A grouping type other than playlists (0) or albums (1) shows the playlists with nothing chosen.
    DJTiTunesCollectionPickerController(DJTMediaCollectionPickerControllerDelegate* delegate,
                                        platform::Value selectedCollectionID, std::int32_t groupingType);

    std::int32_t currentGroupingType() const noexcept { return _currentGroupingType; }
    /// Shows the other grouping: a new query, the rows anew, the chosen row in view.
    void setCurrentGroupingType(std::int32_t groupingType);
    /// The query of the shown grouping, made on demand.
    const platform::Ref<platform::MediaQuery>& mediaQuery();

    std::int64_t rowCount();
    /// The list of a row; null for "None" and for a "Music" without songs.
    platform::Ref<platform::MediaItemCollection> mediaCollectionAtIndex(std::int64_t row);
    platform::Value persistentIDForMediaCollectionAtIndex(std::int64_t row);
    std::string labelForMediaCollectionAtIndex(std::int64_t row);
    /// The song count ("1 Song", "3 Songs") of "Music" and a playlist, an album's artist.
    std::optional<std::string> detailLabelForMediaCollectionAtIndex(std::int64_t row);
    /// The row holds the chosen list ("None" in either grouping, others in the chosen one).
    bool isCheckedAtIndex(std::int64_t row);
    /// The first row of the chosen list when the shown grouping is the chosen one; scrolls it
    /// to the middle.
    void scrollToSelectedRowOrTop();

    void viewWillAppear(bool animated) override;
    std::int64_t numberOfRowsInSection(platform::TableView& table, std::int64_t section) override;
    platform::Ref<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table,
                                                                 const platform::IndexPath& indexPath) override;
    /// Chooses the row and tells the delegate.
    void didSelectRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath) override;

private:
    /// Rows before the query's collections.
    std::int64_t fixedRows() const { return _currentGroupingType == kGroupingPlaylists ? 2 : 1; }
    const platform::Ref<platform::MediaItemCollection>& allSongs();

    std::int32_t _currentGroupingType;
    platform::Ref<platform::MediaQuery> _query;
    std::optional<platform::Ref<platform::MediaItemCollection>> _allSongs;
};
