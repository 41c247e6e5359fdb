/*
 * Records the input into two buffers and plays a loop of it back over the same block, with later
 * repeats pitched by a pattern row. start() arms the recording and the first pass; process() then
 * stores incoming frames and renders in pieces cut at the fade-out and at the loop end, where
 * endLoop() sets up the next repeat. A new length or a capture request waits in m_target or
 * m_capturePending until that point. tempoChanged() sets m_capacity, the limit for both recording
 * and playback.
 */
#include "Classes/effects/engine/SBPitchLooperVurozuz.h"

#include "Classes/effects/engine/SBRateTable.h"
#include "Classes/effects/engine/SBSystemInfo.h"
#include "Classes/effects/engine/SBTempoSizing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr double kRecordBeats = 3.0;
constexpr std::uint32_t kOutputFrames = 4096;  // the host's sub-blocks are far shorter
constexpr const char* kSizeTexts[3] = {"Sync", "Sync TP", "Free"};
constexpr const char* kPitchTexts[2] = {"Step", "Glide"};
constexpr const char* kGateTexts[5] = {"Off", "2nd", "Triple 1", "Triple 2", "Swing"};
// One row per pattern, one column per step, in semitones. A take is first heard unshifted, so
// column 1 is reached only when the steps wrap: in step mode row 0 plays as 0, 2, 4, 5, 6, 7, 8, 9
// and then 1.
constexpr std::int8_t kPatterns[32][8] = {
    {1, 2, 4, 5, 6, 7, 8, 9},          {1, 2, 3, 2, 3, 4, 3, 4},          {2, 4, 6, 8, 10, 12, 14, 16},
    {3, 6, 9, 12, 15, 18, 21, 24},     {4, 8, 12, 16, 20, 16, 12, 8},     {5, 10, 15, 20, 25, 20, 15, 10},
    {5, 10, 15, 10, 5, 0, 5, 10},      {7, 14, 21, 28, 35, 42, 49, 56},   {7, 14, 21, 14, 7, 0, 7, 14},
    {12, 11, 9, 8, 7, 6, 5, 4},        {8, 7, 6, 5, 4, 3, 2, 1},          {3, 5, 6, 7, 10, 7, 6, 5},
    {0, 3, 3, 5, 5, 6, 7, 6},          {-1, -2, -4, -5, -6, -7, -8, -9},  {-1, -2, -3, -2, -3, -4, -3, -4},
    {-2, -4, -6, -8, -10, -12, -14, -16}, {-3, -6, -9, -12, -15, -18, -21, -24}, {-4, -8, -12, -16, -20, -16, -12, -8},
    {-5, -10, -15, -20, -25, -20, -15, -10}, {-5, -10, -15, -10, -5, 0, -5, -10}, {-7, -14, -21, -28, -35, -42, -49, -56},
    {-7, -14, -21, -14, -7, 0, -7, -14}, {-12, -11, -9, -8, -7, -6, -5, -4}, {-8, -7, -6, -5, -4, -3, -2, -1},
    {-3, -5, -6, -7, -10, -7, -6, -5}, {0, -3, -3, -5, -5, -6, -7, -6},   {12, 0, -12, 0, 12, 0, -12, 0},
    {1, -1, 2, -2, 3, -3, 4, -4},      {2, -2, 4, -4, 6, -6, 8, -8},      {3, -3, 6, -6, 9, -9, 12, -12},
    {0, 0, 12, 6, 0, 0, 12, 12},       {0, 0, 12, 12, 0, 12, 0, 12},
};
// Option 3 stores these values directly and they follow the order of kGateTexts, so the two must
// change together.
enum Gate : std::int32_t { off, second, triple1, triple2, swing };

std::int32_t nextStep(std::int32_t k) noexcept { return k >= SBPitchLooperVurozuz::kSteps ? 1 : k + 1; }

}  // namespace

