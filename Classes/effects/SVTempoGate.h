#pragma once
#include "Classes/dsp/SmoothedParameter.h"
#include "Classes/effects/QBAbstractFX.h"

#include <cstdint>

/// Chops the deck's sound in time with the beat: in every gate period the signal is open for
/// the first 68 % and closed for the rest, with edges smoothed by a 300 Hz one-pole. The knob
/// picks the period: a quarter, an eighth, a sixteenth or a thirty-second of a four-beat bar.
/// Switching on starts the period in step with the bar. Owned by an effect slot; set up on the
/// main thread, processed on the render thread.
class SVTempoGate : public QBAbstractFX {
    QB_OBJECT(SVTempoGate)
public:
    /// Share of each period the gate is open.
    static constexpr double kOpenShare = 0.68;
    /// Bar length used while the tempo is unknown (0).
    static constexpr double kBarSecondsWithoutTempo = 2.0;

    /// Switched off, knob 0.5, fully wet.
    SVTempoGate();

    static float defaultParameterValue() noexcept { return 0.4f; }

    /// Main thread.
    bool initWithFormat(const platform::StreamFormat& format, std::uint32_t maxFramesToRender) override;

    /// The share of a bar the knob gives: 1/4, 1/8, 1/16 or 1/32.
    static double barShareFor(float knob) noexcept;
    /// Length of a bar in seconds at `bpm` (a tempo of 0 or less counts as a 2 s bar).
    static double barSecondsFor(float bpm) noexcept;

    /// Gates the first two channels in place, any block length. Render thread; answers 0.
    QB_REALTIME std::int32_t processBuffer(platform::AudioBuffers& buffer, std::uint32_t numFrames,
                                           std::uint32_t* actionFlags, const platform::RenderTime& timeStamp,
                                           std::uint32_t* renderProcessFlags) noexcept override;

private:
    QB_REALTIME void processChannel(int channel, float* samples, std::uint32_t frames, double period,
                                    SmoothedParameter::Ramp wet) noexcept;

    double m_sampleRate = 44100.0;
    double m_phase[2] = {0.0, 0.0};  // frames into the current period, fraction kept
    float m_filteredEnvelope[2] = {0.0f, 0.0f};  // smoothed gate gain
    float m_smoothing = 0.0f;  // one-pole coefficient per frame
    SmoothedParameter m_wet{1.0f};
};
