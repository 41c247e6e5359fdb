#pragma once
#include "Classes/dsp/SmoothedParameter.h"
#include "Classes/effects/QBAbstractFX.h"

#include <cstdint>

/// Lowers the effective sample rate by holding each taken sample for a number of frames that
/// grows with the knob (every 2 frames at knob 0 up to every 46 at knob 1, at 44.1 kHz).
/// Owned by an effect slot; set up on the main thread, processed on the render thread.
class SVSampleRateReducer : public QBAbstractFX {
    QB_OBJECT(SVSampleRateReducer)
public:
    /// Switched off, knob 0.5, fully wet.
    SVSampleRateReducer();

    static float defaultParameterValue() noexcept { return 0.75f; }

    /// Main thread.
    bool initWithFormat(const platform::StreamFormat& format, std::uint32_t maxFramesToRender) override;

    /// Frames a taken sample is held beyond its own, for the knob (clamped to 0..1) at `sampleRate`.
    static float holdFramesFor(float knob, double sampleRate) noexcept;

    /// Crushes the first two channels in place, any block length. Render thread; answers 0.
    QB_REALTIME std::int32_t processBuffer(platform::AudioBuffers& buffer, std::uint32_t numFrames,
                                           std::uint32_t* actionFlags, const platform::RenderTime& timeStamp,
                                           std::uint32_t* renderProcessFlags) noexcept override;

private:
    double m_sampleRate = 44100.0;
    float m_resamplerPhase[2] = {0.0f, 0.0f};  // frames since the held sample was taken
    float m_resamplerMemory[2] = {0.0f, 0.0f};  // the held sample
    SmoothedParameter m_wet{1.0f};
};
