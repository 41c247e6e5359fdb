/*
 * Turns hand movement into scratch events for one deck's node in the application control model.
 * Positions come as a start, moves and an end, with moves ignored outside that span; scratch
 * callbacks take a second path that neither sets nor checks the scratching flag. Both paths
 * bracket their wheel moves with a mode event down and up, and look the node up afresh for each
 * event, so a changed deck number takes effect at once. Without a node the event is dropped.
 */
#include "Classes/iOS/decks/QBUIScratchingHandler.h"

#include "Classes/decks/QBScratchingEvent.h"
#include "Classes/decks/Turntable.h"
#include "Classes/iOS/decks/DJTHapticFeedbackController.h"
#include "Classes/midi/QBMidiModel.h"
#include "Classes/midi/QBMidiTurntable.h"
#include "Classes/model/DJModel.h"

#include <cmath>

const platform::ClassInfo& QBUIScratchingHandler::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<QBUIScratchingHandler>("QBUIScratchingHandler", platform::Object::staticClassInfo());
    return info;
}

namespace {

/// Control steps a degree of a rotary hand, and a linear hand's (or a callback's) factor.
constexpr double kRotaryStepsPerDegree = 0.4;
constexpr double kLinearFactor = 0.3;

}  // namespace

platform::Ref<Turntable> QBUIScratchingHandler::turntable() const
{
    return DJModel::sharedDJModel().turntableNumber(m_turntableNumber);
}

void QBUIScratchingHandler::setTurntable(const Turntable& turntable)
{
    m_turntableNumber = turntable.turntableNumber();
}

QBMidiTurntable* QBUIScratchingHandler::midiTurntable()
{
    // Runs before the number is read, so the callback can still choose the deck through the
    // handler it is given.
    if (turntableCallback) turntableCallback(*this);
    return QBMidiModel::applicationMidiModel().midiTurntableNumber(m_turntableNumber);
}

void QBUIScratchingHandler::sendMode(bool down)
{
    QBScratchingEvent event = QBScratchingEvent::event();
    event.midiValue = down ? 127.0 : 0.0;
    event.rotaryAcceleration = m_scratchingAcceleration;
    if (QBMidiTurntable* node = midiTurntable()) node->setScratchingMode(event);
}

void QBUIScratchingHandler::startAtPosition(double position)
{
    m_startPosition = m_lastPosition = position;
    m_isScratching = true;
    sendMode(true);
}

void QBUIScratchingHandler::moveToPosition(double position)
{
    moveToPositionWithTouch(position, {});
}

void QBUIScratchingHandler::moveToPositionWithTouch(double position, const TouchSample& touch)
{
    if (!m_isScratching) return;
    QBScratchingEvent event = QBScratchingEvent::event();
    event.rotaryAcceleration = m_scratchingAcceleration;
    if (m_scratchingType == rotaryScratching) {
        float delta = static_cast<float>(position - m_lastPosition);
        // Takes the short way round where the angle wraps: from 350 to 10 the raw -340 becomes 20,
        // which is 8 steps at 0.4 a degree.
        if (delta > 180.0f) delta -= 360.0f;
        if (delta < -180.0f) delta += 360.0f;
        m_lastPosition = position;
        event.midiValue = delta * kRotaryStepsPerDegree;
    } else if (m_scratchingType == linear) {
        // Measured from the gesture's start, not from the last move: start 100 and position 90
        // give 3.
        event.position = (m_startPosition - position) * kLinearFactor;
    }
    // Looked up once a move and reused for the cue below, so `turntableCallback` runs only once.
    QBMidiTurntable* node = midiTurntable();
    if (node) node->setScratchingWheelMove(event);
    // A press at full force marks the song's start where the deck is, once a press.
    if (touch.force == 1.0 && m_lastTouchForce < 1.0 && std::abs(position - m_lastForceTouchTriggerPosition) > 1.0) {
        // Remembered so that another full press within 1.0 of this position does nothing.
        m_lastForceTouchTriggerPosition = position;
        DJTHapticFeedbackController::sharedInstance().triggerForceTouchFeedback();
        // A press and release of the start cue's button, not moved to an onset.
        if (const auto deck = turntable(); node && deck) node->setCuePointPosition(0, deck->currentAudioTime());
    }
    // Holding at full force therefore does not fire again, while a move without a touch sample
    // stores 0 and rearms the press.
    m_lastTouchForce = touch.force;
}

void QBUIScratchingHandler::end()
{
    m_isScratching = false;
    sendMode(false);
}

void QBUIScratchingHandler::began()
{
    sendMode(true);
}

void QBUIScratchingHandler::moved(float amount)
{
    QBScratchingEvent event = QBScratchingEvent::event();
    event.midiValue = amount * kLinearFactor;
    event.rotaryAcceleration = m_scratchingAcceleration;
    if (QBMidiTurntable* node = midiTurntable()) node->setScratchingWheelMove(event);
}

void QBUIScratchingHandler::ended()
{
    sendMode(false);
}

void QBUIScratchingHandler::changedMultitouch(bool multitouch)
{
    QBMidiModel::applicationMidiModel().triggerAction("application.modifier", multitouch);
}

bool QBUIScratchingHandler::gestureRecognizerShouldBeginAtPosition(platform::GestureRecognizer&, double position)
{
    return gestureRecognizerShouldBeginCallback ? gestureRecognizerShouldBeginCallback(*this, position) : true;
}

bool QBUIScratchingHandler::gestureRecognizerShouldReceiveTouch(platform::GestureRecognizer&, platform::Touch& touch)
{
    return gestureRecognizerShouldReceiveTouchCallback ? gestureRecognizerShouldReceiveTouchCallback(*this, touch) : true;
}
