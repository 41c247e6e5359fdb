/*
 * Records the start of the input into two buffers while the first loop length plays live, then
 * replaces the input with repeats read from those buffers. start() arms the recording and sets the
 * first length; at each loop end process() calls beginLoop(), which picks the next length, whether
 * the repeat sounds and on which side. advanceGrid() counts 1/32-beat ticks in every mode, and in
 * SyncX those ticks end the loops instead of the frame count. controlTick() only sets the slopes
 * of amp and pan, which process() adds up frame by frame.
 */
#include "Classes/effects/engine/SBPanLooper.h"

#include "Classes/effects/engine/SBRateTable.h"
#include "Classes/effects/engine/SBSystemInfo.h"
#include "Classes/effects/engine/SBTempoSizing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr double kRecordBeats = 4.0;
constexpr std::int32_t kEdgeFrames = 64;
constexpr const char* kSizeTexts[4] = {"Sync", "Sync TP", "Free", "SyncX"};
constexpr const char* kPitchTexts[2] = {"Free", "Tone"};
constexpr const char* kPatternTexts[8] = {"Off", "2nd", "3rd Off", "3rd On", "Rhythm 1", "Shuffle", "Swing Soft", "Swing Hard"};
constexpr const char* kSyncXTexts[7] = {"1/128", "1/64", "1/32", "1/16", "1/8", "1/4", "1/2"};
// The values index kPatternTexts and arrive as plain numbers through setOption(), so both orders
// must stay alike.
enum Pattern : std::int32_t { off, second, thirdOff, thirdOn, rhythm1, shuffle, swingSoft, swingHard };

// The fade over the last 64 frames before `end`, never below 0.
QB_REALTIME double edgeFade(double at, double end) noexcept
{
    const double past = at - (end - kEdgeFrames);
    return past > 0.0 ? std::max(1.0 - past / kEdgeFrames, 0.0) : 1.0;
}

}  // namespace

SBPanLooper::SBPanLooper(SBSystemInfo& timing) : SBEffect(kTypeId, 4, timing)
{
    setDisplayName("PanLooper");
    constexpr const char* kNames[4] = {"Size", "Pan", "Pitch", "Amp"};
    for (std::uint32_t i = 0; i < 4; ++i) {
        setParameterNameAt(i, kNames[i]);
        setDefaultAt(i, 0.5f);
    }
    // The extra frame is needed because recording fills index m_capacity too, and interpolation
    // may read it.
    const std::uint32_t frames = sbFramesAtSlowestTempo(timing.sampleRate(), kRecordBeats) + 1;
    m_left.allocate(frames);
    m_right.allocate(frames);
    // Must follow the allocation: the recording length is capped by the buffers' capacity.
    tempoChanged();
    setParameter(0, 0.5f);
    setParameter(1, 0.5f);
    setParameter(2, 0.5f);
    setParameter(3, 1.0f);
    listenForTempo(timing);
}

std::uint32_t SBPanLooper::syncXTicksFor(float x) noexcept
{
    // Size 0 gives exponent 7 and 128 ticks, 0.5 gives 4 and 16 ticks, 1 gives 1 and 2 ticks. The
    // result is a power of two and never 0, which advanceGrid() needs for its modulo.
    const auto exponent = static_cast<std::int32_t>((1.0f - x) * 6.0f + 0.5f) + 1;
    return 1u << std::clamp(exponent, 1, 7);
}

QB_REALTIME void SBPanLooper::setParameter(std::uint32_t index, float value)
{
    if (!hasParameter(index)) return;
    SBEffect::setParameter(index, value);
    if (index == 1) m_pan.target = static_cast<double>(value);
    if (index == 3) m_amp.target = static_cast<double>(value);
}

