/*
 * Runs each channel through a recirculating delay line one note period long and outputs only what
 * is read back from it. controlTick() turns note modes, parameters and root into period targets;
 * process() advances them per frame, reads each ring that far behind the write position, and
 * writes input plus scaled feedback. Both rings share one length and one write position, so they
 * are resized and cleared together. The hold gain blends the written sample from input plus
 * feedback to the read-back sample alone, and it also gates the tremolo.
 */
#include "Classes/effects/engine/SBTonalizer.h"

#include "Classes/effects/engine/SBScale.h"
#include "Classes/effects/engine/SBSystemInfo.h"
#include "Classes/effects/engine/SBTempoSizing.h"
#include "Classes/effects/engine/SBWavetable.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

struct TonalizerScale {
    std::int32_t scale;
    const char* name;
};
// Indexed by note mode minus 7, so mode 7 is Major and mode 23 Jewish. Reordering the rows would
// change what a given option value plays.
constexpr TonalizerScale kTonalizerScales[17] = {
    {1, "Major"},          {9, "Harmonic Minor"}, {10, "Melodic Minor"},   {11, "Major Pentatonic"},
    {12, "Minor Pentatonic"}, {14, "Blues"},      {8, "General Bebop"},    {29, "Neapolitan Major"},
    {30, "Neapolitan Minor"}, {33, "Spanish 8 tone"}, {16, "JazzMinor"},   {27, "Japanese"},
    {21, "Balinese"},      {20, "Arabian"},       {24, "Hindu"},           {23, "Gypsy"},
    {28, "Jewish"},
};
constexpr const char* kTonalizerIntervals[7] = {"Chromatic", "Whole", "3rd", "4rd", "5th", "7th", "Octave"};
// Per interval mode: the interval in semitones and the steps over 0..1.
constexpr std::int32_t kTonalizerSteps[7][2] = {{0, 0}, {2, 36}, {3, 24}, {4, 24}, {5, 12}, {7, 12}, {12, 6}};
// Indexed by the root, 0 to 11. The last key is spelled H here but B in the note formats.
constexpr const char* kTonalizerKeys[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "H"};
constexpr const char* kTonalizerNoteFormats[12] = {"C%d", "C#%d", "D%d", "D#%d", "E%d", "F%d",
                                                  "F#%d", "G%d", "G#%d", "A%d", "A#%d", "B%d"};
constexpr double kTonalizerPeakRate = 199.99998;  // a fall to 1 % in 5 ms
constexpr float kTonalizerHighestNote = 128.0f;   // the note table's last entry

}  // namespace

void SBTonalizer::noteNameText(char* buffer, std::size_t size, float note) noexcept
{
    const auto n = static_cast<std::int32_t>(note);
    // The remainder picks the name and the quotient the octave: 69 leaves 9, the A entry, and (69
    // - 24) / 12 gives 3.
    const std::int32_t r = n - 12 * (n / 12);
    if (r < 0) std::snprintf(buffer, size, "Err");
    else std::snprintf(buffer, size, kTonalizerNoteFormats[r], (n - 24) / 12);
}

SBTonalizer::SBTonalizer(SBSystemInfo& timing)
    : SBEffect(kTypeId, 4, timing), m_periods{SBSmoothedValue(timing), SBSmoothedValue(timing)}, m_feedback(timing)
{
    const std::uint32_t capacity = sbFramesAtSlowestTempo(timing.sampleRate(), 4.0);
    for (SBSampleBuffer& ring : m_rings) ring.allocate(capacity);
    setDisplayName("Tonalizer");
    constexpr const char* kNames[4] = {"Note Left", "Note Right", "Feedback", "Hold"};
    for (std::uint32_t i = 0; i < 4; ++i) setParameterNameAt(i, kNames[i]);
    // Sets the ring length, so the rings must be allocated by now.
    tempoChanged();
    constexpr float kInitial[4] = {0.0f, 0.0f, 0.85f, 0.25f};
    for (std::uint32_t i = 0; i < 4; ++i) setParameter(i, kInitial[i]);
    for (SBPeakFollower& peak : m_peaks) peak.setRate(kTonalizerPeakRate, timing.sampleRate());
    listenForTempo(timing);
}

std::int32_t SBTonalizer::root() const noexcept
{
    // The factor 11.9 instead of 12 keeps a value of 1 at index 11, the last key; 0.5 gives 5.95,
    // so 5, which is F.
    return m_mode == rootnote ? static_cast<std::int32_t>(m_values[3] * 11.9f) : 0;
}

