/*
 * Replaces the sound for a hold time with the output of one of three engines, started by the left
 * channel's level or by a switch. process() splits the block into pieces and for each one detects,
 * triggers, updates the engines and then crossfades or holds. The state carries over between
 * blocks: trigger() opens a hold, the mix rises to 1, the engine plays alone up to the release
 * point, and the mix falls back until the effect is idle. A piece can end early at a change of
 * state, and the loop then goes on with the remaining frames.
 */
#include "Classes/effects/engine/SBTransientLooper.h"

#include "Classes/effects/engine/SBSystemInfo.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr std::uint32_t kWorkFrames = 4096;  // the host's sub-blocks are far shorter
struct HoldRow {
    double beats;
    const char* label;
};
// Ordered from longest to shortest, so a higher HoldTime gives a shorter hold in the synced modes.
constexpr HoldRow kHoldStraight[5] = {{4, "bar"}, {2, "1\\2"}, {1, "1\\4"}, {0.5, "1\\8"}, {0.25, "1\\16"}};
constexpr HoldRow kHoldTriplets[10] = {{4, "bar"},        {2.666664, "1\\1T"},      {2, "1\\2"},   {1.33333332, "1\\2T"},
                                       {1, "1\\4"},       {0.66666664, "1\\4T"},    {0.5, "1\\8"}, {0.33333333332, "1\\8T"},
                                       {0.25, "1\\16"},   {0.16666666664, "1\\16T"}};
constexpr const char* kTriggerTexts[2] = {"Threshold", "Active"};
constexpr const char* kHoldTexts[3] = {"Sync", "SyncT", "Free"};
constexpr const char* kEngineTexts[3] = {"Freeze", "Reverb", "Looper"};
// The highest value of each option, which keeps the stored options valid as indexes into the text
// arrays.
constexpr std::int32_t kOptionLimits[3] = {1, 2, 2};

template <std::size_t N>
const HoldRow& holdRow(const HoldRow (&rows)[N], float x) noexcept
{
    // Rounds to the nearest row: 0.5 gives 2.5, so row 2 of five, and 5.0, so row 5 of ten. The
    // clamp holds values above 1 at the last row.
    return rows[std::clamp(static_cast<std::size_t>(x * static_cast<float>(N - 1) + 0.5f), std::size_t{0}, N - 1)];
}

}  // namespace

SBTransientLooper::SBTransientLooper(SBSystemInfo& timing)
    : SBEffect(kTypeId, 4, timing), m_granulizer(timing), m_reverb(0, timing), m_looper(timing)
{
    setDisplayName("TransientLooper");
    constexpr const char* kNames[4] = {"Threshold", "HoldTime", "Speed", "Pitch"};
    for (std::uint32_t i = 0; i < 4; ++i) {
        setParameterNameAt(i, kNames[i]);
        setDefaultAt(i, 0.5f);
    }
    // process() takes its piece size from the left buffer's capacity, so the right one must be
    // allocated to match.
    m_workLeft.allocate(kWorkFrames);
    m_workRight.allocate(kWorkFrames);
    reset();
    tempoChanged();
    setParameter(0, 0.5f);
    setParameter(1, 0.5f);
    listenForTempo(timing);
    // The reverb engine: a long tail, not frozen, a little narrow.
    m_reverb.setParameter(0, 0.8f);
    m_reverb.setParameter(3, 0.0f);
    m_reverb.setParameter(2, 0.41f);
    m_reverb.controlTick();
}

QB_REALTIME void SBTransientLooper::setParameter(std::uint32_t index, float value)
{
    if (!hasParameter(index)) return;
    SBEffect::setParameter(index, value);
    // Forwarded whichever engine is chosen, so the granulizer is already up to date when it is
    // selected. The other two engines get their values in process().
    if (index == 2) m_granulizer.setParameter(0, value);
    if (index == 3) m_granulizer.setParameter(3, value);
}

