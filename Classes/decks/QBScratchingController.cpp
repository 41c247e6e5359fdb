/*
 * Turns hand and jog events from the main thread into the rate a deck plays at in each render
 * cycle. The main thread shifts event positions onto the track and hands them to a subclass's
 * algorithm; the render thread returns that algorithm's rate during a scratch and the deck's rate
 * plus a pitch bend otherwise. The two sides meet in the atomic status and a ring of bend events.
 * An end detected on the render thread leaves the element's hand and slip state to a main-thread
 * timer.
 */
#include "Classes/decks/QBScratchingController.h"

#include "Classes/decks/ScratchableElement.h"
#include "Platform/Audio/StreamFormat.h"
#include "Platform/Foundation/Assert.h"
#include "Platform/Foundation/Timer.h"

#include <algorithm>
#include <cmath>

namespace {

platform::Value option(const platform::ValueDictionary& userInfo, const char* key)
{
    const auto found = userInfo.find(key);
    return found != userInfo.end() ? found->second : platform::Value();
}

// The pitch bend's part beyond this counts three times.
constexpr double kPitchBendKnee = 0.025;

}  // namespace

const platform::ClassInfo& QBScratchingController::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<QBScratchingController>("QBScratchingController", platform::Object::staticClassInfo());
    return info;
}

// m_scratchingObject is declared before m_element, so the cast reads the reference after it has
// been moved in; swapping the two fields would break this.
QBScratchingController::QBScratchingController(platform::Ref<platform::Object> element,
                                               const platform::ValueDictionary& userInfo)
    : m_scratchingObject(std::move(element)),
      m_element(dynamic_cast<ScratchableElement*>(m_scratchingObject.get())),
      m_scratchingUpdateFreq(float(platform::StreamFormat::kRenderSampleRate / kStandardCycleFrames)),
      m_audioSampleRate(float(platform::StreamFormat::kRenderSampleRate))
{
    QB_ASSERT(m_element);
    if (const platform::Value spin = option(userInfo, "autodetectSpinning"); !spin.isNone())
        setAutodetectSpinning(spin.toBool());
    if (const platform::Value timeout = option(userInfo, "spinningTimeout"); !timeout.isNone())
        setSpinningTimeout(timeout.toFloat());
    // The observer holds only a weak reference, so the registration doesn't keep the controller
    // alive, and a notification arriving after its end does nothing.
    const platform::Weak<QBScratchingController> self(this);
    m_renderFormatObservation = platform::NotificationCenter::defaultCenter().addObserver(
        QBAudioRenderFormatChanged, nullptr, [self](const platform::Notification& notification) {
            if (const auto strong = self.lock()) strong->renderFormatChanged(notification.userInfo);
        });
}

QBScratchingController::~QBScratchingController() { stopEndDetectionTimer(); }

void QBScratchingController::renderFormatChanged(const platform::ValueDictionary& userInfo)
{
    const float rate = option(userInfo, "sampleRate").toFloat();
    if (rate > 0.0f) m_audioSampleRate.store(rate, std::memory_order_release);
}

bool QBScratchingController::isScratching() const noexcept
{
    // The status is read once so that both comparisons judge the same value. The range relies on
    // the enum's order: 1 to 4 count, ramping included, while spinning (5) doesn't.
    const std::int32_t status = scratchingStatus();
    return status >= handDown && status <= handDownWhileRamping;
}

bool QBScratchingController::scratchAnimationMode() const noexcept { return m_element->scratchAnimationMode(); }

float QBScratchingController::masterSpeed() const noexcept { return m_element->masterSpeed(); }

bool QBScratchingController::preservesPitch() const noexcept { return m_element->preservesPitch(); }

// Main thread --------------------------------------------------------------------------------------

void QBScratchingController::stopEndDetectionTimer()
{
    if (m_autodetectingEndTimer) m_autodetectingEndTimer->invalidate();
    m_autodetectingEndTimer.reset();
}

