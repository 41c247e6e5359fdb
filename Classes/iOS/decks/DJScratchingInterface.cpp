#include "Classes/iOS/decks/DJScratchingInterface.h"

#include "Classes/iOS/decks/QBMathUtilities.h"

#include <algorithm>

const platform::ClassInfo& DJScratchingInterface::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJScratchingInterface>("DJScratchingInterface", DJTTurntableView::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(DJScratchingInterface);

namespace {

bool contains(const platform::TouchSet& touches, const platform::Ref<platform::Touch>& touch)
{
    return touch && std::find(touches.begin(), touches.end(), touch) != touches.end();
}

}  // namespace

platform::TouchSet DJScratchingInterface::touchesOnView(const platform::Event& event) const
{
    return event.touchesForView(*this);
}

void DJScratchingInterface::sendMultitouch(bool multitouch)
{
    if (const auto delegate = m_delegate.lock()) delegate->scratchingChangedMultitouch(*this, multitouch);
}

void DJScratchingInterface::touchesBegan(const platform::TouchSet& touches, platform::Event& event)
{
    const platform::TouchSet onView = touchesOnView(event);
    // Fingers recorded from a gesture whose end never came are stale.
    if (m_scratchingTouch && std::all_of(onView.begin(), onView.end(), [&](const auto& touch) { return contains(touches, touch); })) {
        m_scratchingTouch = nullptr;
        m_secondTouch = nullptr;
    }
    platform::TouchSet fresh = touches;
    if (!m_scratchingTouch && songLoadingStatus() != statusLoading && !fresh.empty()) {
        m_scratchingTouch = fresh.front();
        fresh.erase(fresh.begin());
        startScratching();
    }
    if (!m_secondTouch && !fresh.empty() && songLoadingStatus() == statusLoaded) {
        m_secondTouch = fresh.front();
        sendMultitouch(true);
    }
}

void DJScratchingInterface::startScratching()
{
    const platform::Point point = m_scratchingTouch->locationInView(this);
    if (isPointOnVinyl(point)) {
        m_scratchingStatus = scratching;
        m_lastScratchingAngle = QBMathUtilities::convertPointToAngleInDegreesRelativeToCenter(point, vinylCenter());
        if (songLoadingStatus() == statusLoaded)
            if (const auto delegate = m_delegate.lock()) delegate->scratchingBegan(*this);
    } else {
        m_scratchingStatus = notScratching;
        mouseDownAtPoint(point);
    }
}

void DJScratchingInterface::touchesMoved(const platform::TouchSet& touches, platform::Event&)
{
    if (!contains(touches, m_scratchingTouch) || songLoadingStatus() == statusLoading) return;
    const platform::Point point = m_scratchingTouch->locationInView(this);
    if (m_scratchingStatus != scratching) {
        mouseMovedAtPoint(point);
        return;
    }
    const double angle = QBMathUtilities::convertPointToAngleInDegreesRelativeToCenter(point, vinylCenter());
    double delta = angle - m_lastScratchingAngle;
    if (delta > 180.0) delta -= 360.0;
    if (delta < -180.0) delta += 360.0;
    m_lastScratchingAngle = angle;
    if (songLoadingStatus() == statusLoaded)
        if (const auto delegate = m_delegate.lock()) delegate->scratchingMovedByAngle(*this, static_cast<float>(delta));
}

void DJScratchingInterface::touchesEnded(const platform::TouchSet& touches, platform::Event& event)
{
    const platform::TouchSet onView = touchesOnView(event);
    const bool wholeGestureEnds =
        m_scratchingTouch && std::all_of(onView.begin(), onView.end(), [&](const auto& touch) { return contains(touches, touch); });
    if (wholeGestureEnds || contains(touches, m_scratchingTouch)) {
        platform::TouchSet remaining;
        for (const auto& touch : onView)
            if (!contains(touches, touch)) remaining.push_back(touch);
        if (!remaining.empty()) {
            platform::Ref<platform::Touch> chosen = remaining.front();
            if (m_secondTouch && remaining.size() >= 2)
                for (const auto& touch : remaining)
                    if (touch != m_secondTouch) {
                        chosen = touch;
                        break;
                    }
            if (chosen == m_secondTouch) {
                sendMultitouch(false);
                m_secondTouch = nullptr;
            }
            if (m_scratchingTouch) endScratching();
            m_scratchingTouch = chosen;
            startScratching();
        } else {
            if (m_scratchingTouch) endScratching();
            m_scratchingTouch = nullptr;
        }
    }
    if (m_secondTouch && (wholeGestureEnds || contains(touches, m_secondTouch))) {
        sendMultitouch(false);
        m_secondTouch = nullptr;
    }
}

void DJScratchingInterface::touchesCancelled(const platform::TouchSet& touches, platform::Event& event)
{
    touchesEnded(touches, event);
}

void DJScratchingInterface::endScratching()
{
    if (songLoadingStatus() == statusLoading) return;
    if (m_scratchingStatus == scratching) {
        if (songLoadingStatus() == statusLoaded)
            if (const auto delegate = m_delegate.lock()) delegate->scratchingEnded(*this);
        m_scratchingStatus = notScratching;
    } else {
        mouseUpAtPoint(m_scratchingTouch->locationInView(this));
    }
}

bool DJScratchingInterface::pointInside(platform::Point point, const platform::Event* event) const
{
    if (!DJTTurntableView::pointInside(point, event)) return false;
    auto& self = const_cast<DJScratchingInterface&>(*this);   // the hit tests read the deck's time
    if (self.isPointOnNeedle(point) || self.isPointOnVinyl(point)) return true;
    for (const auto& subview : subviews())
        if (!subview->isHidden() && subview->frame().contains(point)) return true;
    return false;
}

bool DJScratchingInterface::scrollWheel(platform::Point point, double steps)
{
    if (songLoadingStatus() != statusLoaded || !isPointOnVinyl(point)) return false;
    if (const auto delegate = m_delegate.lock()) delegate->scratchingJogged(*this, steps);
    return true;
}
