#pragma once
#include "Platform/Audio/AudioBufferStorage.h"
#include "Platform/Foundation/Assert.h"
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Result.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace platform {

/// Converts a stream of non-interleaved float frames from one sample rate to another (libsoxr,
/// high quality): the one rate converter of the program, so every reader and output converts
/// alike. Pulled by `render` on the render thread (made outside it with the largest request
/// it will see; `render` then allocates nothing), or pushed through `process` by a caller that
/// holds its input, as a file decoder does. Used by one thread at a time.
class PLATFORM_API SampleRateConverter {
public:
    /// Fills `into` (sized to `frames`) with the next frames at the input rate. Render thread.
    using PullFunction = bool (*)(void* context, AudioBuffers& into, std::uint32_t frames) noexcept;

    /// A converter for `channels` channels answering requests of up to `maxOutputFrames`,
    /// pulling its input in blocks of `inputBlockFrames`.
    static Result<std::unique_ptr<SampleRateConverter>> make(double inputRate, double outputRate,
                                                             std::uint32_t channels, std::uint32_t maxOutputFrames,
                                                             std::uint32_t inputBlockFrames = 512);
    /// A converter for `channels` channels used through `process` only.
    static Result<std::unique_ptr<SampleRateConverter>> make(double inputRate, double outputRate,
                                                             std::uint32_t channels);
    ~SampleRateConverter();
    SampleRateConverter(const SampleRateConverter&) = delete;
    SampleRateConverter& operator=(const SampleRateConverter&) = delete;

    /// Writes exactly `frames` output frames into `out` (one buffer per channel), pulling
    /// as many input blocks as it needs. Frames beyond maxOutputFrames are cleared. Render thread.
    QB_REALTIME void render(AudioBuffers& out, std::uint32_t frames, PullFunction pull, void* context) noexcept;
    /// Converts up to `frames` frames of `input` (one array per channel) into at most
    /// `capacity` frames of `output` and answers how many it took and made. A null `input`
    /// ends the stream: the filter's last frames come out, over as many calls as they need
    /// (none are left when a call makes none). The output lines up with the input: no delay.
    void process(const float* const* input, std::size_t frames, float* const* output, std::size_t capacity,
                 std::size_t& consumed, std::size_t& produced);
    /// Drops buffered frames and the filter state. Not while render runs.
    void reset();

    double inputRate() const noexcept { return _inputRate; }
    double outputRate() const noexcept { return _outputRate; }

private:
    struct Impl;
    SampleRateConverter(double inputRate, double outputRate, std::unique_ptr<Impl> impl);

    double _inputRate;
    double _outputRate;
    std::unique_ptr<Impl> _impl;
};

}  // namespace platform