SBPitchLooperVurozuz::SBPitchLooperVurozuz(SBSystemInfo& timing) : SBEffect(kTypeId, 4, timing)
{
    setDisplayName("PitchLooper");
    constexpr const char* kNames[4] = {"Size", "Pitch", "Trigger", "Decay"};
    for (std::uint32_t i = 0; i < 4; ++i) {
        setParameterNameAt(i, kNames[i]);
        setDefaultAt(i, 0.5f);
    }
    const std::uint32_t frames = sbFramesAtSlowestTempo(timing.sampleRate(), kRecordBeats);
    m_left.allocate(frames);
    m_right.allocate(frames);
    m_outLeft.allocate(kOutputFrames);
    m_outRight.allocate(kOutputFrames);
    reset();
    tempoChanged();
    // Has to come after reset(), which leaves m_target at 400 whatever Size says.
    setParameter(0, 0.5f);
    setParameter(1, 0.5f);
    setParameter(3, 1.0f);
    listenForTempo(timing);
}

std::int32_t SBPitchLooperVurozuz::patternSemitones(std::int32_t v, std::int32_t k) noexcept
{
    return kPatterns[std::clamp(v, 0, 31)][std::clamp(k, 1, kSteps) - 1];
}

QB_REALTIME std::uint32_t SBPitchLooperVurozuz::targetLengthFor(float x) const noexcept
{
    const auto beat = static_cast<double>(m_timing.framesPerBeat());
    switch (m_sizeMode) {
    case 0:
    case 1: {
        const SBRateTable& rates = m_sizeMode == 0 ? SBRateTable::ratesStraight() : SBRateTable::ratesDotted();
        return static_cast<std::uint32_t>(rates.rows[static_cast<std::size_t>(rateRowIndex(rates, x))].beats * beat);
    }
    default: {
        // Free size runs in a straight line from this minimum to one beat. With a rate factor of
        // 1, 22050 frames per beat and x = 0.5 it gives 88 + 0.5 * 21962 = 11069.
        const double d = 88.0 * static_cast<double>(m_timing.sampleRateFactor());
        return static_cast<std::uint32_t>(d + static_cast<double>(x) * (beat - d));
    }
    }
}

QB_REALTIME void SBPitchLooperVurozuz::setParameter(std::uint32_t index, float value)
{
    if (!hasParameter(index)) return;
    SBEffect::setParameter(index, value);
    switch (index) {
    // m_length takes this over in start() or endLoop(), so the repeat now playing is not cut.
    case 0: m_target = targetLengthFor(value); break;
    // Rounds to the nearest row: 0.5 gives 15.5 + 0.5 = 16. parameterText() rounds the same way,
    // so the number shown is the row played.
    case 1: m_pattern = std::clamp(static_cast<std::int32_t>(value * 31.0f + 0.5f), 0, 31); break;
    case 2:
        if (value != m_lastTrigger) {
            // Only a rise through 0.5 asks for a capture: 0.2 to 0.7 does, 0.7 to 0.9 does not.
            if (m_lastTrigger < 0.5f && value >= 0.5f) m_capturePending = true;
            m_lastTrigger = value;
        }
        break;
    default: break;
    }
}

void SBPitchLooperVurozuz::setOption(std::uint32_t index, std::int32_t value)
{
    switch (index) {
    case 0: m_sizeMode = std::clamp(value, 0, 2); break;
    case 1: m_pitchMode = value != 0 ? 1 : 0; break;
    case 3:
        m_gatePattern = std::clamp(value, 0, 4);
        // endLoop() leaves the gain alone when the pattern is off, so a repeat muted at this
        // moment would otherwise stay silent.
        if (m_gatePattern == off) m_gate = 1.0f;
        break;
    default: return;
    }
    // Passes the stored value through again, so that a new size mode recalculates m_target.
    setParameter(index, m_values[index]);
}

std::int32_t SBPitchLooperVurozuz::getOption(std::uint32_t index) const
{
    return index == 0 ? m_sizeMode : index == 1 ? m_pitchMode : index == 3 ? m_gatePattern : 0;
}

void SBPitchLooperVurozuz::optionText(std::uint32_t index, std::vector<std::string>& texts) const
{
    if (index == 0) texts.insert(texts.end(), std::begin(kSizeTexts), std::end(kSizeTexts));
    if (index == 1) texts.insert(texts.end(), std::begin(kPitchTexts), std::end(kPitchTexts));
    if (index == 3) texts.insert(texts.end(), std::begin(kGateTexts), std::end(kGateTexts));
}

