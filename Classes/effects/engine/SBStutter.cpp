/*
 * Chops a stereo signal in place into slices shaped by an envelope gate, with the panned channel
 * changing sides between slices. start() sets the lengths and counters from which process() counts
 * frames, and at the end of a slice process() picks up a changed size, the next rhythm factor and
 * the gate length. The syncPosition mode bypasses those counters and derives everything from the
 * host's beat position. Shape and pan pass through smoothers that controlTick() aims and the frame
 * loops advance.
 */
#include "Classes/effects/engine/SBStutter.h"

#include "Classes/effects/engine/SBRateTable.h"
#include "Classes/effects/engine/SBSystemInfo.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr const char* kSyncModeTexts[] = {"Sync", "SyncT", "Free", "Sync X", "Sync TP", "Sync PPQ"};
constexpr const char* kRhythmTexts[] = {"Normal", "Rhythm 1", "Shuffle", "Swing Soft", "Swing Hard"};
// setOption() clamps to these two, so a mode or rhythm added behind them stays out of reach until
// they move.
constexpr std::int32_t kLastSyncMode = SBStutter::syncPosition;
constexpr std::int32_t kLastRhythm = SBStutter::swingHard;
constexpr float kShortestGate = 128.0f;
// Below this (about -400 dB) a gliding gain is silence: it never reaches the denormals.
constexpr double kSilentGain = 1e-20;

// 3 to 500 ms: the free mode's slice length for `x`.
double freeMilliseconds(float x) noexcept
{
    // The length falls as x rises: 0 gives 500 ms, 0.5 gives 251.5 ms and 1 gives 3 ms.
    return (1.0 - static_cast<double>(x)) * 497.0 + 3.0;
}

const SBRateTable& tableOfMode(std::int32_t mode) noexcept
{
    switch (mode) {
    case SBStutter::syncTriplets: return SBRateTable::ratesTriplets();
    case SBStutter::syncDotted:
    case SBStutter::syncPosition: return SBRateTable::ratesDotted();
    // Serves sync and syncGrid; freeTime would land here too, but its callers convert to
    // milliseconds instead of looking up a table.
    default: return SBRateTable::ratesStraight();
    }
}

double beatsOf(std::int32_t mode, float x) noexcept
{
    const SBRateTable& table = tableOfMode(mode);
    return table.rows[static_cast<std::size_t>(rateRowIndex(table, x))].beats;
}

}  // namespace

SBStutter::SBStutter(SBSystemInfo& timing) : SBEffect(kTypeId, 4, timing), m_shapeSmoother(timing), m_panSmoother(timing)
{
    setDisplayName("Stutter");
    constexpr const char* kNames[4] = {"Size", "Decay", "Shape", "Pan"};
    constexpr float kInitial[4] = {0.5f, 1.0f, 0.0f, 0.3f};
    // setParameter() also derives the working values, so m_decay starts at 1 and the pan target at
    // 0.7.
    for (std::uint32_t i = 0; i < 4; ++i) {
        setParameterNameAt(i, kNames[i]);
        setDefaultAt(i, kInitial[i]);
        setParameter(i, kInitial[i]);
    }
}

float SBStutter::stutterLength(std::int32_t mode, const SBSystemInfo& timing, float x) noexcept
{
    const double framesPerBeat = timing.framesPerBeat();
    switch (mode) {
    case sync:
    case syncTriplets:
    // The fraction of a frame is kept here, and process() carries it into the next slice: at
    // 1000.5 frames, slices last 1001 and 1000 frames in turn.
    case syncGrid: return static_cast<float>(beatsOf(mode, x) * framesPerBeat);
    case freeTime:
        return static_cast<float>(std::trunc(freeMilliseconds(x) * static_cast<double>(timing.framesPerMillisecond())));
    case syncDotted: return static_cast<float>(static_cast<std::uint32_t>(beatsOf(mode, x) * framesPerBeat));
    default: return 0.0f;
    }
}

