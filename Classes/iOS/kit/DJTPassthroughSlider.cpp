/*
 * Narrows the slider's hit area to its thumb at the current value, so the area travels with the
 * thumb.
 */
#include "Classes/iOS/kit/DJTPassthroughSlider.h"

const platform::ClassInfo& DJTPassthroughSlider::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJTPassthroughSlider>("DJTPassthroughSlider", DJTThemeableSlider::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(DJTPassthroughSlider);

bool DJTPassthroughSlider::pointInside(platform::Point point, const platform::Event*) const
{
    const platform::Rect box = bounds();
    const platform::Rect thumb = thumbRectForBounds(box, trackRectForBounds(box), value());
    // Negative insets grow the box on each side: a thumb 40 by 40 takes touches in 60 by 60.
    return thumb.insetBy(-thumb.width / 4.0, -thumb.height / 4.0).contains(point);
}
