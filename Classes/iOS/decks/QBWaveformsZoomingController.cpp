/*
 * Cross-fades a waveform strip between an overview and a detail renderer by one factor from 0 to
 * 1. Each drawn frame gives both renderers the data provider and polls it for the hand; a change
 * starts the zoom-in at once, or a timer that later starts the zoom-out. The animation writes the
 * factor back by key through setZoomFactor, and applyZoomFactor turns it into the renderers'
 * opacity and zoom. Touches follow the same factor.
 */
#include "Classes/iOS/decks/QBWaveformsZoomingController.h"

#include "Classes/core/DJAnimation.h"
#include "Classes/core/RgbF.h"
#include "Classes/iOS/decks/QBWaveformDataProvider.h"
#include "Classes/iOS/decks/QBWaveformDetailGLOnly.h"
#include "Classes/iOS/decks/QBWaveformOverview.h"

#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Timer.h"

const platform::ClassInfo& QBWaveformsZoomingController::staticClassInfo()
{
    // The property entry is what lets the animation in startAnimationTo reach setZoomFactor
    // through the key path.
    static const auto info =
        platform::ClassInfo::describe<QBWaveformsZoomingController>("QBWaveformsZoomingController",
                                                                    QBWaveformProtocol::staticClassInfo())
            .property(kZoomFactor, &QBWaveformsZoomingController::zoomFactor, &QBWaveformsZoomingController::setZoomFactor);
    return info;
}

QBWaveformsZoomingController::QBWaveformsZoomingController(const QBWaveformStatus& status)
    : m_waveformDetail(platform::make<QBWaveformDetailGLOnly>(status)),
      m_waveformIncremental(platform::make<QBWaveformOverview>(status))
{
    m_waveformDetail->setIsHorizontal(true);
    // Applied directly, because setZoomFactor(0) would return early on the unchanged value and
    // leave the renderers without their opacity and zoom.
    m_zoomFactor = 0.0f;
    applyZoomFactor();
}

QBWaveformsZoomingController::~QBWaveformsZoomingController()
{
    stopAndCancelZoomOutTimer();
}

void QBWaveformsZoomingController::setDataProvider(platform::Ref<QBWaveformDataProvider> provider)
{
    // Only stored here; the two renderers receive it in the next drawInRect.
    m_waveformDataProvider = std::move(provider);
}

void QBWaveformsZoomingController::drawInRect(const platform::Rect& rect, float cacheSizeModifier, bool isRetina,
                                              QBEyePosition eye)
{
    // An animation keeps the controller it animates alive while it is held: a finished one is
    // let go at the next frame, or the two would keep each other for ever.
    if (m_fadingAnimation && !m_fadingAnimation->isAnimating()) m_fadingAnimation = nullptr;
    m_waveformIncremental->setDataProvider(m_waveformDataProvider);
    m_waveformDetail->setDataProvider(m_waveformDataProvider);
    // Runs every frame, but setIsHandOnVinylAnimated acts only on a change. Without a provider the
    // second branch counts as hand off, so a strip that was zoomed in takes the delayed, animated
    // way back.
    if ((m_waveformDataProvider && m_waveformDataProvider->songDuration() < 2.0f) || m_disableDetail)
        setIsHandOnVinylAnimated(false, false);
    else
        setIsHandOnVinylAnimated(m_waveformDataProvider && m_waveformDataProvider->handOnVinyl(), true);
    // At 0 only the overview draws and at 1 only the detail. In between both draw, the detail
    // second and so over the overview.
    if (m_zoomFactor < 1.0f) m_waveformIncremental->drawInRect(getOverviewRectFromRect(rect), cacheSizeModifier, isRetina, eye);
    if (m_zoomFactor > 0.0f) m_waveformDetail->drawInRect(rect, cacheSizeModifier, isRetina, eye);
}

void QBWaveformsZoomingController::willDraw(platform::DisplayLink* link)
{
    m_waveformDetail->willDraw(link);
    m_waveformIncremental->willDraw(link);
}

void QBWaveformsZoomingController::invalidateCacheAndCurrentDrawing()
{
    m_waveformDetail->invalidateCacheAndCurrentDrawing();
    m_waveformIncremental->invalidateCacheAndCurrentDrawing();
}

QBWaveformProtocol* QBWaveformsZoomingController::touchTarget() const noexcept
{
    // The ends are compared exactly: even at 0.99 there is no target, and the three touch handlers
    // then answer false.
    if (m_zoomFactor == 0.0f) return m_waveformIncremental.get();
    if (m_zoomFactor == 1.0f) return m_waveformDetail.get();
    return nullptr;
}

bool QBWaveformsZoomingController::handleMouseDownEventOnPoint(platform::Point point, const platform::Rect& bounds)
{
    QBWaveformProtocol* target = touchTarget();
    return target && target->handleMouseDownEventOnPoint(point, bounds);
}

bool QBWaveformsZoomingController::handleMouseMovedEventOnPoint(platform::Point point, const platform::Rect& bounds)
{
    QBWaveformProtocol* target = touchTarget();
    return target && target->handleMouseMovedEventOnPoint(point, bounds);
}