float SBTonalizer::displayNote(std::int32_t mode, float x) const noexcept
{
    const std::int32_t z = root();
    float note = 0.0f;
    if (mode == 0) {
        // This mode is continuous: fractions of a semitone survive and reach combPeriod().
        note = 24.0f + 60.0f * x + static_cast<float>(z);
    } else if (mode > 0 && mode < 7) {
        const auto [interval, steps] = std::pair{kTonalizerSteps[mode][0], kTonalizerSteps[mode][1]};
        // Truncation makes the steps. At x = 1, mode 3 reaches 24 + 4 * 24 = 120, and a root of 11
        // lifts that to 131, which the limit below brings to 128.
        note = static_cast<float>(24 + z + interval * static_cast<std::int32_t>(static_cast<float>(steps) * x));
    } else if (mode >= 7 && mode < kNoteModeCount) {
        const auto plain = static_cast<std::uint32_t>(60.0f * x + 24.0f);
        // The scale is applied before the root is added, so the root transposes the finished note
        // and does not affect the scale lookup.
        note = static_cast<float>(z + static_cast<std::int32_t>(scaleNote(plain, kTonalizerScales[mode - 7].scale)));
    }
    // A root can lift the top notes past the note table: they stay at its last entry.
    return std::min(note, kTonalizerHighestNote);
}

double SBTonalizer::combPeriod(std::int32_t mode, float x) const noexcept
{
    if (mode < 0 || mode >= kNoteModeCount) return root();
    const float note = displayNote(mode, x);
    // Only mode 0 yields fractional notes and needs a frequency between table entries; the other
    // modes give whole notes and index the table directly.
    const float frequency = mode == 0 ? m_timing.noteFrequencyAt(note + 36.0f)
                                      : m_timing.noteFrequencies()[static_cast<std::size_t>(note) + 36].value;
    // The fraction is kept because process() interpolates between samples: 440 Hz at 48000 Hz
    // gives about 109.09 frames.
    return static_cast<double>(m_timing.sampleRate() / frequency);
}

QB_REALTIME void SBTonalizer::setParameter(std::uint32_t index, float value)
{
    SBEffect::setParameter(index, value);
    // Maps 0..1 to a loop gain of 0.5..1; the initial 0.85 becomes 0.925.
    if (index == 2) m_feedback.setTarget(0.5f + 0.5f * value);
}

void SBTonalizer::setOption(std::uint32_t index, std::int32_t value)
{
    switch (index) {
    case 0:
    case 1: m_noteModes[index] = value; break;
    case 2: m_polarity = value; break;
    case 3:
        m_mode = value;
        setParameterNameAt(3, value == rootnote ? "Rootnote" : "Hold");
        break;
    default: break;
    }
}

std::int32_t SBTonalizer::getOption(std::uint32_t index) const
{
    switch (index) {
    case 0:
    case 1: return m_noteModes[index];
    case 2: return m_polarity;
    case 3: return m_mode;
    default: return 0;
    }
}

void SBTonalizer::optionText(std::uint32_t index, std::vector<std::string>& texts) const
{
    if (index < 2) {
        texts.insert(texts.end(), std::begin(kTonalizerIntervals), std::end(kTonalizerIntervals));
        // The scales must follow the seven intervals, because the position in this list is the
        // note mode.
        for (const TonalizerScale& s : kTonalizerScales) texts.emplace_back(s.name);
    } else if (index == 2) {
        texts.insert(texts.end(), {"Normal", "Inverse"});
    } else if (index == 3) {
        texts.insert(texts.end(), {"Flat", "Sweep", "Rootnote"});
    }
}

void SBTonalizer::parameterText(std::uint32_t index, char* buffer, std::size_t size, float value) const
{
    switch (index) {
    case 0:
    case 1: noteNameText(buffer, size, displayNote(m_noteModes[index], value)); break;
    case 2: std::snprintf(buffer, size, "%3.2f", static_cast<double>(value) * 100.0); break;
    case 3:
        // Uses the same factor as root(), so the key shown is the one applied.
        if (m_mode == rootnote) std::snprintf(buffer, size, "%s", kTonalizerKeys[static_cast<std::int32_t>(value * 11.9f)]);
        else std::snprintf(buffer, size, "%s", value > 0.5f ? "Hold" : "Off");
        break;
    default: break;
    }
}

QB_REALTIME void SBTonalizer::tempoChanged()
{
    const auto wanted = static_cast<std::uint32_t>(m_timing.framesPerBeat() * 4.0f);
    // The rings hold four beats at the slowest tempo; the ring never outgrows them.
    m_ringLength = m_rings[0].grow(wanted);
    m_rings[1].grow(wanted);
    // process() writes before it wraps, so a position at or past the new length has to be reset
    // here.
    if (m_writePosition >= m_ringLength) m_writePosition = 0;
}

QB_REALTIME std::int32_t SBTonalizer::start()
{
    m_feedback.jump();
    m_writePosition = 0;
    for (SBSampleBuffer& ring : m_rings) ring.clear();
    for (std::size_t c = 0; c < 2; ++c) {
        m_periods[c].setTarget(combPeriod(m_noteModes[c], m_values[c]));
        // Skips the glide, which would otherwise begin at the period left from the previous run.
        m_periods[c].jump();
    }
    // Starting fully held over empty rings with a falling gain fades the input in, over 64 frames
    // at a rate factor of 1.
    m_holdGain = 1.0f;
    m_holdStep = -(1.0f / 64.0f) / m_timing.sampleRateFactor();
    m_sweepPhase = 0.0f;
    return 1;
}

