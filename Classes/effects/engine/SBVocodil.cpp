/*
 * A channel vocoder: it shapes a synthesised chord with the spectrum of the input. For each piece
 * of a block, analyse() filters both channels into bands and follows their levels, processPiece()
 * sums wavetable oscillators into one mono carrier, filters that into the same number of bands and
 * weights them with each channel's levels, and writeOutput() applies the gain. m_piece carries the
 * results from stage to stage, so their order is fixed. Parameters and options set notes and
 * targets, controlTick() turns targets into steps per frame, and start() clears the filters and
 * places the arpeggiator just before its first note.
 */
#include "Classes/effects/engine/SBVocodil.h"

#include "Classes/effects/engine/SBRateTable.h"
#include "Classes/effects/engine/SBSystemInfo.h"
#include "Classes/effects/engine/SBTonalizer.h"
#include "Classes/effects/engine/SBWavetable.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <tuple>

namespace {

constexpr std::size_t kLanes = SBVocodil::kLanes;
constexpr std::int32_t kNoteZeroEntry = 36;  // note-table entry of MIDI note 0
constexpr std::int32_t kLastChord = 7;
constexpr const char* kWaveformTexts[8] = {"Saw", "Tri", "Square", "Sine", "Saw2", "Tri2", "Square2", "Sine2"};
constexpr const char* kRangeTexts[4] = {"1 Hi", "2 Hi", "2 Low", "1 Low"};
constexpr const char* kChordTexts[8] = {"Maj", "Min", "Whole", "Dim", "Aug", "4th", "Octave", "Weird"};
constexpr const char* kArpTexts[12] = {"Up",     "Down",    "PingPong", "Up2",     "Down2",     "PingPong2",
                                       "TrigUp", "TrigDown", "TrigPP",  "Trig2Up", "Trig2Down", "Trig2PP"};
// The wavetable of each waveform: the falling ramp, the triangle, the square, the sine.
constexpr std::size_t kWaveformTables[4] = {0, 3, 2, 1};
// One row per chord, in the order of kChordTexts: semitones above the root for up to ten voices.
// The last row spreads its voices by tenths of a semitone, so the offsets have to be floats.
constexpr float kChords[8][10] = {
    {0, 4, 7, 12, 16, 19, 24, 28, 31, 36},        {0, 3, 7, 12, 15, 19, 24, 27, 31, 36},
    {0, 2, 4, 6, 8, 10, 12, 14, 16, 18},          {0, 3, 6, 9, 12, 15, 18, 21, 24, 27},
    {0, 4, 8, 12, 16, 20, 24, 28, 32, 36},        {0, 5, 10, 15, 20, 25, 30, 35, 40, 45},
    {-12, 0, 12, 24, 0, -12, 12, 24, 0, -12},     {0, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f},
};
// Filter frequencies that setParameter() blends into the synthesis bands. It reads a row and the
// one after it, so row index 9 needs an eleventh row; that one repeats the tenth, and the top of
// the knob's travel changes no frequency.
constexpr float kSoundTable[11][4] = {
    {0.001f, 0.01f, 0.01f, 0.01f}, {0.001f, 0.1f, 0.2f, 0.3f},  {0.01f, 0.3f, 0.6f, 0.9f},  {0.1f, 0.2f, 0.4f, 0.7f},
    {0.2f, 0.3f, 0.4f, 0.5f},      {0.22f, 0.4f, 0.5f, 0.65f},  {0.32f, 0.35f, 0.65f, 0.8f}, {0.4f, 0.55f, 0.7f, 0.9f},
    {0.01f, 0.33f, 0.63f, 0.9f},   {0.001f, 0.1f, 0.2f, 0.5f},  {0.001f, 0.1f, 0.2f, 0.5f},
};

// The twelve modes run in threes of up, down and ping-pong, so a remainder of 1 on division by
// three means down and 2 means ping-pong.
constexpr bool isDownMode(std::int32_t mode) noexcept { return mode == 1 || mode == 4 || mode == 7 || mode == 10; }
constexpr bool isPingPongMode(std::int32_t mode) noexcept { return mode == 2 || mode == 5 || mode == 8 || mode == 11; }

// One frame of a band's envelopes on lanes of any width (`Float` a vector of floats), branch-free:
// a rise above the ramp, the last peak and the gate sets a new peak and a falling ramp; a ramp
// that falls past its peak turns.
template <class Float, class Scalar>
[[gnu::always_inline]] QB_REALTIME inline void followEnvelope(const Float& band, Float& level, Float& peak, Float& slope,
                                                                const Scalar& threshold, const Scalar& k) noexcept
{
    // The slope is subtracted, so a rise stores a negative one and the level climbs in a straight
    // line by k times the band each frame. With a band of 0.8 and k = 0.01 it gains 0.008 a frame
    // and needs about 100 frames.
    const Float ramped = level - slope;
    const auto rise = band > ramped && band > peak && band > threshold;
    const Float p = rise ? band : peak;
    const Float s = rise ? -k * band : slope;
    const Float l = ramped <= 0.0001f ? Float{} : ramped;  // below 0.0001 (in double): silent
    // Past the peak the peak becomes 0, so this test holds on each later frame of the fall and the
    // slope is taken anew from the level. The fall is therefore geometric: with k = 0.01, 0.8 is
    // followed by 0.792 and then 0.78408.
    const auto fall = l > p;
    peak = fall ? Float{} : p;
    slope = fall ? k * l : s;
    level = l;
}

using WavetablePairs = std::array<float, 2 * (kWavetableLength + 1)>;

// Each waveform's samples and differences side by side (entry n at 2n and 2n + 1), so that one
// load reads both. Built on first use, which is a Vocodizer's construction.
const std::array<WavetablePairs, kWavetableCount>& wavetablePairs()
{
    // A function-local static is filled once, and later calls only return the reference.
    static const auto pairs = [] {
        std::array<WavetablePairs, kWavetableCount> all{};
        for (std::size_t t = 0; t < kWavetableCount; ++t)
            for (std::size_t n = 0; n <= kWavetableLength; ++n) {
                all[t][2 * n] = wavetableSamples(t)[n];
                all[t][2 * n + 1] = wavetableDifferences(t)[n];
            }
        return all;
    }();
    return pairs;
}

float analysisFrequency(std::size_t k) noexcept
{
    if (k <= 17) return 0.01f * static_cast<float>(k + 1);
    if (k <= 30) return 0.21f + 0.03f * static_cast<float>(k - 18);
    return 0.61f;
}

}  // namespace

