#pragma once
#include "Platform/UI/Label.h"
#include "Platform/UI/Slider.h"
#include "Platform/UI/View.h"

/// A strip for the shared preview player: elapsed time at the left ("1:02"), a scrubber in the
/// middle and the time left at the right ("-2:18"). Its owner calls `update`; releasing the
/// scrubber seeks the player. Main thread.
class VQMediaAudioPlayerTimeView : public platform::View {
    QB_OBJECT(VQMediaAudioPlayerTimeView)
public:
    explicit VQMediaAudioPlayerTimeView(platform::Rect frame = {});

    const platform::Ref<platform::Slider>& scrubberSlider() const noexcept { return _scrubber; }
    void setScrubberSlider(platform::Ref<platform::Slider> slider) { _scrubber = std::move(slider); }
    const platform::Ref<platform::Label>& durationLabel() const noexcept { return _durationLabel; }
    void setDurationLabel(platform::Ref<platform::Label> label) { _durationLabel = std::move(label); }
    const platform::Ref<platform::Label>& currentTimeLabel() const noexcept { return _currentTimeLabel; }
    void setCurrentTimeLabel(platform::Ref<platform::Label> label) { _currentTimeLabel = std::move(label); }

    /// Texts and scrubber from the player, or from the scrubber while it is dragged.
    void update();
    void scrubberMoved(platform::Control& sender);
    void scrubbingDidFinish(platform::Control& sender);
    void layoutSubviews() override;

    /// "m:ss" of `seconds` taken upwards, and "-m:ss" of `remaining` taken towards zero.
    static std::string elapsedText(double seconds);
    static std::string remainingText(double seconds);

private:
    void setupSubviews();

    platform::Ref<platform::Slider> _scrubber;
    platform::Ref<platform::Label> _durationLabel;
    platform::Ref<platform::Label> _currentTimeLabel;
};
