#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

/// The key-detection kit as the key analysis calls it: fed a stretch of float audio, it
/// names the stretch's key as an index 0 to 23 (0 to 11 the major keys from A upwards, 12 to 23
/// the minor keys from A upwards) with one probability per index. One analysis thread.
class DJKeyDetectionKit {
public:
    static constexpr std::size_t kKeyCount = 24;
    using Probabilities = std::array<float, kKeyCount>;

    /// What `finish` finds for the stretch.
    struct Result {
        std::int32_t keyIndex = -1;  ///< 0 to 23
        float probability = 0.0f;
    };
    /// Makes a kit for `sampleRate` Hz and `channelCount` channels; writes 0 to `error` on
    /// success, else an error code (and returns null).
    using Factory = std::function<std::unique_ptr<DJKeyDetectionKit>(std::int32_t sampleRate,
                                                                     std::int32_t channelCount, std::int32_t& error)>;

    virtual ~DJKeyDetectionKit() = default;
    /// Consumes `frames` frames of one float array per channel.
    virtual void process(const float* const* channels, std::int32_t frames) = 0;
    /// Names the key of everything fed; 0 on success.
    virtual std::int32_t finish(Result& result, Probabilities& probabilities) = 0;
};