void QBScratchingController::startScratchingWithAutodetectingEnd(bool autodetectEnd)
{
    QB_ASSERT_MAIN_THREAD();
    // A timer and an end request left from an earlier scratch must go first, or they could lift
    // the hand of the new one.
    stopEndDetectionTimer();
    m_shouldEndAutodetectedScratching.store(false, std::memory_order_release);
    if (!m_element->songLoaded()) return;
    if (m_element->deckSlip() && m_element->isPlaying()) m_element->setSlipMode(true);
    m_autodetectEndOfScratching.store(autodetectEnd, std::memory_order_release);
    if (autodetectEnd)
        m_autodetectingEndTimer =
            platform::Timer::schedule<QBScratchingController>(*this, platform::secondsToDuration(kAutodetectTimerInterval),
                                                              platform::Repeats::yes,
                                                              [](QBScratchingController& c, platform::Timer&) {
                                                                  c.onAutodetectingEndTimer();
                                                              });
    // The event time and the auto-end flag are stored before the status, because the render thread
    // acts on the status: with an old time it could end the new scratch in its first cycle.
    m_timeOfLastMouseEventReceived.store(now(), std::memory_order_release);
    setScratchingStatus(scratchingStatus() == ramping ? handDownWhileRamping : handDown);
    m_element->setScratchingRateDelegate(platform::Ref<platform::Object>(this));
    m_element->setIsHandOnTurntable(true);
}

void QBScratchingController::newScratchingEvent(QBScratchingEvent event)
{
    QB_ASSERT_MAIN_THREAD();
    if (scratchingStatus() == idle) {
        startScratchingWithAutodetectingEnd(true);   // a jog scratch has no release message
        if (scratchingStatus() == idle) return;       // no song
    }
    const std::int32_t status = scratchingStatus();
    if (status == handDown || status == handDownWhileRamping) {
        const double start = status == handDown ? startPositionForStartingNewScratching()
                                                : startPositionForStartingNewScratchWhileRamping();
        // The first movement fixes the offset between the hand's positions and the track. With a
        // start of 10.0 s and a first position of 3.0 the offset is 7.0, and a later 3.2 becomes
        // 10.2.
        m_controllerStartPosition = start - event.position;
        event.position = start;
        startWithScratchingEvent(event);
        // Published only after the subclass has set its start values, since the render thread
        // begins to follow once it reads this status.
        setScratchingStatus(scratching);
    } else {
        event.position += m_controllerStartPosition;
    }
    updateScratchingAlgorithmWithEvent(event);
    m_timeOfLastMouseEventReceived.store(now(), std::memory_order_release);
}

void QBScratchingController::endScratching() noexcept
{
    if (!isScratching()) return;
    if (shouldRamp()) rampOut();
    else scratchingFinished();
    // This may run on the render thread, so a jog scratch only raises a flag and the timer lifts
    // the hand on the main thread; a touch release is already there and lifts it directly.
    if (autodetectEndOfScratching()) m_shouldEndAutodetectedScratching.store(true, std::memory_order_release);
    else liftHand();
}

void QBScratchingController::liftHand()
{
    m_element->setIsHandOnTurntable(false);
    m_element->setSlipMode(false);
}

void QBScratchingController::onAutodetectingEndTimer()
{
    // The exchange takes and clears the request in one step, so one end lifts the hand once;
    // without a request the timer keeps polling.
    if (!m_shouldEndAutodetectedScratching.exchange(false, std::memory_order_acq_rel)) return;
    liftHand();
    stopEndDetectionTimer();
}

void QBScratchingController::scratchingFinished() noexcept
{
    // Only a scratch with its own release can go on into a free spin; one with an auto-detected
    // end goes straight to idle.
    if (autodetectSpinning() && !autodetectEndOfScratching()) setScratchingStatus(spinning);
    else instantStop();
}

