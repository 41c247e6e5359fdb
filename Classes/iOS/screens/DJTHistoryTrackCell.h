#pragma once
#include "Classes/core/QBTrack.h"

#include "Platform/Foundation/Observation.h"
#include "Platform/Foundation/Weak.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/TableView.h"
#include "Platform/UI/TableViewCell.h"

/// A track of a history set: its artwork (the default artwork without one), its title and
/// its artist, and at the right end a context-menu button that asks the table's delegate to
/// handle the row's accessory button (the set's panel shows the row's actions). Follows the
/// track's small artwork while it shows the track. Main thread.
class DJTHistoryTrackCell : public platform::TableViewCell {
    QB_OBJECT(DJTHistoryTrackCell)
public:
    static constexpr const char* kReuseIdentifier = "DJTHistoryTrackCell";
    static constexpr double kRowHeight = 56.0;

    DJTHistoryTrackCell();
    ~DJTHistoryTrackCell() override;

    const platform::Ref<QBTrack>& track() const noexcept { return _track; }
    void setTrack(platform::Ref<QBTrack> track);
    const platform::Ref<platform::ImageView>& artworkView() const noexcept { return _artworkView; }
    const platform::Ref<platform::Label>& titleLabel() const noexcept { return _titleLabel; }
    const platform::Ref<platform::Label>& artistLabel() const noexcept { return _artistLabel; }
    const platform::Ref<platform::Button>& contextMenuButton() const noexcept { return _contextMenuButton; }
    /// The table that shows the cell and its delegate (neither retained).
    void setTableView(platform::TableView* table, platform::TableViewDelegate* delegate);
    /// Tells the table's delegate that the accessory button of the cell's row was tapped.
    void a_contextMenuButtonTapped(platform::Control& sender);

    void prepareForReuse() override;
    void layoutSubviews() override;

private:
    void showArtwork();

    platform::Ref<QBTrack> _track;
    platform::Observation _artwork;
    platform::Ref<platform::ImageView> _artworkView;
    platform::Ref<platform::Label> _titleLabel;
    platform::Ref<platform::Label> _artistLabel;
    platform::Ref<platform::Button> _contextMenuButton;
    platform::Weak<platform::TableView> _tableView;
    platform::TableViewDelegate* _delegate = nullptr;
};
