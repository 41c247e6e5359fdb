#pragma once
#include "Platform/Audio/AudioBuffers.h"

#include <cstdint>

/// A converter that fills buffers at its output rate from input it pulls at another rate.
/// Used by one thread at a time.
class QBSampleRateConversion {
public:
    virtual ~QBSampleRateConversion() = default;
    /// Fills `numFrames` output frames into `buffer`; false when it cannot (the buffers are
    /// then untouched).
    virtual bool convertIntoBuffer(platform::AudioBuffers& buffer, std::uint32_t& numFrames) = 0;
    /// Output sample rate ÷ input sample rate.
    virtual float resamplingRateRatio() const = 0;
    /// Forgets buffered input, so that a new position never plays frames of the old one.
    virtual void reset() = 0;
};