QB_REALTIME void SBTonalizer::controlTick()
{
    m_feedback.controlTick();
    for (std::size_t c = 0; c < 2; ++c) {
        // Periods are recomputed per tick instead of in setParameter(), so a change of note, mode
        // or root takes effect here.
        double p = combPeriod(m_noteModes[c], m_values[c]);
        // A stepped note mode glides to a new note by a tenth of the way per tick.
        if (m_noteModes[c] >= 1) p = m_periods[c].current + 0.1 * (p - m_periods[c].current);
        m_periods[c].setTarget(p);
        m_periods[c].controlTick();
    }
    const float step = (1.0f / 64.0f) / m_timing.sampleRateFactor();
    // In Rootnote mode parameter 3 is a key, so it must not engage the hold, however high it is.
    m_holdStep = m_mode != rootnote && m_values[3] > 0.5f ? step : -step;
}

std::uint32_t SBTonalizer::sweepPeriod() const noexcept
{
    // Values of 0..1 give shifts of 0 to 5, each halving the period: 0.8 gives 4, so a beat of
    // 24000 frames becomes 1500.
    const auto k = static_cast<std::uint32_t>(static_cast<double>(m_values[3]) * 5.5) % 32;
    return static_cast<std::uint32_t>(m_timing.framesPerBeat()) >> k;
}

QB_REALTIME void SBTonalizer::process(float* left, float* right, std::uint32_t frames)
{
    const auto ring = static_cast<float>(m_ringLength);
    const auto sine = wavetableSamples(1);
    const auto slope = wavetableDifferences(1);
    // The shift can reduce a short beat to 0, and the period is a divisor below.
    const std::uint32_t period = std::max(sweepPeriod(), 1u);
    float* io[2] = {left, right};
    for (std::uint32_t n = 0; n < frames; ++n) {
        m_feedback.advance();
        const auto fb = static_cast<float>(m_feedback.current);
        // A negative loop gain moves the comb's resonances halfway between the normal ones, so the
        // lowest falls to half the note's frequency.
        const float e = m_polarity != 0 ? -fb : fb;
        std::array<float, 2> y{};
        for (std::size_t c = 0; c < 2; ++c) {
            m_periods[c].advance();
            // The read point trails the write position by one period; a negative result is brought
            // back into the ring by adding its length.
            float position = static_cast<float>(m_writePosition) - static_cast<float>(m_periods[c].current);
            while (position < 0.0f) position += ring;
            auto i = static_cast<std::uint32_t>(position);
            if (i >= m_ringLength) i = 0;
            const float t = position - static_cast<float>(i);
            // The last sample's neighbour is the first one, as the ring is circular.
            const std::uint32_t next = i + 1 >= m_ringLength ? 0 : i + 1;
            const float* samples = m_rings[c].data();
            y[c] = samples[i] + t * (samples[next] - samples[i]);
            const double level = m_peaks[c].follow(y[c]);
            // Dividing by the followed peak tames a comb that builds up past full scale. The
            // reduced sample is also what recirculates, so the loop is limited along with the
            // output.
            if (level > 1.0) y[c] = static_cast<float>(y[c] / level);
        }
        m_holdGain = std::min(m_holdGain + m_holdStep, 1.0f);
        if (m_holdGain < 0.0f) {
            m_holdGain = 0.0f;
            // While the gain rests at 0 this repeats per frame, so a new hold begins its tremolo
            // from phase 0.5.
            m_sweepPhase = 0.5f;
        }
        for (std::size_t c = 0; c < 2; ++c) {
            const float u = io[c][n] + e * y[c];
            // At gain 1 the ring rewrites its own output without input or feedback factor, so the
            // tone neither takes in new sound nor decays by the feedback setting.
            const float w = u + m_holdGain * (y[c] - u);
            // A ring dying out in silence is silence, not a denormal that the feedback keeps.
            m_rings[c].data()[m_writePosition] = std::fabs(w) < 1e-20f ? 0.0f : w;
        }
        float tremolo = 0.0f;
        if (m_mode == sweep && m_holdGain >= 1.0f) {
            double phase = static_cast<double>(m_sweepPhase) + 1.0 / static_cast<double>(period);
            if (phase > 1.0) phase -= 1.0;
            m_sweepPhase = static_cast<float>(phase);
            const float scaled = m_sweepPhase * 1024.0f;
            const auto j = static_cast<std::uint32_t>(scaled);
            const float f = scaled - static_cast<float>(j);
            // Phase 0.5 gives j = 512 and entry (512 + 768) % 1024 = 256, a quarter into the
            // table, where a sine peaks and the tremolo is 0, so the sweep sets out from full
            // level.
            const std::size_t at = (j + 768) % 1024;
            tremolo = 0.5f * (sine[at] + f * slope[at]) - 0.5f;
        }
        // Stronger feedback rings louder, so the output gain falls from 1 to 0.5 as fb rises from
        // 0.5 to 1. It uses fb, not e, so polarity leaves it alone.
        const float gain = (1.5f - fb) * (1.0f + tremolo * m_holdGain);
        left[n] = y[0] * gain;
        right[n] = y[1] * gain;
        if (++m_writePosition >= m_ringLength) m_writePosition = 0;
    }
}
