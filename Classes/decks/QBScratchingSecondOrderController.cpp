/*
 * Makes the platter follow the hand like a critically damped spring. Events on the main thread
 * store the target position w; once per render cycle follow() accelerates the velocity u towards
 * it, moves the output position v and returns u, slightly corrected, as the rate. After a release,
 * or with the hand down again, ramp() moves the same velocity to the deck's speed or to zero. The
 * stiffness grows with the event's reaction and the current speed, and drops while the speed stays
 * steady.
 */
#include "Classes/decks/QBScratchingSecondOrderController.h"

#include "Classes/core/QBDeviceInfo.h"
#include "Classes/decks/ScratchableElement.h"

#include <algorithm>
#include <cmath>

namespace {

platform::Value option(const platform::ValueDictionary& userInfo, const char* key)
{
    const auto found = userInfo.find(key);
    return found != userInfo.end() ? found->second : platform::Value();
}

// The follower holds still below this rate.
constexpr double kLeastVelocity = 0.001;
// Below this rate the platter is not spooling.
constexpr double kLeastSpoolingVelocity = 0.1;
// Cycles within this speed ratio count as steady.
constexpr double kSteadyRatio = 1.1;
// Ramp slopes, rate per second: below the threshold the steep one.
constexpr float kSteepRamp = 12.0f;
constexpr float kGentleRamp = 6.0f;
// A hand down during a ramp stops the platter this many times faster.
constexpr double kHeldRampFactor = 3.0;

}  // namespace

const platform::ClassInfo& QBScratchingSecondOrderController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<QBScratchingSecondOrderController>(
        "QBScratchingSecondOrderController", QBScratchingController::staticClassInfo());
    return info;
}

QBScratchingSecondOrderController::QBScratchingSecondOrderController(platform::Ref<platform::Object> element,
                                                                     const platform::ValueDictionary& userInfo)
    : QBScratchingController(std::move(element), userInfo), m_speedLimit(QBDeviceInfo::isDualCoreOrBetter() ? 7.0f : 5.0f)
{
    m_reactionParameter.store(-1.0f, std::memory_order_relaxed);   // so the first reaction sets the stiffness
    setReactionParameter(0.0f);
    if (const platform::Value ramp = option(userInfo, "rampOnEndScratching"); !ramp.isNone())
        setRampOnEndScratching(ramp.toBool());
    if (const platform::Value threshold = option(userInfo, "rampingSpinningThreshold"); !threshold.isNone())
        setRampingSpinningThreshold(threshold.toFloat());
}

// Parameters ---------------------------------------------------------------------------------------

void QBScratchingSecondOrderController::setReactionParameter(float reaction) noexcept
{
    // Reactions 0 to 1 give 30 to 150, or 21 to 105 with a cycle other than 128 frames. The early
    // return below matters: an unchanged reaction must not overwrite the constants already adapted
    // to the speed.
    float value = 30.0f + 120.0f * reaction;
    if (!isStandardBufferSizeInUse()) value *= 0.7f;
    if (value == reactionParameter()) return;
    m_reactionParameter.store(value, std::memory_order_release);
    updateAlgorithmParametersForReactionValue(value);
}

void QBScratchingSecondOrderController::updateAlgorithmParametersForReactionValue(float reaction) noexcept
{
    // A reaction of 30 at 375 cycles per second gives omega 8, so k0 is 64 and k1 is 16.
    const double omega = 100.0 * double(reaction) / double(scratchingUpdateFreq());
    m_k0_firstConstant.store(omega * omega, std::memory_order_release);
    m_k1_secondConstant.store(2.0 * omega, std::memory_order_release);   // critical damping
}

void QBScratchingSecondOrderController::computeNewParametersWithCurrentSpeed() noexcept
{
    // A faster hand makes the follower stiffer, a spooling platter softer.
    const double speed = std::fabs(outputVelocity());
    const double reaction = double(reactionParameter());
    // At speed 2 a reaction of 30 becomes 50, or 25 while spooling. The result isn't stored as the
    // reaction parameter, so the speed's share doesn't build up over the cycles.
    const double x = isSpooling() ? 0.5 * reaction + 5.0 * speed : reaction + 10.0 * speed;
    updateAlgorithmParametersForReactionValue(float(x));
}

