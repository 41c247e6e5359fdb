/*
 * Shows a value as a thumb and a track between the middle and that thumb, using two layers added
 * to the view's own. awakeFromNib makes the layers, and setValue then moves them directly, without
 * a redraw.
 */
#include "Classes/iOS/kit/DJGainIndicator.h"

#include "Platform/UI/Color.h"

#include <algorithm>
#include <cmath>

namespace {

/// A layer moved at display rate: its moves must not animate.
platform::Ref<platform::Layer> movingLayer(double whiteAlpha, platform::Rect frame)
{
    auto layer = platform::make<platform::Layer>();
    layer->setBackgroundColor(platform::Color::white(1.0, whiteAlpha));
    layer->setFrame(frame);
    layer->setActionEnabled(platform::Layer::kBounds, false);
    layer->setActionEnabled(platform::Layer::kPosition, false);
    return layer;
}

}  // namespace

const platform::ClassInfo& DJGainIndicator::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJGainIndicator>("DJGainIndicator", platform::View::staticClassInfo())
                                 .property(kValue, &DJGainIndicator::value, &DJGainIndicator::setValue);
    return info;
}

QB_REGISTER_CLASS(DJGainIndicator);

void DJGainIndicator::awakeFromNib()
{
    View::awakeFromNib();
    // A second call must not add another pair of layers.
    if (m_trackLayer) return;
    setOpaque(false);
    setBackgroundColor(platform::Color::white(1.0, 0.05));
    const double width = bounds().width;
    m_trackLayer = movingLayer(0.3, {0.0, 0.0, width, 0.0});
    // One unit wider than the view on each side, and square.
    m_thumbLayer = movingLayer(0.75, {-1.0, 0.0, width + 2.0, width + 2.0});
    m_thumbLayer->setCornerRadius(2.0);
    layer()->addSublayer(m_trackLayer);
    layer()->addSublayer(m_thumbLayer);
}

void DJGainIndicator::setValue(float value)
{
    {
        // The block ends the notice before the early return and the layout, so the value is stored
        // and announced even without layers.
        const platform::ChangeNotice notice(*this, kValue);
        m_value = value;
    }
    if (!m_trackLayer) return;   // not loaded yet: the layers come at load
    const double height = layer()->bounds().height - 4.0;
    const double below = 1.0 - value;   // from the top
    platform::Rect track = m_trackLayer->frame();
    // With a usable height of 100, value 0.75 gives below = 0.25: the track starts at 25 and is 25
    // high, ending in the middle. Value 0.25 starts it at 50.
    track.y = std::floor(std::min(below, 0.5) * height);
    track.height = std::floor(std::fabs(below - 0.5) * height);
    m_trackLayer->setFrame(track);
    m_thumbLayer->setPosition({m_thumbLayer->position().x, std::floor(below * height)});
}
