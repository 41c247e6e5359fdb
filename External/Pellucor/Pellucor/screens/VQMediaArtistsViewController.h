#pragma once
#include "Pellucor/screens/VQMediaCollectionsViewController.h"

/// The artists, each chosen one's songs by album. Main thread.
class VQMediaArtistsViewController : public VQMediaCollectionsViewController {
    QB_OBJECT(VQMediaArtistsViewController)
public:
    using VQMediaCollectionsViewController::VQMediaCollectionsViewController;
    void loadView() override;
    void showItemsForSelectedRow(bool animated) override;
};
