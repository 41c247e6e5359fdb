#include "Pellucor/screens/VQTScrubbingGestureRecognizer.h"

#include "Pellucor/screens/VQMediaAudioPlayer.h"

#include <cmath>

const platform::ClassInfo& VQTScrubbingGestureRecognizer::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<VQTScrubbingGestureRecognizer>("VQTScrubbingGestureRecognizer", platform::Object::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(VQTScrubbingGestureRecognizer);

void VQTScrubbingGestureRecognizer::setState(State state)
{
    _state = state;
    if (_action) {
        const Action action = _action;
        action(*this);
    }
}

void VQTScrubbingGestureRecognizer::touchesBegan(platform::Point location, double rightEdge)
{
    _lastLocation = _startLocation = location;
    _scrubDistance = (rightEdge - kEdgeMargin) - location.x;
    if (_scrubDistance == 0.0) _scrubDistance = 1.0;
    _actionCode = 0;
    setState(State::began);
}

void VQTScrubbingGestureRecognizer::touchesMoved(platform::Point location, double rightEdge)
{
    if (std::fabs(location.x - _lastLocation.x) <= kDeadZone) {
        _actionCode = 0;
        return;
    }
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
