#pragma once
#include "Pellucor/look/VQMediaAddToQueueButton.h"
#include "Pellucor/look/VQMediaDetailsView.h"
#include "Pellucor/look/VQMediaLoadItemButton.h"
#include "Pellucor/look/VQMediaPlayerTransportButton.h"
#include "Pellucor/look/VQMediaThemeableSlider.h"

/// A track row turned into an inline player: a play/pause button in the artwork's 40-point
/// place at the left, the title in the upper half with a scrubber under it, and at the right
/// edge a load and an add-to-queue button, 44 points each, parted by 1-point lines in
/// `dividerColor`. Its owner wires the buttons and calls `update`; releasing the scrubber
/// seeks the shared player. Full screen (a regular width at least 320 points wide) it also
/// shows the artist and keeps the scrubber 220 points wide. Main thread.
class VQMediaPlayerItemDetailsView : public VQMediaDetailsView {
    QB_OBJECT(VQMediaPlayerItemDetailsView)
public:
    static constexpr double kArtworkSide = 40.0;
    static constexpr double kButtonWidth = 44.0;

    explicit VQMediaPlayerItemDetailsView(platform::Rect frame = {});

    const platform::Ref<platform::Color>& dividerColor() const noexcept { return _dividerColor; }
    void setDividerColor(platform::Ref<platform::Color> color) { _dividerColor = std::move(color); }
    const platform::Ref<VQMediaPlayerTransportButton>& transportButton() const noexcept { return _transport; }
    const platform::Ref<VQMediaThemeableSlider>& scrubberSlider() const noexcept { return _scrubber; }
    const platform::Ref<VQMediaLoadItemButton>& loadButton() const noexcept { return _load; }
    const platform::Ref<VQMediaAddToQueueButton>& queueButton() const noexcept { return _queue; }

    bool isFullScreen() const;
    /// The artwork place and the title's line (with `titleHeight`), as drawn and laid out.
    platform::Rect artworkRect() const;
    platform::Rect titleRect(double titleHeight) const;

    /// Transport and scrubber from the shared player.
    void update();
    void scrubbingDidFinish();

    void layoutSubviews() override;
    void drawRect(platform::GraphicsContext& context, const platform::Rect& rect) override;

private:
    void setupSubviews();
    double titleLineHeight() const;

    platform::Ref<platform::Color> _dividerColor;
    platform::Ref<VQMediaPlayerTransportButton> _transport;
    platform::Ref<VQMediaThemeableSlider> _scrubber;
    platform::Ref<VQMediaLoadItemButton> _load;
    platform::Ref<VQMediaAddToQueueButton> _queue;
};
