/*
 * Computes a sine once in the constructor, then copies it block by block to each channel from a
 * render callback that keeps its place between calls.
 */
#include "Support/ToneSource.h"

#include "Platform/Audio/RenderFlags.h"

#include <cmath>
#include <numbers>

namespace qbtest {

ToneSource::ToneSource(std::size_t frames, double frequency, float amplitude, double sampleRate) : _samples(frames)
{
    for (std::size_t i = 0; i < frames; ++i)
        _samples[i] = amplitude * float(std::sin(2.0 * std::numbers::pi * frequency * double(i) / sampleRate));
}

platform::Status ToneSource::render(void* context, std::uint32_t& flags, const platform::RenderTime&, std::uint32_t,
                                    std::uint32_t frames, platform::AudioBuffers& io) noexcept
{
    // The context is the pointer that callback() handed out with this function.
    auto& self = *static_cast<ToneSource*>(context);
    self._calls.fetch_add(1);
    io.setFrameCount(frames);
    for (std::uint32_t i = 0; i < frames; ++i) {
        const float sample = self._position + i < self._samples.size() ? self._samples[self._position + i] : 0.0f;
        for (std::uint32_t c = 0; c < io.count(); ++c) io.channel(c)[i] = sample;
    }
    // Tested before the position advances, so only blocks wholly past the end are flagged. With
    // 1000 samples in blocks of 512, the second block holds 488 samples and 24 zeros unflagged,
    // and the third is flagged.
    if (self._position >= self._samples.size()) flags |= platform::RenderFlags::outputIsSilence;
    self._position += frames;
    return {};
}

}  // namespace qbtest
