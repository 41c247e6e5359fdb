#pragma once
#include "Classes/QBFilePlayer/QBRateDelegate.h"
#include "Classes/decks/QBScratchingEvent.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Ref.h"
#include "Platform/Foundation/Value.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

namespace platform {
class Timer;
}
class ScratchableElement;

/// Posted when the engine's render format changes; user info "sampleRate" (Hz). The engine
/// keeps one format and does not post it; the controllers follow it should one ever come.
inline constexpr const char* QBAudioRenderFormatChanged = "QBAudioRenderFormatChanged";

/// The base of the scratching controllers: turns a deck's scratch events (a hand's positions,
/// arriving irregularly on the main thread) into the rate the deck's resampler asks for once
/// per render cycle, turns jog movements of a playing deck into a short pitch bend, and
/// detects the end of a jog scratch and of a free spin. A subclass supplies the algorithm
/// that follows the hand.
///
/// States (`scratchingStatus`): 0 idle; 1 hand down, no movement yet; 2 scratching; 3
/// released, ramping back to the deck's speed; 4 hand down again during such a ramp; 5
/// spinning freely after a release.
///
/// One per deck node of each control model, made with the deck's adapter. Events, starts and
/// releases on the main thread; the rate on the render thread (or the key-lock worker). Every
/// field both threads use is an atomic; times are seconds on one monotonic clock; the
/// pitch-bend events cross in a fixed ring the render thread only reads and trims.
class QBScratchingController : public platform::Object, public QBRateDelegate {
    QB_OBJECT(QBScratchingController)
public:
    enum Status : std::int32_t { idle = 0, handDown = 1, scratching = 2, ramping = 3, handDownWhileRamping = 4, spinning = 5 };

    /// Seconds after the last jog event at which a scratch without a release ends by itself.
    static constexpr double kAutodetectEndDelay = 0.1;
    /// The end-detection timer's period, seconds.
    static constexpr double kAutodetectTimerInterval = 0.05;
    /// Pitch-bend events older than this leave the bend, seconds.
    static constexpr double kPitchBendWindow = 0.08;
    /// The largest render cycle the update rate counts, frames.
    static constexpr std::uint32_t kLongestCycleFrames = 256;
    static constexpr std::uint32_t kStandardCycleFrames = 128;
    /// Pitch-bend events the ring holds.
    static constexpr std::size_t kPitchBendCapacity = 64;

    /// Where the controller reads the time; tests install their own.
    using ClockFunction = double (*)() noexcept;

    /// A controller of `element` (an object answering ScratchableElement), with the control
    /// model's options "autodetectSpinning" (default true) and "spinningTimeout" (default
    /// 0.2 s). Main thread.
    QBScratchingController(platform::Ref<platform::Object> element, const platform::ValueDictionary& userInfo);
    ~QBScratchingController() override;

    ScratchableElement& scratchingObject() const noexcept { return *m_element; }
    /// Replaces the clock (monotonic seconds). Before any event; main thread.
    void setClock(ClockFunction clock) noexcept { m_clock = clock; }
    double now() const noexcept { return m_clock(); }

    // Main thread --------------------------------------------------------------------------------
    /// Hand down, with a release to follow (touch).
    void startScratching() { startScratchingWithAutodetectingEnd(false); }
    /// Hand down; with `autodetectEnd` the scratch ends by itself 0.1 s after its last event.
    void startScratchingWithAutodetectingEnd(bool autodetectEnd);
    /// A jog or touch movement.
    void newScratchingEvent(QBScratchingEvent event);
    /// Hand lifted. Also on the render thread when an auto-detected end is due.
    void endScratching() noexcept;
    /// A jog movement on a playing deck: a short bend of its rate.
    void newPitchBendEvent(QBScratchingEvent event);
    /// Back to idle at once. Any thread.
    virtual void instantStop() noexcept { setScratchingStatus(idle); }

