#pragma once
#include "Platform/Audio/AudioBuffers.h"
#include "Platform/Audio/StreamFormat.h"
#include "Platform/Foundation/Value.h"

#include <cstdint>

/// What every analysis processor is made with: the audio format it receives (the analysis
/// format), the most frames one block holds, the file's frame count and the run's user data.
struct QBProcessingSetup {
    platform::StreamFormat format;
    std::uint32_t maxFramesPerSlice = 0;
    std::int64_t totalFrameCount = 0;
    platform::ValueDictionary userData;
};

/// One analysis processor of one run: it consumes the decoded audio block by block and
/// computes its result when the run finishes it. Made, fed, finished and read on the run's
/// analysis thread; never shared between threads.
class QBProcessing {
public:
    virtual ~QBProcessing() = default;

    /// Consumes one block of `numFrames` frames; returns a partial result to show, or an
    /// empty dictionary.
    virtual platform::ValueDictionary processBufferNumFrames(const platform::AudioBuffers& buffer,
                                                             std::uint32_t numFrames) = 0;
    /// The processor's own progress from 0 to 1, or a negative value when it has none.
    virtual double currentProgress() const { return -1.0; }
    /// True when the processor needs no more audio.
    virtual bool isDoneProcessing() const { return false; }
    /// Ends the run and computes the result; true on success.
    virtual bool finishProcessing() = 0;
    /// Called instead of finishProcessing when the run ends without a result (cancelled or
    /// failed): lets go of what the processor holds, such as helper threads, on its own
    /// analysis thread rather than where the processor is destroyed.
    virtual void abandonProcessing() {}
    /// The result of the run.
    virtual platform::ValueDictionary analyzeInfo() const = 0;
};
