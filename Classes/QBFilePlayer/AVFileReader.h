#pragma once
#include "Classes/QBFilePlayer/DJFileReader.h"
#include "Classes/QBFilePlayer/DJFileReaderOptions.h"
#include "Classes/QBFilePlayer/QBAudioBufferListCache.h"
#include "Platform/Audio/ByteSource.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/URL.h"

#include <cstdint>
#include <memory>

namespace platform {
class AudioMixDecoder;
}

/// The reader of the sound of movies (".mov" files) and of already opened media assets: the
/// platform decoder delivers the mix of all the asset's audio tracks in the render format
/// given at creation, which never changes. Short backward jumps are served from one decoded window. A refused seek
/// leaves the reader stale: it seeks again at every read and delivers silence until that
/// succeeds. Made on the loading thread, then used by one thread at a time through its
/// traverser.
class AVFileReader final : public DJFileReader {
    QB_OBJECT(AVFileReader)
public:
    /// Frames of the backward-jump window.
    static constexpr std::uint32_t kCacheFrames = 24576;

    /// Opens the movie or audio file at `url` for decoding into `format` (two-channel render
    /// format when null); null on failure, with the decoder's error in `error` when given.
    static platform::Ref<AVFileReader> readerWithURL(const platform::URL& url, const platform::StreamFormat* format,
                                                     const DJFileReaderOptions& options, platform::Error* error);
    /// As readerWithURL, reading the bytes of an opened asset instead of the file; `url`
    /// names it in messages. The asset's functions must stay usable while the reader lives.
    static platform::Ref<AVFileReader> readerWithAsset(const platform::ByteSource& asset, const platform::URL& url,
                                                       const platform::StreamFormat* format,
                                                       const DJFileReaderOptions& options, platform::Error* error);
    /// Use readerWithURL or readerWithAsset; a reader made directly never opened, is not
    /// valid and every read fails.
    AVFileReader();
    ~AVFileReader() override;

    bool readAudioIntoBuffer(platform::AudioBuffers& buffer, std::uint32_t& numFrames) override;
    bool setCurrentFrame(std::int64_t frame) override;
    /// As setCurrentFrame: this reader needs no seek correction.
    bool setCurrentFrameRespectWorkaroundOffset(std::int64_t frame, bool respectWorkaroundOffset) override;
    std::int64_t currentFrame() const override { return m_currentFrame; }
    std::int64_t fileFrameCount() const override;
    float sampleRate() const override { return float(m_format.sampleRate); }
    bool requiresSeekingOffsetFrames() const override { return false; }
    /// False for a reader that never opened, and after decoding failed until a read has
    /// opened the asset again.
    bool isValid() const override { return m_opened && !m_assetReaderFailed; }
    platform::StreamFormat renderFormat() const override { return m_format; }
    /// Not supported: logs and keeps the format given at creation.
    void setRenderFormat(platform::StreamFormat format) override;

    /// Whether the last seek was refused, so reads deliver silence until a seek succeeds.
    bool isStale() const noexcept { return m_isStale; }

private:
    struct AssetPayload;
    static platform::Ref<AVFileReader> open(const platform::URL& url, std::unique_ptr<AssetPayload> asset,
                                            const platform::StreamFormat* format, const DJFileReaderOptions& options,
                                            platform::Error* error);
    static std::int64_t readPayload(void* context, std::int64_t position, void* buffer, std::int64_t count);
    static std::int64_t payloadSize(void* context);

    bool openAssetReader(platform::Error* error);
    bool initAssetReaderWithStartFrame(std::int64_t startFrame, platform::Error* error);
    bool moveAssetReaderTo(std::int64_t frame);
    void cleanUpAssetReader();
    bool assetReadFailed() const noexcept;
    std::int64_t assetDurationFrames() const;
    std::int64_t fileFrameFor(std::int64_t renderFrame) const;

    platform::StreamFormat m_format;
    std::int64_t m_cachedFileFrameCount = 0;
    std::unique_ptr<platform::AudioMixDecoder> m_assetReader;
    std::unique_ptr<AssetPayload> m_asset;
    platform::URL m_url;
    std::int64_t m_currentFrame = 0;
    std::int64_t m_currentFrameOfAssetReader = 0;
    double m_fileSampleRate = 0.0;
    std::int64_t m_fileLengthFrames = 0;
    QBAudioBufferListCache m_audioBufferListCache{kCacheFrames};
    bool m_isRealTime = false;
    bool m_opened = false;
    bool m_assetReaderFailed = false;
    bool m_isStale = false;
};
