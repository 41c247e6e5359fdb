/*
 * Adapts a pull-style sample rate converter to a delegate that supplies the input. A request for
 * output is checked against the limits fixed at creation, then handed to the converter, which
 * calls back for as much input as it needs. The callback runs inside that request, on the same
 * object, and pads whatever the delegate could not supply.
 */
#include "Classes/QBFilePlayer/QBFormatConverterPCM.h"

#include "Platform/Foundation/Log.h"

std::unique_ptr<QBFormatConverterPCM> QBFormatConverterPCM::make(const platform::StreamFormat& inputFormat,
                                                                 const platform::StreamFormat& outputFormat,
                                                                 std::uint32_t maxFramesToConvert,
                                                                 QBAudioInputDataDelegate& delegate)
{
    auto converter = platform::SampleRateConverter::make(inputFormat.sampleRate, outputFormat.sampleRate,
                                                         outputFormat.channelCount, maxFramesToConvert);
    if (!converter) {
        platform::log("Error opening audio converter unit instance");
        return nullptr;
    }
    // The constructor is private, which rules out std::make_unique here.
    return std::unique_ptr<QBFormatConverterPCM>(
        new QBFormatConverterPCM(inputFormat, outputFormat, maxFramesToConvert, delegate, std::move(converter.value())));
}

QBFormatConverterPCM::QBFormatConverterPCM(const platform::StreamFormat& inputFormat,
                                           const platform::StreamFormat& outputFormat, std::uint32_t maxFramesToConvert,
                                           QBAudioInputDataDelegate& delegate,
                                           std::unique_ptr<platform::SampleRateConverter> converter)
    : m_inputFormat(inputFormat), m_outputFormat(outputFormat), m_maxFramesToConvert(maxFramesToConvert),
      m_delegate(delegate), m_converter(std::move(converter))
{
}

bool QBFormatConverterPCM::pull(void* context, platform::AudioBuffers& into, std::uint32_t frames) noexcept
{
    auto& self = *static_cast<QBFormatConverterPCM*>(context);
    // Goes in as the frames wanted and comes back as the frames supplied. With 512 wanted and 300
    // supplied, frames 300 to 511 are zeroed below.
    std::uint32_t given = frames;
    self.m_delegate.provideAudioInputIntoBuffer(into, given);
    // Input the delegate did not give is silence, never stale samples.
    into.setFrameCount(frames);
    if (given < frames) into.zeroFrom(given);
    return true;
}

bool QBFormatConverterPCM::convertIntoBuffer(platform::AudioBuffers& buffer, std::uint32_t& numFrames)
{
    // Checked before rendering, so a refused call leaves the buffer untouched; extra buffers
    // beyond the channel count are accepted.
    if (buffer.count() < m_outputFormat.channelCount || numFrames > m_maxFramesToConvert) return false;
    m_converter->render(buffer, numFrames, &QBFormatConverterPCM::pull, this);
    return true;
}

float QBFormatConverterPCM::resamplingRateRatio() const
{
    // Above 1 when upsampling: 44,100 Hz in and 48,000 Hz out give about 1.088.
    return float(m_outputFormat.sampleRate / m_inputFormat.sampleRate);
}

void QBFormatConverterPCM::reset() { m_converter->reset(); }