// m_wavetablePairs points at the first table. The tables lie one after the other in their array,
// so process() reaches table t by adding t times the size of one.
SBVocodil::SBVocodil(SBSystemInfo& timing) : SBEffect(kTypeId, 4, timing), m_wavetablePairs(wavetablePairs()[0].data())
{
    setDisplayName("SBVocodil");
    for (std::size_t k = 0; k < kLanes; ++k) {
        m_leftAnalysis.damping[k] = m_rightAnalysis.damping[k] = 0.25f;
        m_leftAnalysis.frequency[k] = m_rightAnalysis.frequency[k] = analysisFrequency(k);
        m_synthesis.damping[k] = 0.7f;
    }
    // setVoiceGains() starts at lane 1, so the gain of the first oscillator is set here and stays
    // at 1.
    m_voiceGain.target[0] = 1.0f;
    constexpr const char* kNames[4] = {"Sound", "Note", "Spread", "Arp"};
    constexpr float kInitial[4] = {0.419796f, 0.0f, 0.8f, 0.0f};
    for (std::uint32_t i = 0; i < 4; ++i) {
        setParameterNameAt(i, kNames[i]);
        setDefaultAt(i, kInitial[i]);
        // Each call also derives state: the frequency targets, the voice count, the chord's notes,
        // the arpeggio step and the gains. Note comes before Spread, which works out the notes
        // again for the new voice count.
        setParameter(i, kInitial[i]);
    }
}

// The extra half in each factor gives the top note a share of the range: in range 0 the cast
// yields 48 below x = 0.08 and 60 from x = 0.96 on. Any range outside 1 to 3 counts as 0, which
// matters because setOption() stores the range unclamped.
std::int32_t SBVocodil::rootNote(float x, std::int32_t range) noexcept
{
    const auto v = static_cast<double>(x);
    switch (range) {
    case 1: return static_cast<std::int32_t>(48.0 + 24.5 * v);
    case 2: return static_cast<std::int32_t>(36.0 + 24.5 * v);
    case 3: return static_cast<std::int32_t>(36.0 + 12.5 * v);
    default: return static_cast<std::int32_t>(48.0 + 12.5 * v);
    }
}

std::int32_t SBVocodil::soundRow(float x) noexcept
{
    return std::clamp(static_cast<std::int32_t>(9.5f * x), 0, 9);
}

QB_REALTIME void SBVocodil::setParameter(std::uint32_t index, float value)
{
    if (!hasParameter(index)) return;
    SBEffect::setParameter(index, value);
    switch (index) {
    case 0: {
        const std::int32_t f = soundRow(value);
        // The fraction between two rows. A value of 0.419796 gives 3.988, so row 3 with e = 0.988,
        // nearly all of row 4.
        const float e = 9.5f * value - static_cast<float>(f);
        const auto h = static_cast<float>(static_cast<double>(value) * -0.87 + static_cast<double>(0.9f));
        // The level meets its upper branch without a jump, as 0.5 * 1.22 + 0.39 = 1. At a value of
        // 1 the damping is down to 0.03 and the level to about 0.43.
        m_soundLevel = h >= 0.5f ? 1.0f : h * 1.22f + 0.39f;
        for (std::size_t k = 0; k < kLanes; ++k) {
            // Spreads the lanes over the four columns. Lane 16 gives p = 1.495, so it lies 0.495
            // of the way from column 1 to column 2. The factor 2.99 instead of 3 keeps t + 1
            // inside the row: lane 31 reaches 2.897.
            const float p = static_cast<float>(k) * 0.03125f * 2.99f;
            const auto t = static_cast<std::size_t>(p);
            const float w = p - static_cast<float>(t);
            const float* row = kSoundTable[f];
            const float* next = kSoundTable[f + 1];
            // A blend in two directions, e between the rows and w between the columns; the four
            // weights add up to 1. This is only a target that the filters glide to, while the
            // damping below changes at once.
            m_frequency.target[k] =
                (1.0f - e) * (1.0f - w) * row[t] + (1.0f - e) * w * row[t + 1] + e * (1.0f - w) * next[t] + e * w * next[t + 1];
            m_synthesis.damping[k] = h;
        }
        break;
    }
    case 1:
        updateCarrierNotes();
        setVoiceGains();
        break;
    case 2:
        // 0.8 gives 8.6 and so 8 voices, and 1 gives 10.5 and so 10. The notes follow because in
        // triple mode the voice count decides which lane holds which copy.
        m_voices = std::clamp(static_cast<std::int32_t>(std::fma(9.5f, value, 1.0f)), 1, 10);
        updateCarrierNotes();
        setVoiceGains();
        break;
    case 3: {
        const SBRateTable& rates = SBRateTable::ratesTripletsOff();
        const auto row = std::clamp(static_cast<std::int32_t>(static_cast<float>(rates.rowCount - 1) * value + 0.5f), 0,
                                    rates.rowCount - 1);
        // The step's length in whole frames. A result of 0 switches the arpeggiator off:
        // setVoiceGains() and process() both test for it, and arpeggiate() is not called.
        m_arpStep = static_cast<std::uint32_t>(rates.rows[static_cast<std::size_t>(row)].beats *
                                               static_cast<double>(m_timing.framesPerBeat()));
        setVoiceGains();
        break;
    }
    default: break;
    }
}

void SBVocodil::setOption(std::uint32_t index, std::int32_t value)
{
    switch (index) {
    case 0:
        m_waveform = value;
        // Values 4 to 7 use the same four tables as 0 to 3, but with three oscillators per voice.
        // Any other value leaves the table as it was.
        if (value >= 0 && value <= 7) m_table = kWaveformTables[value % 4];
        m_triple = value > 3;
        setVoiceGains();
        break;
    case 1:
        m_range = value;
        updateCarrierNotes();
        setVoiceGains();
        break;
    case 2:
        // The chord is a row index into kChords, so it has to be clamped before
        // updateCarrierNotes() uses it.
        m_chord = std::clamp(value, 0, kLastChord);
        updateCarrierNotes();
        setVoiceGains();
        break;
    case 3:
        m_arpMode = value;
        m_arpCounter = 0;
        m_direction = isDownMode(value) ? -1 : 1;
        // From mode 6 on the parameter is a trigger as well as a step length, so it gets another
        // name.
        setParameterNameAt(3, value >= 6 ? "Active" : "Arp");
        // Sending the stored value again refreshes the gains, whose number depends on whether the
        // new mode plays two notes.
        setParameter(3, m_values[3]);
        break;
    default: break;
    }
}

std::int32_t SBVocodil::getOption(std::uint32_t index) const
{
    switch (index) {
    case 0: return m_waveform;
    case 1: return m_range;
    case 2: return m_chord;
    case 3: return m_arpMode;
    default: return 0;
    }
}

void SBVocodil::optionText(std::uint32_t index, std::vector<std::string>& texts) const
{
    switch (index) {
    case 0: texts.insert(texts.end(), std::begin(kWaveformTexts), std::end(kWaveformTexts)); break;
    case 1: texts.insert(texts.end(), std::begin(kRangeTexts), std::end(kRangeTexts)); break;
    case 2: texts.insert(texts.end(), std::begin(kChordTexts), std::end(kChordTexts)); break;
    case 3: texts.insert(texts.end(), std::begin(kArpTexts), std::end(kArpTexts)); break;
    default: break;
    }
}

