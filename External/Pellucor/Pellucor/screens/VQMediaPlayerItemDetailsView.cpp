/*
 * Lays out and runs the strip that controls the playing preview: a transport button over the
 * artwork, a scrubber under the title, and the load and queue buttons at the right end.
 * `drawingRects` adapts the base view's rectangles to make room for these controls, and
 * `layoutSubviews` places the controls from the same rectangles, so text and controls stay
 * aligned. `update` copies the shared player's state into the controls; in the other direction, a
 * released scrubber sets the player's time.
 */
#include "Pellucor/screens/VQMediaPlayerItemDetailsView.h"

#include "Pellucor/screens/VQMediaAudioPlayer.h"

#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/UI/GraphicsContext.h"

#include <cmath>

using platform::Rect;

const platform::ClassInfo& VQMediaPlayerItemDetailsView::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VQMediaPlayerItemDetailsView>("VQMediaPlayerItemDetailsView",
                                                                                          VQMediaObjectDetailsView::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(VQMediaPlayerItemDetailsView);

VQMediaPlayerItemDetailsView::VQMediaPlayerItemDetailsView(Rect frame) : VQMediaObjectDetailsView(frame) { setupSubviews(); }

void VQMediaPlayerItemDetailsView::setupSubviews()
{
    const platform::LocalizedStrings& strings = platform::LocalizedStrings::main();
    _transport = platform::make<VQMediaPlayerTransportButton>();
    // A starting size only; layout gives the button the artwork's rectangle.
    _transport->setFrame({0, 0, 32, 32});
    _transport->setAccessibilityLabel(strings.localizedString("Stop preview"));
    _scrubber = platform::make<VQMediaThemeableSlider>();
    _scrubber->setMinimumValue(0.0f);
    _scrubber->setAccessibilityLabel(strings.localizedString("Scrub"));
    // Moving the thumb changes nothing until it is let go.
    _scrubber->addTarget(*this, [](platform::Object& target, platform::Control&, platform::Event*) {
        // Both kinds of release lead here, so letting go outside the slider seeks as well.
        static_cast<VQMediaPlayerItemDetailsView&>(target).scrubbingDidFinish();
    }, platform::ControlEvent::touchUpInside | platform::ControlEvent::touchUpOutside);
    _load = platform::make<VQMediaLoadItemButton>();
    // Layout keeps this width, and the title, scrubber and dividers are measured from it; the
    // height is replaced by the view's own.
    _load->setFrame({0, 0, kButtonWidth, 48});
    _load->setAccessibilityLabel(strings.localizedString("Load song"));
    _queue = platform::make<VQMediaAddToQueueButton>();
    _queue->setFrame({0, 0, kButtonWidth, 48});
    _queue->setAccessibilityLabel(strings.localizedString("Add to queue"));
    for (const platform::Ref<platform::View>& child : std::initializer_list<platform::Ref<platform::View>>{_transport, _scrubber, _load, _queue})
        addSubview(child);
}

double VQMediaPlayerItemDetailsView::loadButtonX() const
{
    // Worked out from the widths alone, so it holds even before layout has moved the buttons.
    return bounds().width - _queue->frame().width - _load->frame().width;
}

double VQMediaPlayerItemDetailsView::upperHalfTop(double height) const
{
    // Centres something `height` high in the upper half, then moves it down a little. In a
    // 48-point view a 16-point title gets floor((24 - 16) / 2) = 4, plus 4 makes 8, or 5 with an
    // inset colour.
    return std::floor((bounds().height / 2.0 - height) / 2.0) + (insetColor() ? 1.0 : 4.0);
}

void VQMediaPlayerItemDetailsView::drawingRects(Rects& rects) const
{
    VQMediaObjectDetailsView::drawingRects(rects);
    const double H = bounds().height;
    const bool full = isFullScreen();
    rects.title.y = upperHalfTop(rects.title.height);
    if (full) {
        if (artist()) rects.artist.x -= 6.0;
    } else {
        rects.artist = {};
    }
    rects.bpm = rects.duration = rects.key = {};
    // Without artwork from the base view, a square at the left edge stands in, centred vertically.
    // The transport button takes this rectangle and would otherwise have no size.
    if (rects.artwork.width <= 0.0 || rects.artwork.height <= 0.0) {
        rects.artwork = {0.0, std::floor((H - kArtworkSide) / 2.0), kArtworkSide, kArtworkSide};
        rects.title.x = rects.artwork.maxX() + 14.0;
    }
    if (full && artist()) {
        // The title stops 5 points before the artist: with the title at 60 and the artist at 200,
        // a width of 160 would reach 220 and is cut to 135.
        if (rects.title.maxX() >= rects.artist.x) rects.title.width = std::max(0.0, rects.artist.x - 5.0 - rects.title.x);
        // A scrubber that would run into the artist's column sends the artist up to the title's
        // half, leaving the lower half to the scrubber.
        if (rects.title.x + kFullScreenScrubberWidth > rects.artist.x - 5.0) rects.artist.y = upperHalfTop(rects.artist.height);
    } else if (full) {
        rects.title.width = std::max(0.0, metadataGridWidth() - rects.title.x - 5.0);
    } else {
        // Ends 10 points before the load button, as the scrubber does in `layoutSubviews`.
        rects.title.width = std::max(0.0, loadButtonX() - 10.0 - rects.title.x);
    }
}

void VQMediaPlayerItemDetailsView::layoutSubviews()
{
    const Rect box = bounds();
    // The order matters: the load button is placed from the queue button's x, and the scrubber's
    // width from the load button's.
    _queue->setFrame({box.width - _queue->frame().width, _queue->frame().y, _queue->frame().width, box.height});
    _load->setFrame({_queue->frame().x - _load->frame().width, _load->frame().y, _load->frame().width, box.height});
    Rects rects;
    drawingRects(rects);
    const double scrubberX = rects.title.x - 1.0;
    const double width = isFullScreen() ? kFullScreenScrubberWidth : std::max(0.0, _load->frame().x - 10.0 - scrubberX);
    _scrubber->setFrame({scrubberX, rects.title.y + 20.0, width, rects.title.height});
    _transport->setFrame(rects.artwork);
}

void VQMediaPlayerItemDetailsView::drawRect(platform::GraphicsContext& context, const Rect& rect)
{
    VQMediaObjectDetailsView::drawRect(context, rect);
    if (!_dividerColor) return;
    const Rect box = bounds();
    context.setFillColor(*_dividerColor);
    // The dividers run down the left edges of the queue and load buttons, using the same widths as
    // the layout.
    const double first = box.width - _queue->frame().width;
    context.fillRect({first, 0, 1, box.height});
    context.fillRect({first - _load->frame().width, 0, 1, box.height});
}

void VQMediaPlayerItemDetailsView::update()
{
    const platform::Ref<VQMediaAudioPlayer> player = VQMediaAudioPlayer::sharedPlayer();
    // A missing player counts as loading, so the code after the early return can use `player`
    // without another check.
    const std::int32_t state = player ? player->state() : VQMediaAudioPlayer::kStateLoading;
    if (state == VQMediaAudioPlayer::kStateLoading) {
        _transport->setEnabled(false);
        _transport->setPlaying(false);
        _scrubber->setMaximumValue(1.0f);
        _scrubber->setValue(0.0f);
        _scrubber->setEnabled(false);
        return;
    }
    if (state == VQMediaAudioPlayer::kStatePaused || state == VQMediaAudioPlayer::kStatePlaying) _transport->setEnabled(true);
    _transport->setPlaying(state == VQMediaAudioPlayer::kStatePlaying);
    _scrubber->setEnabled(true);
    // While the thumb is held, range and value stay untouched; otherwise an update would pull it
    // back to the playing position before `scrubbingDidFinish` reads it.
    if (!_scrubber->isTracking()) {
        const double d = player->duration();
        const double t = player->currentTime();
        // An unknown duration or time is NaN, which a slider can't show; 1 and 0 put the thumb at
        // the start.
        _scrubber->setMaximumValue(std::isnan(d) ? 1.0f : static_cast<float>(d));
        _scrubber->setValue(std::isnan(t) ? 0.0f : static_cast<float>(t));
    }
}

void VQMediaPlayerItemDetailsView::scrubbingDidFinish()
{
    if (const platform::Ref<VQMediaAudioPlayer> player = VQMediaAudioPlayer::sharedPlayer())
        player->setTime(static_cast<double>(_scrubber->value()));
}
