#pragma once
#include "Classes/effects/engine/SBBPMChangeInterface.h"
#include "Classes/effects/engine/SBEffect.h"
#include "Classes/effects/engine/SBPeakFollower.h"
#include "Classes/effects/engine/SBSampleBuffer.h"
#include "Classes/effects/engine/SBSmoothedValue.h"
#include "Platform/Foundation/Assert.h"

#include <array>
#include <cstddef>
#include <cstdint>

/// The Tonalizer effect: each channel runs through a feedback comb whose delay is one period of
/// a note, so the input rings at that pitch. Options 0 and 1 pick each channel's note mode
/// (chromatic, fixed intervals, or one of seventeen scales), option 2 the feedback polarity,
/// option 3 the mode: "Flat", "Sweep" (a beat-synced tremolo on a held tone) or "Rootnote"
/// (parameter 3 transposes the notes). "Hold" above 0.5 freezes the combs into a sustained
/// tone. The rings hold four beats, sized at construction for the host's slowest tempo;
/// nothing allocates afterwards. The output is the comb output alone. Render thread of its host.
class SBTonalizer : public SBEffect, public SBBPMChangeInterface {
public:
    static constexpr std::int32_t kTypeId = 7;
    static constexpr std::int32_t kNoteModeCount = 24;
    enum Mode : std::int32_t { flat = 0, sweep = 1, rootnote = 2 };

    /// The name of MIDI note `note` (truncated): "C0" for 24, "A3" for 69; "Err" below 0.
    static void noteNameText(char* buffer, std::size_t size, float note) noexcept;

    explicit SBTonalizer(SBSystemInfo& timing);

    QB_REALTIME void process(float* left, float* right, std::uint32_t frames) override;
    QB_REALTIME void setParameter(std::uint32_t index, float value) override;
    /// Option 3 also renames parameter 3 ("Rootnote" in that mode, "Hold" otherwise).
    void setOption(std::uint32_t index, std::int32_t value) override;
    std::int32_t getOption(std::uint32_t index) const override;
    void optionText(std::uint32_t index, std::vector<std::string>& texts) const override;
    QB_REALTIME void controlTick() override;
    QB_REALTIME void tempoChanged() override;
    QB_REALTIME std::int32_t start() override;
    void parameterText(std::uint32_t index, char* buffer, std::size_t size, float value) const override;
    QB_REALTIME void bpmChanged(double) override { tempoChanged(); }

    /// The MIDI note that `x` gives in note mode `mode` with the current root, kept within the
    /// note table (at most 128); 0 for an unknown mode.
    float displayNote(std::int32_t mode, float x) const noexcept;
    /// The comb period in frames of `x` in note mode `mode`.
    double combPeriod(std::int32_t mode, float x) const noexcept;
    std::uint32_t ringLength() const noexcept { return m_ringLength; }
    const SBSmoothedValue& leftPeriod() const noexcept { return m_periods[0]; }
    const SBSmoothedValue& feedback() const noexcept { return m_feedback; }
    float holdGain() const noexcept { return m_holdGain; }
    /// The tremolo period in frames of "Sweep".
    std::uint32_t sweepPeriod() const noexcept;

private:
    std::int32_t root() const noexcept;

    std::array<SBSampleBuffer, 2> m_rings{SBSampleBuffer(SBSampleBuffer::Alignment::sixteenBytes),
                                          SBSampleBuffer(SBSampleBuffer::Alignment::sixteenBytes)};
    std::uint32_t m_ringLength = 0;
    std::uint32_t m_writePosition = 0;
    std::array<SBSmoothedValue, 2> m_periods;
    SBSmoothedValue m_feedback;
    std::array<SBPeakFollower, 2> m_peaks{};
    float m_holdGain = 0.0f;
    float m_holdStep = 0.0f;
    float m_sweepPhase = 0.0f;
    std::array<std::int32_t, 2> m_noteModes{};
    std::int32_t m_polarity = 0;
    std::int32_t m_mode = 0;
};