void SBPanLooper::setOption(std::uint32_t index, std::int32_t value)
{
    switch (index) {
    case 0: m_sizeMode = std::clamp(value, 0, 3); break;
    case 2: m_pitchMode = value != 0 ? 1 : 0; break;
    case 3:
        m_pattern = std::clamp(value, 0, 7);
        // Pattern "Off" never touches the gate, so without this a repeat muted by the previous
        // pattern would leave the effect silent.
        m_gate = 1.0f;
        break;
    default: return;
    }
    setParameter(index, m_values[index]);
}

std::int32_t SBPanLooper::getOption(std::uint32_t index) const
{
    return index == 0 ? m_sizeMode : index == 2 ? m_pitchMode : index == 3 ? m_pattern : 0;
}

void SBPanLooper::optionText(std::uint32_t index, std::vector<std::string>& texts) const
{
    if (index == 0) texts.insert(texts.end(), std::begin(kSizeTexts), std::end(kSizeTexts));
    if (index == 2) texts.insert(texts.end(), std::begin(kPitchTexts), std::end(kPitchTexts));
    if (index == 3) texts.insert(texts.end(), std::begin(kPatternTexts), std::end(kPatternTexts));
}

void SBPanLooper::parameterText(std::uint32_t index, char* buffer, std::size_t size, float value) const
{
    switch (index) {
    case 0:
        if (m_sizeMode == syncX)
            std::snprintf(buffer, size, "%s", kSyncXTexts[std::clamp(static_cast<int>((1.0f - value) * 6.0f + 0.5f), 0, 6)]);
        else
            rateText(m_sizeMode, value, buffer, size);
        break;
    case 1: std::snprintf(buffer, size, "%3.2f", static_cast<double>(value * 100.0f)); break;
    case 2:
        if (m_pitchMode != 0)
            std::snprintf(buffer, size, "%d", static_cast<int>(value * 48.0f - 24.0f));
        else
            std::snprintf(buffer, size, "%3.2f", static_cast<double>(value * 48.0f - 24.0f));
        break;
    case 3: std::snprintf(buffer, size, "%3.2f ", static_cast<double>(value * 100.0f)); break;
    default: break;
    }
}

// Sets a slope that covers the remaining distance in one control period; with perFrame at 1/64,
// going from 0 to 1 moves 1/64 a frame. process() adds the step without a bound, so the next tick
// has to come on time or the value runs past its target. Tiny steps land on the target.
QB_REALTIME void SBPanLooper::Glide::tick(double perFrame) noexcept
{
    step = (target - current) * perFrame;
    if (step > -1e-8 && step < 1e-8) jump();
}

QB_REALTIME void SBPanLooper::controlTick()
{
    const auto perFrame = static_cast<double>(m_timing.controlPeriodReciprocal());
    m_amp.tick(perFrame);
    m_pan.tick(perFrame);
}

QB_REALTIME void SBPanLooper::tempoChanged()
{
    // Four beats at the slowest tempo fit the buffers; a faster tempo only records less.
    const auto wanted = static_cast<std::uint32_t>(m_timing.framesPerBeat() * static_cast<float>(kRecordBeats));
    m_capacity = std::min(wanted, m_left.capacity() > 0 ? m_left.capacity() - 1 : 0);
    m_left.grow(m_capacity + 1);
    m_right.grow(m_capacity + 1);
    // 1/32 of a beat, kept fractional: 22050 frames a beat give 689.0625.
    m_tickFrames = static_cast<double>(m_timing.framesPerBeat()) * 0.03125;
}

QB_REALTIME std::uint32_t SBPanLooper::baseLength() const noexcept
{
    // A fixed length takes precedence over "Size". SyncX answers 0 here because beginLoop() and
    // start() take its length from the grid.
    if (m_fixedLength != 0) return m_fixedLength;
    return m_sizeMode == syncX ? 0 : rateFrames(m_sizeMode, m_timing, m_values[0]);
}