void QBScratchingSecondOrderController::updateFrequencyChanged() noexcept
{
    updateAlgorithmParametersForReactionValue(reactionParameter());
}

void QBScratchingSecondOrderController::resetSpulenVariables() noexcept
{
    m_lastSpeed.store(outputVelocity(), std::memory_order_release);
    m_countSpulen.store(0, std::memory_order_release);
    m_isSpulen.store(false, std::memory_order_release);
}

void QBScratchingSecondOrderController::berechneSpulenZustand() noexcept
{
    const double previous = m_lastSpeed.load(std::memory_order_acquire);
    const double speed = outputVelocity();
    std::int32_t count = m_countSpulen.load(std::memory_order_acquire);
    if (previous * speed < 0.0 || std::fabs(speed) < kLeastSpoolingVelocity) {
        count = 0;   // a direction change or a crawl ends it at once
    } else if (previous * speed != 0.0) {
        double ratio = std::fabs(previous / speed);
        // Speeding up and slowing down count alike: 2.0 to 2.1 gives 1.05 and adds one, 2.0 to 2.5
        // gives 1.25 and takes one away. The zero check above avoids dividing by zero.
        ratio = std::max(ratio, 1.0 / ratio);
        count = ratio < kSteadyRatio ? std::min(count + 1, kSpoolingCycles) : std::max(count - 1, 0);
    }
    m_countSpulen.store(count, std::memory_order_release);
    // Spooling holds only at the full count, so a single unsteady cycle ends it and one steady
    // cycle can restore it.
    m_isSpulen.store(count == kSpoolingCycles, std::memory_order_release);
    m_lastSpeed.store(speed, std::memory_order_release);
}

// Main thread --------------------------------------------------------------------------------------

double QBScratchingSecondOrderController::startPositionForStartingNewScratching()
{
    // Six render cycles ahead: where the audio will be when the scratch takes hold.
    return scratchingObject().currentTime() +
           6.0 * double(scratchingObject().currentScratchingSpeed()) / double(scratchingUpdateFreq());
}

double QBScratchingSecondOrderController::startPositionForStartingNewScratchWhileRamping()
{
    const double k0 = firstConstant();
    // The lead is the gap at which spring and damping cancel, so the platter keeps its speed: with
    // k0 64, k1 16 and velocity 2 it is 0.5 s, and 64 times 0.5 equals 16 times 2.
    return scratchingObject().currentTime() + (k0 != 0.0 ? secondConstant() * outputVelocity() / k0 : 0.0);
}

void QBScratchingSecondOrderController::startWithScratchingEvent(const QBScratchingEvent& event)
{
    const double heard = scratchingObject().currentTime();
    if (scratchingStatus() == handDownWhileRamping) {
        m_w_inputPosition.store(event.position, std::memory_order_release);
        m_v_outputPosition.store(heard, std::memory_order_release);   // the velocity keeps its ramp value
    } else {
        setReactionParameter(event.rotaryAcceleration);
        m_w_inputPosition.store(event.position, std::memory_order_release);
        // Input and output start at the same place with no velocity, so the first cycle doesn't
        // pull.
        m_v_outputPosition.store(event.position, std::memory_order_release);
        m_vv_outputVelocity.store(0.0, std::memory_order_release);
    }
    m_audioPositionCorrectionFactor.store(0.0, std::memory_order_release);
    m_lastAudioPos.store(heard, std::memory_order_release);
    resetSpulenVariables();
}

void QBScratchingSecondOrderController::updateScratchingAlgorithmWithEvent(const QBScratchingEvent& event)
{
    setReactionParameter(event.rotaryAcceleration);
    // Jumps of the audio seen by follow() are added to the hand's positions: after a jump from 30
    // s to 20 s the factor is -10, and an event at 30.2 aims at 20.2.
    m_w_inputPosition.store(event.position + m_audioPositionCorrectionFactor.load(std::memory_order_acquire),
                            std::memory_order_release);
}