void SBTransientLooper::setOption(std::uint32_t index, std::int32_t value)
{
    if (index >= m_options.size()) return;
    m_options[index] = std::clamp(value, 0, kOptionLimits[index]);
    if (index == 0) setParameterNameAt(0, kTriggerTexts[m_options[0]]);
    if (index == 2) {
        constexpr const char* kSecond[3] = {"Speed", "Mix", "Size"};
        constexpr const char* kThird[3] = {"Pitch", "Intensity", "Pitch"};
        // Parameters 2 and 3 mean something different to each engine, so their names follow the
        // choice.
        setParameterNameAt(2, kSecond[m_options[2]]);
        setParameterNameAt(3, kThird[m_options[2]]);
    }
}

std::int32_t SBTransientLooper::getOption(std::uint32_t index) const
{
    return index < m_options.size() ? m_options[index] : 0;
}

void SBTransientLooper::optionText(std::uint32_t index, std::vector<std::string>& texts) const
{
    if (index == 0) texts.insert(texts.end(), std::begin(kTriggerTexts), std::end(kTriggerTexts));
    if (index == 1) texts.insert(texts.end(), std::begin(kHoldTexts), std::end(kHoldTexts));
    if (index == 2) texts.insert(texts.end(), std::begin(kEngineTexts), std::end(kEngineTexts));
}

void SBTransientLooper::parameterText(std::uint32_t index, char* buffer, std::size_t size, float value) const
{
    switch (index) {
    case 0:
        if (m_options[0] == 0)
            std::snprintf(buffer, size, "%3.2f", static_cast<double>(value * 100.0f));
        else
            std::snprintf(buffer, size, "%s", value > 0.5f ? "On" : "Off");
        break;
    case 1:
        if (m_options[1] == 0) {
            std::snprintf(buffer, size, "%s", holdRow(kHoldStraight, value).label);
        } else if (m_options[1] == 1) {
            std::snprintf(buffer, size, "%s", holdRow(kHoldTriplets, value).label);
        } else {
            const double ms = static_cast<double>(value) * 990.0 + 10.0;
            if (ms >= 1000.0)
                std::snprintf(buffer, size, "%2.2f s", ms / 1000.0);
            else
                std::snprintf(buffer, size, "%2.0f ms", ms);
        }
        break;
    case 2: std::snprintf(buffer, size, "%3.2f", static_cast<double>(value * 100.0f)); break;
    case 3:
        // The granulizer's pitch is shown around a centre, 0.5 reading as 0.00; for the other
        // engines the range is 0 to 100.
        std::snprintf(buffer, size, "%3.2f", static_cast<double>(m_options[2] == freeze ? value * 200.0f - 100.0f : value * 100.0f));
        break;
    default: break;
    }
}

double SBTransientLooper::holdFramesFor(float x) const noexcept
{
    const auto beat = static_cast<double>(m_timing.framesPerBeat());
    switch (m_options[1]) {
    // With a beat of 24000 frames, the 1\8 row gives a hold of 12000 frames.
    case 0: return static_cast<double>(static_cast<float>(holdRow(kHoldStraight, x).beats * beat));
    case 1: return static_cast<double>(static_cast<float>(holdRow(kHoldTriplets, x).beats * beat));
    default: return static_cast<double>(m_timing.framesPerMillisecond()) * (static_cast<double>(x) * 990.0 + 25.0);
    }
}

// One control period in frames at the current sample rate; the fades and the release point are
// measured in it.
QB_REALTIME float SBTransientLooper::controlFrames() const noexcept
{
    return m_timing.sampleRateFactor() * m_timing.controlPeriodFloat();
}

QB_REALTIME void SBTransientLooper::controlTick()
{
    // All three engines tick, not just the chosen one, so a switch of engine does not meet one
    // that missed its ticks.
    m_granulizer.controlTick();
    m_reverb.controlTick();
    m_looper.controlTick();
}

