#pragma once
#include "Classes/tracks/DJLoudnessMeter.h"

#include <memory>

/// The loudness meter over libebur128: programme loudness and loudness range, without the
/// costlier true-peak measure, which nothing reads. One analysis thread.
class DJEBUR128LoudnessMeter final : public DJLoudnessMeter {
public:
    /// The factory the loudness analysis uses by default.
    static std::unique_ptr<DJLoudnessMeter> create(std::int32_t sampleRate, std::int32_t channelCount,
                                                   std::int64_t totalFrames, std::int32_t maxFramesPerBlock,
                                                   std::int32_t& error);
    ~DJEBUR128LoudnessMeter() override;

    void process(const float* const* channels, std::int32_t frames) override;
    /// Hands the frames to the library as they stand, without copying them.
    void processInterleaved(const float* samples, std::int32_t frames) override;
    float programmeLoudness() const override;
    float loudnessRange() const override;

    static constexpr std::int32_t kErrorUnsupportedFormat = 1;

private:
    struct Impl;  // the library's state and the interleaving buffer
    explicit DJEBUR128LoudnessMeter(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};
