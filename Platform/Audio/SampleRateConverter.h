#pragma once
#include "Platform/Audio/AudioBufferStorage.h"
#include "Platform/Foundation/Assert.h"
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Result.h"

#include <cstdint>
#include <memory>

namespace platform {

/// Converts a pulled stream of non-interleaved float frames from one sample rate to another
/// (libsoxr, high quality). Made outside the render thread with the largest request it will
/// see; `render` then allocates nothing. Used by one thread at a time.
class PLATFORM_API SampleRateConverter {
public:
    /// Fills `into` (sized to `frames`) with the next frames at the input rate. Render thread.
    using PullFunction = bool (*)(void* context, AudioBuffers& into, std::uint32_t frames) noexcept;

    /// A converter for `channels` channels answering requests of up to `maxOutputFrames`,
    /// pulling its input in blocks of `inputBlockFrames`.
    static Result<std::unique_ptr<SampleRateConverter>> make(double inputRate, double outputRate,
                                                             std::uint32_t channels, std::uint32_t maxOutputFrames,
                                                             std::uint32_t inputBlockFrames = 512);
    ~SampleRateConverter();
    SampleRateConverter(const SampleRateConverter&) = delete;
    SampleRateConverter& operator=(const SampleRateConverter&) = delete;

    /// Writes exactly `frames` output frames into `out` (one buffer per channel), pulling
    /// as many input blocks as it needs. Frames beyond maxOutputFrames are cleared. Render thread.
    QB_REALTIME void render(AudioBuffers& out, std::uint32_t frames, PullFunction pull, void* context) noexcept;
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
