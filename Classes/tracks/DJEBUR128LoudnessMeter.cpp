/*
 * Feeds audio to one libebur128 state and reads programme loudness and loudness range back from
 * it. create checks the format, allocates the state and a buffer of one block, and reports failure
 * through a null return with an error code. process interleaves separate channels through that
 * buffer, while processInterleaved passes its frames straight on; both add to the same state, so
 * the two may be mixed within one measurement.
 */
#include "Classes/tracks/DJEBUR128LoudnessMeter.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// ebur128_destroy wants the pointer's address, because it clears the pointer as well; here it
// clears the parameter, a copy.
struct StateDeleter {
    void operator()(ebur128_state* state) const { ebur128_destroy(&state); }
};

constexpr std::int32_t kMaxChannels = 8;

}  // namespace

struct DJEBUR128LoudnessMeter::Impl {
    std::unique_ptr<ebur128_state, StateDeleter> state;
    std::int32_t channelCount = 0;
    std::vector<float> interleaved;
};

std::unique_ptr<DJLoudnessMeter> DJEBUR128LoudnessMeter::create(std::int32_t sampleRate, std::int32_t channelCount,
                                                               std::int64_t /*totalFrames*/,
                                                               std::int32_t maxFramesPerBlock, std::int32_t& error)
{
    if (sampleRate < 8000 || sampleRate > 768000 || channelCount < 1 || channelCount > kMaxChannels ||
        maxFramesPerBlock < 1) {
        error = kErrorUnsupportedFormat;
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->state.reset(ebur128_init(static_cast<unsigned>(channelCount), static_cast<unsigned long>(sampleRate),
                                   EBUR128_MODE_I | EBUR128_MODE_LRA));
    if (!impl->state) {
        error = EBUR128_ERROR_NOMEM;
        return nullptr;
    }
    impl->channelCount = channelCount;
    // Room for one block, allocated once here so that process does not have to grow it.
    impl->interleaved.resize(static_cast<std::size_t>(maxFramesPerBlock) * static_cast<std::size_t>(channelCount));
    error = 0;
    return std::unique_ptr<DJLoudnessMeter>(new DJEBUR128LoudnessMeter(std::move(impl)));
}

DJEBUR128LoudnessMeter::DJEBUR128LoudnessMeter(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

DJEBUR128LoudnessMeter::~DJEBUR128LoudnessMeter() = default;

void DJEBUR128LoudnessMeter::process(const float* const* channels, std::int32_t frames)
{
    Impl& d = *m_impl;
    const auto capacity = static_cast<std::int32_t>(d.interleaved.size() / static_cast<std::size_t>(d.channelCount));
    // A call longer than the buffer goes in pieces: with room for 4096 frames, 10000 come as 4096,
    // 4096 and 1808.
    for (std::int32_t done = 0; done < frames;) {
        const std::int32_t count = std::min(capacity, frames - done);
        float* out = d.interleaved.data();
        for (std::int32_t i = 0; i < count; ++i)
            for (std::int32_t c = 0; c < d.channelCount; ++c)
                *out++ = channels[c][done + i];
        ebur128_add_frames_float(d.state.get(), d.interleaved.data(), static_cast<std::size_t>(count));
        done += count;
    }
}

void DJEBUR128LoudnessMeter::processInterleaved(const float* samples, std::int32_t frames)
{
    // A negative count would turn into a huge one in the cast to size_t.
    if (frames > 0)
        ebur128_add_frames_float(m_impl->state.get(), samples, static_cast<std::size_t>(frames));
}

float DJEBUR128LoudnessMeter::programmeLoudness() const
{
    double loudness = 0.0;
    // NaN marks a failed query; silence is a different case, for which the library succeeds and
    // gives minus infinity.
    if (ebur128_loudness_global(m_impl->state.get(), &loudness) != EBUR128_SUCCESS)
        return std::numeric_limits<float>::quiet_NaN();
    return static_cast<float>(loudness);
}

float DJEBUR128LoudnessMeter::loudnessRange() const
{
    double range = 0.0;
    if (ebur128_loudness_range(m_impl->state.get(), &range) != EBUR128_SUCCESS)
        return std::numeric_limits<float>::quiet_NaN();
    return static_cast<float>(range);
}