QB_REALTIME void SBTransientLooper::tempoChanged()
{
    const auto rate = static_cast<double>(static_cast<std::int32_t>(m_timing.sampleRate()));
    // The envelope's decay per frame, chosen to leave 1 % after 15 ms: at 48000 Hz that is 720
    // frames and a factor of about 0.9936.
    m_coefficient = std::pow(static_cast<double>(0.01f), 66.666664 / rate);
    m_looper.tempoChanged();
}

QB_REALTIME std::int32_t SBTransientLooper::start()
{
    // The mix needs no reset here: process() reads it only during a hold, and trigger() zeroes it
    // first.
    m_holdPosition = 0.0;
    m_holdLength = 0.0;
    m_holding = false;
    m_releasing = false;
    m_looper.start();
    return 1;
}

QB_REALTIME void SBTransientLooper::trigger() noexcept
{
    switch (m_options[2]) {
    case freeze: m_granulizer.start(); break;
    case reverb: m_reverb.start(); break;  // the tails and the output filters cleared
    default: m_looper.start(); break;
    }
    m_holding = true;
    m_releasing = false;
    m_mix = 0.0;
    if (m_options[0] == 0) {
        m_holdPosition = 0.0;
    } else {
        // A continuously active Reactor re-triggers without drift.
        const double late = m_holdPosition - m_holdLength;
        // A hold planned for 12000.5 frames that ended at 12000 starts the next one at -0.5, so
        // the lost half frame is made up. Differences beyond 2 frames are dropped.
        m_holdPosition = std::fabs(late) <= 2.0 ? late : 0.0;
    }
    m_holdLength = holdFramesFor(m_values[1]);
    // The fade-out lies inside the hold: with 64 control frames, a hold of 12000 is released at
    // 11616. A hold shorter than the fade gives a negative point, which process() treats as
    // already reached.
    m_releasePoint = static_cast<std::int32_t>(m_holdLength - std::trunc(6.0 * static_cast<double>(controlFrames())));
}

QB_REALTIME void SBTransientLooper::runEngineOnCopy(const float* left, const float* right, std::uint32_t frames) noexcept
{
    float* workLeft = m_workLeft.data();
    float* workRight = m_workRight.data();
    // The engines work in place, so they get copies and the caller still has the dry input to mix
    // with. The frame count must not exceed the work buffers.
    std::copy_n(left, frames, workLeft);
    std::copy_n(right, frames, workRight);
    switch (m_options[2]) {
    case freeze: m_granulizer.process(workLeft, workRight, frames); break;
    case reverb: {
        m_reverb.process(workLeft, workRight, frames);
        // Parameter 2 is the reverb's dry and wet balance: 0 leaves the input, 1 the reverb alone.
        const float share = m_values[2];
        for (std::uint32_t j = 0; j < frames; ++j) {
            workLeft[j] = (1.0f - share) * left[j] + share * workLeft[j];
            workRight[j] = (1.0f - share) * right[j] + share * workRight[j];
        }
        break;
    }
    default: m_looper.process(workLeft, workRight, frames); break;
    }
}