void SBPitchLooperVurozuz::parameterText(std::uint32_t index, char* buffer, std::size_t size, float value) const
{
    switch (index) {
    case 0:
        if (m_sizeMode == 2) {
            if (value > 0.99f)
                std::snprintf(buffer, size, "Off");
            else
                std::snprintf(buffer, size, "%3.2f %%", static_cast<double>(value * 100.0f));
        } else {
            const SBRateTable& rates = m_sizeMode == 0 ? SBRateTable::ratesStraight() : SBRateTable::ratesDotted();
            std::snprintf(buffer, size, "%s", rates.rows[static_cast<std::size_t>(rateRowIndex(rates, value))].label);
        }
        break;
    case 1: std::snprintf(buffer, size, "var:%d", static_cast<int>(value * 31.0f + 0.5f)); break;
    case 2: std::snprintf(buffer, size, "%s", value >= 0.5f ? "On" : "Off"); break;
    case 3: std::snprintf(buffer, size, "%3.2f", static_cast<double>(value * 100.0f)); break;
    default: break;
    }
}

QB_REALTIME void SBPitchLooperVurozuz::reset()
{
    m_length = m_target = 400;
    m_write = 0;
    m_step = 0;
}

QB_REALTIME void SBPitchLooperVurozuz::tempoChanged()
{
    // Three beats at the slowest tempo fit the buffers; a faster tempo only records less.
    m_capacity = std::min(static_cast<std::uint32_t>(m_timing.framesPerBeat() * static_cast<float>(kRecordBeats)),
                          m_left.capacity());
    m_left.grow(m_capacity);
    m_right.grow(m_capacity);
    // A smaller capacity can leave the write index outside it; a running recording then continues
    // from the start of the buffer.
    if (m_write >= m_capacity) m_write = 0;
    m_player.setFadeLength(static_cast<std::uint32_t>(44.0f * m_timing.sampleRateFactor()));
    m_player.restart(m_left.data(), m_right.data(), m_capacity);
}

QB_REALTIME double SBPitchLooperVurozuz::stepRate(std::int32_t k) const noexcept
{
    return static_cast<double>(m_timing.semitoneRatio(static_cast<float>(patternSemitones(m_pattern, k))));
}

QB_REALTIME std::int32_t SBPitchLooperVurozuz::start()
{
    m_step = 1;
    m_write = 0;
    m_length = m_target;
    m_position = 0;
    m_capturePending = false;
    // A Trigger already high at the start counts as seen and must fall before it can capture.
    m_lastTrigger = m_values[2];
    m_player.setRate(1.0);
    // The player starts on a buffer that is still being filled. This works because process()
    // stores a block before rendering it and the first pass runs at rate 1.
    m_player.restart(m_left.data(), m_right.data(), std::min(m_length, m_capacity));
    m_recording = true;
    m_gate = 1.0f;
    m_gateCounter = 0;
    return 1;
}

QB_REALTIME void SBPitchLooperVurozuz::render(float* left, float* right, std::uint32_t frames) noexcept
{
    for (std::uint32_t done = 0; done < frames;) {
        const std::uint32_t n = std::min(frames - done, m_outLeft.capacity());
        m_player.render(m_outLeft.data(), m_outRight.data(), n);
        for (std::uint32_t j = 0; j < n; ++j) {
            left[done + j] = m_outLeft.data()[j] * m_gate;
            right[done + j] = m_outRight.data()[j] * m_gate;
        }
        done += n;
    }
}

