/*
 * Decodes an Ogg Vorbis file and delivers its frames at the render rate. When the two rates are
 * equal, reads go straight to the decoder. Otherwise they go to the converter, which calls back
 * into the same reader for source frames. Positions and lengths cross the interface in render
 * frames and are scaled by ratio() on their way to and from the decoder.
 */
#include "Classes/QBFilePlayer/OVFileReader.h"

#include "Classes/QBFilePlayer/QBFormatConverterPCM.h"
#include "Platform/Audio/OggVorbisDecoder.h"
#include "Platform/Foundation/Log.h"

namespace {
constexpr std::uint32_t kMaxConvertFrames = 16384;
}

const platform::ClassInfo& OVFileReader::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<OVFileReader>("OVFileReader", DJFileReader::staticClassInfo());
    return info;
}

OVFileReader::OVFileReader() = default;
OVFileReader::~OVFileReader() = default;

// Clears `error` first, so it stays empty on success. Absent options fall back to no cached length
// and to offline use.
platform::Ref<OVFileReader> OVFileReader::readerWithURL(const platform::URL& url, const platform::StreamFormat& format,
                                                        const DJFileReaderOptions& options, platform::Error* error)
{
    if (error) *error = platform::Error();
    auto reader = platform::make<OVFileReader>();
    reader->m_format = format;
    reader->m_url = url;
    reader->m_cachedFileFrameCount = options.cachedFileFrameCount.value_or(0);
    reader->m_isOfflineAudio = !options.isRealTime.value_or(false);
    auto decoder = platform::OggVorbisDecoder::open(url.path());
    if (!decoder) {
        platform::log("Error %d opening Ogg Vorbis file", std::int64_t(decoder.error().code()));
        if (error) *error = decoder.error();
        return nullptr;
    }
    reader->m_oggVorbisFile = std::move(decoder.value());
    reader->m_oggVorbisNumChannels = std::int32_t(reader->m_oggVorbisFile->channelCount());
    const double fileRate = reader->m_oggVorbisFile->sampleRate();
    if (fileRate != format.sampleRate) {
        // Only the rate differs from the render format, so the converter has nothing but the rate
        // to change. It is given the reader as its source of input, and the reader owns it.
        platform::StreamFormat input = format;
        input.sampleRate = fileRate;
        reader->m_sampleRateConverter = QBFormatConverterPCM::make(input, format, kMaxConvertFrames, *reader);
        if (!reader->m_sampleRateConverter) {
            if (error) *error = platform::Error("OVErrorDomain", 0, "No converter for " + url.lastPathComponent());
            return nullptr;
        }
    }
    return reader;
}

// Render frames per file frame: a 96000 Hz file rendered at 48000 Hz gives 0.5. Without a
// converter it is 1, so callers can scale unconditionally.
double OVFileReader::ratio() const
{
    // From the two rates in double precision: a single-precision ratio loses whole frames.
    return m_sampleRateConverter && m_oggVorbisFile ? m_format.sampleRate / m_oggVorbisFile->sampleRate() : 1.0;
}

// `numFrames` carries the request in and the decoded count out; on failure it keeps the requested
// value, so callers must look at the result first.
bool OVFileReader::decodeIntoBuffer(platform::AudioBuffers& buffer, std::uint32_t& numFrames)
{
    if (!m_oggVorbisFile) return false;
    std::uint32_t frames = numFrames;
    const platform::Status status = m_oggVorbisFile->read(buffer, frames);
    if (!status.ok()) {
        platform::log("Error %ld decoding Ogg Vorbis", std::int64_t(status.code()));
        return false;
    }
    numFrames = frames;
    return true;
}

bool OVFileReader::provideAudioInputIntoBuffer(platform::AudioBuffers& buffer, std::uint32_t& numFrames)
{
    // A decoding error reaches the converter as zero frames of input rather than as a failed call.
    // The observer is served only on this path; direct reads without a converter bypass it.
    if (!decodeIntoBuffer(buffer, numFrames)) numFrames = 0;
    if (m_sourceObserver && numFrames > 0) {
        const float* channels[platform::AudioBuffers::kMaxBuffers] = {};
        for (std::uint32_t c = 0; c < buffer.count(); ++c) channels[c] = buffer.channel(c);
        m_sourceObserver->readerDecodedSourceFrames(channels, buffer.count(), numFrames, m_oggVorbisFile->sampleRate());
    }
    return true;
}

bool OVFileReader::readAudioIntoBuffer(platform::AudioBuffers& buffer, std::uint32_t& numFrames)
{
    if (m_sampleRateConverter) return m_sampleRateConverter->convertIntoBuffer(buffer, numFrames);
    return decodeIntoBuffer(buffer, numFrames);
}

// Takes a render frame and divides by the ratio: at 0.5, render frame 48000 seeks to file frame
// 96000. A failed seek returns before the reset, so the converter keeps what it holds.
bool OVFileReader::setCurrentFrame(std::int64_t frame)
{
    if (!m_oggVorbisFile) return false;
    const auto fileFrame = m_sampleRateConverter ? std::int64_t(double(frame) / ratio()) : frame;
    const platform::Status status = m_oggVorbisFile->seek(fileFrame);
    if (!status.ok()) {
        platform::log("%@: Error %d seeking to %lld", className(), status.code(), fileFrame);
        return false;
    }
    // Frames the converter holds belong to the old position.
    if (m_sampleRateConverter) m_sampleRateConverter->reset();
    return true;
}

// Scales the decoder's position to render frames. With nothing open, or on a decoder error, the
// negative position is logged and 0 is returned.
std::int64_t OVFileReader::currentFrame() const
{
    const std::int64_t position = m_oggVorbisFile ? m_oggVorbisFile->tell() : -1;
    if (position < 0) {
        platform::log("%@: Error %lld getting current frame", className(), position);
        return 0;
    }
    return std::int64_t(double(position) * ratio());
}

std::int64_t OVFileReader::fileFrameCount() const
{
    // The cached count is returned unscaled, because the player computed it at the render rate
    // already.
    if (!m_oggVorbisFile || !m_oggVorbisFile->isSeekable()) return m_cachedFileFrameCount;
    const std::int64_t total = m_oggVorbisFile->totalFrames();
    if (total <= 0) {
        platform::log("%@: Error %lld getting frame count", className(), total);
        return 0;
    }
    return std::int64_t(double(total) * ratio());
}

// Returns 0 when no conversion takes place; sampleRate() gives the file's rate in both cases.
double OVFileReader::sourceSampleRate() const
{
    return m_sampleRateConverter && m_oggVorbisFile ? m_oggVorbisFile->sampleRate() : 0.0;
}

float OVFileReader::sampleRate() const { return m_oggVorbisFile ? float(m_oggVorbisFile->sampleRate()) : 0.0f; }

void OVFileReader::setRenderFormat(platform::StreamFormat)
{
    platform::log("Warning: setFormat called but not supported by %@", className());
}
