#pragma once
#include "Classes/dsp/WetDryMix.h"
#include "Classes/effects/QBAbstractFX.h"

#include <atomic>
#include <cstdint>

/// The base of the wrappers over the stereo filter kit (echo, flanger, phaser, resonant
/// low- and high-pass): a subclass owns one kit filter, sets its starting values and maps the
/// knob to its settings. The base takes the knob over on the render thread before a block,
/// runs the kit on the block and mixes it with the dry signal by the wet/dry value (linearly,
/// gliding). Owned by an effect slot or the deck filter knob; set up on the main thread,
/// processed on the render thread.
class BCAbstractFX : public QBAbstractFX {
    QB_OBJECT(BCAbstractFX)
public:
    /// Prepares the kit for the format's rate and the dry copy for `maxFramesToRender` frames
    /// (longer blocks are processed in pieces). Main thread; allocates.
    bool initWithFormat(const platform::StreamFormat& format, std::uint32_t maxFramesToRender) override;

    /// Stores the knob and marks its mapping pending for the next block. Wait-free.
    QB_REALTIME void setParameterValue(float value) noexcept override;

    /// Runs the kit on the first two channels in place; a buffer of fewer channels passes
    /// unchanged. Switching off clears the kit's state. Render thread; answers 0.
    QB_REALTIME std::int32_t processBuffer(platform::AudioBuffers& buffer, std::uint32_t numFrames,
                                           std::uint32_t* actionFlags, const platform::RenderTime& timeStamp,
                                           std::uint32_t* renderProcessFlags) noexcept override;

    /// Render thread, or a test's thread: runs the kit alone on a stereo block in place.
    QB_REALTIME virtual void process(float* left, float* right, std::uint32_t frames) noexcept = 0;

protected:
    BCAbstractFX() = default;

    /// Main thread. Sets the kit's sample rate, sizing its memory.
    virtual void prepareKit(double sampleRateHz) = 0;
    /// Render thread. Clears the kit's delay lines, oscillators and filter state.
    QB_REALTIME virtual void resetKit() noexcept = 0;
    /// Render thread (never while the kit processes). Sets the kit from the knob.
    QB_REALTIME virtual void applyParameterMapping(float knob) noexcept = 0;

    /// Render thread. What processBuffer() does before the kit runs: takes the switch and the
    /// knob over and passes the wet/dry value on. Answers false when the block passes
    /// unchanged (switched off, or fewer than two channels), else sets the frames to process.
    QB_REALTIME bool beginBlock(platform::AudioBuffers& buffer, std::uint32_t numFrames, std::uint32_t& frames) noexcept;
    /// Render thread, after beginBlock(): whether the block's `frames` go through the kit
    /// alone, fully wet in one piece, so that running the kit on them is the whole block.
    QB_REALTIME bool passesWetOnly(std::uint32_t frames) noexcept { return m_mix.passesWetOnly(frames); }
    /// Render thread, after beginBlock(): runs the kit on the block and mixes it with the dry signal.
    QB_REALTIME void processMixed(platform::AudioBuffers& buffer, std::uint32_t frames) noexcept;

private:
    WetDryMix m_mix;
    std::atomic<bool> m_parameterPending{true};
};