void SBVocodil::parameterText(std::uint32_t index, char* buffer, std::size_t size, float value) const
{
    switch (index) {
    case 0: std::snprintf(buffer, size, "%3.0f", static_cast<double>(value * 100.0f)); break;
    case 1: SBTonalizer::noteNameText(buffer, size, static_cast<float>(rootNote(value, m_range))); break;
    case 2: std::snprintf(buffer, size, "%d ", static_cast<int>(9.5f * value + 1.0f)); break;
    case 3:
        // The text switches above one half, exactly where arpeggiate() sees the trigger as on.
        if (m_arpMode >= 6) {
            std::snprintf(buffer, size, "%s", value > 0.5f ? "On" : "Off");
        } else {
            const SBRateTable& rates = SBRateTable::ratesTripletsOff();
            const auto row = std::clamp(static_cast<std::int32_t>(static_cast<float>(rates.rowCount - 1) * value + 0.5f), 0,
                                        rates.rowCount - 1);
            std::snprintf(buffer, size, "%s", rates.rows[static_cast<std::size_t>(row)].label);
        }
        break;
    default: break;
    }
}

QB_REALTIME void SBVocodil::updateCarrierNotes() noexcept
{
    const auto root = static_cast<float>(rootNote(m_values[1], m_range));
    const float* offsets = kChords[m_chord];
    // All ten notes of the chord are filled in whatever the voice count is; setVoiceGains()
    // decides which of them sound. A root of 48 with an offset of 4 reads entry 88.
    if (!m_triple) {
        for (std::size_t v = 0; v < 10; ++v)
            m_chordFrequencies[v] = m_timing.noteFrequencyAt(root + offsets[v] + static_cast<float>(kNoteZeroEntry));
        return;
    }
    // Every voice on three oscillators, the copies a little higher.
    float detune = 0.0f;
    // The lanes go through the voices again and again, each pass 0.005 semitones per voice higher
    // than the last. With 8 voices lanes 0 to 7 are in tune, 8 to 15 are 0.04 up and 16 to 23 are
    // 0.08 up. The copies of voice v thus lie at v + n and v + 2n, where stepArpeggiator() looks
    // for them.
    std::int32_t v = 0;
    for (std::size_t i = 0; i < kLanes; ++i) {
        m_chordFrequencies[i] = m_timing.noteFrequencyAt((root + detune) + offsets[v] + static_cast<float>(kNoteZeroEntry));
        if (++v == m_voices) {
            v = 0;
            detune = static_cast<float>(static_cast<double>(detune) +
                                        static_cast<double>(static_cast<float>(m_voices) * 0.5f) * 0.01);
        }
    }
}

void SBVocodil::setVoiceGains() noexcept
{
    const bool arp = m_arpStep > 0;
    std::int32_t sounding = 0;
    // Without the arpeggiator the whole chord sounds. With it only the lanes that
    // stepArpeggiator() fills are open: one for a single note, three for a tripled one and six for
    // two tripled ones.
    if (!arp)
        sounding = m_triple ? 32 : std::max(m_voices, 1);
    else
        sounding = !m_triple ? 1 : twoNoteMode() ? 6 : 3;
    for (std::size_t k = 1; k < kLanes; ++k) {
        const auto voice = static_cast<std::int32_t>(k);
        // Lanes 0 to 5 play at full gain and each later one 0.02 lower, so lane 9 has 0.92. These
        // are targets, so a voice fades in or out instead of clicking.
        m_voiceGain.target[k] =
            voice < sounding ? (voice <= 5 ? 1.0f : static_cast<float>(1.0 - 0.02 * static_cast<double>(voice - 5))) : 0.0f;
    }
    // The second note of the two-note arpeggios.
    if (arp && twoNoteMode() && m_voices > 1) m_voiceGain.target[1] = 1.0f;
    // Evens out the loudness over the voice count: one voice gives about 1 and ten give about 0.4.
    m_normaliser = 1.0f / (static_cast<float>(m_voices + 5) * 0.1666f);
    if (m_triple) m_normaliser *= 0.4f;
}

// Works out the step that process() adds to each lane on every frame until the next tick. A tiny
// step is replaced by a jump onto the target, which ends the glide exactly.
QB_REALTIME void SBVocodil::Glide::tick(float perFrame) noexcept
{
    for (std::size_t k = 0; k < kLanes; ++k) {
        step[k] = (target[k] - current[k]) * perFrame;
        if (step[k] > -1e-10f && step[k] < 1e-10f) {
            step[k] = 0.0f;
            current[k] = target[k];
        }
    }
}

// Used at a start, where gliding on from the previous sound would be heard.
QB_REALTIME void SBVocodil::Glide::snap() noexcept
{
    current = target;
    step = {};
}

QB_REALTIME void SBVocodil::controlTick()
{
    m_frequency.tick(m_timing.controlPeriodReciprocal());
    m_voiceGain.tick(m_timing.controlPeriodReciprocal());
}

QB_REALTIME std::int32_t SBVocodil::start()
{
    // Old filter states would ring on into the new sound. The oscillator phases are left as they
    // are.
    for (SBSvfBank* bank : {&m_leftAnalysis, &m_rightAnalysis, &m_synthesis}) {
        bank->low = {};
        bank->high = {};
        bank->band = {};
    }
    for (Envelopes* e : {&m_leftEnvelopes, &m_rightEnvelopes}) {
        e->level = {};
        e->peak = {};
    }
    m_frequency.snap();
    m_voiceGain.snap();
    // A full counter makes the first call of arpeggiate() in a tempo mode step at once, on the
    // very first frame.
    m_arpCounter = static_cast<std::int32_t>(m_arpStep);
    m_arpFrequencies[0] = m_chordFrequencies[0];
    // The index is set one step before the first note, because stepArpeggiator() moves before it
    // plays. Down goes from 0 to -1 and wraps to the top voice, ping-pong goes from 1 to 0, and up
    // goes from n - 1 to n and wraps to 0.
    if (isDownMode(m_arpMode)) {
        m_arpIndex = 0;
        m_direction = -1;
    } else if (isPingPongMode(m_arpMode)) {
        m_arpIndex = 1;
        m_direction = -1;
    } else {
        m_arpIndex = m_voices - 1;
        m_direction = 1;
    }
    m_stepCount = 0;
    m_triggerLevel = 1.0f;
    m_attackDone = false;
    m_armed = true;
    return 1;
}

float SBVocodil::outputGain() const noexcept
{
    // The saw and square waveforms get less than a third of the factor of the triangle and sine.
    const double w = m_waveform == 0 || m_waveform == 2 || m_waveform == 4 || m_waveform == 6 ? 0.59 : 1.97;
    // An arpeggio sounds the same few lanes whatever the voice count, so a fixed 0.98 stands in
    // for the normaliser.
    const double g0 = (m_arpStep > 0 ? static_cast<double>(m_soundLevel) * 0.98 : static_cast<double>(m_normaliser * m_soundLevel)) * w;
    return static_cast<float>(g0 * 1.3);
}

