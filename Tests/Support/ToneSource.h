#pragma once

#include "Platform/Audio/AudioBuffers.h"
#include "Platform/Audio/RenderCallback.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace qbtest {

/// A render callback that plays a precomputed sine, the same on every channel, from frame 0
/// on and silence after its end; it allocates nothing while rendering. Test thread builds
/// it; any render thread plays it.
class ToneSource {
public:
    /// `frames` frames of a `frequency` Hz sine of `amplitude` at `sampleRate`.
    ToneSource(std::size_t frames, double frequency = 440.0, float amplitude = 0.5f, double sampleRate = 44100.0);

    /// The callback to install on a bus; `this` must outlive its use.
    platform::RenderCallback callback() noexcept { return {&ToneSource::render, this}; }
    /// The samples it plays.
    const std::vector<float>& samples() const noexcept { return _samples; }
    /// Render calls so far. Any thread.
    int calls() const noexcept { return _calls.load(); }

private:
    static platform::Status render(void* context, std::uint32_t& flags, const platform::RenderTime& time,
                                   std::uint32_t bus, std::uint32_t frames, platform::AudioBuffers& io) noexcept;

    std::vector<float> _samples;
    std::size_t _position = 0;   // render thread
    std::atomic<int> _calls{0};
};

}  // namespace qbtest
