/*
 * Stereo echo with feedback whose repeats can climb or fall in pitch, because two windowed heads
 * read each delay line while moving against the write position. The constructor reserves the
 * lines, tempoChanged sets how much of them is used, and start clears them and places the heads
 * before the first block. From then on controlTick turns the parameters into per-frame steps, and
 * process adds those steps while it filters and gates the input, limits the echoes and writes both
 * back into the lines.
 */
#include "Classes/effects/engine/SBPitchDelayT.h"

#include "Classes/effects/engine/SBRateTable.h"
#include "Classes/effects/engine/SBSystemInfo.h"
#include "Classes/effects/engine/SBTempoSizing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

using Kind = SBDirectFilter::Kind;

constexpr double kLineBeats = 4.0;
constexpr double kHeadSpan = 2048.0;
constexpr const char* kDelayTexts[3] = {"Sync", "SyncTP", "Free"};
constexpr const char* kGateTexts[10] = {"Normal", "1/4",  "1/4 - - -",  "1/4 -",  "1/8",
                                        "1/8 - - -", "1/8 -", "1/16", "1/16 - - -", "1/16 -"};
// The order carries meaning for kindOfMode, filterCutoff and filterResonance: from 1 to 18 each
// run of six holds two low-pass, two comb and two high-pass modes, the even ones resonant, and
// from 19 on the frequencies repeat every four.
constexpr const char* kFilterTexts[27] = {
    "Pitch",          "+LP ",           "+LP Q",           "+Comb ",          "+Comb Q",         "+HP",
    "+HP Q",          "-LP ",           "-LP Q",           "-Comb ",          "-Comb Q",         "-HP",
    "-HP Q",          "LP",             "LP Q",            "Comb ",           "Comb Q",          "HP",
    "HP Q",           "HP 300hz Input", "HP 600hz Input",  "HP 1000hz Input", "HP 2000hz Input", "BP 300hz Input",
    "BP 600hz Input", "BP 1000hz Input", "BP 2000hz Input"};
constexpr float kInputCutoffs[4] = {0.10632f, 0.16284f, 0.21382f, 0.29824f};

// Needs a mode of at least 1. Mode 8, for example, gives (8 - 1) % 6 = 1 and so a low-pass, and
// mode 17 gives 4 and so a high-pass.
Kind kindOfMode(std::int32_t mode) noexcept
{
    if (mode >= 23) return Kind::BandPass;
    if (mode >= 19) return Kind::HighPass;
    switch ((mode - 1) % 6) {
    case 0:
    case 1: return Kind::LowPass;
    case 2:
    case 3: return Kind::Comb;
    default: return Kind::HighPass;
    }
}

}  // namespace

SBPitchDelayT::SBPitchDelayT(SBSystemInfo& timing) : SBEffect(kTypeId, 4, timing), m_filter(timing)
{
    setDisplayName("PitchDelay");
    constexpr const char* kNames[4] = {"Delay Left", "Delay Right", "Feedback", "Pitch"};
    for (std::uint32_t i = 0; i < 4; ++i) {
        setParameterNameAt(i, kNames[i]);
        setDefaultAt(i, 0.5f);
    }
    const std::uint32_t frames = sbFramesAtSlowestTempo(timing.sampleRate(), kLineBeats) + 1;
    m_left.allocate(frames);
    m_right.allocate(frames);
    tempoChanged();
    constexpr float kInitial[4] = {0.75f, 0.75f, 0.5f, 0.75f};
    for (std::uint32_t i = 0; i < 4; ++i) setParameter(i, kInitial[i]);
    m_window.setShape(static_cast<std::int32_t>(SBWindow::Shape::Triangle));
    const auto rate = static_cast<double>(static_cast<std::int32_t>(timing.sampleRate()));
    m_limiterCoefficient = std::pow(static_cast<double>(0.01f), 199.99998 / rate);
    listenForTempo(timing);
}