float SBStutter::envelope(float xf, float shape) noexcept
{
    const double x = xf;
    // All four curves are about 0 at x = 0 and x = 1, which keeps slice borders free of clicks.
    // 1.05263 is 1 / 0.95, so the long ramp meets the 5 % edge at full level.
    const double falling = 1.0 - x > 0.95 ? 20.0 * x : (1.0 - x) * 1.05263;
    const double bump = std::sin(xf * 3.1415927f);
    const double flat = x < 0.05 ? 20.0 * x : x > 0.95 ? 1.0 + 20.0 * (0.95 - x) : 1.0;
    const double rising = x > 0.95 ? 1.0 + 20.0 * (0.95 - x) : x * 1.05263;
    const auto blend = [](double from, double to, float amount) {
        const auto a = static_cast<float>(from);
        return a + (static_cast<float>(to) - a) * amount;
    };
    const double s = shape;
    // Each third of the shape range crossfades two neighbouring curves: 0 is purely falling, and
    // 0.5 gives 3 * (0.5 - 0.3333), about halfway from bump to flat.
    if (s < 0.33333333333) return blend(falling, bump, 3.0f * shape);
    if (s < 0.6666666666) return blend(bump, flat, 3.0f * static_cast<float>(s - 0.33329999446868896));
    return blend(flat, rising, 3.0f * static_cast<float>(s - 0.6665999889373779));
}

QB_REALTIME void SBStutter::setParameter(std::uint32_t index, float value)
{
    SBEffect::setParameter(index, value);
    switch (index) {
    // In the counting modes this reaches the sound at the next setGateLength(); syncPosition reads
    // it once per block.
    case 1: m_decay = 0.15f + 0.85f * m_values[1]; break;
    case 2: m_shapeSmoother.setTarget(m_values[2]); break;
    // The smoother holds the gain of the panned channel, so 0 leaves both sides equal and 1 mutes
    // one of them.
    case 3: m_panSmoother.setTarget(1.0f - m_values[3]); break;
    default: break;  // the size is read when a slice starts
    }
}

void SBStutter::setOption(std::uint32_t index, std::int32_t value)
{
    if (index == kSyncModeOption) {
        m_syncMode = std::clamp(value, 0, kLastSyncMode);
        setParameter(0, m_values[0]);
    } else if (index == kRhythmOption) {
        m_rhythm = std::clamp(value, 0, kLastRhythm);
    }
}

std::int32_t SBStutter::getOption(std::uint32_t index) const
{
    return index == kSyncModeOption ? m_syncMode : index == kRhythmOption ? m_rhythm : 0;
}

void SBStutter::optionText(std::uint32_t index, std::vector<std::string>& texts) const
{
    if (index == kSyncModeOption) texts.insert(texts.end(), std::begin(kSyncModeTexts), std::end(kSyncModeTexts));
    if (index == kRhythmOption) texts.insert(texts.end(), std::begin(kRhythmTexts), std::end(kRhythmTexts));
}

QB_REALTIME void SBStutter::controlTick()
{
    m_shapeSmoother.controlTick();
    m_panSmoother.controlTick();
}

void SBStutter::parameterText(std::uint32_t index, char* buffer, std::size_t size, float value) const
{
    // The text depends on the sync mode in force, so it has to be fetched again after a mode
    // change.
    if (index == 0) {
        if (m_syncMode == freeTime) {
            std::snprintf(buffer, size, "%2.0f ms", freeMilliseconds(value));
        } else {
            const SBRateTable& table = tableOfMode(m_syncMode);
            std::snprintf(buffer, size, "%s", table.rows[static_cast<std::size_t>(rateRowIndex(table, value))].label);
        }
    } else if (index < 4) {
        std::snprintf(buffer, size, "%3.2f", static_cast<double>(value * 100.0f));
    }
}

float SBStutter::currentRhythmFactor() const noexcept
{
    // Gives the factor of the slice already running. It must agree with nextRhythmFactor(), which
    // has moved the phase on by then: shuffle returns 0.5 there and leaves phase 0, which reads
    // 0.5 here.
    switch (m_rhythm) {
    case rhythm1: return m_rhythmPhase != 0 ? 0.5f : 1.0f;
    case shuffle: return m_rhythmPhase != 0 ? 1.5f : 0.5f;
    case swingSoft: return m_rhythmPhase != 0 ? 1.2f : 0.8f;
    case swingHard: return m_rhythmPhase != 0 ? 1.33333333f : 0.66666666f;
    default: return 1.0f;
    }
}

