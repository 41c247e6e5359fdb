/*
 * Works in place on lists of single-channel float buffers, one channel after another. A buffer's
 * byte size decides how many samples the fades, scaling and reversal visit, so
 * DJAudioBufferSetByteSize() steers their reach. The copies take explicit offsets and counts
 * instead, and DJAudioBufferFrames() makes a window through which a routine can act on part of a
 * list. The class methods at the end hand their arguments to the free allocation functions.
 */
#include "Classes/DJAudioUnits/DJAudioBufferUtilities.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Upper limit of a ramp, counted per channel: 128 samples last about 2.9 ms at 44.1 kHz.
constexpr std::uint32_t kRampSamples = 128;

// A buffer shorter than the limit is ramped over its whole length, so 64 samples give a ramp of
// 64.
std::uint32_t rampLength(const platform::ChannelBuffer& buffer) noexcept
{
    return std::min(kRampSamples, buffer.sampleCount());
}

}  // namespace

std::unique_ptr<platform::AudioBufferStorage> DJAudioBufferAllocate(std::uint32_t frames, std::uint32_t sampleSize,
                                                                    std::uint32_t bufferCount)
{
    const std::uint32_t bytes = frames * sampleSize;
    // Storage is counted in four-byte units, rounded up: 3 frames of 2 bytes are 6 bytes and take
    // (6 + 3) / 4 = 2 units. The byte size set next stays the exact 6.
    auto storage = std::make_unique<platform::AudioBufferStorage>(bufferCount, (bytes + 3) / 4);
    DJAudioBufferSetByteSize(storage->buffers(), bytes);
    return storage;
}

// Taking the pointer by value moves ownership in, so the caller's pointer is null afterwards.
void DJAudioBufferDeallocate(std::unique_ptr<platform::AudioBufferStorage> buffers) { buffers.reset(); }

QB_REALTIME void DJAudioBufferReverse(platform::AudioBuffers& buffers) noexcept
{
    for (std::uint32_t b = 0; b < buffers.count(); ++b) {
        const std::uint32_t n = buffers[b].sampleCount();
        if (n >= 2) std::reverse(buffers.channel(b), buffers.channel(b) + n);
    }
}

QB_REALTIME void DJAudioBufferFadeIn(platform::AudioBuffers& buffers) noexcept { DJAudioBufferApplyRamp(buffers, 0.0f, 1.0f); }

// Walks backwards from the last sample, which is multiplied by 0. With m = 128 the one before it
// gets 1/127 and the 128th from the end gets 1, so the fade joins the untouched samples before it
// without a step.
QB_REALTIME void DJAudioBufferFadeOut(platform::AudioBuffers& buffers) noexcept
{
    for (std::uint32_t b = 0; b < buffers.count(); ++b) {
        const std::uint32_t m = rampLength(buffers[b]);
        // One sample would make the divisor m − 1 zero, and an empty buffer has no last sample to
        // point at.
        if (m < 2) continue;
        float* last = buffers.channel(b) + buffers[b].sampleCount() - 1;
        for (std::uint32_t j = 0; j < m; ++j) *(last - j) *= float(j) / float(m - 1);
    }
}

// The line reaches both ends exactly: from 0.5 to 1 with m = 5, sample 2 is multiplied by 0.5 +
// 0.5 × 2/4 = 0.75. Samples from m on keep their level, so a `to` of 1 joins them smoothly.
QB_REALTIME void DJAudioBufferApplyRamp(platform::AudioBuffers& buffers, float from, float to) noexcept
{
    for (std::uint32_t b = 0; b < buffers.count(); ++b) {
        const std::uint32_t m = rampLength(buffers[b]);
        if (m < 2) continue;
        float* samples = buffers.channel(b);
        for (std::uint32_t j = 0; j < m; ++j) samples[j] *= from + (to - from) * float(j) / float(m - 1);
    }
}

QB_REALTIME bool DJAudioBufferHasInvalidSamples(const platform::AudioBuffers& buffers) noexcept
{
    for (std::uint32_t b = 0; b < buffers.count(); ++b) {
        const float* samples = buffers.channel(b);
        for (std::uint32_t i = 0; i < buffers[b].sampleCount(); ++i)
            if (!std::isfinite(samples[i])) return true;
    }
    return false;
}

QB_REALTIME void DJAudioBufferZero(platform::AudioBuffers& buffers) noexcept { buffers.zero(); }

QB_REALTIME void DJAudioBufferZeroFromFrame(platform::AudioBuffers& buffers, std::uint32_t frame) noexcept
{
    buffers.zeroFrom(frame);
}

QB_REALTIME void DJAudioBufferScale(platform::AudioBuffers& buffers, float factor) noexcept
{
    for (std::uint32_t b = 0; b < buffers.count(); ++b) {
        float* samples = buffers.channel(b);
        for (std::uint32_t i = 0; i < buffers[b].sampleCount(); ++i) samples[i] *= factor;
    }
}

