#pragma once
#include "Pellucor/look/VQMediaAddToQueueButton.h"
#include "Pellucor/look/VQMediaLoadItemButton.h"
#include "Pellucor/look/VQMediaObjectDetailsView.h"
#include "Pellucor/look/VQMediaPlayerTransportButton.h"
#include "Pellucor/look/VQMediaThemeableSlider.h"

/// A drawn track row turned into an inline player: a play/pause button over the artwork (a
/// 40-point place at the left even without artwork), the title in the upper half with a
/// scrubber under it, and at the right edge a load and an add-to-queue button, 44 points each,
/// parted by 1-point lines in `dividerColor`; tempo, key and duration are not drawn. Its owner
/// wires the buttons and calls `update`; releasing the scrubber seeks the shared player. Full
/// screen it also shows the artist and keeps the scrubber 220 points wide. Main thread.
class VQMediaPlayerItemDetailsView : public VQMediaObjectDetailsView {
    QB_OBJECT(VQMediaPlayerItemDetailsView)
public:
    static constexpr double kArtworkSide = 40.0;
    static constexpr double kButtonWidth = 44.0;
    static constexpr double kFullScreenScrubberWidth = 220.0;

    explicit VQMediaPlayerItemDetailsView(platform::Rect frame = {});

    const platform::Ref<platform::Color>& dividerColor() const noexcept { return _dividerColor; }
    void setDividerColor(platform::Ref<platform::Color> color) { _dividerColor = std::move(color); }
    const platform::Ref<VQMediaPlayerTransportButton>& transportButton() const noexcept { return _transport; }
    const platform::Ref<VQMediaThemeableSlider>& scrubberSlider() const noexcept { return _scrubber; }
    const platform::Ref<VQMediaLoadItemButton>& loadButton() const noexcept { return _load; }
    const platform::Ref<VQMediaAddToQueueButton>& queueButton() const noexcept { return _queue; }

    /// Transport and scrubber from the shared player.
    void update();
    /// Seeks the shared player to the scrubber's value.
    void scrubbingDidFinish();

    /// The row's places: the base's, with the title in the upper half, no tempo, key or
    /// duration, and the artist only full screen.
    void drawingRects(Rects& rects) const override;
    void layoutSubviews() override;
    void drawRect(platform::GraphicsContext& context, const platform::Rect& rect) override;

private:
    void setupSubviews();
    /// The left edge of the load button, where the buttons at the right begin.
    double loadButtonX() const;
    /// The top that puts a line of `height` in the middle of the upper half.
    double upperHalfTop(double height) const;

    platform::Ref<platform::Color> _dividerColor;
    platform::Ref<VQMediaPlayerTransportButton> _transport;
    platform::Ref<VQMediaThemeableSlider> _scrubber;
    platform::Ref<VQMediaLoadItemButton> _load;
    platform::Ref<VQMediaAddToQueueButton> _queue;
};