// A tent over Sound: 0 at both ends and 0.25 in the middle, where the two halves meet.
float SBVocodil::gateThreshold() const noexcept
{
    const float sound = m_values[0];
    return sound < 0.5f ? 0.5f * sound : 0.5f - 0.5f * sound;
}

// The factor k of followEnvelope(), whose rise takes 1 / k frames. With a gate of 0 that is 70 ms,
// and with the highest gate of 0.25 it is 35 ms. The small addend keeps the divisor from being 0.
float SBVocodil::slopeFactor() const noexcept
{
    const auto divisor = static_cast<float>(70.0 * static_cast<double>(m_timing.framesPerMillisecond()) + 1e-9);
    return static_cast<float>((1.0 + 4.0 * static_cast<double>(gateThreshold())) / static_cast<double>(divisor));
}

// Advances the arpeggiator to the next frame, steps it if one is due and returns how many frames
// can be processed before the following step. The result is at least 1 for a limit of at least 1,
// so the loop in process() always moves on. It needs a step length above 0.
QB_REALTIME std::uint32_t SBVocodil::arpeggiate(std::uint32_t limit) noexcept
{
    const auto length = static_cast<std::int32_t>(m_arpStep);
    if (m_arpMode >= 6) {
        // Trigger modes: one step for each rise of the trigger above one half. The trigger holds
        // over a block, so only its first frame can step.
        m_arpCounter = 0;
        const float trigger = m_values[3];
        // m_armed makes sure a held trigger steps only once. It has to fall below one half before
        // the next rise counts; at exactly one half nothing changes.
        if (trigger > 0.5f && m_armed) {
            m_armed = false;
            // stepArpeggiator() takes a step's length off the counter, so filling it first brings
            // it back to 0.
            m_arpCounter = length;
            stepArpeggiator();
        } else if (trigger < 0.5f) {
            m_armed = true;
        }
        return limit;
    }
    // Tempo modes: the frame that brings the count to a step's length steps first.
    if (++m_arpCounter >= length) stepArpeggiator();
    if (m_arpCounter >= length - 1) return 1;
    // Between calls the counter stands at the last frame processed. For a length of 1,000 and a
    // limit of 256, the call that steps leaves it at 0, returns 256 and sets it to 255. Calls go
    // on until it reaches 999, and the next one steps again, 1,000 frames after the last step.
    const auto run = std::min(limit, static_cast<std::uint32_t>(length - 1 - m_arpCounter) + 1);
    m_arpCounter += static_cast<std::int32_t>(run) - 1;
    return run;
}

QB_REALTIME void SBVocodil::stepArpeggiator() noexcept
{
    const auto length = static_cast<std::int32_t>(m_arpStep);
    // Starts the attack again in writeOutput(), from whatever level the last note had reached.
    m_attackDone = false;
    m_arpCounter -= length;
    m_arpIndex += m_direction;
    const std::int32_t previousCount = m_stepCount++;
    const std::int32_t n = m_voices;
    // This mode plays the note at the index together with the one above, so it turns one position
    // early. With 4 voices the indices run 0, 1, 2, 1, 0.
    if (m_arpMode == 5) {
        if (m_arpIndex >= n - 1) {
            m_direction = -1;
            m_arpIndex = n - 3;
        }
    } else if (m_arpIndex >= n) {
        // Ping-pong turns without repeating the end notes: with 4 voices 0, 1, 2, 3, 2, 1, 0. The
        // other modes that get here start again from the lowest voice.
        if (m_arpMode == 2 || m_arpMode == 8 || m_arpMode == 11) {
            m_direction = -1;
            m_arpIndex = n - 2;
        } else {
            m_arpIndex = 0;
        }
    }
    if (m_arpIndex < 0) {
        if (isPingPongMode(m_arpMode)) {
            m_direction = 1;
            m_arpIndex = 1;
        } else {
            m_arpIndex = n - 1;
        }
    }
    // Every sixteenth step goes back to the lowest voice and upwards, wherever the index stands,
    // so the pattern repeats every 16 steps even if its own cycle is of another length.
    if (m_arpMode == 2 && previousCount >= 15) {
        m_arpIndex = 0;
        m_stepCount = 0;
        m_direction = 1;
    }
    // Every read stays inside the oscillators, whatever the voice count.
    m_arpIndex = std::clamp(m_arpIndex, 0, static_cast<std::int32_t>(kLanes) - 1 - 2 * n);
    const auto at = [&](std::int32_t i) { return m_chordFrequencies[static_cast<std::size_t>(i)]; };
    m_arpFrequencies[0] = at(m_arpIndex);
    // Lanes 1 and 2 take the two detuned copies of the same voice, which updateCarrierNotes()
    // placed n and 2n further on.
    if (m_triple) {
        m_arpFrequencies[1] = at(m_arpIndex + n);
        m_arpFrequencies[2] = at(m_arpIndex + 2 * n);
    }
    if (twoNoteMode() && n >= 3) {
        // The partner is the next voice up, or the one below when the index is already at the top.
        const std::int32_t j = m_arpIndex == n - 1 ? n - 2 : m_arpIndex + 1;
        if (m_triple) {
            m_arpFrequencies[3] = at(j);
            m_arpFrequencies[4] = at(j + n);
            m_arpFrequencies[5] = at(j + 2 * n);
        } else {
            m_arpFrequencies[1] = at(j);
        }
    }
}

