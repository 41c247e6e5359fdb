/*
 * Follows one finger on a view and reports its movement to a delegate as signed amounts of
 * scratching. The first finger down becomes the scratching touch and another is kept as the
 * second, which can take over when the first lifts. Scratching starts only if the finger is on the
 * vinyl, and m_scratchingStatus is 1 from then until it ends; moves outside that span are dropped.
 * Each move may first change the direction, which then decides whether the amount comes from a
 * straight distance or from an angle around the centre.
 */
#include "Classes/iOS/decks/QBScratchingGestureRecognizer.h"

#include "Classes/iOS/decks/QBMathUtilities.h"
#include "Classes/iOS/decks/QBScratchingTouches.h"
#include "Platform/UI/View.h"
#include "Platform/UI/Window.h"

#include <cmath>

const platform::ClassInfo& QBScratchingGestureRecognizer::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<QBScratchingGestureRecognizer>("QBScratchingGestureRecognizer", platform::GestureRecognizer::staticClassInfo());
    return info;
}

namespace {

double wrapped(double degrees)
{
    // A step across the 0/360 seam would look like nearly a full turn: from 359 to 1 the
    // difference is -358, which becomes 2. One correction suffices for the difference of two
    // angles within 0 to 360.
    if (degrees > 180.0) degrees -= 360.0;
    if (degrees < -180.0) degrees += 360.0;
    return degrees;
}

}  // namespace

platform::Point QBScratchingGestureRecognizer::normalizePoint(platform::Point point) const
{
    const auto view = this->view();
    const auto window = view ? view->window() : nullptr;
    // Without a window, or with an empty one, the point comes back in view units, not as fractions
    // of the window.
    if (!window) return point;
    const platform::Point inWindow = view->convertPointToView(point, nullptr);
    const platform::Rect area = window->bounds();
    if (!(area.width > 0.0) || !(area.height > 0.0)) return point;
    return {inWindow.x / area.width, inWindow.y / area.height};
}

platform::Point QBScratchingGestureRecognizer::centerPoint()
{
    // (0, 0) stands for a centre not worked out yet; once another value is stored, later calls
    // return it unchanged.
    if (m_centerPoint.x == 0.0 && m_centerPoint.y == 0.0)
        if (const auto view = this->view()) m_centerPoint = normalizePoint({view->bounds().midX(), view->bounds().midY()});
    return m_centerPoint;
}

void QBScratchingGestureRecognizer::determineScratchingDirection(platform::Point point, platform::Point previous)
{
    const double dx = std::abs(previous.x - point.x), dy = std::abs(previous.y - point.y);
    // Small steps keep the direction already in force, so jitter does not switch it.
    if (dx <= kDirectionThreshold && dy <= kDirectionThreshold) return;
    // One axis must move at least twice as far as the other: 3 across and 6 down is vertical,
    // while 4 and 5 change nothing. Testing dx for 0 first avoids the division.
    if (dx == 0.0 || dy / dx >= 2.0) m_scratchingDirection = vertical;
    else if (dy == 0.0 || dx / dy >= 2.0) m_scratchingDirection = horizontal;
}

void QBScratchingGestureRecognizer::sendMultitouch(bool multitouch)
{
    if (const auto delegate = m_delegate.lock()) delegate->scratchingChangedMultitouch(*this, multitouch);
}

void QBScratchingGestureRecognizer::startScratching()
{
    // m_scratchingTouch must be set before the call. Off the vinyl, the status stays as it is and
    // the delegate hears nothing.
    if (!isPointOnVinyl(m_scratchingTouch->locationInView(view().get()))) return;
    m_scratchingStatus = 1;
    if (const auto delegate = m_delegate.lock()) delegate->scratchingBegan(*this);
}

void QBScratchingGestureRecognizer::endScratching()
{
    // Keeps ends paired with begins: a finger that never started on the vinyl sends no end.
    if (m_scratchingStatus != 1) return;
    m_scratchingStatus = 0;
    if (const auto delegate = m_delegate.lock()) delegate->scratchingEnded(*this);
}

