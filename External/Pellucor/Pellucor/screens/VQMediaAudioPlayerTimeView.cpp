/*
 * Shows the shared player's progress and lets the user seek in it. Data runs both ways: update
 * copies the player's time and duration into the labels and slider, but during a drag the slider
 * becomes the source and the player is left alone. Only the release of the slider sends a time to
 * the player. The player is looked up afresh on each call, so a replaced or removed one needs no
 * unhooking here.
 */
#include "Pellucor/screens/VQMediaAudioPlayerTimeView.h"

#include "Pellucor/screens/VQMediaAudioPlayer.h"

#include "Platform/UI/Color.h"
#include "Platform/UI/Font.h"

#include <cmath>
#include <cstdio>

const platform::ClassInfo& VQMediaAudioPlayerTimeView::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<VQMediaAudioPlayerTimeView>("VQMediaAudioPlayerTimeView", platform::View::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(VQMediaAudioPlayerTimeView);

VQMediaAudioPlayerTimeView::VQMediaAudioPlayerTimeView(platform::Rect frame) : platform::View(frame) { setupSubviews(); }

void VQMediaAudioPlayerTimeView::setupSubviews()
{
    _scrubber = platform::make<platform::Slider>();
    _scrubber->setMinimumValue(0.0f);
    // Movement only refreshes the texts. The seek waits for the release, which counts inside or
    // outside the slider's bounds.
    _scrubber->addTarget(*this, &VQMediaAudioPlayerTimeView::scrubberMoved, platform::ControlEvent::valueChanged);
    _scrubber->addTarget(*this, &VQMediaAudioPlayerTimeView::scrubbingDidFinish,
                         platform::ControlEvent::touchUpInside | platform::ControlEvent::touchUpOutside);
    addSubview(_scrubber);
    const auto makeLabel = [this](platform::Rect frame, const char* text) {
        auto label = platform::make<platform::Label>(frame);
        label->setFont(platform::Font::systemFont(12.0));
        label->setTextColor(platform::Color::white(2.0 / 3.0));
        label->setText(text);
        label->sizeToFit();  // later texts keep the first text's width
        addSubview(label);
        return label;
    };
    _durationLabel = makeLabel({0.0, 0.0, 48.0, 21.0}, "-0:00");
    _currentTimeLabel = makeLabel({}, "0:00");
}

std::string VQMediaAudioPlayerTimeView::elapsedText(double seconds)
{
    // Narrowing to float first drops tiny excesses that would otherwise round up a whole second:
    // 61.00000001 becomes 61 and reads "1:01", while 61.2 reads "1:02".
    const auto n = static_cast<long>(std::ceil(static_cast<float>(seconds)));
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld", n / 60, n % 60);
    return text;
}

std::string VQMediaAudioPlayerTimeView::remainingText(double seconds)
{
    // Dropping the fraction makes 138.9 read "-2:18".
    const auto r = static_cast<long>(std::trunc(seconds));
    char text[32];
    std::snprintf(text, sizeof text, "-%ld:%02ld", r / 60, r % 60);
    return text;
}

void VQMediaAudioPlayerTimeView::update()
{
    const platform::Ref<VQMediaAudioPlayer> player = VQMediaAudioPlayer::sharedPlayer();
    // Without a loaded item there are no times to show, so the strip goes back to its starting
    // texts and the slider is disabled, with 1 as a placeholder maximum.
    if (!player || player->state() == VQMediaAudioPlayer::kStateLoading) {
        _durationLabel->setText("-0:00");
        _currentTimeLabel->setText("0:00");
        _scrubber->setMaximumValue(1.0f);
        _scrubber->setValue(0.0f);
        _scrubber->setEnabled(false);
        return;
    }
    _scrubber->setEnabled(true);
    const bool dragged = _scrubber->isTracking();
    const double t = dragged ? _scrubber->value() : player->currentTime();
    // The slider's maximum was set from the duration by an earlier update, so it stands in for the
    // duration during a drag.
    const double d = dragged ? _scrubber->maximumValue() : player->duration();
    // NaN must not reach the text functions, because converting it to an integer is undefined in
    // C++.
    const double safeT = std::isnan(t) ? 0.0 : t;
    _currentTimeLabel->setText(elapsedText(safeT));
    _durationLabel->setText(remainingText(std::isnan(d) ? 0.0 : d - safeT));
    // Writing the player's time back during a drag would pull the thumb away from the user's
    // finger.
    if (!dragged) {
        _scrubber->setMaximumValue(std::isnan(d) ? 1.0f : static_cast<float>(d));
        _scrubber->setValue(static_cast<float>(safeT));
    }
}

void VQMediaAudioPlayerTimeView::scrubberMoved(platform::Control&) { update(); }

void VQMediaAudioPlayerTimeView::scrubbingDidFinish(platform::Control&)
{
    if (const platform::Ref<VQMediaAudioPlayer> player = VQMediaAudioPlayer::sharedPlayer())
        player->setTime(static_cast<double>(_scrubber->value()));
}

void VQMediaAudioPlayerTimeView::layoutSubviews()
{
    const platform::Rect box = bounds();
    const double left = _currentTimeLabel->frame().width;
    const double right = _durationLabel->frame().width;
    _currentTimeLabel->setFrame({box.x, 0.0, left, box.height});
    _durationLabel->setFrame({box.x + box.width - right, 0.0, right, box.height});
    // The slider takes what the labels leave: in a strip 300 wide with labels of 30 and 34 it gets
    // 236, starting at 30. A strip narrower than both labels gives it width 0 instead of a
    // negative one.
    _scrubber->setFrame({box.x + left, 0.0, std::max(0.0, box.width - left - right), box.height});
}