// Filters one channel into bands, follows their levels and leaves, frame by frame, each level and
// the common offset in m_piece. The states are loaded into locals, run over the whole piece and
// stored again, so the next piece carries on from there. It needs at least one frame, because the
// weights at the end are taken from the last one.
QB_REALTIME void SBVocodil::analyse(const float* input, std::uint32_t frames, SBSvfBank& bank, Envelopes& envelopes,
                                    std::size_t channel, float threshold, float k, float ceiling) noexcept
{
    Piece& piece = m_piece;
    auto& sums = piece.levelSum[channel];
    // The sums build up over several passes through the groups, so they have to start from zero.
    for (std::uint32_t j = 0; j < frames; ++j) sums[j] = SBFloat4{};
    // kTogether groups a frame, so that their recursions overlap.
    for (std::size_t first = 0; first < kGroups; first += kTogether) {
        SBFloat4 f[kTogether], damping[kTogether], low[kTogether], band[kTogether], high[kTogether];
        SBFloat4 level[kTogether], peak[kTogether], slope[kTogether];
        for (std::size_t q = 0; q < kTogether; ++q) {
            const std::size_t i = 4 * (first + q);
            f[q] = sbLoad4(&bank.frequency[i]);
            damping[q] = sbLoad4(&bank.damping[i]);
            low[q] = sbLoad4(&bank.low[i]);
            band[q] = sbLoad4(&bank.band[i]);
            level[q] = sbLoad4(&envelopes.level[i]);
            peak[q] = sbLoad4(&envelopes.peak[i]);
            slope[q] = sbLoad4(&envelopes.slope[i]);
        }
        for (std::uint32_t j = 0; j < frames; ++j) {
            const SBFloat4 in = sbSplat4(input[j]);
            SBFloat4 sum = sums[j];
            #pragma GCC unroll 4
            for (std::size_t q = 0; q < kTogether; ++q) {
                SBSvfBank::step4(in, f[q], damping[q], low[q], band[q], high[q]);
                followEnvelope(band[q], level[q], peak[q], slope[q], threshold, k);
                // Keeps the level of each frame, since the carrier's bands are weighted only after
                // the whole piece has been analysed.
                piece.level[channel][first + q][j] = level[q];
                sum += level[q];
            }
            sums[j] = sum;
        }
        for (std::size_t q = 0; q < kTogether; ++q) {
            const std::size_t i = 4 * (first + q);
            sbStore4(&bank.low[i], low[q]);
            sbStore4(&bank.band[i], band[q]);
            sbStore4(&bank.high[i], high[q]);
            sbStore4(&envelopes.level[i], level[q]);
            sbStore4(&envelopes.peak[i], peak[q]);
            sbStore4(&envelopes.slope[i], slope[q]);
        }
    }
    // The weights fall together when the levels add up past two.
    for (std::uint32_t j = 0; j < frames; ++j) {
        const float total = sbSum4(sums[j]);
        // Takes a thirty-second of the excess off each band. A total of 4 gives an offset of
        // -0.0625, and a band that would fall below 0 is clamped when it is used.
        piece.offset[channel][j] = total > 2.0f ? (total - 2.0f) * -0.03125f : 0.0f;
    }
    const SBFloat4 offset = sbSplat4(piece.offset[channel][frames - 1]);
    for (std::size_t i = 0; i < kLanes; i += 4)
        sbStore4(&envelopes.weight[i], sbClamp4(sbLoad4(&envelopes.level[i]) + offset, SBFloat4{}, sbSplat4(ceiling)));
}

QB_REALTIME void SBVocodil::process(float* left, float* right, std::uint32_t frames)
{
    if (frames == 0) return;
    BlockSettings block;
    block.gain = outputGain();
    // The decay per frame after each attack. In tempo modes the level falls from 1 to 0 over
    // exactly one step; modes 6 to 8 hold it; the later ones take 10,000 frames whatever the step.
    block.decay = m_arpMode < 6 ? (m_arpStep > 0 ? 1.0f / static_cast<float>(m_arpStep) : 0.0f) : m_arpMode <= 8 ? 0.0f : 0.0001f;
    block.threshold = gateThreshold();
    block.k = slopeFactor();
    const bool arp = m_arpStep > 0;
    block.triggered = arp && m_arpMode >= 3;
    // A reference, not a copy: arpeggiate() changes m_arpFrequencies inside the loop below, and
    // the new notes have to show in the increments worked out after it.
    const Lanes& frequencies = arp ? m_arpFrequencies : m_chordFrequencies;
    const float inverseRate = m_timing.inverseSampleRate();
    block.samples = wavetableSamples(m_table).data();
    block.differences = wavetableDifferences(m_table).data();
    block.pairs = m_wavetablePairs + m_table * std::tuple_size_v<WavetablePairs>;
    // Pieces end where the arpeggiator steps, so that its steps fall on the same frames however
    // the host splits its blocks.
    while (frames > 0) {
        // This has to come before the increments, as a step due on the piece's first frame changes
        // the notes it plays.
        const std::uint32_t piece = arp ? arpeggiate(std::min(frames, kPieceFrames)) : std::min(frames, kPieceFrames);
        // Each oscillator's phase step, the same every frame of the piece; below one cycle a
        // frame for every note the chords reach, so one wrap a frame is enough.
        for (std::size_t i = 0; i < kLanes; ++i) block.increments[i] = frequencies[i] * inverseRate;
        processPiece(left, right, piece, block);
        left += piece;
        right += piece;
        frames -= piece;
    }
}

