/*
 * Converts sideways touch travel into a playback position of the shared player. The platform's
 * touch callbacks go through placeOf, which reduces them to a point and a right edge, and on to
 * the overloads that do the arithmetic. The touch-down fixes the scale in _scrubDistance, and an
 * accepted move multiplies its travel by the seconds per point. Targets read the results back from
 * the recogniser, so the fields are set before setState.
 */
#include "Pellucor/screens/VQTScrubbingGestureRecognizer.h"

#include "Pellucor/screens/VQMediaAudioPlayer.h"

#include "Platform/UI/View.h"

#include <cmath>

const platform::ClassInfo& VQTScrubbingGestureRecognizer::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VQTScrubbingGestureRecognizer>("VQTScrubbingGestureRecognizer",
                                                                                           platform::GestureRecognizer::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(VQTScrubbingGestureRecognizer);

VQTScrubbingGestureRecognizer::VQTScrubbingGestureRecognizer()
{
    setCancelsTouchesInView(false);
}

VQTScrubbingGestureRecognizer::VQTScrubbingGestureRecognizer(Callback callback) : VQTScrubbingGestureRecognizer()
{
    // An empty callback adds no target, since calling an empty std::function throws.
    if (callback)
        addTarget(*this, [callback = std::move(callback)](platform::Object&, platform::GestureRecognizer& sender) {
            callback(static_cast<VQTScrubbingGestureRecognizer&>(sender));
        });
}

void VQTScrubbingGestureRecognizer::touchesBegan(platform::Point location, double rightEdge)
{
    _lastLocation = _startLocation = location;
    _scrubDistance = (rightEdge - kEdgeMargin) - location.x;
    // The distance is a divisor in touchesMoved, so it must not stay zero.
    if (_scrubDistance == 0.0) _scrubDistance = 1.0;
    _actionCode = 0;
    setState(State::began);
}

void VQTScrubbingGestureRecognizer::touchesMoved(platform::Point location, double rightEdge)
{
    // Measured from the last accepted point, not the last event, so a slow slide adds up until it
    // passes 5 points.
    if (std::fabs(location.x - _lastLocation.x) <= kDeadZone) {
        _actionCode = 0;
        return;
    }
    // Down at x 100 with the edge at 330, the distance is 200; a move to 150 leaves 150 to go, so
    // 50 points are travelled, and a 100-second duration gives 25 seconds.
    const double travelled = _scrubDistance - ((rightEdge - kEdgeMargin) - location.x);
    const platform::Ref<VQMediaAudioPlayer> player = VQMediaAudioPlayer::sharedPlayer();
    const double secondsPerPoint = (player ? player->duration() : 0.0) / _scrubDistance;
    _actionCode = 1;
    _scrubTime = std::floor(travelled * secondsPerPoint);
    _lastLocation = location;
    setState(State::changed);
}

void VQTScrubbingGestureRecognizer::touchesEnded()
{
    _actionCode = 0;
    setState(State::ended);
}

std::pair<platform::Point, double> VQTScrubbingGestureRecognizer::placeOf(const platform::TouchSet& touches) const
{
    const platform::Ref<platform::View> watched = view();
    // Any one of the touches; in the watched view's coordinates.
    const platform::Point location = touches.empty() ? platform::Point{} : touches.front()->locationInView(watched.get());
    return {location, watched ? watched->bounds().maxX() : 0.0};
}

void VQTScrubbingGestureRecognizer::touchesBegan(const platform::TouchSet& touches, platform::Event&)
{
    const auto [location, rightEdge] = placeOf(touches);
    touchesBegan(location, rightEdge);
}

void VQTScrubbingGestureRecognizer::touchesMoved(const platform::TouchSet& touches, platform::Event&)
{
    const auto [location, rightEdge] = placeOf(touches);
    touchesMoved(location, rightEdge);
}

void VQTScrubbingGestureRecognizer::touchesEnded(const platform::TouchSet&, platform::Event&) { touchesEnded(); }

void VQTScrubbingGestureRecognizer::reset()
{
    _actionCode = 0;
}
