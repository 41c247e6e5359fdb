#pragma once
#include "Classes/iOS/screens/DJTMediaCollectionPickerController.h"

#include "Pellucor/model/KWCMediaGroup.h"
#include "Platform/Foundation/Observation.h"
#include "Platform/UI/AlertView.h"

#include <optional>
#include <string>

/// The streaming service's playlists for automix: "None", then the signed-in user's playlists
/// as the streaming source's playlists group holds them (none while nobody is signed in).
/// Choosing a playlist loads it first: its row shows a spinner until it has loaded and is
/// then reported; a failed load shows an alert and chooses nothing. Main thread.
class DJTSpotifyCollectionPickerController : public DJTMediaCollectionPickerController {
    QB_OBJECT(DJTSpotifyCollectionPickerController)
public:
    static constexpr const char* kStarredImageName = "Pellucor.bundle/icon-spotify-list-starred.png";
    static constexpr const char* kPlaylistImageName = "Pellucor.bundle/icon-spotify-list-playlist.png";

    DJTSpotifyCollectionPickerController(DJTMediaCollectionPickerControllerDelegate* delegate,
                                         platform::Value selectedCollectionID, std::int32_t groupingType);

    const platform::Ref<KWCMediaGroup>& playlistsGroup() const noexcept { return _playlistsGroup; }
    /// Follows the group's child groups (at once, which starts loading them), reloading the
    /// table on each change.
    void setPlaylistsGroup(platform::Ref<KWCMediaGroup> group);
    const platform::Ref<KWCMediaGroup>& selectedPlaylistGroup() const noexcept { return _selectedPlaylistGroup; }
    /// Follows the group until it has loaded (reported to the delegate) or failed (alert);
    /// starts its load when it has not loaded.
    void setSelectedPlaylistGroup(platform::Ref<KWCMediaGroup> group);

    /// The position in the child groups that a row shows: the row less the "None" row.
    static std::int64_t itemsIndexForRow(std::int64_t row) { return row - 1; }
    std::int64_t rowCount();
    /// Null for "None" and for a row past the list.
    platform::Ref<KWCMediaGroup> playlistGroupAtIndex(std::int64_t row);
    platform::Value identifierAtIndex(std::int64_t row);
    std::string labelAtIndex(std::int64_t row);
    /// Empty for "None".
    std::string imageNameAtIndex(std::int64_t row);
    /// The chosen playlist while it loads.
    bool isShowingActivityIndicatorAtIndex(std::int64_t row);
    bool isCheckedAtIndex(std::int64_t row);
    /// The alert of the last failed load, while it shows.
    const platform::Ref<platform::AlertView>& alert() const noexcept { return _alert; }

    /// Takes the streaming source's playlists group.
    void viewDidLoad() override;
    std::int64_t numberOfRowsInSection(platform::TableView& table, std::int64_t section) override;
    platform::Ref<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table,
                                                                 const platform::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath) override;

private:
    /// The chosen playlist has loaded or failed, or has not yet.
    void selectedPlaylistGroupDidReport();
    void reloadTable();

    platform::Ref<KWCMediaGroup> _playlistsGroup;
    platform::Observation _childGroups;
    platform::Ref<KWCMediaGroup> _selectedPlaylistGroup;
    platform::Observation _selectedLoaded;
    platform::Observation _selectedError;
    platform::Ref<platform::AlertView> _alert;
};