void QBScratchingController::newPitchBendEvent(QBScratchingEvent event)
{
    QB_ASSERT_MAIN_THREAD();
    event.timeStamp = now();
    const std::uint64_t tail = m_pitchBendTail.load(std::memory_order_relaxed);
    // A full ring (no render thread trims it) keeps the events it has.
    if (tail - m_pitchBendHead.load(std::memory_order_acquire) < kPitchBendCapacity) {
        // Head and tail count up without wrapping and the modulo picks the slot: tail 70 writes
        // slot 6. The slot is filled before the release store of the tail, so the render thread
        // can't read a half-written event.
        m_pitchBendEvents[tail % kPitchBendCapacity] = {event.timeStamp, event.position};
        m_pitchBendTail.store(tail + 1, std::memory_order_release);
    }
    m_element->setScratchingRateDelegate(platform::Ref<platform::Object>(this));
}

// Render thread ------------------------------------------------------------------------------------

QB_REALTIME void QBScratchingController::updatePitchBend(double time) noexcept
{
    std::uint64_t head = m_pitchBendHead.load(std::memory_order_relaxed);
    const std::uint64_t tail = m_pitchBendTail.load(std::memory_order_acquire);
    while (head != tail && time - m_pitchBendEvents[head % kPitchBendCapacity].timeStamp > kPitchBendWindow) ++head;
    m_pitchBendHead.store(head, std::memory_order_release);
    double bend = 0.0;
    if (tail - head >= 2) {
        // Half the distance between the newest and oldest event in the window is the bend. A
        // distance of 0.1 gives 0.05, and tripling the 0.025 beyond the knee makes it 0.1. Fewer
        // than two events give 0, so the bend dies once the jog stops.
        bend = (m_pitchBendEvents[(tail - 1) % kPitchBendCapacity].position -
                m_pitchBendEvents[head % kPitchBendCapacity].position) *
               0.5;
        if (std::fabs(bend) > kPitchBendKnee) {
            const double knee = std::copysign(kPitchBendKnee, bend);
            bend = knee + (bend - knee) * 3.0;
        }
    }
    m_pitchBendLastDelta.store(float(bend), std::memory_order_release);
}

QB_REALTIME float QBScratchingController::rateForRenderCycleAtCurrentTimeBufferSize(float rate, float currentTime,
                                                                       std::uint32_t bufferSize) noexcept
{
    const std::uint32_t cycle = std::min(bufferSize, kLongestCycleFrames);
    m_isStandardBufferSizeInUse.store(cycle == kStandardCycleFrames, std::memory_order_release);
    // Cycles over 256 frames count as 256: at 48000 Hz, 512 frames give 187.5 updates per second.
    // An empty cycle keeps the last frequency, which avoids a division by zero.
    const float frequency = cycle ? audioSampleRate() / float(cycle) : scratchingUpdateFreq();
    if (frequency != scratchingUpdateFreq()) {
        m_scratchingUpdateFreq.store(frequency, std::memory_order_release);
        updateFrequencyChanged();
    }
    m_lastHeardTime.store(currentTime, std::memory_order_release);
    const double time = now();

    if (isScratching()) {
        if (!m_element->songLoaded()) {
            setScratchingStatus(idle);
            return rate;
        }
        const std::int32_t status = scratchingStatus();
        // A running ramp is excluded, otherwise the overdue end would start the ramp anew in each
        // cycle.
        if (autodetectEndOfScratching() &&
            time - m_timeOfLastMouseEventReceived.load(std::memory_order_acquire) > kAutodetectEndDelay &&
            status != ramping) {
            endScratching();
        } else if (status == handDown) {
            return 0.0f;   // the hand holds the platter still
        }
        if (scratchingStatus() >= scratching && scratchingStatus() <= handDownWhileRamping) {
            const float follow = updateScratchingAtTimeForEndingSpeed(currentTime, rate);
            // The step itself may finish the ramp and leave the scratching states, and then the
            // deck's own rate applies.
            return isScratching() ? follow : rate;
        }
        return rate;
    }
    if (scratchingStatus() == spinning && autodetectSpinning() &&
        time - m_timeOfLastMouseEventReceived.load(std::memory_order_acquire) > double(spinningTimeout()))
        instantStop();
    updatePitchBend(time);
    return rate + pitchBendLastDelta();
}
