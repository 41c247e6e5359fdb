#pragma once
#include "Pellucor/screens/VQMediaCollectionsViewController.h"

/// The albums, each chosen one's songs in the album's order. Main thread.
class VQMediaAlbumsViewController : public VQMediaCollectionsViewController {
    QB_OBJECT(VQMediaAlbumsViewController)
public:
    using VQMediaCollectionsViewController::VQMediaCollectionsViewController;
    void loadView() override;
    void showItemsForSelectedRow(bool animated) override;
    /// The album `album` (an album's collection) chosen in the list, its songs shown; an album the
    /// list does not hold changes nothing.
    void showAlbum(const platform::Ref<platform::Object>& album) override;
    /// An album's row shows its artwork, in the albums' own style.
    void willDisplayCell(platform::TableView& table, platform::TableViewCell& cell, const platform::IndexPath& indexPath) override;
};