bool QBWaveformsZoomingController::handleMouseUpEventOnPoint(platform::Point point, const platform::Rect& bounds)
{
    QBWaveformProtocol* target = touchTarget();
    return target && target->handleMouseUpEventOnPoint(point, bounds);
}

void QBWaveformsZoomingController::setIsHandOnVinylAnimated(bool handOn, bool animated)
{
    // drawInRect repeats the same state frame after frame; without this test a held hand would
    // cancel and restart the zoom-in each time.
    if (handOn == m_isHandOnVinyl) return;
    m_isHandOnVinyl = handOn;
    if (handOn) zoomInAnimated(animated);
    else zoomOutAnimated(animated);
}

void QBWaveformsZoomingController::setZoomFactor(float zoom)
{
    if (zoom == m_zoomFactor) return;
    const platform::ChangeNotice notice(*this, kZoomFactor);
    m_zoomFactor = zoom;
    applyZoomFactor();
}

void QBWaveformsZoomingController::applyZoomFactor()
{
    // The opacities add up to 1: at 0.25 the detail gets 0.25 and the overview 0.75, while both
    // get 0.25 as their zoom factor.
    m_waveformDetail->setAlphaValue(m_zoomFactor);
    m_waveformIncremental->setAlphaValue(1.0f - m_zoomFactor);
    m_waveformDetail->setZoomFactor(m_zoomFactor);
    m_waveformIncremental->setZoomFactor(m_zoomFactor);
}

void QBWaveformsZoomingController::startAnimationTo(float target, double duration)
{
    m_fadingAnimation = DJAnimation::animationWithDuration(duration);
    // Starts from the current factor, so a reversal halfway does not jump. The duration is not
    // shortened: going from 0.5 to 1 still takes the full 0.4 s.
    m_fadingAnimation->addObject(this, platform::KeyPath(kZoomFactor.name()), m_zoomFactor, target);
    m_fadingAnimation->startAnimation();
}

void QBWaveformsZoomingController::zoomInAnimated(bool animated)
{
    // Both must go first: a pending timer would start a zoom-out later, and a running animation
    // would go on writing the factor against the new one.
    stopAndCancelZoomOutTimer();
    stopAndCancelCurrentAnimation();
    if (!animated) setZoomFactor(1.0f);
    else startAnimationTo(1.0f, kZoomInDuration);
}

void QBWaveformsZoomingController::zoomOutAnimated(bool animated)
{
    if (!animated) {
        // Cancelled before the factor is set, so that neither the timer nor an animation moves it
        // away from 0 afterwards.
        stopAndCancelZoomOutTimer();
        stopAndCancelCurrentAnimation();
        setZoomFactor(0.0f);
        return;
    }
    // A pending zoom-out keeps its earlier deadline; a running zoom-in goes on meanwhile.
    if (isZoomOutPending()) return;
    // The common modes let the delay run out even while the run loop is tracking touches.
    m_zoomOutTimer = platform::Timer::schedule(
        platform::secondsToDuration(kZoomOutDelay), platform::Repeats::no,
        platform::Timer::targeted<QBWaveformsZoomingController>(
            *this, [](QBWaveformsZoomingController& controller, platform::Timer&) { controller.startZoomingOut(); }),
        platform::RunLoopMode::common);
}

bool QBWaveformsZoomingController::isZoomOutPending() const
{
    return m_zoomOutTimer && m_zoomOutTimer->isValid();
}

void QBWaveformsZoomingController::startZoomingOut()
{
    // Clearing the timer makes isZoomOutPending false again, so a later zoomOutAnimated can
    // schedule a new one. Called directly, this skips the delay.
    stopAndCancelZoomOutTimer();
    stopAndCancelCurrentAnimation();
    startAnimationTo(0.0f, kZoomOutDuration);
}

void QBWaveformsZoomingController::stopAndCancelZoomOutTimer()
{
    if (m_zoomOutTimer) m_zoomOutTimer->invalidate();
    m_zoomOutTimer.reset();
}

void QBWaveformsZoomingController::stopAndCancelCurrentAnimation()
{
    // The reference is dropped even when the animation has already finished, which also ends its
    // hold on this controller.
    if (m_fadingAnimation && m_fadingAnimation->isAnimating()) m_fadingAnimation->stopAnimation();
    m_fadingAnimation = nullptr;
}

platform::Rect QBWaveformsZoomingController::getOverviewRectFromRect(const platform::Rect& rect)
{
    // A strip at y = 0 with height 100 gives y = 25 and height 50, leaving a quarter free above
    // and below.
    return {rect.x, rect.y + rect.height / 4.0, rect.width, rect.height / 2.0};
}

void QBWaveformsZoomingController::setMarkerImagePathForOverview(const std::optional<std::string>& name)
{
    m_waveformIncremental->setMarkerImagePath(name);
}

void QBWaveformsZoomingController::setMarkerColorForOverview(const RgbF& color)
{
    m_waveformIncremental->setMarkerColor(color);
}

void QBWaveformsZoomingController::setCuepointImagePathsForOverview(const std::optional<std::vector<std::string>>& names)
{
    m_waveformIncremental->setCuepointsImagesPaths(names);
}

void QBWaveformsZoomingController::setCuepointColorsForOverview(const std::vector<RgbF>& colors)
{
    m_waveformIncremental->setCuepointColors(colors);
}
