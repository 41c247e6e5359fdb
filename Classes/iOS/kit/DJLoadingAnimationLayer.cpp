/*
 * Draws a ring of spokes once and then animates it only by rotating the layer. Showing the layer
 * starts a repeating timer whose steps set the transform; hiding or destroying it stops the timer.
 */
#include "Classes/iOS/kit/DJLoadingAnimationLayer.h"

#include "Classes/core/QBTimerExtensions.h"
#include "Platform/Foundation/Timer.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/GraphicsContext.h"
#include "Platform/UI/Path.h"
#include "Platform/UI/Transaction.h"

#include <algorithm>
#include <numbers>

namespace {

// 15 degrees, a 24th of a turn. Drawing and turning share it, so each step lands the spokes
// exactly on their neighbours' places.
constexpr double kStepAngle = std::numbers::pi / 12.0;

}  // namespace

const platform::ClassInfo& DJLoadingAnimationLayer::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<DJLoadingAnimationLayer>("DJLoadingAnimationLayer", platform::Layer::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(DJLoadingAnimationLayer);

DJLoadingAnimationLayer::DJLoadingAnimationLayer()
{
    // Each step should jump; an implicit animation would smear it into a sweep.
    setActionEnabled(kTransform, false);
}

DJLoadingAnimationLayer::~DJLoadingAnimationLayer()
{
    stopTimer();
}

void DJLoadingAnimationLayer::stopTimer()
{
    if (m_animationTimer) m_animationTimer->invalidate();
    m_animationTimer.reset();
}

void DJLoadingAnimationLayer::setHidden(bool hidden)
{
    if (hidden == isHidden()) return;
    stopTimer();
    if (!hidden) {
        m_position = 12;
        // Needed only until drawInContext has run once, since later steps change nothing but the
        // transform.
        if (!m_viewInitialized) setNeedsDisplay();
        // Holds the layer weakly: a layer that goes takes its turning with it.
        m_animationTimer = QBTimerExtensions::scheduleTimerForSelectorTargetIntervalUserInfoRepeats(
            &DJLoadingAnimationLayer::advancePosition, *this, kStepSeconds, {}, /*repeats=*/true);
        // Fired at once, before the layer is unhidden, so it appears already at step 13 (195
        // degrees) instead of waiting out the first interval.
        m_animationTimer->fire();
        platform::Transaction::flush();
    }
    Layer::setHidden(hidden);
}

bool DJLoadingAnimationLayer::isRunning() const
{
    return m_animationTimer && m_animationTimer->isValid();
}

void DJLoadingAnimationLayer::advancePosition(platform::Timer&, const platform::Value&)
{
    m_position = (m_position + 1) % kSteps;
    setTransform(platform::AffineTransform::rotation(m_position * kStepAngle));
}

void DJLoadingAnimationLayer::drawInContext(platform::GraphicsContext& context)
{
    const platform::Rect box = bounds();
    const double side = std::min(box.width, box.height);
    context.saveState();
    context.translate(box.midX(), box.midY());
    context.setLineWidth(0.03 * side);
    context.setRoundLineCaps(true);
    platform::Path spoke;
    // Lengths are relative to the shorter side: the outer end at 0.41 plus a round cap of 0.015
    // stays within the half side of 0.5.
    spoke.moveTo({0.0, 0.28 * side});
    spoke.lineTo({0.0, 0.41 * side});
    double brightness = 0.0;
    for (int index = 0; index < kSteps; ++index) {
        context.setStrokeColor(*platform::Color::white(brightness, 0.7));
        context.strokePath(spoke);
        context.rotate(kStepAngle);
        // Rises by about 0.034 per spoke, from 0 for the first to about 0.79 for the last.
        brightness += 0.82 / kSteps;
    }
    context.restoreState();
    m_viewInitialized = true;
}
