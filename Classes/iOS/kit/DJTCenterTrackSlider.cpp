/*
 * Draws a bar from the middle of a slider's range to its value. The layer is made once in the
 * constructor and sits below the other sublayers; each layout pass works out its frame again from
 * the value, the track and the thumb.
 */
#include "Classes/iOS/kit/DJTCenterTrackSlider.h"

#include "Platform/UI/Color.h"

#include <cmath>

const platform::ClassInfo& DJTCenterTrackSlider::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJTCenterTrackSlider>("DJTCenterTrackSlider", DJTResettingSlider::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(DJTCenterTrackSlider);

DJTCenterTrackSlider::DJTCenterTrackSlider(platform::Rect frame) : DJTResettingSlider(frame), m_trackLayer(platform::make<platform::Layer>())
{
    m_trackLayer->setBackgroundColor(platform::Color::white(1.0, 0.2));
    // Relaid at every value change: that must not animate.
    m_trackLayer->setActionEnabled(platform::Layer::kBounds, false);
    m_trackLayer->setActionEnabled(platform::Layer::kPosition, false);
    layer()->insertSublayer(m_trackLayer, 0);
}

void DJTCenterTrackSlider::layoutSubviews()
{
    DJTResettingSlider::layoutSubviews();
    const double range = static_cast<double>(maximumValue()) - minimumValue();
    // An empty range would divide by zero below; the bar keeps its last frame.
    if (range <= 0.0) return;
    const double middle = minimumValue() + range / 2.0;
    const double offset = (value() - middle) / range;   // the share of the track from the middle
    const platform::Rect box = bounds();
    const platform::Rect track = trackRectForBounds(box);
    // Only the height and vertical place of the thumb are used.
    const platform::Rect thumb = thumbRectForBounds(box, track, static_cast<float>(middle)).insetBy(0.0, 2.0);
    // With a range of 0 to 1, a value of 0.25 and a track 200 wide, the offset is -0.25: the bar
    // is 50 wide and starts 50 left of the middle.
    const double width = std::fabs(offset) * track.width;
    const double x = track.midX() - (offset < 0.0 ? width : 0.0);
    m_trackLayer->setFrame({x, thumb.y, width, thumb.height});
}
