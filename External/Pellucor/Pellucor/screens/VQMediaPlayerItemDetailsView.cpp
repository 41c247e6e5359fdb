#include "Pellucor/screens/VQMediaPlayerItemDetailsView.h"

#include "Pellucor/screens/VQMediaAudioPlayer.h"

#include "Platform/UI/AttributedString.h"
#include "Platform/UI/GraphicsContext.h"
#include "Platform/UI/TextLayout.h"
#include "Platform/UI/UserInterfaceSizeClass.h"

#include <cmath>

using platform::Rect;

const platform::ClassInfo& VQMediaPlayerItemDetailsView::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<VQMediaPlayerItemDetailsView>("VQMediaPlayerItemDetailsView", VQMediaDetailsView::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(VQMediaPlayerItemDetailsView);

VQMediaPlayerItemDetailsView::VQMediaPlayerItemDetailsView(Rect frame) : VQMediaDetailsView(frame) { setupSubviews(); }

void VQMediaPlayerItemDetailsView::setupSubviews()
{
    _transport = platform::make<VQMediaPlayerTransportButton>();
    _transport->setFrame({0, 0, 32, 32});
    _scrubber = platform::make<VQMediaThemeableSlider>();
    _scrubber->setMinimumValue(0.0f);
    _scrubber->addTarget(*this, [](platform::Object& target, platform::Control&, platform::Event*) {
        static_cast<VQMediaPlayerItemDetailsView&>(target).scrubbingDidFinish();
    }, platform::ControlEvent::touchUpInside | platform::ControlEvent::touchUpOutside);
    _load = platform::make<VQMediaLoadItemButton>();
    _load->setFrame({0, 0, kButtonWidth, 48});
    _queue = platform::make<VQMediaAddToQueueButton>();
    _queue->setFrame({0, 0, kButtonWidth, 48});
    for (const platform::Ref<platform::View>& child : std::initializer_list<platform::Ref<platform::View>>{_transport, _scrubber, _load, _queue})
        addSubview(child);
}

bool VQMediaPlayerItemDetailsView::isFullScreen() const
{
    return platform::horizontalSizeClassOf(*this) != platform::UserInterfaceSizeClass::compact && bounds().width >= 320.0;
}

double VQMediaPlayerItemDetailsView::titleLineHeight() const
{
    const platform::TextLayout measured(platform::AttributedString(title().value_or("Ag"), titleAttributes()), 1000.0, 1,
                                        platform::TextAlignment::left);
    return std::ceil(measured.size().height);
}

Rect VQMediaPlayerItemDetailsView::artworkRect() const
{
    return {0.0, std::floor((bounds().height - kArtworkSide) / 2.0), kArtworkSide, kArtworkSide};
}

Rect VQMediaPlayerItemDetailsView::titleRect(double titleHeight) const
{
    const Rect box = bounds();
    const double top = std::floor((box.height / 2.0 - titleHeight) / 2.0) + (insetColor() ? 1.0 : 4.0);
    const double x = artworkRect().maxX() + 14.0;
    const double loadX = box.width - _queue->frame().width - _load->frame().width;
    return {x, top, std::max(0.0, loadX - 10.0 - x), titleHeight};
}

void VQMediaPlayerItemDetailsView::layoutSubviews()
{
    const Rect box = bounds();
    _queue->setFrame({box.width - _queue->frame().width, 0.0, _queue->frame().width, box.height});
    _load->setFrame({_queue->frame().x - _load->frame().width, 0.0, _load->frame().width, box.height});
    const Rect title = titleRect(titleLineHeight());
    const double scrubberX = title.x - 1.0;
    const double width = isFullScreen() ? 220.0 : std::max(0.0, _load->frame().x - 10.0 - scrubberX);
    _scrubber->setFrame({scrubberX, title.y + 20.0, width, title.height});
    _transport->setFrame(artworkRect());
}

void VQMediaPlayerItemDetailsView::drawRect(platform::GraphicsContext& context, const Rect& rect)
{
    // The base draws the fill and the title; its text area here is the title's line, 5 points
    // left of where the title starts because the base insets its lines by 5.
    const Rect box = bounds();
    if (!isHighlighted() && !isSelected() && drawBackground()) {
        if (backgroundFillColor()) context.setFillColor(*backgroundFillColor());
        context.fillRect(box);
        if (insetColor()) context.setFillColor(*insetColor());
        context.fillRect({0, 0, box.width, 1});
    }
    if (title()) {
        const Rect line = titleRect(titleLineHeight());
        drawLine(context, *title(), titleAttributes(), {line.x - 5.0, line.y, line.width + 10.0, line.height}, line.y);
    }
    if (subtitle() && isFullScreen()) {
        const Rect line = titleRect(titleLineHeight());
        drawLine(context, *subtitle(), subtitleAttributes(), {_load->frame().x - 226.0, line.y, 220.0, line.height}, line.y);
    }
    if (_dividerColor) {
        context.setFillColor(*_dividerColor);
        const double first = box.width - _queue->frame().width;
        context.fillRect({first, 0, 1, box.height});
        context.fillRect({first - _load->frame().width, 0, 1, box.height});
    }
    (void)rect;
}

void VQMediaPlayerItemDetailsView::update()
{
    const platform::Ref<VQMediaAudioPlayer> player = VQMediaAudioPlayer::sharedPlayer();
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
    if (!_scrubber->isTracking()) {
        const double d = player->duration();
        const double t = player->currentTime();
        _scrubber->setMaximumValue(std::isnan(d) ? 1.0f : static_cast<float>(d));
        _scrubber->setValue(std::isnan(t) ? 0.0f : static_cast<float>(t));
    }
}

void VQMediaPlayerItemDetailsView::scrubbingDidFinish()
{
    if (const platform::Ref<VQMediaAudioPlayer> player = VQMediaAudioPlayer::sharedPlayer())
        player->setTime(static_cast<double>(_scrubber->value()));
}
