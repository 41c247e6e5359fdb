#pragma once
#include "Pellucor/screens/VQMediaCollectionsViewController.h"

/// The artists, each chosen one's songs by album. Main thread.
class VQMediaArtistsViewController : public VQMediaCollectionsViewController {
    QB_OBJECT(VQMediaArtistsViewController)
public:
    using VQMediaCollectionsViewController::VQMediaCollectionsViewController;
    void loadView() override;
    void showItemsForSelectedRow(bool animated) override;
    /// The artist of `artist` (a song or an artist's collection) chosen in the list, its songs shown; an
    /// artist the list does not hold changes nothing.
    void showArtist(const platform::Ref<platform::Object>& artist) override;
};
