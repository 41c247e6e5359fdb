#pragma once
#include "Pellucor/look/VQMediaTrackCell.h"
#include "Pellucor/screens/VQTPreviewPlayerViewController.h"

#include "Platform/UI/Label.h"
#include "Platform/UI/PreviewAction.h"

#include <vector>

/// The peek card of a row pressed and held: the track's details at the top, the scrubber with
/// the elapsed and total time, and two hint lines; it plays the row's preview from the moment
/// it shows, and the preview ends with it. Offers "Add to Queue" (or "Remove from Queue") and
/// "Load". The bar's player following, scrubbing and loading are its own. Main thread.
class VQT3DTouchPreviewPlayerViewController : public VQTPreviewPlayerViewController {
    QB_OBJECT(VQT3DTouchPreviewPlayerViewController)
public:
    static constexpr double kCardWidth = 340.0;
    static constexpr double kCardHeight = 175.0;
    static constexpr double kSliderWidth = 240.0;

    /// One of the card's actions.
    using PreviewAction = platform::PreviewAction;

    explicit VQT3DTouchPreviewPlayerViewController(platform::Ref<VQMediaAudioPlayerItem> item);

    const platform::Ref<platform::Label>& scrubLabel() const noexcept { return _scrubLabel; }
    const platform::Ref<platform::Label>& loadLabel() const noexcept { return _loadLabel; }
    const platform::Ref<VQMediaTrackCell>& trackCell() const noexcept { return _trackCell; }
    /// The queue action (its title chosen now) and Load.
    std::vector<PreviewAction> previewActionItems();

    void loadView() override;
    /// Starts the item in the shared player.
    void viewDidAppear(bool animated) override;

private:
    platform::Ref<platform::Label> _scrubLabel;
    platform::Ref<platform::Label> _loadLabel;
    platform::Ref<VQMediaTrackCell> _trackCell;
};