void QBScratchingGestureRecognizer::touchesBegan(const platform::TouchSet& touches, platform::Event&)
{
    // Fingers recorded from a gesture whose end never came are stale.
    const platform::TouchSet& onView = this->touches();
    if (QBScratchingTouches::endAll(onView, touches, m_scratchingTouch)) {
        m_scratchingTouch = nullptr;
        m_secondTouch = nullptr;
    }
    // A copy, so that the finger taken as the scratching touch can be removed and not be taken as
    // the second one too.
    platform::TouchSet fresh = touches;
    if (!m_scratchingTouch && !fresh.empty()) {
        setState(platform::GestureRecognizerState::began);
        if (state() != platform::GestureRecognizerState::began) return;   // its delegate said no
        m_scratchingTouch = fresh.front();
        fresh.erase(fresh.begin());
        startScratching();
    }
    // Further fingers are not recorded while a second one is held.
    if (!m_secondTouch && !fresh.empty()) {
        m_secondTouch = fresh.front();
        sendMultitouch(true);
    }
}

void QBScratchingGestureRecognizer::touchesMoved(const platform::TouchSet& touches, platform::Event&)
{
    if (!QBScratchingTouches::contains(touches, m_scratchingTouch) || m_scratchingStatus != 1) return;
    const auto view = this->view();
    const platform::Point p = m_scratchingTouch->locationInView(view.get());
    const platform::Point q = m_scratchingTouch->previousLocationInView(view.get());
    determineScratchingDirection(p, q);
    double amount = 0.0;
    switch (m_scratchingDirection) {
    // Half a degree per unit of travel, positive when the coordinate falls: from y = 100 to 90
    // gives 5.
    case vertical: amount = (q.y - p.y) * 0.5; break;
    case horizontal: amount = (q.x - p.x) * 0.5; break;
    case rotary: {
        const platform::Point centre = centerPoint();
        // Both positions go through the same conversion as the centre, so that the angles are
        // measured in one coordinate space.
        amount = wrapped(QBMathUtilities::convertPointToAngleInDegreesRelativeToCenter(normalizePoint(p), centre) -
                         QBMathUtilities::convertPointToAngleInDegreesRelativeToCenter(normalizePoint(q), centre));
        break;
    }
    default: return;
    }
    if (amount == 0.0) return;
    setState(platform::GestureRecognizerState::changed);
    if (const auto delegate = m_delegate.lock()) delegate->scratchingMovedByAngle(*this, static_cast<float>(amount));
}

void QBScratchingGestureRecognizer::touchesEnded(const platform::TouchSet& touches, platform::Event&)
{
    const platform::TouchSet& onView = this->touches();
    const bool wholeGestureEnds = QBScratchingTouches::endAll(onView, touches, m_scratchingTouch);
    if (wholeGestureEnds || QBScratchingTouches::contains(touches, m_scratchingTouch)) {
        const platform::TouchSet remaining = QBScratchingTouches::remaining(onView, touches);
        if (!remaining.empty()) {
            const platform::Ref<platform::Touch> chosen = QBScratchingTouches::successor(remaining, m_secondTouch);
            // When the second finger takes over, its slot is emptied and the delegate told before
            // scratching restarts, so one finger never fills both roles.
            if (chosen == m_secondTouch) {
                sendMultitouch(false);
                m_secondTouch = nullptr;
            }
            // The old finger's scratch is closed before the new one is tested; if the new finger
            // is off the vinyl, the status stays 0 and its moves are ignored.
            endScratching();
            m_scratchingTouch = chosen;
            startScratching();
        } else {
            setState(platform::GestureRecognizerState::ended);
            endScratching();
            m_scratchingTouch = nullptr;
        }
    }
    // A second finger promoted above is already null here, so the end of multitouch is not sent
    // twice.
    if (m_secondTouch && (wholeGestureEnds || QBScratchingTouches::contains(touches, m_secondTouch))) {
        sendMultitouch(false);
        m_secondTouch = nullptr;
    }
}

void QBScratchingGestureRecognizer::touchesCancelled(const platform::TouchSet& touches, platform::Event& event)
{
    touchesEnded(touches, event);
}

void QBScratchingGestureRecognizer::reset()
{
    // Moves may have switched the direction, so the next gesture starts again from the stored one.
    // No delegate call is made here.
    m_scratchingDirection = m_directionAtReset;
    m_scratchingTouch = nullptr;
    m_secondTouch = nullptr;
    m_scratchingStatus = 0;
}