// The frames a head gains on the write position each frame. The cube keeps it flat around the
// centre: 0.5 gives 0, 0.75 gives 0.125, 1 gives 1 and 0 gives -0.5, so echoes play between half
// and double speed.
double SBPitchDelayT::pitchSpeed(float v) noexcept
{
    const double d = static_cast<double>(v) - 0.5;
    return (v > 0.5f ? 8.0 : 4.0) * d * d * d;
}

QB_REALTIME std::uint32_t SBPitchDelayT::delayFrames(std::int32_t mode, float v) const noexcept
{
    const auto beat = static_cast<double>(m_timing.framesPerBeat());
    switch (mode) {
    case 0:
    case 1: {
        const SBRateTable& rates = mode == 0 ? SBRateTable::ratesStraight() : SBRateTable::ratesDotted();
        return static_cast<std::uint32_t>(rates.rows[static_cast<std::size_t>(rateRowIndex(rates, v))].beats * beat);
    }
    // The parameter runs backwards: 0 gives one beat plus 64 frames, 1 gives 64 frames.
    case 2: return static_cast<std::uint32_t>((1.0 - static_cast<double>(v)) * beat + 64.0);
    default: return 0;
    }
}

// The kBaseDelay added at the end puts the middle of the head sweep on the wanted delay: 12000
// frames give 13024, and a head at 1024 then reads 12000 frames back.
QB_REALTIME float SBPitchDelayT::baseDelay(std::int32_t mode, float v) const noexcept
{
    // The heads sweep 2048 frames ahead of the base delay: with a delay under 1025 frames a
    // head would read ahead of the write position, into audio of four beats before. Such a
    // delay plays at 1025 frames.
    return static_cast<float>(std::max<std::uint32_t>(delayFrames(mode, v), kBaseDelay + 1) + kBaseDelay);
}

void SBPitchDelayT::setOption(std::uint32_t index, std::int32_t value)
{
    switch (index) {
    case 0: m_leftMode = std::clamp(value, 0, 2); break;
    case 1: m_rightMode = std::clamp(value, 0, 2); break;
    case 2: m_gate = std::clamp(value, 0, 9); break;
    case 3:
        m_filterMode = std::clamp(value, 0, kLastFilterMode);
        if (m_filterMode >= 1) m_filterKind = kindOfMode(m_filterMode);
        break;
    default: break;
    }
}

std::int32_t SBPitchDelayT::getOption(std::uint32_t index) const
{
    switch (index) {
    case 0: return m_leftMode;
    case 1: return m_rightMode;
    case 2: return m_gate;
    case 3: return m_filterMode;
    default: return 0;
    }
}

void SBPitchDelayT::optionText(std::uint32_t index, std::vector<std::string>& texts) const
{
    switch (index) {
    case 0:
    case 1: texts.insert(texts.end(), std::begin(kDelayTexts), std::end(kDelayTexts)); break;
    case 2: texts.insert(texts.end(), std::begin(kGateTexts), std::end(kGateTexts)); break;
    case 3: texts.insert(texts.end(), std::begin(kFilterTexts), std::end(kFilterTexts)); break;
    default: break;
    }
}

void SBPitchDelayT::parameterText(std::uint32_t index, char* buffer, std::size_t size, float value) const
{
    if (index <= 1) {
        const std::int32_t mode = index == 0 ? m_leftMode : m_rightMode;
        if (mode == 2) {
            const double ms = std::trunc(static_cast<double>(delayFrames(2, value)) / static_cast<double>(m_timing.sampleRate()) * 1000.0);
            if (ms >= 1000.0)
                std::snprintf(buffer, size, "%2.2f s", ms * 0.001);
            else
                std::snprintf(buffer, size, ms >= 100.0 ? "%2.0f ms" : "%2.2f ms", ms);
        } else {
            const SBRateTable& rates = mode == 0 ? SBRateTable::ratesStraight() : SBRateTable::ratesDotted();
            std::snprintf(buffer, size, "%s", rates.rows[static_cast<std::size_t>(rateRowIndex(rates, value))].label);
        }
    } else if (index == 2) {
        std::snprintf(buffer, size, "%3.2f", static_cast<double>(value * 100.0f));
    } else if (index == 3) {
        std::snprintf(buffer, size, "%3.2f", static_cast<double>(value * 200.0f - 100.0f));
    }
}