float SBStutter::nextRhythmFactor() noexcept
{
    // Call it once per slice, as it advances the phase. The factors of a cycle add up to 2 (0.5 +
    // 0.5 + 1, or 1.5 + 0.5), so each cycle spans two base lengths.
    const std::int32_t r = m_rhythmPhase;
    if (m_rhythm == rhythm1) {
        m_rhythmPhase = r + 1;
        if (r < 2) return 0.5f;
        m_rhythmPhase = 0;
        return 1.0f;
    }
    if (m_rhythm == normal) return 1.0f;
    m_rhythmPhase = 1 - r;
    switch (m_rhythm) {
    case shuffle: return r == 1 ? 0.5f : 1.5f;
    case swingSoft: return r == 1 ? 0.8f : 1.2f;
    default: return r == 1 ? 0.66666666f : 1.33333333f;
    }
}

void SBStutter::setGateLength() noexcept
{
    // Decay scales only the part above 128 frames: a slice of 24000 with m_decay 0.575 gives 23872
    // * 0.575 + 128, a gate of 13854 frames.
    m_gateLength = static_cast<std::uint32_t>((m_sliceLength - kShortestGate) * m_decay + kShortestGate);
    m_gateLengthInverse = 1.0f / static_cast<float>(m_gateLength);
}

QB_REALTIME std::int32_t SBStutter::start()
{
    m_sliceElapsed = 0.0f;
    m_gateElapsed = 0;
    m_side = false;
    // Phase 1 opens shuffle and the swings with their long slice, and nextRhythmFactor() then
    // returns the short one.
    m_rhythmPhase = 1;
    m_baseLength = stutterLength(m_syncMode, m_timing, m_values[0]);
    m_sliceLength = m_baseLength * currentRhythmFactor();
    setGateLength();
    m_shapeSmoother.jump();
    m_panSmoother.jump();
    m_ticks = 0;
    m_tickFrames = 0.0;
    m_leftGain = m_rightGain = 1.0;
    return 1;
}

void SBStutter::applyGate(float& left, float& right, float x) noexcept
{
    m_shapeSmoother.advance();
    m_panSmoother.advance();
    const float e = envelope(x, static_cast<float>(m_shapeSmoother.current));
    const float panned = e * static_cast<float>(m_panSmoother.current);
    // The panned gain applies to the left while m_side is set, else to the right; the other
    // channel gets the plain envelope.
    left *= m_side ? panned : e;
    right *= m_side ? e : panned;
}

QB_REALTIME void SBStutter::process(float* left, float* right, std::uint32_t frames)
{
    if (m_syncMode == syncPosition) {
        processOnPosition(left, right, frames);
        return;
    }
    const double tick = static_cast<double>(m_timing.framesPerBeat()) * 0.03125;
    // A block that ends inside the gate needs no test for silence or a new slice, but the slice
    // and tick counters still have to move on.
    if (m_gateElapsed + frames < m_gateLength) {
        for (std::uint32_t i = 0; i < frames; ++i)
            applyGate(left[i], right[i], static_cast<float>(m_gateElapsed++) * m_gateLengthInverse);
        m_sliceElapsed += static_cast<float>(frames);
        m_tickFrames += frames;
        while (m_tickFrames >= tick) {
            ++m_ticks;
            m_tickFrames -= tick;
        }
        return;
    }
    for (std::uint32_t i = 0; i < frames; ++i) {
        if (++m_gateElapsed >= m_gateLength) {
            left[i] = right[i] = 0.0f;
            // While the gate is closed a changed size or tempo alters the running slice at once;
            // syncGrid waits for the slice to end.
            if (m_syncMode != syncGrid) m_sliceLength = stutterLength(m_syncMode, m_timing, m_values[0]) * currentRhythmFactor();
        } else {
            applyGate(left[i], right[i], static_cast<float>(m_gateElapsed) * m_gateLengthInverse);
        }
        m_tickFrames += 1.0;
        if (m_tickFrames >= tick) {
            ++m_ticks;
            m_tickFrames -= tick;
        }
        m_sliceElapsed += 1.0f;
        if (m_sliceElapsed < m_sliceLength) continue;

        // A new slice.
        m_gateElapsed = 0;
        m_sliceElapsed -= m_sliceLength;
        m_side = !m_side;
        const float length = stutterLength(m_syncMode, m_timing, m_values[0]);
        bool accept = length != m_baseLength;
        if (accept && m_syncMode == syncGrid) {
            if (length > m_baseLength) {
                // A longer slice may only start on a multiple of twice its length, counted in
                // ticks since start(). With 24000 frames per beat a tick is 750, so a length of
                // 12000 waits for every 32nd tick. The grid is 0 for lengths below half a tick,
                // which must not reach the modulo.
                const auto grid = static_cast<std::int32_t>(2.0 * static_cast<double>(length) / tick);
                accept = grid == 0 || m_ticks % grid == 0;
            } else {
                // Under shuffle and the swings, phase 0 means the short slice has just ended; a
                // shorter length then waits one more slice.
                accept = !(m_rhythm != normal && m_rhythm != rhythm1 && m_rhythmPhase == 0);
            }
        }
        if (accept) {
            m_baseLength = length;
            // The slice counts as begun at the last tick: 200 frames past it, the slice ends 200
            // frames sooner, while the gate still opens from its start.
            m_sliceElapsed = static_cast<float>(m_tickFrames);  // back on the 1/32-beat grid
            m_rhythmPhase = m_rhythm == rhythm1 ? 2 : 0;
        }
        m_sliceLength = m_baseLength * nextRhythmFactor();
        setGateLength();
        // The envelope is near 0 here whatever the shape, so the shape can jump unheard; the pan
        // keeps gliding.
        m_shapeSmoother.jump();
    }
}

