/*
 * Fills the note and semitone tables once, in the constructor, and keeps the constants derived
 * from tempo and sample rate in step with them. Both setters store their value and then recompute
 * the whole set, so readers find no stale constant after a change. The two lookups share one
 * interpolation, which reads a value and its slope from the same entry.
 */
#include "Classes/effects/engine/SBSystemInfo.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kLowestNoteHz = 1.021975f;  // MIDI note -36
constexpr float kSemitoneStep = 1.0594631f;
constexpr float kLastNoteSlopeFactor = 0.05946314f;
constexpr double kSemitoneUp = 1.0594630943592953;
constexpr double kSemitoneDown = 0.9438743126816934;

// Entry i plus the fraction of `position` times entry i's slope, i its integer part.
template <std::size_t N>
float interpolate(const std::array<SBSystemInfo::TableEntry, N>& table, float position) noexcept
{
    const float clamped = std::clamp(position, 0.0f, static_cast<float>(N - 1));  // NaN stays NaN
    // NaN is sent to entry 0 because converting it to an integer is undefined; infinities have
    // been clamped already.
    const auto index = std::isnan(clamped) ? std::size_t{0} : static_cast<std::size_t>(clamped);
    const float fraction = std::isnan(clamped) ? 0.0f : clamped - static_cast<float>(index);
    // Position 2.25 gives entry 2 plus a quarter of its slope; at the last entry the fraction is
    // 0, so that slope adds nothing.
    return table[index].value + fraction * table[index].slope;
}

}  // namespace

SBSystemInfo::SBSystemInfo(std::vector<SBBPMChangeInterface*>& tempoListeners) : m_tempoListeners(tempoListeners)
{
    // The notes climb by a float semitone each, so A4 lands on 440.0022 Hz.
    m_noteFrequencies[0].value = kLowestNoteHz;
    for (int k = 0; k + 1 < kNoteCount; ++k) {
        m_noteFrequencies[k + 1].value = m_noteFrequencies[k].value * kSemitoneStep;
        m_noteFrequencies[k].slope = m_noteFrequencies[k + 1].value - m_noteFrequencies[k].value;
    }
    // The last note has no successor, so its slope is one semitone's rise worked out from its own
    // value.
    m_noteFrequencies[kNoteCount - 1].slope = m_noteFrequencies[kNoteCount - 1].value * kLastNoteSlopeFactor;

    for (int i = 0; i < kSemitoneCount; ++i) {
        // Entry 128 is exactly 1; entry 140 is 12 steps up, about 2, and entry 116 is about 0.5.
        const double ratio = i >= 128 ? std::pow(kSemitoneUp, i - 128) : std::pow(kSemitoneDown, 128 - i);
        m_semitoneRatios[i].value = static_cast<float>(ratio);
    }
    for (int i = 0; i + 1 < kSemitoneCount; ++i)
        m_semitoneRatios[i].slope = m_semitoneRatios[i + 1].value - m_semitoneRatios[i].value;
    m_semitoneRatios[kSemitoneCount - 1].slope = 0.0f;

    setSampleRate(44100.0f);
}

QB_REALTIME void SBSystemInfo::setTempo(double bpm) noexcept
{
    m_tempo = bpm;
    recomputeDerived();
}

void SBSystemInfo::setSampleRate(float sampleRateHz) noexcept
{
    m_sampleRate = sampleRateHz;
    recomputeDerived();
}

QB_REALTIME void SBSystemInfo::recomputeDerived() noexcept
{
    // At 44100 Hz and 120 BPM this is 44100 / 2 = 22050 frames; the next line divides it, so it
    // must come first.
    m_framesPerBeat = static_cast<float>(static_cast<double>(m_sampleRate) / (m_tempo / 60.0));
    m_controlPeriodsPerBeat = m_framesPerBeat / m_controlPeriodFloat;
    m_sampleRateFactor = m_sampleRate * 2.2675737e-5f;
    m_inverseSampleRate = 1.0f / m_sampleRate;
    m_twoOverSampleRate = 2.0f / m_sampleRate;
    m_radiansPerHertz = 6.2831855f / m_sampleRate;
    m_halfRadiansPerHertz = 3.1415927f / m_sampleRate;
    m_secondsPerControlPeriod = m_inverseSampleRate * m_controlPeriodFloat;
    m_controlPeriodsPerMillisecond = (m_sampleRate / m_controlPeriodFloat) * 0.001f;
    m_framesPerMillisecond = m_sampleRate * 0.001f;
    m_hertzPerRadian = static_cast<float>(static_cast<double>(m_sampleRate) * 0.15915494309644432);
    m_tableStep = 1024.0f / m_sampleRate;
}

QB_REALTIME float SBSystemInfo::noteFrequencyAt(float position) const noexcept
{
    return interpolate(m_noteFrequencies, position);
}

QB_REALTIME float SBSystemInfo::semitoneRatio(float semitones) const noexcept
{
    return interpolate(m_semitoneRatios, semitones + 128.0f);
}
