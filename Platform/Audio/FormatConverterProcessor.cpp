/*
 * Pulls audio from one input, converts its sample rate if needed and spreads its channels over the
 * output. didInitialize decides the path: a converter exists only if the rates differ, and process
 * tests for it on each cycle. With a converter, process hands it a callback that pulls input on
 * demand; without one, it pulls straight into the same intermediate storage. Channel mapping comes
 * last and is shared by both paths.
 */
#include "Platform/Audio/FormatConverterProcessor.h"

#include "Platform/Audio/AudioError.h"
#include "Platform/Audio/RenderFlags.h"
#include "Platform/Audio/SampleRateConverter.h"
#include "Platform/Foundation/Log.h"

#include <algorithm>
#include <cstring>

namespace platform {

FormatConverterProcessor::FormatConverterProcessor()
    : AudioProcessor({ComponentType::formatConverter, ComponentSubType::converter, ComponentMaker::builtIn}, 1, 1)
{
}

FormatConverterProcessor::~FormatConverterProcessor() = default;

Status FormatConverterProcessor::didInitialize()
{
    const StreamFormat& input = formatOf(AudioScope::input, 0);
    const StreamFormat& output = formatOf(AudioScope::output, 0);
    // Dropped first, so that a converter from an earlier initialisation cannot survive when the
    // rates are now equal.
    _converter.reset();
    if (input.sampleRate != output.sampleRate) {
        auto converter = SampleRateConverter::make(input.sampleRate, output.sampleRate, input.channelCount,
                                                   maximumFramesPerSlice());
        if (!converter) {
            log("Error: %@", converter.error().description());
            return audioStatus(AudioError::formatNotSupported);
        }
        _converter = std::move(converter.value());
    }
    _converted = AudioBufferStorage(input.channelCount, maximumFramesPerSlice());
    return Status();
}

void FormatConverterProcessor::willUninitialize()
{
    _converter.reset();
    _converted = AudioBufferStorage();
}

Status FormatConverterProcessor::reset()
{
    if (_converter) _converter->reset();
    return Status();
}

// Works on a copy of the cycle's flags, so a silent input does not mark the output silent. Failure
// reaches the converter as false.
bool FormatConverterProcessor::pullForConverter(void* context, AudioBuffers& into, std::uint32_t frames) noexcept
{
    auto& self = *static_cast<FormatConverterProcessor*>(context);
    std::uint32_t flags = *self._pullFlags & ~RenderFlags::outputIsSilence;
    return self.pullInput(0, flags, *self._pullTime, frames, into).ok();
}

QB_REALTIME Status FormatConverterProcessor::process(std::uint32_t& flags, const RenderTime& time, std::uint32_t,
                                         std::uint32_t frames, AudioBuffers& io) noexcept
{
    AudioBuffers converted = _converted.sized(frames);
    Status status;
    bool silent = false;
    if (_converter) {
        // Set before render, which calls back into pullForConverter; both point at arguments of
        // this call and are stale once it returns.
        _pullFlags = &flags;
        _pullTime = &time;
        // The filter still sounds for a while after its input fell silent, so its output is
        // never claimed silent.
        _converter->render(converted, frames, &FormatConverterProcessor::pullForConverter, this);
    } else {
        std::uint32_t inputFlags = flags & ~RenderFlags::outputIsSilence;
        status = pullInput(0, inputFlags, time, frames, converted);
        // A failed pull yields silence as well as the error status, so the output never carries
        // leftover samples.
        if (!status.ok()) converted.zero();
        silent = !status.ok() || (inputFlags & RenderFlags::outputIsSilence);
    }
    const std::uint32_t inputs = converted.count();
    for (std::uint32_t c = 0; c < io.count(); ++c) {
        // Stereo into four outputs fills 0 and 1 and zeroes 2 and 3; for mono, min picks channel 0
        // each time.
        if (c < inputs || inputs == 1)
            std::memcpy(io.channel(c), converted.channel(std::min(c, inputs - 1)), frames * sizeof(float));
        else std::memset(io.channel(c), 0, frames * sizeof(float));
    }
    if (silent) flags |= RenderFlags::outputIsSilence;
    else flags &= ~RenderFlags::outputIsSilence;
    return status;
}

}  // namespace platform