void SBStutter::processOnPosition(float* left, float* right, std::uint32_t frames) noexcept
{
    const float framesPerBeat = m_timing.framesPerBeat();
    const auto length = static_cast<float>(std::trunc(beatsOf(m_syncMode, m_values[0]) * static_cast<double>(framesPerBeat)));
    // Both divisions below rely on this length being positive.
    if (frames == 0 || !(length > 0.0f)) return;
    // Stretches the position so that the envelope ends early: m_decay 1 fills the slice, 0.15
    // gives 4.4 and closes it after about 23 %.
    const float openLength = (1.0f - m_decay) * 4.0f + 1.0f;
    for (std::uint32_t i = 0; i < frames; ++i) {
        const float beat = m_timing.beatPosition() + static_cast<float>(i) / framesPerBeat;
        const float y = beat * framesPerBeat / length;
        const float whole = std::trunc(y);
        const float f = y - whole;
        bool odd = static_cast<std::int64_t>(whole) % 2 != 0;
        float position = f;
        switch (m_rhythm) {
        case rhythm1:
            if (!odd) position = f < 0.5f ? f * 2.0f : (f - 0.5f) * 2.0f;
            break;
        // The long slice runs through the even cell and the first half of the odd one, where
        // clearing odd keeps its pan side; the second half is the short slice. In an odd cell f =
        // 0.25 gives 0.8325 and f = 0.75 gives 0.5. The swings work alike with other split points.
        case shuffle:
            if (!odd) position = f * 0.666f;
            else if (f < 0.5f) position = 0.666f + f * 0.666f, odd = false;
            else position = (f - 0.5f) * 2.0f;
            break;
        case swingSoft:
            if (!odd) position = f * 0.83f;
            else if (f < 0.2f) position = 0.83f + f * 0.85f, odd = false;
            else position = (f - 0.2f) * 1.25f;
            break;
        case swingHard:
            if (!odd) position = f * 0.75f;
            else if (f < 0.33329999446868896f) position = 0.75f + f * 0.75f, odd = false;
            else position = (f - 0.33333298563957214f) * 1.5f;
            break;
        default: break;
        }
        const float x = openLength * position;
        float e = 0.0f;
        if (x <= 1.0f) {
            m_shapeSmoother.advance();
            e = envelope(x, static_cast<float>(m_shapeSmoother.current));
        }
        m_panSmoother.advance();
        const float panned = e * static_cast<float>(m_panSmoother.current);
        // Each frame closes a tenth of the gap to the wanted gain, which rounds off the steps when
        // the beat position leaps.
        m_leftGain = m_leftGain * 0.8999999761581421 + static_cast<double>(odd ? panned : e) * 0.1;
        m_rightGain = m_rightGain * 0.8999999761581421 + static_cast<double>(odd ? e : panned) * 0.1;
        if (m_leftGain < kSilentGain) m_leftGain = 0.0;
        if (m_rightGain < kSilentGain) m_rightGain = 0.0;
        left[i] *= static_cast<float>(m_leftGain);
        right[i] *= static_cast<float>(m_rightGain);
    }
}
