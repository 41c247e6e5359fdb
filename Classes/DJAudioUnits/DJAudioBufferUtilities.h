#pragma once
#include "Platform/Audio/AudioBufferStorage.h"
#include "Platform/Audio/AudioBuffers.h"
#include "Platform/Foundation/Assert.h"

#include <cstdint>
#include <memory>

// The sample routines of the render chain. Each acts on every buffer of a list over its
// byte size (one channel per buffer, 32-bit float samples). All but the two allocation
// routines are render-thread safe: they allocate nothing and take no lock.

/// A zero-filled list of `bufferCount` single-channel buffers of `frames` × `sampleSize`
/// bytes each. Not on the render thread.
std::unique_ptr<platform::AudioBufferStorage> DJAudioBufferAllocate(std::uint32_t frames, std::uint32_t sampleSize,
                                                                    std::uint32_t bufferCount);
/// Frees a list made by DJAudioBufferAllocate; none is allowed. Not on the render thread.
void DJAudioBufferDeallocate(std::unique_ptr<platform::AudioBufferStorage> buffers);
/// Reverses the sample order of every buffer holding at least 2 samples.
QB_REALTIME void DJAudioBufferReverse(platform::AudioBuffers& buffers) noexcept;
/// Multiplies sample j < m = min(128, samples) by j ÷ (m − 1); nothing when m < 2.
QB_REALTIME void DJAudioBufferFadeIn(platform::AudioBuffers& buffers) noexcept;
/// Multiplies the sample j places from the end (j < m) by j ÷ (m − 1).
QB_REALTIME void DJAudioBufferFadeOut(platform::AudioBuffers& buffers) noexcept;
/// Multiplies sample j < m by from + (to − from) × j ÷ (m − 1).
QB_REALTIME void DJAudioBufferApplyRamp(platform::AudioBuffers& buffers, float from, float to) noexcept;
/// Whether any sample is NaN or infinite.
QB_REALTIME bool DJAudioBufferHasInvalidSamples(const platform::AudioBuffers& buffers) noexcept;
/// Clears every buffer over its byte size.
QB_REALTIME void DJAudioBufferZero(platform::AudioBuffers& buffers) noexcept;
/// Clears every buffer from sample `frame` to its end.
QB_REALTIME void DJAudioBufferZeroFromFrame(platform::AudioBuffers& buffers, std::uint32_t frame) noexcept;
/// Multiplies every sample by `factor`.
QB_REALTIME void DJAudioBufferScale(platform::AudioBuffers& buffers, float factor) noexcept;
/// For each source buffer, copies `frames` samples from `sourceOffset` to `destinationOffset`
/// of the destination buffer with the same index (when there is one).
QB_REALTIME void DJAudioBufferCopyFrames(const platform::AudioBuffers& source, platform::AudioBuffers& destination,
                                         std::uint32_t sourceOffset, std::uint32_t destinationOffset,
                                         std::uint32_t frames) noexcept;
/// Copies the source's first buffer into the first two destination buffers.
QB_REALTIME void DJAudioBufferCopyMonoToStereo(const platform::AudioBuffers& source,
                                               platform::AudioBuffers& destination, std::uint32_t sourceOffset,
                                               std::uint32_t destinationOffset, std::uint32_t frames) noexcept;
/// A window of `frames` frames from frame `offset` of every single-channel buffer of `buffers`.
QB_REALTIME platform::AudioBuffers DJAudioBufferFrames(const platform::AudioBuffers& buffers, std::uint32_t offset,
                                                     std::uint32_t frames) noexcept;
/// Sets every buffer's byte size.
QB_REALTIME void DJAudioBufferSetByteSize(platform::AudioBuffers& buffers, std::uint32_t bytes) noexcept;
/// Over the first buffer's samples, both channels become (left + right) × 0.5 within [−1, 1].
QB_REALTIME void DJAudioBufferMixStereoToMono(platform::AudioBuffers& buffers) noexcept;
/// dry = (1 − x) × dry + x × wet, computed in double precision.
QB_REALTIME void DJAudioBufferApplyWetDryMix(platform::AudioBuffers& dry, const platform::AudioBuffers& wet,
                                             float x) noexcept;

/// The class face of the routines above, as the render chain's callers name them.
/// Stateless; the thread rules of each routine apply.
class DJAudioBufferUtilities {
public:
    /// Two buffers of `frames` 32-bit samples. Not on the render thread.
    static std::unique_ptr<platform::AudioBufferStorage> allocateCanonicalBufferWithNumFrames(std::uint32_t frames);
    static std::unique_ptr<platform::AudioBufferStorage> allocateCanonicalBufferWithNumFramesSampleSizeBytesNumChannles(
        std::uint32_t frames, std::uint32_t sampleSize, std::uint32_t channels);
    static void deallocateCanonicalBuffer(std::unique_ptr<platform::AudioBufferStorage> buffers);
    static void deallocateBuffer(std::unique_ptr<platform::AudioBufferStorage> buffers);
    static void reverseBuffer(platform::AudioBuffers& buffers) noexcept { DJAudioBufferReverse(buffers); }
    static void fadeInBuffer(platform::AudioBuffers& buffers) noexcept { DJAudioBufferFadeIn(buffers); }
    static void fadeOutBuffer(platform::AudioBuffers& buffers) noexcept { DJAudioBufferFadeOut(buffers); }
    static void bzeroBuffer(platform::AudioBuffers& buffers) noexcept { DJAudioBufferZero(buffers); }
    static void bzeroBufferOffset(platform::AudioBuffers& buffers, std::uint32_t frame) noexcept
    {
        DJAudioBufferZeroFromFrame(buffers, frame);
    }
    static void scaleBufferFactor(platform::AudioBuffers& buffers, float factor) noexcept
    {
        DJAudioBufferScale(buffers, factor);
    }
    static void copyBufferSourceToDestinationSourceOffsetDestinationOffsetNumFrames(
        const platform::AudioBuffers& source, platform::AudioBuffers& destination, std::uint32_t sourceOffset,
        std::uint32_t destinationOffset, std::uint32_t frames) noexcept
    {
        DJAudioBufferCopyFrames(source, destination, sourceOffset, destinationOffset, frames);
    }
    static void copyMonoBufferSourceToStereoDestinationSourceOffsetDestinationOffsetNumFrames(
        const platform::AudioBuffers& source, platform::AudioBuffers& destination, std::uint32_t sourceOffset,
        std::uint32_t destinationOffset, std::uint32_t frames) noexcept
    {
        DJAudioBufferCopyMonoToStereo(source, destination, sourceOffset, destinationOffset, frames);
    }
    static void adjustBufferSizeFramesDataByteSize(platform::AudioBuffers& buffers, std::uint32_t bytes) noexcept
    {
        DJAudioBufferSetByteSize(buffers, bytes);
    }
    static void mixStereoBufferToMono(platform::AudioBuffers& buffers) noexcept { DJAudioBufferMixStereoToMono(buffers); }
    /// x, then the dry list (changed in place), then the wet list.
    static void applyWetDryMixToBufferListWithBufferList(float x, platform::AudioBuffers& dry,
                                                         const platform::AudioBuffers& wet) noexcept
    {
        DJAudioBufferApplyWetDryMix(dry, wet, x);
    }
};
