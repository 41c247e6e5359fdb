/*
 * Reads an audio file or an in-memory asset through a decoder that delivers the render format. Two
 * positions drive it: m_currentFrame is where the caller reads next, and
 * m_currentFrameOfAssetReader is where the decoder stands, both in render frames. A read is served
 * from the cached window if that holds the current frame; otherwise the decoder is first moved to
 * it if the two differ. Short backward jumps fill the window. A failed decoder is only flagged,
 * and the next move reopens the asset.
 */
#include "Classes/QBFilePlayer/AVFileReader.h"

#include "Platform/Audio/AudioMixDecoder.h"
#include "Platform/Foundation/Log.h"

#include <algorithm>
#include <cmath>

namespace {

// Backward jumps of up to this many frames are served from one decoded window.
constexpr std::int64_t kShortBackwardJump = 8192;
// The window starts this far before the jump target, so that reverse play stays inside it.
constexpr std::int64_t kWindowLead = 20480;
// A seek whose target the window already holds this far ahead needs nothing else.
constexpr std::int64_t kCachedEnough = 4095;

}  // namespace

/// An opened asset's bytes, read only inside its own length. The decoder takes a failed read
/// for the end of the data, so the failure is noted here, where the reader can see it.
struct AVFileReader::AssetPayload {
    platform::ByteSource source;
    bool readFailed = false;
};

const platform::ClassInfo& AVFileReader::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<AVFileReader>("AVFileReader", DJFileReader::staticClassInfo());
    return info;
}

AVFileReader::AVFileReader() = default;

// The decoder holds a raw pointer to the payload, so it is released here before the members,
// m_asset among them, are destroyed.
AVFileReader::~AVFileReader() { cleanUpAssetReader(); }

platform::Ref<AVFileReader> AVFileReader::readerWithURL(const platform::URL& url, const platform::StreamFormat* format,
                                                        const DJFileReaderOptions& options, platform::Error* error)
{
    return open(url, nullptr, format, options, error);
}

// The audio comes from `asset`; `url` still supplies the path handed to the decoder and the text
// of error messages.
platform::Ref<AVFileReader> AVFileReader::readerWithAsset(const platform::ByteSource& asset, const platform::URL& url,
                                                          const platform::StreamFormat* format,
                                                          const DJFileReaderOptions& options, platform::Error* error)
{
    auto payload = std::make_unique<AssetPayload>();
    payload->source = asset;
    return open(url, std::move(payload), format, options, error);
}

// The format is stored before the decoder is opened because both the decoder's client format and
// the frame conversion use it. m_opened is set last, so a reader that failed on the way is never
// returned, and reads refuse to run until then.
platform::Ref<AVFileReader> AVFileReader::open(const platform::URL& url, std::unique_ptr<AssetPayload> asset,
                                               const platform::StreamFormat* format, const DJFileReaderOptions& options,
                                               platform::Error* error)
{
    if (error) *error = platform::Error();
    auto reader = platform::make<AVFileReader>();
    reader->m_format = format ? *format : platform::StreamFormat::render(2);
    reader->m_isRealTime = options.isRealTime.value_or(false);
    reader->m_cachedFileFrameCount = options.cachedFileFrameCount.value_or(0);
    reader->m_url = url;
    reader->m_asset = std::move(asset);
    if (!reader->openAssetReader(error)) return nullptr;
    if (!reader->initAssetReaderWithStartFrame(0, error)) {
        platform::log("Error initializing asset reader: %@", error ? error->description() : std::string());
        return nullptr;
    }
    reader->m_opened = true;
    return reader;
}

bool AVFileReader::openAssetReader(platform::Error* error)
{
    if (m_asset && !m_asset->source.read) {
        platform::log("Error: could not create asset for URL: %@", m_url);
        if (error) *error = platform::Error("audio", 0, "No data to read for " + m_url.absoluteString());
        return false;
    }
    // Clears the mark of an earlier failure; otherwise the first read after reopening would be
    // taken as failed again.
    if (m_asset) m_asset->readFailed = false;
    auto opened = m_asset ? platform::AudioMixDecoder::open(
                                platform::ByteSource{&AVFileReader::readPayload, &AVFileReader::payloadSize, m_asset.get()},
                                m_url.path())
                          : platform::AudioMixDecoder::open(m_url.path());
    if (!opened) {
        platform::log("Error: could not create asset for URL: %@", m_url);
        if (error) *error = opened.error();
        return false;
    }
    auto decoder = std::move(opened.value());
    if (const platform::Status status = decoder->setClientFormat(m_format); !status.ok()) {
        if (error) *error = platform::Error("OSStatus", status.code(), "The render format cannot be delivered");
        return false;
    }
    // Reached only once the decoder has accepted the render format, so a rejected decoder never
    // becomes m_assetReader.
    m_fileSampleRate = decoder->fileFormat().sampleRate;
    m_fileLengthFrames = decoder->lengthFrames();
    m_assetReader = std::move(decoder);
    m_assetReaderFailed = false;
    return true;
}

