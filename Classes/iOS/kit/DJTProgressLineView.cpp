/*
 * Shows progress as a plain layer whose width is a whole number of points. The layer is made by
 * whichever call asks for it first, so a colour can be set before loading; loading then gives it
 * the view's height and attaches it.
 */
#include "Classes/iOS/kit/DJTProgressLineView.h"

#include "Platform/UI/Color.h"

#include <cmath>

const platform::ClassInfo& DJTProgressLineView::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<DJTProgressLineView>("DJTProgressLineView", platform::View::staticClassInfo())
            .property(kProgress, &DJTProgressLineView::progress, &DJTProgressLineView::setProgress)
            .property(kProgressColor, &DJTProgressLineView::progressColor, &DJTProgressLineView::setProgressColor);
    return info;
}

QB_REGISTER_CLASS(DJTProgressLineView);

const platform::Ref<platform::Layer>& DJTProgressLineView::progressLayer() const
{
    if (!_progressLayer) {
        _progressLayer = platform::make<platform::Layer>();
        _progressLayer->setBackgroundColor(platform::Color::whiteColor());
        // Resized at every update: that must not animate.
        _progressLayer->setActionEnabled(platform::Layer::kBounds, false);
        // A new width moves the layer's centre as well as its size, so the position must not
        // animate either.
        _progressLayer->setActionEnabled(platform::Layer::kPosition, false);
    }
    return _progressLayer;
}

void DJTProgressLineView::awakeFromNib()
{
    View::awakeFromNib();
    setUserInteractionEnabled(false);
    progressLayer()->setFrame({0.0, 0.0, 0.0, bounds().height});
    layer()->addSublayer(progressLayer());
}

void DJTProgressLineView::setProgress(float progress)
{
    {
        // The block ends the notice once the new value is stored, before the layer is resized.
        const platform::ChangeNotice notice(*this, kProgress);
        _progress = progress;
    }
    platform::Rect frame = progressLayer()->frame();
    // Rounded down: on 321 points, 0.5 gives 160 and 0.999 gives 320.
    frame.width = std::floor(progress * bounds().width);
    if (frame != progressLayer()->frame()) progressLayer()->setFrame(frame);
}