// Turns one piece of input into output in place. Both channels are analysed completely before
// writeOutput() overwrites them. The eight-lane path does the same work in the same order of
// additions and shares the oscillator, glide and filter states.
QB_REALTIME void SBVocodil::processPiece(float* left, float* right, std::uint32_t frames, const BlockSettings& block) noexcept
{
#if SB_WIDE_LANES_BUILT
    if (m_wideLanes) {
        processPieceWide(left, right, frames, block);
        return;
    }
#endif
    // The right channel's weights may reach 1.2 where the left's stop at 1.
    analyse(left, frames, m_leftAnalysis, m_leftEnvelopes, 0, block.threshold, block.k, 1.0f);
    analyse(right, frames, m_rightAnalysis, m_rightEnvelopes, 1, block.threshold, block.k, 1.2f);
    Piece& piece = m_piece;

    // The carrier: the oscillators summed group by group, lane by lane.
    for (std::uint32_t j = 0; j < frames; ++j) piece.carrierSum[j] = SBFloat4{};
    const float* samples = block.samples;
    const float* differences = block.differences;
    for (std::size_t first = 0; first < kGroups; first += kTogether) {
        SBFloat4 phase[kTogether], increment[kTogether], voiceGain[kTogether], voiceGainStep[kTogether];
        for (std::size_t q = 0; q < kTogether; ++q) {
            const std::size_t i = 4 * (first + q);
            phase[q] = sbLoad4(&m_phases[i]);
            increment[q] = sbLoad4(&block.increments[i]);
            voiceGain[q] = sbLoad4(&m_voiceGain.current[i]);
            voiceGainStep[q] = sbLoad4(&m_voiceGain.step[i]);
        }
        for (std::uint32_t j = 0; j < frames; ++j) {
            SBFloat4 sum = piece.carrierSum[j];
            #pragma GCC unroll 4
            for (std::size_t q = 0; q < kTogether; ++q) {
                phase[q] += increment[q];
                // Phases count in cycles. A phase of exactly 1 passes this test unwrapped, becomes
                // 1,024 below, and the mask then turns that into entry 0.
                phase[q] = phase[q] > 1.0f ? phase[q] - 1.0f : phase[q];
                const SBFloat4 p = phase[q] * 1024.0f;
                const SBMask4 at = __builtin_convertvector(p, SBMask4);
                // The fraction is taken before the index is masked, so a wrapped index still gets
                // the right distance to the next entry.
                const SBFloat4 fraction = p - __builtin_convertvector(at, SBFloat4);
                const SBMask4 wrapped = at & 1023;
                const SBFloat4 sample = {samples[wrapped[0]], samples[wrapped[1]], samples[wrapped[2]], samples[wrapped[3]]};
                const SBFloat4 difference = {differences[wrapped[0]], differences[wrapped[1]], differences[wrapped[2]],
                                             differences[wrapped[3]]};
                voiceGain[q] += voiceGainStep[q];
                // Linear interpolation: the entry plus the fraction times its stored difference,
                // which saves reading a second sample.
                sum += (sample + fraction * difference) * voiceGain[q];
            }
            piece.carrierSum[j] = sum;
        }
        for (std::size_t q = 0; q < kTogether; ++q) {
            const std::size_t i = 4 * (first + q);
            sbStore4(&m_phases[i], phase[q]);
            sbStore4(&m_voiceGain.current[i], voiceGain[q]);
        }
    }
    // Adds up the four lanes and scales in double before rounding to float; the eight-lane path
    // scales in double as well.
    for (std::uint32_t j = 0; j < frames; ++j)
        piece.carrier[j] = static_cast<float>(0.2 * static_cast<double>(sbSum4(piece.carrierSum[j])));

    // The carrier's bands, weighted by each channel's envelopes.
    for (std::uint32_t j = 0; j < frames; ++j) piece.sumLeft[j] = piece.sumRight[j] = SBFloat4{};
    for (std::size_t first = 0; first < kGroups; first += kTogether) {
        SBFloat4 frequency[kTogether], frequencyStep[kTogether], damping[kTogether], low[kTogether], band[kTogether],
            high[kTogether];
        for (std::size_t q = 0; q < kTogether; ++q) {
            const std::size_t i = 4 * (first + q);
            frequency[q] = sbLoad4(&m_frequency.current[i]);
            frequencyStep[q] = sbLoad4(&m_frequency.step[i]);
            damping[q] = sbLoad4(&m_synthesis.damping[i]);
            low[q] = sbLoad4(&m_synthesis.low[i]);
            band[q] = sbLoad4(&m_synthesis.band[i]);
        }
        for (std::uint32_t j = 0; j < frames; ++j) {
            const SBFloat4 carrier = sbSplat4(piece.carrier[j]);
            SBFloat4 sumLeft = piece.sumLeft[j], sumRight = piece.sumRight[j];
            #pragma GCC unroll 4
            for (std::size_t q = 0; q < kTogether; ++q) {
                frequency[q] += frequencyStep[q];
                // One mono carrier drives a single synthesis bank for both channels, so left and
                // right differ only in their weights. The frequency moves by its step first, so a
                // change of Sound is spread over the frames.
                SBSvfBank::step4(carrier, frequency[q], damping[q], low[q], band[q], high[q]);
                // The weight is the level plus the frame's common offset, kept between 0 and the
                // same ceiling that analyse() was given.
                const SBFloat4 weightLeft = sbClamp4(piece.level[0][first + q][j] + piece.offset[0][j], SBFloat4{}, sbSplat4(1.0f));
                const SBFloat4 weightRight = sbClamp4(piece.level[1][first + q][j] + piece.offset[1][j], SBFloat4{}, sbSplat4(1.2f));
                sumLeft += weightLeft * band[q];
                sumRight += weightRight * band[q];
            }
            piece.sumLeft[j] = sumLeft;
            piece.sumRight[j] = sumRight;
        }
        for (std::size_t q = 0; q < kTogether; ++q) {
            const std::size_t i = 4 * (first + q);
            sbStore4(&m_frequency.current[i], frequency[q]);
            // The filters above run on the gliding frequency; the bank only receives a copy of
            // where it ended.
            sbStore4(&m_synthesis.frequency[i], frequency[q]);
            sbStore4(&m_synthesis.low[i], low[q]);
            sbStore4(&m_synthesis.band[i], band[q]);
            sbStore4(&m_synthesis.high[i], high[q]);
        }
    }

    writeOutput(left, right, frames, block);
}

QB_REALTIME void SBVocodil::writeOutput(float* left, float* right, std::uint32_t frames, const BlockSettings& block) noexcept
{
    const Piece& piece = m_piece;
    if (!block.triggered) {
        for (std::uint32_t j = 0; j < frames; ++j) {
            left[j] = block.gain * sbSum4(piece.sumLeft[j]);
            right[j] = block.gain * sbSum4(piece.sumRight[j]);
        }
        return;
    }
    // The triggered arpeggios: each step's attack and decay.
    for (std::uint32_t j = 0; j < frames; ++j) {
        // The attack adds 1/64 a frame, so from silence it reaches 1 in 64 frames, and the frame
        // after that ends it. From then on the block's decay is taken off, never to below 0. The
        // level lives in a member, so the envelope continues across pieces and blocks.
        m_triggerLevel = std::max(m_triggerLevel - (m_attackDone ? block.decay : -0.015625f), 0.0f);
        if (m_triggerLevel > 1.0f) {
            m_triggerLevel = 1.0f;
            m_attackDone = true;
        }
        const float g = block.gain * m_triggerLevel;
        left[j] = g * sbSum4(piece.sumLeft[j]);
        right[j] = g * sbSum4(piece.sumRight[j]);
    }
}

#if SB_WIDE_LANES_BUILT

namespace {

// std::max(low, x) and std::min(high, x) lane by lane: `x < low ? low : x` and
// `high < x ? high : x` to the bit (a NaN or a signed zero in `x` comes through as there).
SB_WIDE_LANES inline SBFloat8 sbRaise8(SBFloat8 low, SBFloat8 x) noexcept
{
    // The instruction returns its second operand if either is NaN or both are zeros, so x has to
    // stay in second place here and in sbLower8.
    return reinterpret_cast<SBFloat8>(_mm256_max_ps(reinterpret_cast<__m256>(low), reinterpret_cast<__m256>(x)));
}
SB_WIDE_LANES inline SBFloat8 sbLower8(SBFloat8 high, SBFloat8 x) noexcept
{
    return reinterpret_cast<SBFloat8>(_mm256_min_ps(reinterpret_cast<__m256>(high), reinterpret_cast<__m256>(x)));
}

// followEnvelope eight lanes to an instruction, to the bit: a rise above the ramp, the peak and
// the gate is a rise above the largest of them. The ramp is the last operand of its maximum, so a
// ramp that is not a number gives no rise, as there; a peak is always a number (it only takes
// bands that rose, and 0).
[[gnu::always_inline]] SB_WIDE_LANES inline void followEnvelopeWide(SBFloat8 band, SBFloat8& level, SBFloat8& peak,
                                                                    SBFloat8& slope, SBFloat8 threshold, SBFloat8 k) noexcept
{
    const SBFloat8 ramped = level - slope;
    // One comparison against the largest of the three replaces the three comparisons and two ANDs
    // of the four-lane form.
    const auto rise = band > sbRaise8(threshold, sbRaise8(peak, ramped));
    const SBFloat8 p = rise ? band : peak;
    const SBFloat8 s = rise ? -k * band : slope;
    const SBFloat8 l = ramped <= 0.0001f ? SBFloat8{} : ramped;
    const auto fall = l > p;
    peak = fall ? SBFloat8{} : p;
    slope = fall ? k * l : s;
    level = l;
}

}  // namespace

