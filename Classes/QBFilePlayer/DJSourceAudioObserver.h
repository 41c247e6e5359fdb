#pragma once
#include <cstdint>

/// Hears a reader's frames at the file's own rate, before they are converted to the render
/// rate (the loudness analysis measures what the file holds above the render rate's band).
/// Called on the thread that reads, as reads decode the frames.
class DJSourceAudioObserver {
public:
    virtual ~DJSourceAudioObserver() = default;
    /// `channelCount` arrays of `frames` samples at `sampleRate`.
    virtual void readerDecodedSourceFrames(const float* const* channels, std::uint32_t channelCount,
                                           std::uint32_t frames, double sampleRate) = 0;
};
