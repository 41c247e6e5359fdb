#pragma once
#include <cstdint>
#include <functional>
#include <memory>

/// The loudness meter as the loudness analysis calls it: programme loudness and loudness
/// range of everything fed. One analysis thread.
class DJLoudnessMeter {
public:
    /// Makes a meter; writes 0 to `error` on success, else an error code (and returns null).
    using Factory = std::function<std::unique_ptr<DJLoudnessMeter>(
        std::int32_t sampleRate, std::int32_t channelCount, std::int64_t totalFrames,
        std::int32_t maxFramesPerBlock, std::int32_t& error)>;

    virtual ~DJLoudnessMeter() = default;
    /// Measures `frames` frames of one float array per channel.
    virtual void process(const float* const* channels, std::int32_t frames) = 0;
    /// Measures `frames` frames of all channels interleaved in one array.
    virtual void processInterleaved(const float* samples, std::int32_t frames) = 0;
    /// LUFS; not finite when nothing above the gate was heard.
    virtual float programmeLoudness() const = 0;
    /// LU.
    virtual float loudnessRange() const = 0;
};
