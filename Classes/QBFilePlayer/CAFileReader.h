#pragma once
#include "Classes/QBFilePlayer/DJFileReader.h"
#include "Classes/QBFilePlayer/DJFileReaderOptions.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/URL.h"

#include <cstdint>
#include <memory>

namespace platform {
class AudioFileDecoder;
}

/// The reader for every format the platform's file decoder opens (WAV, AIFF, CAF, MP3,
/// AAC, ALAC, FLAC); a ".mov" file is read from the raw payload of its "mdat" atom. Mono
/// files are spread over every render channel. Made on the loading thread, then used by
/// one thread at a time through its traverser.
class CAFileReader final : public DJFileReader {
    QB_OBJECT(CAFileReader)
public:
    /// Opens `url` for decoding into `format` (the default client format when null); null on
    /// failure, with an error of the "OSStatus" domain in `error` when one is given.
    static platform::Ref<CAFileReader> readerWithURL(const platform::URL& url, const platform::StreamFormat* format,
                                                     const DJFileReaderOptions& options, platform::Error* error);
    /// Use readerWithURL; a reader made directly has nothing open and every read fails.
    CAFileReader();
    ~CAFileReader() override;

    bool readAudioIntoBuffer(platform::AudioBuffers& buffer, std::uint32_t& numFrames) override;
    bool setCurrentFrame(std::int64_t frame) override;
    bool setCurrentFrameRespectWorkaroundOffset(std::int64_t frame, bool respectWorkaroundOffset) override;
    std::int64_t currentFrame() const override;
    std::int64_t fileFrameCount() const override;
    float sampleRate() const override;
    bool requiresSeekingOffsetFrames() const override { return true; }
    bool isValid() const override { return true; }
    platform::StreamFormat renderFormat() const override { return m_renderFormat; }
    void setRenderFormat(platform::StreamFormat format) override;
    double sourceSampleRate() const override;
    void setSourceAudioObserver(DJSourceAudioObserver* observer) override;

    /// The seek correction in file frames (0, or −4,096 … −1).
    std::int64_t workaroundOffset() const noexcept { return m_workaroundOffset; }
    /// The status of the last decoder call (0 is success).
    std::int32_t lastStatus() const noexcept { return m_error; }
    /// Forty-four-kilohertz float, non-interleaved, with the file's channel count.
    platform::StreamFormat clientFormat() const;

private:
    struct MoviePayload;
    static std::int64_t readPayload(void* context, std::int64_t position, void* buffer, std::int64_t count);
    static std::int64_t payloadSize(void* context);
    static void hearDecodedFrames(void* context, const float* const* channels, std::uint32_t channelCount,
                                  std::uint32_t frames, double sampleRate);
    std::int32_t openDecoderForURL(const platform::URL& url);
    std::int32_t parseQuickTimeMovieFile(const platform::URL& url);
    void adjustWorkaroundOffset();

    std::unique_ptr<platform::AudioFileDecoder> m_decoder;
    std::int32_t m_error = 0;
    std::int64_t m_cachedFileFrameCount = 0;
    platform::StreamFormat m_fileFormat;
    platform::StreamFormat m_renderFormat;
    double m_fileSampleRate = 0.0;
    double m_rateRatio = 1.0;
    std::int64_t m_workaroundOffset = 0;
    std::unique_ptr<MoviePayload> m_audioFileInfo;
    platform::URL m_url;
    std::int64_t m_currentFrame = 0;
    bool m_isRealTime = false;
};