QB_REALTIME void SBPitchDelayT::tempoChanged()
{
    // Four beats at the slowest tempo fit the lines; a faster tempo only uses less of them.
    const auto wanted = static_cast<std::uint32_t>(4.0f * m_timing.framesPerBeat());
    // The length stays below the capacity, so the grow calls ask for no more than the lines
    // already have.
    m_length = std::min(wanted, m_left.capacity() > 0 ? m_left.capacity() - 1 : 0);
    m_left.grow(m_length + 1);
    m_right.grow(m_length + 1);
    if (m_write >= m_length) m_write = 0;
}

QB_REALTIME float SBPitchDelayT::filterCutoff() const noexcept
{
    // The input modes take a fixed cutoff, since process uses parameter 3 as their input level.
    // Modes 7 to 12 turn the parameter round, so raising the pitch lowers the cutoff.
    if (m_filterMode >= 19) return kInputCutoffs[(m_filterMode - 19) % 4];
    return m_filterMode >= 7 && m_filterMode <= 12 ? 1.0f - m_values[3] : m_values[3];
}

QB_REALTIME float SBPitchDelayT::filterResonance() const noexcept
{
    return m_filterMode <= 18 && m_filterMode % 2 == 0 ? 0.99f : 0.74f;
}

QB_REALTIME std::int32_t SBPitchDelayT::start()
{
    m_write = 0;
    m_delayLeft = baseDelay(m_leftMode, m_values[0]);
    m_delayRight = baseDelay(m_rightMode, m_values[1]);
    m_fadeLeft.jump(1.0);
    m_fadeRight.jump(1.0);
    m_feedback.jump(static_cast<double>(m_values[2]));
    m_pitch.jump(static_cast<double>(m_values[3]));
    m_left.clear();
    m_right.clear();
    // Half a span apart, so that one head is in the middle of the window while the other is at its
    // edge, where it wraps.
    m_head1 = 1024.0;
    m_head2 = 0.0;
    m_window.setLength(2048);
    m_gateCounter = 0;
    m_gateGain = 1.0f;
    m_inputFade = 0.0f;  // the lines fill gently, so the first echo does not click in
    if (m_filterMode >= 1) {
        if (m_filterMode > 18)
            m_filter.setup(m_filterKind, 0.3f, 0.6f);
        else
            m_filter.setup(m_filterKind, filterCutoff(), filterResonance());
    }
    return 1;
}

// Sets the step that brings current to the target in one control period; process adds it frame by
// frame. Each tick starts from where current really stands, so rounding does not build up.
QB_REALTIME void SBPitchDelayT::Glide::tick(double perFrame) noexcept
{
    step = (target - current) * perFrame;
    if (step > -1e-8 && step < 1e-8) {
        step = 0.0;
        current = target;
    }
}

QB_REALTIME void SBPitchDelayT::controlTick()
{
    // A new delay time: the channel fades out, switches, and fades in again.
    const auto follow = [](Glide& fade, float& delay, float wanted) {
        if (wanted == delay) return;
        // The switch waits for a later tick: the first aims the fade at 0, and process takes it
        // there over a control period. Summed steps may miss 0 slightly, so anything up to 0.001
        // counts as closed.
        if (fade.current > 0.001) {
            fade.target = 0.0;
        } else {
            delay = wanted;
            fade.target = 1.0;
        }
    };
    follow(m_fadeLeft, m_delayLeft, baseDelay(m_leftMode, m_values[0]));
    follow(m_fadeRight, m_delayRight, baseDelay(m_rightMode, m_values[1]));
    m_feedback.target = static_cast<double>(m_values[2]);
    m_pitch.target = static_cast<double>(m_values[3]);
    const double perFrame = 1.0 / static_cast<double>(m_timing.controlPeriodFloat());
    for (Glide* g : {&m_fadeLeft, &m_fadeRight, &m_feedback, &m_pitch}) g->tick(perFrame);
}

