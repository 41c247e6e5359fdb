#pragma once
#include "Pellucor/look/VQTMediaObjectCollectionViewCell.h"

#include "Platform/UI/Label.h"

/// The tile of a video from the photo library: the video's thumbnail fills the tile less
/// 6-point margins, a dark strip 25 points high along its bottom shows the duration at its
/// right, and the context-menu button sits 5 points in from the thumbnail's top right corner.
/// The details view is filled as for any media object (it speaks for the tile) but is not on
/// screen, and the tile has no swipes. Main thread.
class VQTPhotosVideoCollectionViewCell : public VQTMediaObjectCollectionViewCell {
    QB_OBJECT(VQTPhotosVideoCollectionViewCell)
public:
    static constexpr double kOverlayHeight = 25.0;
    static constexpr double kButtonInset = 5.0;
    static constexpr double kDurationFontSize = 14.0;

    explicit VQTPhotosVideoCollectionViewCell(platform::Rect frame = {});

    /// The strip under the duration: black at 0.6.
    const platform::Ref<platform::View>& overlayView() const noexcept { return _overlayView; }
    /// The duration, white, in the system font of 14 points.
    const platform::Ref<platform::Label>& durationLabel() const noexcept { return _durationLabel; }

    /// The media object's details, then the duration in the strip.
    void updateDetailsView() override;

private:
    void setupSubviews();

    platform::Ref<platform::View> _overlayView;
    platform::Ref<platform::Label> _durationLabel;
};
