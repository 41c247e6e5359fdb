#pragma once
#include "Pellucor/screens/VQMediaCollectionsViewController.h"

/// The genres, each chosen one's songs by title. Main thread.
class VQMediaGenresViewController : public VQMediaCollectionsViewController {
    QB_OBJECT(VQMediaGenresViewController)
public:
    using VQMediaCollectionsViewController::VQMediaCollectionsViewController;
    void loadView() override;
    void showItemsForSelectedRow(bool animated) override;
};