std::int64_t AVFileReader::readPayload(void* context, std::int64_t position, void* buffer, std::int64_t count)
{
    const platform::ByteSource& source = static_cast<AssetPayload*>(context)->source;
    const std::int64_t size = source.size ? source.size(source.context) : -1;
    // Never past the payload: a position at or beyond its end answers 0 bytes.
    if (position < 0 || count <= 0) return 0;
    // With a size of 1,000, a read of 200 bytes at 900 is cut to 100. A size of -1 means unknown,
    // and the count is then passed on uncut.
    if (size >= 0) {
        if (position >= size) return 0;
        count = std::min(count, size - position);
    }
    const std::int64_t read = source.read(source.context, position, buffer, count);
    if (read < 0) static_cast<AssetPayload*>(context)->readFailed = true;
    return read;
}

std::int64_t AVFileReader::payloadSize(void* context)
{
    const platform::ByteSource& source = static_cast<AssetPayload*>(context)->source;
    return source.size ? source.size(source.context) : -1;
}

// Converts a render frame to a file frame, rounding down. With a 44,100 Hz file rendered at 48,000
// Hz, frame 48,000 becomes 44,100 and frame 1 becomes 0. Without a known file rate the frame is
// returned as it is.
std::int64_t AVFileReader::fileFrameFor(std::int64_t renderFrame) const
{
    if (m_fileSampleRate <= 0.0 || m_fileSampleRate == m_format.sampleRate) return renderFrame;
    return std::int64_t(std::floor(double(renderFrame) * m_fileSampleRate / m_format.sampleRate));
}

bool AVFileReader::initAssetReaderWithStartFrame(std::int64_t startFrame, platform::Error* error)
{
    // A reader that failed is dropped and the asset opened afresh before positioning.
    if (m_assetReaderFailed || !m_assetReader) {
        cleanUpAssetReader();
        if (!openAssetReader(error)) return false;
    }
    // The seek takes file frames, while m_currentFrameOfAssetReader below keeps the render frame,
    // so that it can be compared with m_currentFrame.
    if (const platform::Status status = m_assetReader->seek(fileFrameFor(std::max<std::int64_t>(0, startFrame)));
        !status.ok()) {
        if (error) *error = platform::Error("OSStatus", status.code(), "The asset cannot be read from there");
        return false;
    }
    m_currentFrameOfAssetReader = startFrame;
    return true;
}

bool AVFileReader::moveAssetReaderTo(std::int64_t frame)
{
    // Avoids a seek when the decoder already stands at the frame, as it does in continuous forward
    // play.
    if (m_assetReader && !m_assetReaderFailed && m_currentFrameOfAssetReader == frame) return true;
    return initAssetReaderWithStartFrame(frame, nullptr);
}

void AVFileReader::cleanUpAssetReader() { m_assetReader.reset(); }

// Stays false for a reader opened from a path, which has no payload; there the decoder's own
// status alone decides.
bool AVFileReader::assetReadFailed() const noexcept { return m_asset && m_asset->readFailed; }