QB_REALTIME void SBPitchLooperVurozuz::endLoop(const float* left, const float* right, std::uint32_t from,
                                               std::uint32_t frames) noexcept
{
    // The gain chosen here holds for the next repeat. Counting the first pass after start() as
    // repeat 1, second mutes 2, 4, 6; triple1 mutes 4, 7, 10; triple2 mutes 2, 5, 8; swing mutes 2
    // and 3, then 6 and 7.
    switch (m_gatePattern) {
    case second: m_gate = 1.0f - m_gate; break;
    case triple1:
        if (++m_gateCounter == 3) {
            m_gate = 0.0f;
            m_gateCounter = 0;
        } else {
            m_gate = 1.0f;
        }
        break;
    case triple2:
        m_gate = m_gateCounter == 0 ? 0.0f : 1.0f;
        if (++m_gateCounter == 3) m_gateCounter = 0;
        break;
    case swing:
        ++m_gateCounter;
        if (m_gateCounter == 4) {
            m_gate = 1.0f;
            m_gateCounter = 0;
        } else {
            m_gate = m_gateCounter == 3 ? 1.0f : 0.0f;
        }
        break;
    default: break;
    }
    m_length = m_target;
    m_player.restart(m_left.data(), m_right.data(), std::min(m_length, m_capacity));  // never past the recording
    m_position = 0;
    if (m_capturePending) {
        // A fresh take from this frame on, replayed at its own pitch.
        m_recording = true;
        m_capturePending = false;
        // Frames beyond from still hold input, as process() has rendered only those before it. In
        // a block of 512 with the loop end at 200, 312 frames are copied and the next block
        // records on from index 312.
        const std::uint32_t n = std::min(frames - from, m_capacity);
        std::copy_n(left + from, n, m_left.data());
        std::copy_n(right + from, n, m_right.data());
        m_write = n;
        m_player.setRate(1.0);
        m_step = 1;
    } else {
        m_step = nextStep(m_step);
        m_player.setRate(stepRate(m_step));
    }
}

QB_REALTIME void SBPitchLooperVurozuz::process(float* left, float* right, std::uint32_t frames)
{
    if (m_capacity == 0 || m_length == 0) return;
    // Drops a request made before the current take covers one loop, so repeated triggers cannot
    // keep restarting it.
    if (m_capturePending && m_recording && m_write < m_length) m_capturePending = false;
    for (std::uint32_t j = 0; j < frames && m_recording; ++j) {
        m_left.data()[m_write] = left[j];
        m_right.data()[m_write] = right[j];
        if (m_write + 1 >= m_capacity) {
            m_recording = false;
            m_write = m_capacity;
        } else {
            ++m_write;
        }
    }
    const auto fadeStart = static_cast<std::uint32_t>(
        std::max(static_cast<float>(m_length) - 44.0f * m_timing.sampleRateFactor(), 0.0f));
    // Decay puts the end of the note between 176 frames and the start of the fade. With fadeStart
    // at 22006, a Decay of 0.5 gives 176 + 0.5 * 21830 = 11091.
    const auto noteLength = static_cast<std::uint32_t>(176.0f + m_values[3] * (static_cast<float>(fadeStart) - 176.0f));
    // The glide sets its rate once per block: a quarter of the way through the note it is a
    // quarter of the way to the next step's rate. The first pass of a take still being recorded is
    // left at rate 1, since a faster read would overtake the write index.
    if (m_pitchMode != 0 && m_position < noteLength && !(m_recording && m_step == 1)) {
        const double from = stepRate(m_step), to = stepRate(nextStep(m_step));
        m_player.setRate(from + static_cast<double>(m_position) / static_cast<double>(noteLength) * (to - from));
    }
    if (m_position >= noteLength) m_player.fadeOut();  // Decay ends the note
    for (std::uint32_t j = 0; j < frames;) {
        // The fallback of 1 keeps the unsigned difference from wrapping when reset() has shortened
        // the loop below m_position; the loop then ends after that frame.
        std::uint32_t n = std::min(frames - j, m_length > m_position ? m_length - m_position : 1);
        // Stops the piece at the fade point, so the equality test below cannot step over it.
        if (m_position < fadeStart) n = std::min(n, fadeStart - m_position);
        // The input of the frames not rendered yet stays in place for a capture.
        render(left + j, right + j, n);
        m_position += n;
        j += n;
        if (m_position == fadeStart) m_player.fadeOut();
        if (m_position >= m_length) endLoop(left, right, j, frames);
    }
}
