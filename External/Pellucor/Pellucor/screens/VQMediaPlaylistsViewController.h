#pragma once
#include "Pellucor/screens/VQMediaCollectionsViewController.h"

/// The playlists, without sections or index, each chosen one's songs in its order. Main thread.
class VQMediaPlaylistsViewController : public VQMediaCollectionsViewController {
    QB_OBJECT(VQMediaPlaylistsViewController)
public:
    using VQMediaCollectionsViewController::VQMediaCollectionsViewController;
    void loadView() override;
    void showItemsForSelectedRow(bool animated) override;
    /// A playlist's row shows the chevron of the songs it opens where they are pushed.
    void willDisplayCell(platform::TableView& table, platform::TableViewCell& cell, const platform::IndexPath& indexPath) override;
};
