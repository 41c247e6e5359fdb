#pragma once
#include "Pellucor/screens/VQMediaItemsViewController.h"

#include "Platform/Media/MediaLibrary.h"

/// The Songs list of the music library: every song, by title in lettered sections until the
/// user sorts it, following the library's changes while the screen exists. A chosen song
/// reaches the host with grouping type 0 and no collection. Main thread.
class VQMediaSongsViewController : public VQMediaItemsViewController {
    QB_OBJECT(VQMediaSongsViewController)
public:
    /// Over `library`, the process's default one when null.
    explicit VQMediaSongsViewController(platform::Ref<platform::MediaLibrary> library = nullptr);
    ~VQMediaSongsViewController() override;

    void loadView() override;
    /// The bar of the source's Songs tab: Cancel, the source switch, the display-mode switch and
    /// the theme switch of the library (see `VQMediaLibraryBarItems`), then at the right the two
    /// layout buttons (in a regular width, or on a small screen on its side) and the
    /// preview-mode switch where pre-cueing is on, in every mode and width.
    void updateNavigationButtons() override;

private:
    platform::Ref<platform::MediaLibrary> _library;
    /// The library whose change notifications this screen asked for.
    platform::Ref<platform::MediaLibrary> _notifying;
};