QB_REALTIME void SBTransientLooper::process(float* left, float* right, std::uint32_t frames)
{
    const float p2 = m_values[2];
    while (frames > 0) {
        const std::uint32_t n = std::min(frames, m_workLeft.capacity());
        // 1. Detection.
        bool transient = false;
        if (m_options[0] == 0) {
            const auto threshold = static_cast<double>(m_values[0]);
            for (std::uint32_t j = 0; j < n; ++j) {
                const double x = std::fabs(static_cast<double>(left[j]));
                // Smooths the rectified left channel with the same factor for rise and fall, so a
                // lone spike moves the envelope only slightly.
                m_envelope = x + m_coefficient * (m_envelope - x);
                // The threshold is tested on every fourth frame only. One hit marks the whole
                // piece, so the fade-in begins at the piece's first frame and not at the hit.
                if (j % 4 == 0 && m_envelope > threshold) transient = true;
            }
        } else {
            transient = m_values[0] > 0.5f;
        }
        // 2. A transient hands the sound to the engine.
        if (transient && !m_holding) trigger();
        // 3. The engines follow the parameters every block.
        m_reverb.setWetGain(2.4f);
        m_reverb.controlTick();
        // Overrides the value set at construction: parameter 0 rises from 0.2 to 1 while parameter
        // 1 falls from 1 to 0.2, and at 0.5 both are 0.6.
        m_reverb.setParameter(0, 0.8f * p2 + 0.2f);
        m_reverb.setParameter(1, 1.0f - 0.8f * p2);
        m_reverb.controlTick();
        m_looper.setParameter(2, m_values[3]);
        // Comes after trigger() so that it sees the new hold length. The loop runs from 100 frames
        // to half the hold plus 50: a hold of 12000 with Size at 0.5 gives 11900 * 0.25 + 100 =
        // 3075.
        m_looper.setFixedLength(static_cast<std::uint32_t>(std::max((m_holdLength - 100.0) * static_cast<double>(p2) * 0.5 + 100.0, 1.0)));
        // 4. Idle: the block passes.
        if (!m_holding) return;
        std::uint32_t done = n;
        if (m_mix < 1.0 || m_releasing) {
            // 5. Crossfade: in over 3 control periods, out over 6.
            const double step = m_releasing ? -1.0 / (6.0 * static_cast<double>(controlFrames()))
                                            : 1.0 / (3.0 * static_cast<double>(controlFrames()));
            runEngineOnCopy(left, right, n);
            for (std::uint32_t j = 0; j < n; ++j) {
                // The mix can pass 1 inside the loop, so the gain is capped here and the mix
                // itself once the loop is done.
                const auto m = static_cast<float>(std::min(m_mix, 1.0));
                left[j] = left[j] * (1.0f - m) + m * m_workLeft.data()[j];
                right[j] = right[j] * (1.0f - m) + m * m_workRight.data()[j];
                m_mix += step;
                if (m_mix < 0.0) {
                    m_mix = 0.0;
                    m_holding = m_releasing = false;
                    // Release began six control periods before the end, so adding j lands close to
                    // m_holdLength; trigger() uses what is left over.
                    m_holdPosition += static_cast<double>(j);
                    // Ending the piece here lets an Active trigger open the next hold on the
                    // following frame, within the same block.
                    done = j + 1;
                    break;
                }
            }
            if (m_mix >= 1.0) m_mix = 1.0;
            if (m_holding) m_holdPosition += static_cast<double>(n);
        } else {
            // 6. Hold: the engine alone, up to the release point.
            const double toRelease = static_cast<double>(m_releasePoint) - m_holdPosition;
            // Cuts the piece at the release point: with release at 11616, position 11500 and 256
            // frames, 116 are held and 140 go to the crossfade. A point already passed gives 0.
            const std::uint32_t held = toRelease >= static_cast<double>(n) ? n : static_cast<std::uint32_t>(std::max(toRelease, 0.0));
            if (m_options[2] == reverb) {
                // More Intensity freezes the tail sooner: 0.5 waits 0.8 of a beat, 1 only 0.3, and
                // 0 waits 1.3 beats.
                const bool frozen = m_holdPosition > static_cast<double>(m_timing.framesPerBeat()) * (1.3 - static_cast<double>(m_values[3]));
                m_reverb.setParameter(3, frozen ? 1.0f : 0.0f);
            }
            if (held > 0) {
                if (m_options[2] == freeze) {
                    // With the mix at 1 no dry signal is needed, so this engine and the looper run
                    // in place; the reverb still needs the input for its balance and goes through
                    // the copy.
                    m_granulizer.process(left, right, held);
                } else if (m_options[2] == looper) {
                    m_looper.process(left, right, held);
                } else {
                    runEngineOnCopy(left, right, held);
                    std::copy_n(m_workLeft.data(), held, left);
                    std::copy_n(m_workRight.data(), held, right);
                }
            }
            m_holdPosition += static_cast<double>(held);
            // Even when nothing was held, setting this sends the next pass into the crossfade, so
            // the loop moves on.
            if (held < n) m_releasing = true;
            done = held;
        }
        left += done;
        right += done;
        frames -= done;
    }
}