QB_REALTIME double SBPanLooper::semitoneRate(bool whole) const noexcept
{
    // The control's middle is 0 semitones, 0.75 is +12 and the ends are -24 and +24.
    float semitones = m_values[2] * 48.0f - 24.0f;
    if (whole) semitones = std::trunc(semitones);
    return static_cast<double>(m_timing.semitoneRatio(semitones));
}

QB_REALTIME void SBPanLooper::beginLoop() noexcept
{
    std::uint32_t length = baseLength();
    std::int32_t t = m_toggle;
    switch (m_pattern) {
    // The live first pass counts as the sounding one, so the first repeat after start() is muted
    // and the next one sounds.
    case second: m_gate = 1.0f - m_gate; break;
    case thirdOff:
    case thirdOn: {
        const bool third = ++m_patternCounter == 3;
        if (third) m_patternCounter = 0;
        // "3rd Off" mutes each third repeat and sounds the others; "3rd On" does the reverse.
        m_gate = third == (m_pattern == thirdOn) ? 1.0f : 0.0f;
        break;
    }
    case rhythm1:
        // Together with the first pass from start(), a base of 1000 frames runs 500, 500, 1000 and
        // around again.
        m_toggle = t + 1;
        if (t < 2)
            length /= 2;
        else
            m_toggle = 0;
        break;
    case shuffle:
        m_toggle = 1 - t;
        // Taking the half away instead of halving keeps a short and a long loop together at
        // exactly two base lengths: 1001 gives 501 and 1501.
        length = t == 1 ? length - length / 2 : length + length / 2;
        break;
    case swingSoft:
    case swingHard: {
        m_toggle = 1 - t;
        const bool hard = m_pattern == swingHard;
        const double factor = t == 1 ? (hard ? 0.66666666 : 0.8) : (hard ? 1.33333333 : 1.2);
        length = static_cast<std::uint32_t>(static_cast<double>(length) * factor);
        break;
    }
    default: break;
    }
    // The grid length replaces what the patterns made of the length, so in SyncX they act through
    // the gate alone.
    if (m_sizeMode == syncX) length = static_cast<std::uint32_t>(static_cast<double>(m_syncXTicks) * m_tickFrames);
    m_length = length;
    if (m_gate > 0.0f) m_side = !m_side;  // audible repeats alternate sides
}

QB_REALTIME bool SBPanLooper::advanceGrid() noexcept
{
    m_sinceTick += 1.0;
    if (m_sinceTick <= m_tickFrames) return false;
    // Keeping the remainder stops the fractional tick length from drifting against the beat.
    m_sinceTick -= m_tickFrames;
    ++m_ticks;
    if (m_ticks % m_syncXTicks != 0) return false;
    if (m_firstPass || m_sizeMode == syncX) {
        const std::uint32_t ticks = syncXTicksFor(m_values[0]);
        // A new size is taken up only where its own grid also lands. Going from 16 to 32 ticks,
        // the change waits at tick 48 and happens at 64.
        if (m_ticks % ticks == 0) m_syncXTicks = ticks;
    }
    return true;
}

QB_REALTIME std::int32_t SBPanLooper::start()
{
    m_tickFrames = static_cast<double>(m_timing.framesPerBeat()) * 0.03125;
    m_sinceTick = 0.0;
    m_ticks = 0;
    m_syncXTicks = syncXTicksFor(m_values[0]);
    m_write = 0;
    m_read = 0.0;
    std::uint32_t length = m_sizeMode == syncX ? static_cast<std::uint32_t>(static_cast<double>(m_syncXTicks) * m_tickFrames)
                                               : baseLength();
    // The first pass already plays the pattern's opening length, the long one for shuffle and
    // swing; m_toggle = 1 below makes beginLoop() go on with the second.
    switch (m_pattern) {
    case rhythm1: length /= 2; break;
    case shuffle: length += length / 2; break;
    case swingSoft: length = static_cast<std::uint32_t>(static_cast<double>(length) * 1.2); break;
    case swingHard: length = static_cast<std::uint32_t>(static_cast<double>(length) * 1.33333333); break;
    default: break;
    }
    m_length = length;
    m_toggle = 1;
    m_patternCounter = 0;
    m_recording = true;
    m_firstPass = true;
    m_position = 0;
    m_amp.jump();
    m_rate = 1.0;
    m_gate = 1.0f;
    return 1;
}

