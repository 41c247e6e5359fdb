#pragma once
#include <cstdint>

namespace platform {

/// How the channels of a stream share memory.
enum class SampleLayout : std::uint8_t { nonInterleaved, interleaved };

/// The shape of a PCM stream of 32-bit float samples: its rate and its channels. A value
/// type, any thread. The all-zero format stands for "no format".
struct StreamFormat {
    /// The rate every render chain of the engine runs at.
    static constexpr double kRenderSampleRate = 44100.0;

    double sampleRate = 0.0;
    std::uint32_t channelCount = 0;
    SampleLayout layout = SampleLayout::nonInterleaved;

    /// The engine's render format: 44.1 kHz, non-interleaved float, `channels` channels.
    static constexpr StreamFormat render(std::uint32_t channels) noexcept
    {
        return {kRenderSampleRate, channels, SampleLayout::nonInterleaved};
    }
    /// Whether the format describes a stream at all.
    constexpr bool isValid() const noexcept { return sampleRate > 0.0 && channelCount > 0; }

    friend constexpr bool operator==(const StreamFormat&, const StreamFormat&) noexcept = default;
};

}  // namespace platform