// Does for both channels what analyse() does for one, except for the weights, which
// processPieceWide() works out. Filters and envelopes run in separate passes, so the levels hold
// raw band outputs in between and must not be read before the second pass is done.
QB_REALTIME void SBVocodil::analyseWide(const float* left, const float* right, std::uint32_t frames, float threshold,
                                        float k) noexcept
{
    // Eight neighbouring bands a register. First the filters of both channels, all eight
    // registers side by side in each frame (each filter is one long chain of dependent steps),
    // their states in registers; the band outputs go into the wide piece's levels.
    WidePiece& wide = m_widePiece;
    {
        SBFloat8 lowLeft[kRegisters], bandLeft[kRegisters], lowRight[kRegisters], bandRight[kRegisters];
        for (std::size_t q = 0; q < kRegisters; ++q) {
            lowLeft[q] = sbLoad8(&m_leftAnalysis.low[8 * q]);
            bandLeft[q] = sbLoad8(&m_leftAnalysis.band[8 * q]);
            lowRight[q] = sbLoad8(&m_rightAnalysis.low[8 * q]);
            bandRight[q] = sbLoad8(&m_rightAnalysis.band[8 * q]);
        }
        const float* const fLeft = m_leftAnalysis.frequency.data();
        const float* const fRight = m_rightAnalysis.frequency.data();
        const float* const dampingLeft = m_leftAnalysis.damping.data();
        const float* const dampingRight = m_rightAnalysis.damping.data();
        for (std::uint32_t j = 0; j < frames; ++j) {
            const SBFloat8 inLeft = sbSplat8(left[j]);
            const SBFloat8 inRight = sbSplat8(right[j]);
            #pragma GCC unroll 4
            for (std::size_t q = 0; q < kRegisters; ++q) {
                SBFloat8 high;  // no one reads the analysis' high outputs
                SBSvfBank::step(inLeft, sbLoad8(fLeft + 8 * q), sbLoad8(dampingLeft + 8 * q), lowLeft[q], bandLeft[q], high);
                SBSvfBank::step(inRight, sbLoad8(fRight + 8 * q), sbLoad8(dampingRight + 8 * q), lowRight[q], bandRight[q],
                                high);
                sbStore8(wide.level[0][q][j].data(), bandLeft[q]);
                sbStore8(wide.level[1][q][j].data(), bandRight[q]);
            }
        }
        for (std::size_t q = 0; q < kRegisters; ++q) {
            sbStore8(&m_leftAnalysis.low[8 * q], lowLeft[q]);
            sbStore8(&m_leftAnalysis.band[8 * q], bandLeft[q]);
            sbStore8(&m_rightAnalysis.low[8 * q], lowRight[q]);
            sbStore8(&m_rightAnalysis.band[8 * q], bandRight[q]);
        }
    }
    // Then each channel's envelopes over those band outputs, each level in its band's place, two
    // registers at a time so that every state stays in a register. The levels are summed band
    // group by band group (four bands), as the four-lane path adds them.
    alignas(16) std::array<SBFloat4, kPieceFrames> sums;
    constexpr std::size_t kEnvelopesTogether = 4;
    const SBFloat8 gate = sbSplat8(threshold);
    const SBFloat8 fall = sbSplat8(k);
    for (std::size_t channel = 0; channel < 2; ++channel) {
        Envelopes& envelopes = channel == 0 ? m_leftEnvelopes : m_rightEnvelopes;
        for (std::size_t first = 0; first < kRegisters; first += kEnvelopesTogether) {
            SBFloat8 level[kEnvelopesTogether], peak[kEnvelopesTogether], slope[kEnvelopesTogether];
            for (std::size_t q = 0; q < kEnvelopesTogether; ++q) {
                level[q] = sbLoad8(&envelopes.level[8 * (first + q)]);
                peak[q] = sbLoad8(&envelopes.peak[8 * (first + q)]);
                slope[q] = sbLoad8(&envelopes.slope[8 * (first + q)]);
            }
            for (std::uint32_t j = 0; j < frames; ++j) {
                // The first pass starts from zero, because the array of sums is not initialised.
                SBFloat4 sum = first == 0 ? SBFloat4{} : sums[j];
                #pragma GCC unroll 4
                for (std::size_t q = 0; q < kEnvelopesTogether; ++q) {
                    float* const at = wide.level[channel][first + q][j].data();
                    followEnvelopeWide(sbLoad8(at), level[q], peak[q], slope[q], gate, fall);
                    sbStore8(at, level[q]);
                    // Adding the lower half and then the upper repeats the order of the four-lane
                    // groups. Float addition depends on its order, so another one could round
                    // differently.
                    sum += sbLow4(level[q]);
                    sum += sbHigh4(level[q]);
                }
                sums[j] = sum;
            }
            for (std::size_t q = 0; q < kEnvelopesTogether; ++q) {
                sbStore8(&envelopes.level[8 * (first + q)], level[q]);
                sbStore8(&envelopes.peak[8 * (first + q)], peak[q]);
                sbStore8(&envelopes.slope[8 * (first + q)], slope[q]);
            }
        }
        // The weights fall together when the levels add up past two; four frames at a time, so
        // that the choice is a lane mask rather than a branch.
        float* const offsets = m_piece.offset[channel].data();
        std::uint32_t j = 0;
        for (; j + 4 <= frames; j += 4) {
            const SBFloat4 total = sbSums4(sums[j], sums[j + 1], sums[j + 2], sums[j + 3]);
            sbStore4(offsets + j, total > 2.0f ? (total - 2.0f) * -0.03125f : SBFloat4{});
        }
        // The frames left over when the piece is not a multiple of four: of 10 frames, 8 go
        // through the loop above and 2 through this one.
        for (; j < frames; ++j) {
            const float total = sbSum4(sums[j]);
            offsets[j] = total > 2.0f ? (total - 2.0f) * -0.03125f : 0.0f;
        }
    }
}