bool QBScratchingSecondOrderController::shouldRamp() const noexcept
{
    return std::fabs(outputVelocity()) >= kRampVelocity || rampOnEndScratching();
}

void QBScratchingSecondOrderController::rampOut() noexcept
{
    QBScratchingController::rampOut();
    const bool slow = std::fabs(outputVelocity()) < double(rampingSpinningThreshold());
    m_rampingAcceleration.store(slow ? kSteepRamp : kGentleRamp, std::memory_order_release);
}

// Render thread ------------------------------------------------------------------------------------

float QBScratchingSecondOrderController::updateScratchingAtTimeForEndingSpeed(double time, float endingSpeed) noexcept
{
    const std::int32_t status = scratchingStatus();
    if (status == ramping || status == handDownWhileRamping) return ramp(time, endingSpeed);
    return follow(time);
}

float QBScratchingSecondOrderController::ramp(double time, float endingSpeed) noexcept
{
    const bool held = scratchingStatus() == handDownWhileRamping;
    // At 375 cycles per second the steep slope allows 0.032 per cycle, and three times that,
    // 0.096, with the hand down.
    double step = double(rampingAcceleration()) / double(scratchingUpdateFreq());
    if (held) step *= kHeldRampFactor;
    const double target = held ? 0.0 : double(endingSpeed);
    double speed = outputVelocity();
    if (speed != target) speed += std::clamp(target - speed, -step, step);
    // Within one step of the target the ramp is over. With the hand down the platter rests in this
    // state until a movement or release; otherwise scratchingFinished changes the status and the
    // caller uses the deck's own rate.
    if (std::fabs(speed - target) <= step) {
        if (held) speed = 0.0;   // the hand holds the platter
        else scratchingFinished();
    }
    m_vv_outputVelocity.store(speed, std::memory_order_release);
    m_lastAudioPos.store(time, std::memory_order_release);
    return float(speed);
}

float QBScratchingSecondOrderController::follow(double time) noexcept
{
    const double frequency = double(scratchingUpdateFreq());
    const double dt = 1.0 / frequency;
    double v = outputPosition();
    double w = inputPosition();
    double u = outputVelocity();
    const double start = v;
    if (const double jump = time - m_lastAudioPos.load(std::memory_order_acquire); std::fabs(jump) > kHeardJump) {
        // The heard position jumped (a loop, a cue, a jump): the follower moves along and restarts.
        v += jump;
        // The target moves by the same amount as the output, so the gap between hand and platter
        // survives the jump.
        w += jump;
        m_w_inputPosition.store(w, std::memory_order_release);
        m_audioPositionCorrectionFactor.store(m_audioPositionCorrectionFactor.load(std::memory_order_acquire) + jump,
                                              std::memory_order_release);
        u = 0.0;
    }
    const double limit = double(m_speedLimit);
    u = std::clamp(u + dt * (firstConstant() * (w - v) - secondConstant() * u), -limit, limit);
    v += dt * u;
    m_v_outputPosition.store(v, std::memory_order_release);
    m_vv_outputVelocity.store(u, std::memory_order_release);
    // Both calls read the velocity stored above, and the second needs the spooling state the first
    // one sets; the new constants apply from the next cycle.
    berechneSpulenZustand();
    computeNewParametersWithCurrentSpeed();
    m_lastAudioPos.store(time, std::memory_order_release);

    // The small velocity stays stored so that the follower can build up speed again; only the
    // returned rate is zero, and the correction is skipped so that a held platter doesn't creep.
    if (std::fabs(u) < kLeastVelocity) return 0.0f;
    if (scratchingObject().looping()) return float(u);
    // Towards what is heard: the gap between where the follower stood and the audio.
    const double gap = start - time;
    // Closes a tenth of the gap per cycle: 0.001 s at 375 cycles per second adds 0.0375 to the
    // rate. A gap beyond kHeardJump is left alone, and while spooling only a hundredth of the
    // correction remains, which disturbs the steady speed less.
    double correction = std::fabs(gap) > kHeardJump ? 0.0 : gap * frequency * 0.1;
    if (isSpooling()) correction *= 0.01;
    return float(u + correction);
}
