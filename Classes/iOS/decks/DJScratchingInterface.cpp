/*
 * Turns touches on the turntable into scratching or needle dragging. One finger is the scratching
 * touch, and where it lands decides its role until it ends: on the record, its changes of angle go
 * to the delegate; elsewhere its points go to the mouse handlers of the base view. Another finger
 * is only reported as multitouch, and may take over when the first one lifts. The song loading
 * status gates all this: nothing starts or moves while a song loads, and the delegate hears of
 * scratching only when one is loaded.
 */
#include "Classes/iOS/decks/DJScratchingInterface.h"

#include "Classes/iOS/decks/QBMathUtilities.h"
#include "Classes/iOS/decks/QBScratchingTouches.h"

const platform::ClassInfo& DJScratchingInterface::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJScratchingInterface>("DJScratchingInterface", DJTTurntableView::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(DJScratchingInterface);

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
    if (QBScratchingTouches::endAll(onView, touches, m_scratchingTouch)) {
        m_scratchingTouch = nullptr;
        m_secondTouch = nullptr;
    }
    // A working copy from which the scratching finger is removed. Two fingers landing together on
    // a loaded deck thus take both roles: the first scratches, the next becomes the second touch.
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
        // The landing angle is the reference for the first move, so touching the record doesn't
        // turn it.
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
    // Moves of other fingers are ignored; only the scratching touch turns the record or drags the
    // needle.
    if (!QBScratchingTouches::contains(touches, m_scratchingTouch) || songLoadingStatus() == statusLoading) return;
    const platform::Point point = m_scratchingTouch->locationInView(this);
    if (m_scratchingStatus != scratching) {
        mouseMovedAtPoint(point);
        return;
    }
    const double angle = QBMathUtilities::convertPointToAngleInDegreesRelativeToCenter(point, vinylCenter());
    double delta = angle - m_lastScratchingAngle;
    // Takes the short way round where the angle wraps: from 350 to 10 degrees the difference is
    // -340, which becomes 20, and from 10 to 350 it is 340, which becomes -20.
    if (delta > 180.0) delta -= 360.0;
    if (delta < -180.0) delta += 360.0;
    // Stored even when no song is loaded, so the next reported delta covers one move only.
    m_lastScratchingAngle = angle;
    if (songLoadingStatus() == statusLoaded)
        if (const auto delegate = m_delegate.lock()) delegate->scratchingMovedByAngle(*this, static_cast<float>(delta));
}

void DJScratchingInterface::touchesEnded(const platform::TouchSet& touches, platform::Event& event)
{
    const platform::TouchSet onView = touchesOnView(event);
    const bool wholeGestureEnds = QBScratchingTouches::endAll(onView, touches, m_scratchingTouch);
    if (wholeGestureEnds || QBScratchingTouches::contains(touches, m_scratchingTouch)) {
        const platform::TouchSet remaining = QBScratchingTouches::remaining(onView, touches);
        if (!remaining.empty()) {
            const platform::Ref<platform::Touch> chosen = QBScratchingTouches::successor(remaining, m_secondTouch);
            // The second finger is promoted to scratching, so the modifier ends first. Clearing it
            // here also keeps the check at the end from sending false twice.
            if (chosen == m_secondTouch) {
                sendMultitouch(false);
                m_secondTouch = nullptr;
            }
            // The old touch must still be set here, because endScratching reads its location for
            // the needle's mouse-up. Only then does the successor start, with a fresh reference
            // angle, so the record doesn't jump to the new finger.
            if (m_scratchingTouch) endScratching();
            m_scratchingTouch = chosen;
            startScratching();
        } else {
            if (m_scratchingTouch) endScratching();
            m_scratchingTouch = nullptr;
        }
    }
    // Covers the second finger lifting while the first stays, and the end of the whole gesture.
    if (m_secondTouch && (wholeGestureEnds || QBScratchingTouches::contains(touches, m_secondTouch))) {
        sendMultitouch(false);
        m_secondTouch = nullptr;
    }
}

void DJScratchingInterface::touchesCancelled(const platform::TouchSet& touches, platform::Event& event)
{
    // A cancelled touch ends like a lifted one, so the delegate isn't left in a scratch.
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
    // Hidden subviews don't count. Frames are in this view's coordinates, as the point is, so no
    // conversion is needed.
    for (const auto& subview : subviews())
        if (!subview->isHidden() && subview->frame().contains(point)) return true;
    return false;
}

bool DJScratchingInterface::scrollWheel(platform::Point point, double steps)
{
    if (songLoadingStatus() != statusLoaded || !isPointOnVinyl(point)) return false;
    // The wheel counts as handled even when the delegate is gone.
    if (const auto delegate = m_delegate.lock()) delegate->scratchingJogged(*this, steps);
    return true;
}