// The eight-lane counterpart of processPiece(), with the same stages: analysis, carrier, synthesis
// bands, output. Here the plain output is written directly, and only the triggered one goes
// through writeOutput().
QB_REALTIME void SBVocodil::processPieceWide(float* left, float* right, std::uint32_t frames, const BlockSettings& block) noexcept
{
    Piece& piece = m_piece;
    const WidePiece& wide = m_widePiece;
    const float threshold = block.threshold, k = block.k;
    analyseWide(left, right, frames, threshold, k);
    const SBFloat8 zero{};
    const SBFloat8 ceilingLeft = sbSplat8(1.0f), ceilingRight = sbSplat8(1.2f);
    {
        // Like analyse(), this keeps the weights of the piece's last frame, so it too needs at
        // least one frame.
        const SBFloat8 offsetLeft = sbSplat8(piece.offset[0][frames - 1]);
        const SBFloat8 offsetRight = sbSplat8(piece.offset[1][frames - 1]);
        for (std::size_t i = 0; i < kLanes; i += 8) {
            sbStore8(&m_leftEnvelopes.weight[i], sbLower8(ceilingLeft, sbRaise8(zero, sbLoad8(&m_leftEnvelopes.level[i]) + offsetLeft)));
            sbStore8(&m_rightEnvelopes.weight[i],
                     sbLower8(ceilingRight, sbRaise8(zero, sbLoad8(&m_rightEnvelopes.level[i]) + offsetRight)));
        }
    }

    // The carrier: eight oscillators to a register, each register's halves added in the order of
    // the four-lane groups.
    SBFloat8 phase[kRegisters], increment[kRegisters], voiceGain[kRegisters], voiceGainStep[kRegisters];
    for (std::size_t q = 0; q < kRegisters; ++q) {
        phase[q] = sbLoad8(&m_phases[8 * q]);
        increment[q] = sbLoad8(&block.increments[8 * q]);
        voiceGain[q] = sbLoad8(&m_voiceGain.current[8 * q]);
        voiceGainStep[q] = sbLoad8(&m_voiceGain.step[8 * q]);
    }
    // Oscillators whose gains stay 0 over the piece only turn their phases: each of their terms
    // would be a zero (of either sign), which leaves a sum's value as it is.
    bool sounding[kRegisters];
    // The step is tested as well as the gain, because a voice that is just fading in still has a
    // gain of 0.
    for (std::size_t q = 0; q < kRegisters; ++q) sounding[q] = sbAny8((voiceGain[q] != 0.0f) | (voiceGainStep[q] != 0.0f));
    for (std::uint32_t j = 0; j < frames; ++j) {
        SBFloat4 sum{};
        #pragma GCC unroll 4
        for (std::size_t q = 0; q < kRegisters; ++q) {
            phase[q] += increment[q];
            phase[q] = phase[q] > 1.0f ? phase[q] - 1.0f : phase[q];
            // The phase has already moved on, so a silent oscillator comes back in at the same
            // point of its cycle as in the four-lane path.
            if (!sounding[q]) continue;
            const SBFloat8 p = phase[q] * 1024.0f;
            const SBMask8 at = __builtin_convertvector(p, SBMask8);
            const SBFloat8 fraction = p - __builtin_convertvector(at, SBFloat8);
            SBFloat8 sample, difference;
            // Reads each sample with its difference from the interleaved table, where the two are
            // neighbours.
            sbPairs8(block.pairs, at & 1023, sample, difference);
            voiceGain[q] += voiceGainStep[q];
            const SBFloat8 voice = (sample + fraction * difference) * voiceGain[q];
            sum += sbLow4(voice);
            sum += sbHigh4(voice);
        }
        piece.carrierSum[j] = sum;
    }
    {
        using Double4 = double __attribute__((vector_size(32)));
        const auto& sums = piece.carrierSum;
        std::uint32_t j = 0;
        for (; j + 4 <= frames; j += 4) {
            // Scales four frames at once in double and then rounds to float, as the four-lane path
            // does one frame at a time.
            const Double4 total = __builtin_convertvector(sbSums4(sums[j], sums[j + 1], sums[j + 2], sums[j + 3]), Double4);
            sbStore4(&piece.carrier[j], __builtin_convertvector(0.2 * total, SBFloat4));
        }
        for (; j < frames; ++j) piece.carrier[j] = static_cast<float>(0.2 * static_cast<double>(sbSum4(sums[j])));
    }
    for (std::size_t q = 0; q < kRegisters; ++q) {
        sbStore8(&m_phases[8 * q], phase[q]);
        sbStore8(&m_voiceGain.current[8 * q], voiceGain[q]);
    }

    // The carrier's bands, eight neighbours a register, each weighted by both channels'
    // envelopes; each channel's sum adds its bands in the four-lane path's order.
    SBFloat8 frequency[kRegisters], frequencyStep[kRegisters], damping[kRegisters], low[kRegisters], band[kRegisters];
    for (std::size_t q = 0; q < kRegisters; ++q) {
        const std::size_t i = 8 * q;
        frequency[q] = sbLoad8(&m_frequency.current[i]);
        frequencyStep[q] = sbLoad8(&m_frequency.step[i]);
        damping[q] = sbLoad8(&m_synthesis.damping[i]);
        low[q] = sbLoad8(&m_synthesis.low[i]);
        band[q] = sbLoad8(&m_synthesis.band[i]);
    }
    const bool triggered = block.triggered;
    const float gain = block.gain;
    for (std::uint32_t j = 0; j < frames; ++j) {
        const SBFloat8 carrier = sbSplat8(piece.carrier[j]);
        const SBFloat8 offsetLeft = sbSplat8(piece.offset[0][j]);
        const SBFloat8 offsetRight = sbSplat8(piece.offset[1][j]);
        SBFloat4 sumLeft{}, sumRight{};
        #pragma GCC unroll 4
        for (std::size_t q = 0; q < kRegisters; ++q) {
            frequency[q] += frequencyStep[q];
            SBFloat8 high;  // no one reads the carrier bands' high outputs
            SBSvfBank::step(carrier, frequency[q], damping[q], low[q], band[q], high);
            // The ceiling is applied after the floor, in the nesting that matches a clamp from 0
            // to the ceiling.
            const SBFloat8 weightLeft = sbLower8(ceilingLeft, sbRaise8(zero, sbLoad8(wide.level[0][q][j].data()) + offsetLeft));
            const SBFloat8 weightRight = sbLower8(ceilingRight, sbRaise8(zero, sbLoad8(wide.level[1][q][j].data()) + offsetRight));
            const SBFloat8 termLeft = weightLeft * band[q];
            const SBFloat8 termRight = weightRight * band[q];
            sumLeft += sbLow4(termLeft);
            sumLeft += sbHigh4(termLeft);
            sumRight += sbLow4(termRight);
            sumRight += sbHigh4(termRight);
        }
        // The sums are kept in four lanes because both the loop below and writeOutput() finish
        // them.
        piece.sumLeft[j] = sumLeft;
        piece.sumRight[j] = sumRight;
    }
    if (!triggered) {
        // writeOutput's untriggered output, four frames at a time.
        std::uint32_t j = 0;
        for (; j + 4 <= frames; j += 4) {
            sbStore4(left + j, gain * sbSums4(piece.sumLeft[j], piece.sumLeft[j + 1], piece.sumLeft[j + 2], piece.sumLeft[j + 3]));
            sbStore4(right + j,
                     gain * sbSums4(piece.sumRight[j], piece.sumRight[j + 1], piece.sumRight[j + 2], piece.sumRight[j + 3]));
        }
        for (; j < frames; ++j) {
            left[j] = gain * sbSum4(piece.sumLeft[j]);
            right[j] = gain * sbSum4(piece.sumRight[j]);
        }
    }
    // Stores the states that the next piece loads, whichever path it takes; the high outputs are
    // left out.
    for (std::size_t q = 0; q < kRegisters; ++q) {
        const std::size_t i = 8 * q;
        sbStore8(&m_frequency.current[i], frequency[q]);
        sbStore8(&m_synthesis.frequency[i], frequency[q]);
        sbStore8(&m_synthesis.low[i], low[q]);
        sbStore8(&m_synthesis.band[i], band[q]);
    }
    // The triggered envelope depends on its own level from the frame before, so it stays in the
    // shared loop that goes one frame at a time.
    if (triggered) writeOutput(left, right, frames, block);
}

#endif