// Tries the cached window first, then the decoder. A return of true can also mean silence after a
// failed move, while false sets `numFrames` to 0 and leaves the position where it was.
bool AVFileReader::readAudioIntoBuffer(platform::AudioBuffers& buffer, std::uint32_t& numFrames)
{
    if (!m_opened) {
        numFrames = 0;
        return false;
    }
    if (m_audioBufferListCache.numFramesAvailableToReadAtPosition(m_currentFrame) >= 1) {
        m_audioBufferListCache.copyFromCachedPositionNumFramesIntoDestinationBuffer(m_currentFrame, numFrames, buffer);
        m_currentFrame += numFrames;
        return true;
    }
    // Cached reads advance m_currentFrame but not the decoder, so the two differ once the window
    // runs out and the decoder is moved here. A failed move leaves m_isStale set, which makes the
    // next uncached read try again.
    if (m_isStale || m_currentFrameOfAssetReader != m_currentFrame || !m_assetReader || m_assetReaderFailed) {
        m_isStale = !moveAssetReaderTo(m_currentFrame);
        if (m_isStale) {
            // Silence, never audio from the wrong place; the position moves on so that the
            // reader stays where its caller believes it is.
            buffer.setFrameCount(numFrames);
            buffer.zero();
            m_currentFrame += numFrames;
            return true;
        }
    }
    const std::uint32_t wanted = numFrames;
    numFrames = wanted;
    // The second test is needed because the decoder can report success after a payload read
    // failed, which would otherwise pass for the end of the file.
    if (!m_assetReader->read(buffer, numFrames).ok() || assetReadFailed()) {
        m_assetReaderFailed = true;  // invalid until the next read opens the asset again
        numFrames = 0;
        return false;
    }
    m_currentFrameOfAssetReader += numFrames;
    m_currentFrame += numFrames;
    return true;
}

// The flag has no effect in this reader: both settings move to exactly `frame`.
bool AVFileReader::setCurrentFrameRespectWorkaroundOffset(std::int64_t frame, bool)
{
    return setCurrentFrame(frame);
}

bool AVFileReader::setCurrentFrame(std::int64_t frame)
{
    const std::int64_t previous = m_currentFrame;
    // Stored before any check, so the new position holds even when the call answers false; a later
    // read then tries to move the decoder there.
    m_currentFrame = frame;
    if (!m_opened) return false;
    // The comparison is strict, so at least 4,096 frames must be cached from the target on. With
    // fewer, the decoder is prepared now.
    if (m_audioBufferListCache.numFramesAvailableToReadAtPosition(frame) > kCachedEnough) return true;

    bool ok = false;
    // From frame 100,000, a jump to 91,808 (exactly 8,192 back) uses the window, while 91,807 or
    // any forward jump just moves the decoder.
    if (frame >= previous || frame < previous - kShortBackwardJump) {
        ok = moveAssetReaderTo(frame);
    } else {
        // A short jump back, as in reverse play: decode one window that ends well after the
        // target and serve the following reads from it.
        const std::int64_t start = frame - kWindowLead < 0 ? frame : frame - kWindowLead;
        // For the target 91,808 the window starts at 71,328. A target below 20,480 would give a
        // negative start, so its window begins at the target itself.
        ok = moveAssetReaderTo(start);
        if (ok) {
            std::uint32_t decoded = kCacheFrames;
            platform::AudioBuffers& window = m_audioBufferListCache.audioBufferlist();
            if (m_assetReader->read(window, decoded).ok() && !assetReadFailed()) {
                // The cache must learn which frames the window holds before reads can find them.
                // The decoder now stands behind the last decoded frame, so its position advances
                // too, while m_currentFrame stays at the target.
                m_audioBufferListCache.didReadNumFramesAtPosition(decoded, start);
                m_currentFrameOfAssetReader += decoded;
            } else {
                // `ok` stays true here: the flag alone makes the next uncached read reopen the
                // asset and seek to m_currentFrame.
                m_assetReaderFailed = true;
            }
        }
    }
    m_isStale = !ok;
    return ok;
}

std::int64_t AVFileReader::assetDurationFrames() const
{
    if (m_fileSampleRate <= 0.0) return 0;
    // Rounds up so that a partial last frame counts: 1,000 file frames at 44,100 Hz are about
    // 1,088.4 at 48,000 Hz, giving 1,089.
    return std::int64_t(std::ceil(double(m_fileLengthFrames) / m_fileSampleRate * m_format.sampleRate));
}

std::int64_t AVFileReader::fileFrameCount() const
{
    // A count given in the options takes precedence over the decoder's length unless the reader is
    // real-time. A missing count was stored as 0 and falls through to the computed duration.
    if (!m_isRealTime && m_cachedFileFrameCount > 0) return m_cachedFileFrameCount;
    return m_opened ? assetDurationFrames() : 0;
}

// The format is fixed when the reader is opened, since the decoder and the positions depend on it;
// this call changes nothing but the log.
void AVFileReader::setRenderFormat(platform::StreamFormat)
{
    platform::log("Warning: setFormat called but not supported by %@", className());
}
