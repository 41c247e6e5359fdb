#pragma once
#include "Platform/Audio/AudioBuffers.h"

#include <cstdint>

/// The source a converter pulls its input from, on the converter's thread.
class QBAudioInputDataDelegate {
public:
    virtual ~QBAudioInputDataDelegate() = default;
    /// Writes up to `numFrames` frames into `buffer` and writes back the frames it wrote.
    virtual bool provideAudioInputIntoBuffer(platform::AudioBuffers& buffer, std::uint32_t& numFrames) = 0;
};