QB_REALTIME void SBPanLooper::process(float* left, float* right, std::uint32_t frames)
{
    // Recording comes before the loops below because they overwrite the input in place.
    for (std::uint32_t j = 0; j < frames && m_recording; ++j) {
        m_left.data()[m_write] = left[j];
        m_right.data()[m_write] = right[j];
        if (m_write >= m_capacity)
            m_recording = false;
        else
            ++m_write;
    }
    std::uint32_t j = 0;
    for (; m_firstPass && j < frames; ++j) {
        // The first loop length passes through live, fading out at its end.
        ++m_position;
        const bool landed = advanceGrid();
        const auto fade = static_cast<float>(edgeFade(static_cast<double>(m_position), static_cast<double>(m_length)));
        left[j] *= fade;
        right[j] *= fade;
        if (m_sizeMode == syncX ? landed : m_position >= m_length) {
            // The live pass does not advance the glides, so they are set to their targets before
            // the first repeat uses them.
            m_amp.jump();
            m_pan.jump();
            beginLoop();
            m_rate = semitoneRate(true);
            m_position = 0;
            m_firstPass = false;
        }
    }
    const float* loopLeft = m_left.data();
    const float* loopRight = m_right.data();
    const double length = static_cast<double>(m_length);
    for (; j < frames; ++j) {
        m_amp.current += m_amp.step;
        double g = m_amp.current;
        float l = 0.0f, r = 0.0f;
        const double readable = std::min(length, static_cast<double>(m_capacity));  // never past the recording
        // Past the loop or the recording the repeat is silent. At double speed a 1000-frame loop
        // runs out of material after 500 frames.
        if (m_read < readable) {
            const auto i = static_cast<std::uint32_t>(m_read);
            const std::uint32_t next = i + 1 >= m_length ? 0 : i + 1;
            const auto f = static_cast<float>(m_read - static_cast<double>(i));
            l = loopLeft[i] + f * (loopLeft[next] - loopLeft[i]);
            r = loopRight[i] + f * (loopRight[next] - loopRight[i]);
            g *= edgeFade(static_cast<double>(i), length);
        } else {
            g = 0.0;
        }
        // This fade follows the output position, since a slowed repeat reaches the loop's end long
        // before its read position does.
        g *= edgeFade(static_cast<double>(m_position), length);
        // The fade-in counts frames read, so at double speed it lasts 32 output frames.
        if (m_read < kEdgeFrames) g *= m_read / kEdgeFrames;
        m_read += m_rate;
        // Free pitch follows the control within a repeat; "Tone" holds the rate until the next
        // loop start.
        if (m_pitchMode == 0) m_rate = semitoneRate(false);
        const bool landed = advanceGrid();
        ++m_position;
        if (m_sizeMode == syncX ? landed : m_position >= m_length) {
            m_position = 0;
            m_read = 0.0;
            beginLoop();
            if (m_pitchMode != 0) m_rate = semitoneRate(true);
            // beginLoop() may have just changed the gate and the side, so this frame is silenced
            // to hide the switch.
            g = 0.0;
        }
        const auto gain = static_cast<float>(g * static_cast<double>(m_gate));
        m_pan.current += m_pan.step;
        // Pan 0 leaves both channels equal, and 1 silences the far one. With m_side set the left
        // is the far channel.
        const auto far = static_cast<float>(1.0 - m_pan.current);
        left[j] = l * gain * (m_side ? far : 1.0f);
        right[j] = r * gain * (m_side ? 1.0f : far);
    }
}
