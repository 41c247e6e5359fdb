#pragma once
#include "Platform/Audio/AudioBuffers.h"

#include <cstdint>

/// The source a converter pulls its input from, on the converter's thread.
class QBAudioInputDataDelegate {
public:
    virtual ~QBAudioInputDataDelegate() = default;
    /// Writes up to `numFrames` frames into `buffer` and writes back the frames it wrote.
    virtual bool provideAudioInputIntoBuffer(platform::AudioBuffers& buffer, std::uint32_t& numFrames) = 0;

    // What a converter that restarts on a grid of frames (SRCSampleRateConverter) asks.
    /// The source's position, in output-rate frames.
    virtual std::int64_t currentFrame() const { return 0; }
    /// Moves the source to `frame`, an input-rate frame when `usingInputSampleRate`, else an
    /// output-rate one; false when it cannot.
    virtual bool setCurrentFrameUsingInputSampleRate(std::int64_t frame, bool usingInputSampleRate)
    {
        (void)frame;
        (void)usingInputSampleRate;
        return false;
    }
    /// Whether the converter streams on from call to call (true) or restarts each call on its
    /// grid at the source's position, so that any position plays without drift after a seek.
    virtual bool isOfflineAudio() const { return true; }
};
