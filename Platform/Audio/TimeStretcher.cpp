/*
 * Thin layer over a Rubber Band stretcher in real-time mode, fixed at creation to a rate, a
 * channel count and a largest input block. Data goes in through process, waits inside the kit and
 * leaves through retrieve, which first asks available how much is ready. Ratio, scale and delay
 * calls pass straight to the kit, so the only state kept here is what the creation checks settled.
 */
#include "Platform/Audio/TimeStretcher.h"

#include "Platform/Audio/AudioBuffers.h"

#include <rubberband/RubberBandStretcher.h>

#include <algorithm>
#include <exception>
#include <string>

namespace platform {

using RubberBand::RubberBandStretcher;

struct TimeStretcher::Impl {
    std::unique_ptr<RubberBandStretcher> kit;
};

Result<std::unique_ptr<TimeStretcher>> TimeStretcher::make(double sampleRate, std::uint32_t channels,
                                                           StretchEngine engine, std::uint32_t maxProcessFrames)
{
    // Written as a negated range so that a NaN rate fails too.
    if (!(sampleRate >= 8000.0 && sampleRate <= 384000.0) || channels == 0 || channels > AudioBuffers::kMaxBuffers ||
        maxProcessFrames == 0)
        return Error("Cannot stretch " + std::to_string(channels) + " channels at " + std::to_string(sampleRate) + " Hz");
    // Threading is off, so all work happens inside the caller's own calls; channels are processed
    // together to keep the stereo image coherent.
    const RubberBandStretcher::Options options =
        RubberBandStretcher::OptionProcessRealTime | RubberBandStretcher::OptionThreadingNever |
        RubberBandStretcher::OptionChannelsTogether |
        (engine == StretchEngine::finer ? RubberBandStretcher::OptionEngineFiner
                                        : RubberBandStretcher::OptionEngineFaster);
    auto impl = std::make_unique<Impl>();
    try {
        // The kit takes a whole-number rate: 44100.5 reaches it as 44100, while sampleRate() still
        // answers 44100.5.
        impl->kit = std::make_unique<RubberBandStretcher>(std::size_t(sampleRate), channels, options);
        // Announced before the first process call so that the kit can size its buffers for the
        // largest block.
        impl->kit->setMaxProcessSize(maxProcessFrames);
    } catch (const std::exception& error) {
        return Error(std::string("Cannot make a time stretcher: ") + error.what());
    }
    return std::unique_ptr<TimeStretcher>(new TimeStretcher(sampleRate, channels, maxProcessFrames, std::move(impl)));
}

TimeStretcher::TimeStretcher(double sampleRate, std::uint32_t channels, std::uint32_t maxProcessFrames,
                             std::unique_ptr<Impl> impl)
    : _sampleRate(sampleRate), _channels(channels), _maxProcessFrames(maxProcessFrames), _impl(std::move(impl))
{
}

TimeStretcher::~TimeStretcher() = default;

void TimeStretcher::setTimeRatio(double ratio) noexcept { _impl->kit->setTimeRatio(ratio); }

void TimeStretcher::setPitchScale(double scale) noexcept { _impl->kit->setPitchScale(scale); }

double TimeStretcher::timeRatio() const noexcept { return _impl->kit->getTimeRatio(); }

double TimeStretcher::pitchScale() const noexcept { return _impl->kit->getPitchScale(); }

void TimeStretcher::reset() noexcept { _impl->kit->reset(); }

QB_REALTIME std::uint32_t TimeStretcher::preferredStartPad() const noexcept
{
    return std::uint32_t(_impl->kit->getPreferredStartPad());
}

QB_REALTIME std::uint32_t TimeStretcher::startDelay() const noexcept { return std::uint32_t(_impl->kit->getStartDelay()); }

QB_REALTIME std::uint32_t TimeStretcher::samplesRequired() const noexcept
{
    return std::uint32_t(_impl->kit->getSamplesRequired());
}

QB_REALTIME void TimeStretcher::process(const float* const* input, std::uint32_t frames) noexcept
{
    // Frames past the limit are not taken and the caller is not told: with a limit of 512, a call
    // with 700 leaves 188 out. Longer input has to be split by the caller.
    if (frames > _maxProcessFrames) frames = _maxProcessFrames;
    // The false says that this is not the last block, so the kit always expects more input; a new
    // run begins through reset instead.
    _impl->kit->process(input, frames, false);
}

QB_REALTIME std::uint32_t TimeStretcher::available() const noexcept
{
    const int frames = _impl->kit->available();
    // The kit can answer -1, which cast directly to unsigned would read as 4294967295 ready
    // frames.
    return frames > 0 ? std::uint32_t(frames) : 0;
}

QB_REALTIME std::uint32_t TimeStretcher::retrieve(float* const* output, std::uint32_t frames) noexcept
{
    frames = std::min(frames, available());   // the kit complains on stderr about asking for more
    return frames > 0 ? std::uint32_t(_impl->kit->retrieve(output, frames)) : 0;
}

}  // namespace platform
