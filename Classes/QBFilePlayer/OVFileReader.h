#pragma once
#include "Classes/QBFilePlayer/DJFileReader.h"
#include "Classes/QBFilePlayer/DJFileReaderOptions.h"
#include "Classes/QBFilePlayer/QBAudioInputDataDelegate.h"
#include "Classes/QBFilePlayer/QBSampleRateConversion.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/URL.h"

#include <memory>

namespace platform {
class OggVorbisDecoder;
}

/// The reader of Ogg Vorbis files ("ogg", "oga"); converts to the render rate when the
/// file's rate differs. Made on the loading thread, then used by one thread at a time
/// through its traverser.
class OVFileReader final : public DJFileReader, public QBAudioInputDataDelegate {
    QB_OBJECT(OVFileReader)
public:
    /// Opens `url` for the render `format`; null on failure with an "OVErrorDomain" error.
    static platform::Ref<OVFileReader> readerWithURL(const platform::URL& url, const platform::StreamFormat& format,
                                                     const DJFileReaderOptions& options, platform::Error* error);
    /// Use readerWithURL; a reader made directly has nothing open and every read fails.
    OVFileReader();
    ~OVFileReader() override;

    bool readAudioIntoBuffer(platform::AudioBuffers& buffer, std::uint32_t& numFrames) override;
    bool setCurrentFrame(std::int64_t frame) override;
    bool setCurrentFrameRespectWorkaroundOffset(std::int64_t frame, bool) override { return setCurrentFrame(frame); }
    std::int64_t currentFrame() const override;
    std::int64_t fileFrameCount() const override;
    float sampleRate() const override;
    bool requiresSeekingOffsetFrames() const override { return false; }
    bool isValid() const override { return true; }
    platform::StreamFormat renderFormat() const override { return m_format; }
    /// Not supported: logs a warning and keeps the format.
    void setRenderFormat(platform::StreamFormat format) override;
    double sourceSampleRate() const override;
    void setSourceAudioObserver(DJSourceAudioObserver* observer) override { m_sourceObserver = observer; }
    /// The converter's input: decodes at the file's rate.
    bool provideAudioInputIntoBuffer(platform::AudioBuffers& buffer, std::uint32_t& numFrames) override;
    bool isOfflineAudio() const noexcept override { return m_isOfflineAudio; }

private:
    bool decodeIntoBuffer(platform::AudioBuffers& buffer, std::uint32_t& numFrames);
    double ratio() const;

    std::unique_ptr<platform::OggVorbisDecoder> m_oggVorbisFile;
    std::int32_t m_oggVorbisNumChannels = 0;
    platform::StreamFormat m_format;
    bool m_isOfflineAudio = true;
    platform::URL m_url;
    std::int64_t m_cachedFileFrameCount = 0;
    std::unique_ptr<QBSampleRateConversion> m_sampleRateConverter;
    DJSourceAudioObserver* m_sourceObserver = nullptr;
};
