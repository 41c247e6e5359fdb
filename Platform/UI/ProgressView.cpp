/*
 * Draws progress as a tinted child view over a grey track. setProgress only stores the value and
 * asks for layout; layoutSubviews turns it into a width, so a new layout keeps the proportion:
 * 0.25 of a 200-point bar gives 50.
 */
#include "Platform/UI/ProgressView.h"

#include "Platform/UI/Color.h"
#include "Platform/UI/Layer.h"

#include <algorithm>
#include <cmath>

namespace platform {

const ClassInfo& ProgressView::staticClassInfo()
{
    static const auto info = ClassInfo::describe<ProgressView>("ProgressView", View::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(ProgressView);

ProgressView::ProgressView(Rect frame) : View(frame)
{
    setBackgroundColor(Color::white(0.86));
    layer()->setCornerRadius(2.0);
    _fill = make<View>();
    _fill->setBackgroundColor(Color::hsb(211.0 / 360.0, 1.0, 0.95));
    _fill->layer()->setCornerRadius(2.0);
    addSubview(_fill);
}

void ProgressView::setProgress(float progress)
{
    // NaN would pass through the clamp; infinities count as 0, not 1.
    _progress = std::isfinite(progress) ? std::clamp(progress, 0.0f, 1.0f) : 0.0f;
    setNeedsLayout();
}

void ProgressView::setProgressTintColor(Ref<Color> color)
{
    _fill->setBackgroundColor(std::move(color));
}

void ProgressView::layoutSubviews()
{
    const Rect box = bounds();
    _fill->setFrame({0.0, 0.0, box.width * static_cast<double>(_progress), box.height});
}

}  // namespace platform
