/*
 * Wraps one soxr resampler per converter and offers two ways through it. The pull path feeds it
 * fixed-size input blocks and appends the result to a fifo, from which each request is served;
 * what is left over waits at the fifo's front for the next request. The push path goes straight
 * from the caller's arrays to the caller's arrays and leaves the fifo alone. Both share the
 * resampler's filter state, so frames pushed one way influence what comes out the other until a
 * reset.
 */
#include "Platform/Audio/SampleRateConverter.h"

#include <soxr.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace platform {

struct SampleRateConverter::Impl {
    soxr_t soxr = nullptr;
    std::uint32_t channels = 0;
    std::uint32_t blockFrames = 0;
    std::uint32_t maxOutputFrames = 0;
    AudioBufferStorage input;
    AudioBufferStorage fifo;      // converted frames not yet handed out
    // Count of valid frames at the front of each fifo channel; samples past it are stale.
    std::uint32_t fifoFrames = 0;

    ~Impl()
    {
        // The handle is still null when soxr_create fails and make returns early.
        if (soxr) soxr_delete(soxr);
    }
};

Result<std::unique_ptr<SampleRateConverter>> SampleRateConverter::make(double inputRate, double outputRate,
                                                                      std::uint32_t channels,
                                                                      std::uint32_t maxOutputFrames,
                                                                      std::uint32_t inputBlockFrames)
{
    // The channel limit matters later: process and render keep their channel pointers in stack
    // arrays of kMaxBuffers entries.
    if (inputRate <= 0 || outputRate <= 0 || channels == 0 || channels > AudioBuffers::kMaxBuffers ||
        maxOutputFrames == 0 || inputBlockFrames == 0)
        return Error("Cannot convert " + std::to_string(inputRate) + " Hz to " + std::to_string(outputRate) +
                     " Hz for " + std::to_string(channels) + " channels");
    auto impl = std::make_unique<Impl>();
    // Split format: soxr takes an array of channel pointers on both sides, not interleaved
    // samples.
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_S, SOXR_FLOAT32_S);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    soxr_error_t error = nullptr;
    impl->soxr = soxr_create(inputRate, outputRate, channels, &error, &io, &quality, nullptr);
    if (!impl->soxr || error)
        return Error("soxr", 1, std::string("Cannot make a sample-rate converter: ") + (error ? error : "unknown error"));
    impl->channels = channels;
    impl->blockFrames = inputBlockFrames;
    impl->maxOutputFrames = maxOutputFrames;
    impl->input = AudioBufferStorage(channels, inputBlockFrames);
    // Most output one input block should make, plus 16 spare frames. For 512 frames from 44100 to
    // 48000 Hz: 557.3 rounds up to 558, plus 16 gives 574. Since render pulls only while the fifo
    // holds fewer than maxOutputFrames, this much room is free at each pull.
    const auto blockOutput = std::uint32_t(std::ceil(inputBlockFrames * outputRate / inputRate)) + 16;
    impl->fifo = AudioBufferStorage(channels, maxOutputFrames + blockOutput);
    return std::unique_ptr<SampleRateConverter>(new SampleRateConverter(inputRate, outputRate, std::move(impl)));
}

Result<std::unique_ptr<SampleRateConverter>> SampleRateConverter::make(double inputRate, double outputRate,
                                                                      std::uint32_t channels)
{
    // The pulling side's buffers stay at their least.
    return make(inputRate, outputRate, channels, 1, 1);
}

SampleRateConverter::SampleRateConverter(double inputRate, double outputRate, std::unique_ptr<Impl> impl)
    : _inputRate(inputRate), _outputRate(outputRate), _impl(std::move(impl))
{
}

SampleRateConverter::~SampleRateConverter() = default;

void SampleRateConverter::reset()
{
    soxr_clear(_impl->soxr);
    // Zeroing the count is enough, as later output overwrites the old samples.
    _impl->fifoFrames = 0;
}

void SampleRateConverter::process(const float* const* input, std::size_t frames, float* const* output,
                                  std::size_t capacity, std::size_t& consumed, std::size_t& produced)
{
    // The flushing branch passes soxr no consumed counter, so this zero is what its caller gets.
    consumed = produced = 0;
    const void* inputs[AudioBuffers::kMaxBuffers];
    void* outputs[AudioBuffers::kMaxBuffers];
    for (std::uint32_t c = 0; c < _impl->channels; ++c) {
        if (input) inputs[c] = input[c];
        outputs[c] = output[c];
    }
    if (input)
        soxr_process(_impl->soxr, inputs, frames, &consumed, outputs, capacity, &produced);
    else
        soxr_process(_impl->soxr, nullptr, 0, nullptr, outputs, capacity, &produced);
}

QB_REALTIME void SampleRateConverter::render(AudioBuffers& out, std::uint32_t frames, PullFunction pull, void* context) noexcept
{
    Impl& impl = *_impl;
    const std::uint32_t wanted = std::min(frames, impl.maxOutputFrames);
    const std::uint32_t capacity = impl.fifo.frameCapacity();
    const void* inputs[AudioBuffers::kMaxBuffers];
    void* outputs[AudioBuffers::kMaxBuffers];
    // The filter's delay means the first blocks may yield nothing; bound the pulls so a
    // converter that never answers cannot hold the render thread. The bound grows with the
    // input a request needs: a large request at a falling rate takes many blocks, and output
    // cut short would be padded with silence in the middle of the stream.
    const double inputPerOutput = _inputRate / _outputRate;
    // Example: 4096 frames wanted from 96000 to 44100 Hz in blocks of 512 need 17.4 blocks,
    // rounded up to 18, so 82 attempts.
    const int attempts = 64 + static_cast<int>(std::ceil(wanted * inputPerOutput / impl.blockFrames));
    for (int attempt = 0; impl.fifoFrames < wanted && attempt < attempts; ++attempt) {
        AudioBuffers in = impl.input.sized(impl.blockFrames);
        // A failed pull becomes a block of silence that is still converted, so the filter keeps
        // moving and its tail comes out.
        if (!pull(context, in, impl.blockFrames)) in.zero();
        for (std::uint32_t c = 0; c < impl.channels; ++c) {
            inputs[c] = in.channel(c);
            // New output goes behind the frames still waiting, which keeps the stream in order.
            outputs[c] = impl.fifo.buffers().channel(c) + impl.fifoFrames;
        }
        std::size_t consumed = 0;
        std::size_t produced = 0;
        soxr_process(impl.soxr, inputs, impl.blockFrames, &consumed, outputs, capacity - impl.fifoFrames, &produced);
        impl.fifoFrames += std::uint32_t(produced);
    }
    const std::uint32_t delivered = std::min(wanted, impl.fifoFrames);
    for (std::uint32_t c = 0; c < out.count() && c < impl.channels; ++c) {
        float* fifo = impl.fifo.buffers().channel(c);
        std::memcpy(out.channel(c), fifo, delivered * sizeof(float));
        std::memmove(fifo, fifo + delivered, (impl.fifoFrames - delivered) * sizeof(float));
    }
    // Lowered only after the loop, because each channel's move needs the old count.
    impl.fifoFrames -= delivered;
    out.setFrameCount(frames);
    // Silences both a shortfall and whatever was asked beyond maxOutputFrames.
    out.zeroFrom(delivered);
}

}  // namespace platform
