#pragma once
#include "Platform/Foundation/Assert.h"

#include <array>
#include <cstdint>
#include <vector>

class SBBPMChangeInterface;
class SBInitInterface;

/// The engine's timing block: tempo, sample rate, control period, the beat position of the
/// frame being processed and the constants derived from them, plus the note-frequency and
/// semitone-ratio tables. One is embedded in each effect host, which sets rate and tempo and
/// writes the beat position; the knob engine, the effects and the modulators of that host read
/// it. Built and rated on the creating thread, then written and read on the deck's render thread
/// only, so it needs no lock.
class SBSystemInfo {
public:
    static constexpr int kControlPeriod = 200;  ///< frames between two control ticks
    static constexpr int kNoteCount = 165;      ///< note-frequency entries (MIDI notes -36..128)
    static constexpr int kSemitoneCount = 257;  ///< semitone-ratio entries (-128..+128)

    /// One table entry: a value and the difference (slope) to the next one.
    struct TableEntry {
        float value;
        float slope;
    };

    /// 120 BPM at 44100 Hz. `tempoListeners` is the host's list the tempo-synced parts join;
    /// it must outlive the block.
    explicit SBSystemInfo(std::vector<SBBPMChangeInterface*>& tempoListeners);
    virtual ~SBSystemInfo() = default;
    SBSystemInfo(const SBSystemInfo&) = delete;
    SBSystemInfo& operator=(const SBSystemInfo&) = delete;

    /// Stores the tempo and recomputes what depends on it. No clamp, no notification: the host does both.
    QB_REALTIME void setTempo(double bpm) noexcept;
    /// Stores the rate and recomputes what depends on it. The host bounds the rate.
    void setSampleRate(float sampleRateHz) noexcept;

    double tempo() const noexcept { return m_tempo; }
    float framesPerBeat() const noexcept { return m_framesPerBeat; }
    float controlPeriodFloat() const noexcept { return m_controlPeriodFloat; }
    int controlPeriod() const noexcept { return m_controlPeriod; }
    float controlPeriodReciprocal() const noexcept { return m_controlPeriodReciprocal; }
    float sampleRate() const noexcept { return m_sampleRate; }
    float beatPosition() const noexcept { return m_beatPosition; }
    void setBeatPosition(float beats) noexcept { m_beatPosition = beats; }
    float controlPeriodsPerBeat() const noexcept { return m_controlPeriodsPerBeat; }
    /// When not 0, an LFO locked to the beat takes its phase from the beat position; nothing sets it.
    float positionFlag() const noexcept { return m_positionFlag; }
    float sampleRateFactor() const noexcept { return m_sampleRateFactor; }
    float inverseSampleRate() const noexcept { return m_inverseSampleRate; }
    float twoOverSampleRate() const noexcept { return m_twoOverSampleRate; }
    float radiansPerHertz() const noexcept { return m_radiansPerHertz; }
    float halfRadiansPerHertz() const noexcept { return m_halfRadiansPerHertz; }
    float secondsPerControlPeriod() const noexcept { return m_secondsPerControlPeriod; }
    float controlPeriodsPerMillisecond() const noexcept { return m_controlPeriodsPerMillisecond; }
    float framesPerMillisecond() const noexcept { return m_framesPerMillisecond; }
    float hertzPerRadian() const noexcept { return m_hertzPerRadian; }
    float tableStep() const noexcept { return m_tableStep; }

    /// Entry k is MIDI note k - 36: {frequency in Hz, difference to the next entry}.
    const std::array<TableEntry, kNoteCount>& noteFrequencies() const noexcept { return m_noteFrequencies; }
    /// Entry i is -128 + i semitones: {ratio, difference to the next ratio}.
    const std::array<TableEntry, kSemitoneCount>& semitoneRatios() const noexcept { return m_semitoneRatios; }
    /// The frequency at fractional note-table position `position`, clamped to the table.
    QB_REALTIME float noteFrequencyAt(float position) const noexcept;
    /// The frequency ratio of `semitones` (fractional), clamped to -128..+128.
    QB_REALTIME float semitoneRatio(float semitones) const noexcept;

    /// The host's tempo listeners. Construction and destruction of their owners only.
    std::vector<SBBPMChangeInterface*>& tempoListeners() noexcept { return m_tempoListeners; }
    /// The glide tables of the LFOs, which add and remove themselves.
    std::vector<SBInitInterface*>& initialisableObjects() noexcept { return m_initialisableObjects; }
    const std::vector<SBInitInterface*>& initialisableObjects() const noexcept { return m_initialisableObjects; }

private:
    QB_REALTIME void recomputeDerived() noexcept;

    double m_tempo = 120.0;
    float m_framesPerBeat = 22050.0f;
    float m_controlPeriodFloat = static_cast<float>(kControlPeriod);
    int m_controlPeriod = kControlPeriod;
    float m_controlPeriodReciprocal = 0.005f;
    float m_sampleRate = 44100.0f;
    float m_beatPosition = 0.0f;
    float m_controlPeriodsPerBeat = 110.25f;
    float m_positionFlag = 0.0f;
    float m_sampleRateFactor = 1.0f;
    float m_inverseSampleRate = 0.0f;
    float m_twoOverSampleRate = 0.0f;
    float m_radiansPerHertz = 0.0f;
    float m_halfRadiansPerHertz = 0.0f;
    float m_secondsPerControlPeriod = 0.0f;
    float m_controlPeriodsPerMillisecond = 0.0f;
    float m_framesPerMillisecond = 0.0f;
    float m_hertzPerRadian = 0.0f;
    float m_tableStep = 0.0f;
    std::array<TableEntry, kNoteCount> m_noteFrequencies{};
    std::array<TableEntry, kSemitoneCount> m_semitoneRatios{};
    std::vector<SBBPMChangeInterface*>& m_tempoListeners;
    std::vector<SBInitInterface*> m_initialisableObjects;
};
