#pragma once
#include "Classes/QBFilePlayer/QBAudioInputDataDelegate.h"
#include "Classes/QBFilePlayer/QBSampleRateConversion.h"
#include "Platform/Audio/SampleRateConverter.h"
#include "Platform/Audio/StreamFormat.h"

#include <memory>

/// Converts float PCM of one rate into another, pulling its input from a delegate on
/// demand (the Ogg Vorbis reader). Made by its reader, used on the reader's thread; the
/// delegate is not retained and must outlive the converter.
class QBFormatConverterPCM final : public QBSampleRateConversion {
public:
    /// Null when no converter can be made for the two formats.
    static std::unique_ptr<QBFormatConverterPCM> make(const platform::StreamFormat& inputFormat,
                                                      const platform::StreamFormat& outputFormat,
                                                      std::uint32_t maxFramesToConvert,
                                                      QBAudioInputDataDelegate& delegate);

    /// Fills `numFrames` frames; refused when `buffer` has fewer buffers than the output
    /// format has channels or more frames are asked than the converter was made for.
    bool convertIntoBuffer(platform::AudioBuffers& buffer, std::uint32_t& numFrames) override;
    float resamplingRateRatio() const override;
    void reset() override;

private:
    QBFormatConverterPCM(const platform::StreamFormat& inputFormat, const platform::StreamFormat& outputFormat,
                         std::uint32_t maxFramesToConvert, QBAudioInputDataDelegate& delegate,
                         std::unique_ptr<platform::SampleRateConverter> converter);
    static bool pull(void* context, platform::AudioBuffers& into, std::uint32_t frames) noexcept;

    platform::StreamFormat m_inputFormat;
    platform::StreamFormat m_outputFormat;
    std::uint32_t m_maxFramesToConvert;
    QBAudioInputDataDelegate& m_delegate;
    std::unique_ptr<platform::SampleRateConverter> m_converter;
};