// Offsets and `frames` count samples, and the caller keeps offset + frames within both buffers.
// memmove allows the two ranges to overlap, as when samples are shifted inside one list. Byte
// sizes are left alone.
QB_REALTIME void DJAudioBufferCopyFrames(const platform::AudioBuffers& source, platform::AudioBuffers& destination,
                             std::uint32_t sourceOffset, std::uint32_t destinationOffset, std::uint32_t frames) noexcept
{
    for (std::uint32_t b = 0; b < source.count() && b < destination.count(); ++b)
        std::memmove(destination.channel(b) + destinationOffset, source.channel(b) + sourceOffset,
                     std::size_t(frames) * sizeof(float));
}

QB_REALTIME void DJAudioBufferCopyMonoToStereo(const platform::AudioBuffers& source, platform::AudioBuffers& destination,
                                   std::uint32_t sourceOffset, std::uint32_t destinationOffset,
                                   std::uint32_t frames) noexcept
{
    if (source.count() == 0) return;
    // A destination with a single buffer gets just one copy; buffers past the second are not
    // written.
    for (std::uint32_t b = 0; b < 2 && b < destination.count(); ++b)
        std::memmove(destination.channel(b) + destinationOffset, source.channel(0) + sourceOffset,
                     std::size_t(frames) * sizeof(float));
}

// The window owns no samples: its data pointers lead into the original buffers, so writes through
// it change them and it must not outlive them. Offset 256 with 128 frames starts 256 floats in and
// has a byte size of 512.
QB_REALTIME platform::AudioBuffers DJAudioBufferFrames(const platform::AudioBuffers& buffers, std::uint32_t offset,
                                           std::uint32_t frames) noexcept
{
    platform::AudioBuffers part = buffers;
    for (std::uint32_t c = 0; c < part.count(); ++c) {
        part[c].data = buffers.channel(c) + offset;
        part[c].byteSize = frames * sizeof(float);
    }
    return part;
}

// Changes only the recorded size, not the memory behind it, so `bytes` must stay within what each
// buffer was allocated.
QB_REALTIME void DJAudioBufferSetByteSize(platform::AudioBuffers& buffers, std::uint32_t bytes) noexcept
{
    for (std::uint32_t b = 0; b < buffers.count(); ++b) buffers[b].byteSize = bytes;
}

QB_REALTIME void DJAudioBufferMixStereoToMono(platform::AudioBuffers& buffers) noexcept
{
    if (buffers.count() < 2) return;
    float* left = buffers.channel(0);
    float* right = buffers.channel(1);
    // The left buffer sets the length, so the right one must hold at least as many samples. 0.8
    // and 0.4 both become 0.6, while 1.5 and 1.1 average 1.3 and are held at 1.
    for (std::uint32_t i = 0; i < buffers[0].sampleCount(); ++i) {
        const float mono = std::clamp((left[i] + right[i]) * 0.5f, -1.0f, 1.0f);
        left[i] = mono;
        right[i] = mono;
    }
}

QB_REALTIME void DJAudioBufferApplyWetDryMix(platform::AudioBuffers& dry, const platform::AudioBuffers& wet, float x) noexcept
{
    for (std::uint32_t b = 0; b < dry.count() && b < wet.count(); ++b) {
        float* drySamples = dry.channel(b);
        const float* wetSamples = wet.channel(b);
        // The shorter buffer ends the mix, and dry samples beyond it stay as they were. With x =
        // 0.25, dry 0.8 and wet 0.4 give 0.6 + 0.1 = 0.7.
        const std::uint32_t n = std::min(dry[b].sampleCount(), wet[b].sampleCount());
        for (std::uint32_t i = 0; i < n; ++i)
            drySamples[i] = float((1.0 - double(x)) * drySamples[i] + double(x) * wetSamples[i]);
    }
}

std::unique_ptr<platform::AudioBufferStorage> DJAudioBufferUtilities::allocateCanonicalBufferWithNumFrames(std::uint32_t frames)
{
    return DJAudioBufferAllocate(frames, 4, 2);
}

std::unique_ptr<platform::AudioBufferStorage>
DJAudioBufferUtilities::allocateCanonicalBufferWithNumFramesSampleSizeBytesNumChannles(std::uint32_t frames,
                                                                                        std::uint32_t sampleSize,
                                                                                        std::uint32_t channels)
{
    return DJAudioBufferAllocate(frames, sampleSize, channels);
}

void DJAudioBufferUtilities::deallocateCanonicalBuffer(std::unique_ptr<platform::AudioBufferStorage> buffers)
{
    DJAudioBufferDeallocate(std::move(buffers));
}

void DJAudioBufferUtilities::deallocateBuffer(std::unique_ptr<platform::AudioBufferStorage> buffers)
{
    DJAudioBufferDeallocate(std::move(buffers));
}