    // Any thread ---------------------------------------------------------------------------------
    std::int32_t scratchingStatus() const noexcept { return m_scratchingStatus.load(std::memory_order_acquire); }
    void setScratchingStatus(std::int32_t status) noexcept { m_scratchingStatus.store(status, std::memory_order_release); }
    bool isScratching() const noexcept override;
    bool isSpinning() const noexcept { return scratchingStatus() == spinning || isScratching(); }
    bool autodetectSpinning() const noexcept { return m_autodetectSpinning.load(std::memory_order_acquire); }
    void setAutodetectSpinning(bool spinning) noexcept { m_autodetectSpinning.store(spinning, std::memory_order_release); }
    float spinningTimeout() const noexcept { return m_spinningTimeout.load(std::memory_order_acquire); }
    void setSpinningTimeout(float seconds) noexcept { m_spinningTimeout.store(seconds, std::memory_order_release); }
    bool autodetectEndOfScratching() const noexcept { return m_autodetectEndOfScratching.load(std::memory_order_acquire); }
    bool isStandardBufferSizeInUse() const noexcept { return m_isStandardBufferSizeInUse.load(std::memory_order_acquire); }
    /// Render cycles per second (sample rate ÷ frames per cycle, at most 256 frames).
    float scratchingUpdateFreq() const noexcept { return m_scratchingUpdateFreq.load(std::memory_order_acquire); }
    float audioSampleRate() const noexcept { return m_audioSampleRate.load(std::memory_order_acquire); }
    /// The bend added to the deck's rate.
    float pitchBendLastDelta() const noexcept { return m_pitchBendLastDelta.load(std::memory_order_acquire); }

    // QBRateDelegate (render thread) -------------------------------------------------------------
    QB_REALTIME float rateForRenderCycleAtCurrentTimeBufferSize(float rate, float currentTime,
                                                               std::uint32_t bufferSize) noexcept override;
    bool scratchAnimationMode() const noexcept override;
    float masterSpeed() const noexcept override;
    float currentAbsoluteAudioTime() const noexcept override { return m_lastHeardTime.load(std::memory_order_acquire); }
    bool preservesPitch() const noexcept override;

    /// The render format's notification: a positive "sampleRate" becomes the rate. Main thread.
    void renderFormatChanged(const platform::ValueDictionary& userInfo);

protected:
    // Steps a subclass provides; the base does nothing or answers 0.
    virtual void startWithScratchingEvent(const QBScratchingEvent&) {}
    virtual void updateScratchingAlgorithmWithEvent(const QBScratchingEvent&) {}
    /// The rate for a cycle at heard position `time`, ramping towards `endingSpeed`. Render thread.
    virtual float updateScratchingAtTimeForEndingSpeed(double, float) noexcept { return 0.0f; }
    virtual bool shouldRamp() const noexcept { return true; }
    virtual void rampOut() noexcept { setScratchingStatus(ramping); }
    /// The end of a scratch without a ramp, or of a ramp: a free spin or idle.
    virtual void scratchingFinished() noexcept;
    virtual double startPositionForStartingNewScratching() { return 0.0; }
    virtual double startPositionForStartingNewScratchWhileRamping() { return startPositionForStartingNewScratching(); }
    /// The update rate changed (render thread).
    virtual void updateFrequencyChanged() noexcept {}

private:
    struct PitchBend {
        double timeStamp = 0.0;
        double position = 0.0;
    };
    void onAutodetectingEndTimer();
    void stopEndDetectionTimer();
    /// Lifts the hand and leaves slip mode. Main thread.
    void liftHand();
    QB_REALTIME void updatePitchBend(double now) noexcept;

    platform::Ref<platform::Object> m_scratchingObject;
    ScratchableElement* m_element;
    ClockFunction m_clock = &QBRateDelegate::monotonicTime;
    double m_controllerStartPosition = 0.0;   // main thread
    std::atomic<double> m_timeOfLastMouseEventReceived{0.0};
    std::atomic<std::int32_t> m_scratchingStatus{idle};
    std::atomic<bool> m_autodetectEndOfScratching{false};
    std::atomic<bool> m_autodetectSpinning{true};
    std::atomic<float> m_spinningTimeout{0.2f};
    std::atomic<bool> m_isStandardBufferSizeInUse{true};
    std::atomic<float> m_scratchingUpdateFreq;
    std::atomic<float> m_audioSampleRate;
    std::atomic<float> m_lastHeardTime{0.0f};
    // Pitch bends: the main thread appends at the tail, the render thread trims the head.
    std::array<PitchBend, kPitchBendCapacity> m_pitchBendEvents{};
    std::atomic<std::uint64_t> m_pitchBendHead{0};
    std::atomic<std::uint64_t> m_pitchBendTail{0};
    std::atomic<float> m_pitchBendLastDelta{0.0f};
    std::shared_ptr<platform::Timer> m_autodetectingEndTimer;   // main thread
    std::atomic<bool> m_shouldEndAutodetectedScratching{false};
    platform::NotificationCenter::Token m_renderFormatObservation;
};