namespace {

// A line read at `position` (within a line's length either side), linearly interpolated.
[[gnu::always_inline]] inline float tapAt(const float* line, std::uint32_t length, double position) noexcept
{
    const auto size = static_cast<double>(length);
    if (position < 0.0) position += size;
    // Not an alternative to the check above: a tiny negative position plus the length can round to
    // the length itself.
    if (position >= size) position -= size;
    const auto i = std::min(static_cast<std::uint32_t>(position), length - 1);  // never past the line
    const std::uint32_t next = i + 1 >= length ? 0 : i + 1;
    const auto f = static_cast<float>(position - static_cast<double>(i));
    return line[i] + f * (line[next] - line[i]);
}

}  // namespace

QB_REALTIME void SBPitchDelayT::process(float* left, float* right, std::uint32_t frames)
{
    // The shortest base delay is 2049 frames, which a line of 2048 or fewer cannot hold, and tapAt
    // corrects a position by one length only. The block then passes unchanged.
    if (m_length <= static_cast<std::uint32_t>(kBaseDelay) * 2) return;
    // Filtering in place ahead of the lines colours the input once; the echoes are not filtered
    // again on each round.
    if (m_filterMode >= 1) m_filter.glideAndProcess(left, right, frames, m_filterKind, filterCutoff(), filterResonance());
    const double s = shiftsPitch() ? pitchSpeed(m_values[3]) : 0.0;
    std::int32_t period = 0, cycle = 0;
    if (m_gate >= 1) {
        // At 24000 frames a beat, gate 5 gives divisor 2, a period of 12000 and, with kind 1, a
        // cycle of 48000: one eighth open, three shut.
        const std::int32_t divisor = m_gate <= 3 ? 1 : m_gate <= 6 ? 2 : 4;
        period = static_cast<std::int32_t>(m_timing.framesPerBeat() / static_cast<float>(divisor));
        const std::int32_t kind = (m_gate - 1) % 3;
        cycle = kind == 1 ? 4 * period : kind == 2 ? 2 * period : period;
    }
    float* lines[2] = {m_left.data(), m_right.data()};
    const float delays[2] = {m_delayLeft, m_delayRight};
    float* io[2] = {left, right};
    // What the frames change lives in locals for the block: the window's reads are calls the
    // compiler cannot see through, and would otherwise make it store and reload every member.
    const std::uint32_t length = m_length;
    const double limiterCoefficient = m_limiterCoefficient;
    const bool gated = m_gate >= 1, inputFilter = m_filterMode >= 19;
    std::uint32_t write = m_write;
    double head1 = m_head1, head2 = m_head2;
    Glide feedbackGlide = m_feedback, fadeLeft = m_fadeLeft, fadeRight = m_fadeRight, pitch = m_pitch;
    std::array<Limiter, 2> limiters = m_limiters;
    std::int32_t gateCounter = m_gateCounter;
    float gateGain = m_gateGain, inputFade = m_inputFade;
    for (std::uint32_t j = 0; j < frames; ++j) {
        const double h1 = static_cast<double>(m_window.valueAt(head1));
        const double h2 = static_cast<double>(m_window.valueAt(head2));
        float y[2];
        for (std::size_t c = 0; c < 2; ++c) {
            const double base = static_cast<double>(write) - static_cast<double>(delays[c]);
            y[c] = static_cast<float>(static_cast<double>(tapAt(lines[c], length, base + head1)) * h1 +
                                      static_cast<double>(tapAt(lines[c], length, base + head2)) * h2);
            // The limiter: a fall to 1 % in about 5 ms, pulling a peak above 1 back.
            const double a = std::fabs(static_cast<double>(y[c]));
            Limiter& limiter = limiters[c];
            // The envelope rises as gradually as it falls. Once it has reached 2 it halves the
            // sample; up to 1 it leaves the echo as it is.
            limiter.envelope = a + limiterCoefficient * (limiter.envelope - a);
            if (limiter.envelope > 1.0) y[c] = static_cast<float>(static_cast<double>(y[c]) / limiter.envelope);
        }
        feedbackGlide.current += feedbackGlide.step;
        double f = feedbackGlide.current;
        // Fast upward shifts get less feedback: at the top speed of 1 it drops by 0.225.
        if (s > 0.85) f -= (s - 0.85) * 1.5;
        fadeLeft.current += fadeLeft.step;
        fadeRight.current += fadeRight.step;
        double gain = 1.0;
        if (inputFilter) {
            pitch.current += pitch.step;
            gain = pitch.current;
        }
        if (gated) {
            const std::int32_t n = gateCounter++;
            // The last 64 frames of the period close the gate: with a period of 12000 and gateGain
            // at 1, frame 11936 gets 63/64, frame 11998 gets 1/64, and from frame 11999 on the
            // gain is 0.
            if (n < period - 64) {
                gain *= static_cast<double>(gateGain);
                gateGain = std::min(gateGain + 1.0f / 64.0f, 1.0f);
            } else {
                if (n + 1 < period) {
                    gain *= static_cast<double>(gateGain);
                    if (n + 1 > period - 64) gain *= 1.0 - static_cast<double>(n + 1 - (period - 64)) / 64.0;
                } else {
                    gain = 0.0;
                }
                // Tests for past the end too, since a faster tempo can shorten the cycle under a
                // running counter. The gain restarts at 0, so the next opening fades in.
                if (n >= cycle) {
                    gateCounter = 0;
                    gateGain = 0.0f;
                }
            }
        }
        if (inputFade < 1.0f) inputFade = std::min(inputFade + 1.0f / 256.0f, 1.0f);
        gain *= static_cast<double>(inputFade);
        const double fades[2] = {fadeLeft.current, fadeRight.current};
        for (std::size_t c = 0; c < 2; ++c) {
            // Fading ahead of the mix keeps the jump of a delay switch out of both the output and
            // the feedback.
            const double wet = static_cast<double>(y[c]) * fades[c];
            const auto written = static_cast<float>(static_cast<double>(io[c][j]) * gain + f * wet);
            const float kept = std::fabs(written) < 1e-20f ? 0.0f : written;  // echoes of silence end in silence
            lines[c][write] = kept;
            // With the gate on, the output is what goes into the line, gated input included;
            // otherwise only the echoes are heard.
            io[c][j] = gated ? kept : static_cast<float>(wet);
        }
        if (++write >= length) write = 0;
        // For parameters from 0 to 1 the speed never exceeds 1 either way, so one correction is
        // enough. Moving both heads alike keeps them 1024 apart.
        for (double* head : {&head1, &head2}) {
            *head += s;
            if (*head < 0.0) *head += kHeadSpan;
            if (*head >= kHeadSpan) *head -= kHeadSpan;
        }
    }
    // Each local the loop changed goes back here; one left out would restart from its old value in
    // the next block.
    m_write = write;
    m_head1 = head1;
    m_head2 = head2;
    m_feedback = feedbackGlide;
    m_fadeLeft = fadeLeft;
    m_fadeRight = fadeRight;
    m_pitch = pitch;
    m_limiters = limiters;
    m_gateCounter = gateCounter;
    m_gateGain = gateGain;
    m_inputFade = inputFade;
}
