#pragma once
#include "Classes/iOS/decks/DJScratchingInterface.h"
#include "Classes/iOS/decks/QBScratchingGestureRecognizer.h"

#include <cstdint>
#include <functional>

class QBMidiTurntable;
class Turntable;

/// Drives one deck from a hand on its own: either from scratch callbacks of a record or a
/// recogniser, or from positions it is given (`startAtPosition`, `moveToPosition`, `end`) —
/// an angle round a centre (rotary) or a distance along a line (linear). A press at full force
/// marks the song's start cue where the deck is. Every event goes to the deck's node of the
/// application control model, as a jog wheel's does. Main thread.
class QBUIScratchingHandler final : public platform::Object,
                                    public QBScratchingGestureRecognizerDelegate,
                                    public DJScratchingInterfaceDelegate {
    QB_OBJECT(QBUIScratchingHandler)
public:
    enum ScratchingType : int { linear = 0, rotaryScratching = 1 };
    /// One reading of a finger; only its force (0 to 1) is read.
    struct TouchSample {
        std::uint32_t identifier = 0;
        std::uint32_t tapCount = 0;
        std::uint32_t phase = 0;
        double force = 0.0;
    };
    static constexpr float kDefaultAcceleration = 0.58f;

    explicit QBUIScratchingHandler(int type) : m_scratchingType(type) {}

    int scratchingType() const noexcept { return m_scratchingType; }
    void setScratchingType(int type) { m_scratchingType = type; }
    float scratchingAcceleration() const noexcept { return m_scratchingAcceleration; }
    void setScratchingAcceleration(float acceleration) { m_scratchingAcceleration = acceleration; }
    int turntableNumber() const noexcept { return m_turntableNumber; }
    void setTurntableNumber(int number) { m_turntableNumber = number; }
    /// The deck of the shared model with this handler's number; setting one takes its number.
    platform::Ref<Turntable> turntable() const;
    void setTurntable(const Turntable& turntable);
    /// The deck's node of the application control model (after `turntableCallback`).
    QBMidiTurntable* midiTurntable();

    bool isScratching() const noexcept { return m_isScratching; }
    double startPosition() const noexcept { return m_startPosition; }
    double lastPosition() const noexcept { return m_lastPosition; }
    double lastTouchForce() const noexcept { return m_lastTouchForce; }
    double lastForceTouchTriggerPosition() const noexcept { return m_lastForceTouchTriggerPosition; }

    std::function<void(QBUIScratchingHandler&)> turntableCallback;
    std::function<bool(QBUIScratchingHandler&, double position)> gestureRecognizerShouldBeginCallback;
    std::function<bool(QBUIScratchingHandler&, platform::Touch&)> gestureRecognizerShouldReceiveTouchCallback;

    // MARK: positions
    void startAtPosition(double position);
    void moveToPosition(double position);
    void moveToPositionWithTouch(double position, const TouchSample& touch);
    void end();

    // MARK: callbacks of a recogniser or a record
    void scratchingBegan(QBScratchingGestureRecognizer&) override { began(); }
    void scratchingMovedByAngle(QBScratchingGestureRecognizer&, float amount) override { moved(amount); }
    void scratchingEnded(QBScratchingGestureRecognizer&) override { ended(); }
    void scratchingChangedMultitouch(QBScratchingGestureRecognizer&, bool multitouch) override { changedMultitouch(multitouch); }
    void scratchingBegan(DJScratchingInterface&) override { began(); }
    void scratchingMovedByAngle(DJScratchingInterface&, float amount) override { moved(amount); }
    void scratchingEnded(DJScratchingInterface&) override { ended(); }
    void scratchingChangedMultitouch(DJScratchingInterface&, bool multitouch) override { changedMultitouch(multitouch); }

    bool gestureRecognizerShouldBeginAtPosition(platform::GestureRecognizer& recognizer, double position);
    bool gestureRecognizerShouldReceiveTouch(platform::GestureRecognizer& recognizer, platform::Touch& touch) override;

private:
    void began();
    void moved(float amount);
    void ended();
    void changedMultitouch(bool multitouch);
    void sendMode(bool down);

    int m_scratchingType;
    float m_scratchingAcceleration = kDefaultAcceleration;
    int m_turntableNumber = 1;
    bool m_isScratching = false;
    double m_startPosition = 0.0;
    double m_lastPosition = 0.0;
    double m_lastTouchForce = 0.0;
    double m_lastForceTouchTriggerPosition = 0.0;
};
