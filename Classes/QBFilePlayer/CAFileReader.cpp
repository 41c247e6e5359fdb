/*
 * Decodes one audio file through the platform's file decoder and presents it in frames of the
 * render rate. The factory opens the decoder, takes the file's format, sets the render format and
 * last works out the seek correction; later calls rely on that order. A ".mov" file is first
 * scanned for its "mdat" atom, whose bytes then reach the decoder through two callbacks. Seeks
 * divide by the ratio of render rate to file rate, while positions and lengths multiply by it, and
 * decoder statuses are kept in m_error.
 */
#include "Classes/QBFilePlayer/CAFileReader.h"

#include "Platform/Audio/AudioError.h"
#include "Platform/Audio/AudioFileDecoder.h"
#include "Platform/Foundation/Log.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>

namespace {

constexpr std::int32_t kFileNotFound = -43;
constexpr std::int32_t kInvalidFile = platform::audioStatus(platform::AudioError::invalidFile).code();
// Bounds the correction accepted at opening: an offset outside −4,096 … 0 is dropped.
constexpr std::int64_t kLargestPrimeOffset = 4096;

}  // namespace

// The byte range of one "mdat" atom inside an open file. It owns the stream and closes it on
// destruction; start is an absolute file offset, while the decoder counts its positions from 0 at
// start.
struct CAFileReader::MoviePayload {
    std::FILE* stream = nullptr;
    std::int64_t start = 0;
    std::uint64_t length = 0;
    ~MoviePayload()
    {
        if (stream) std::fclose(stream);
    }
};

// The description is built on the first call and shared afterwards; it names DJFileReader's
// description as its parent.
const platform::ClassInfo& CAFileReader::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<CAFileReader>("CAFileReader", DJFileReader::staticClassInfo());
    return info;
}

// Defined here because the unique_ptr members can destroy their targets only where MoviePayload
// and AudioFileDecoder are complete types.
CAFileReader::CAFileReader() = default;
CAFileReader::~CAFileReader() = default;

platform::Ref<CAFileReader> CAFileReader::readerWithURL(const platform::URL& url, const platform::StreamFormat* format,
                                                        const DJFileReaderOptions& options, platform::Error* error)
{
    // Clears an error left from an earlier call, so that after a success the caller finds none.
    if (error) *error = platform::Error();
    auto reader = platform::make<CAFileReader>();
    reader->m_url = url;
    reader->m_isRealTime = options.isRealTime.value_or(false);
    reader->m_cachedFileFrameCount = options.cachedFileFrameCount.value_or(0);
    reader->m_error = reader->openDecoderForURL(url);
    if (reader->m_error == 0) {
        reader->m_fileFormat = reader->m_decoder->fileFormat();
        // Must be set before setRenderFormat, which divides by it; clientFormat likewise needs the
        // channel count of m_fileFormat.
        reader->m_fileSampleRate = reader->m_fileFormat.sampleRate;
        reader->m_workaroundOffset = 0;
        reader->setRenderFormat(format ? *format : reader->clientFormat());
    }
    // Catches both a failed opening and a render format the decoder refused, since setRenderFormat
    // stores its status in m_error too.
    if (reader->m_error != 0) {
        if (error)
            *error = platform::Error("OSStatus", reader->m_error,
                                     "The file " + url.lastPathComponent() + " could not be opened (" +
                                         std::to_string(reader->m_error) + ")");
        return nullptr;
    }
    reader->adjustWorkaroundOffset();
    return reader;
}

platform::StreamFormat CAFileReader::clientFormat() const
{
    return platform::StreamFormat::render(m_fileFormat.channelCount);
}

std::int32_t CAFileReader::openDecoderForURL(const platform::URL& url)
{
    if (!url.isValid()) return platform::audioStatus(platform::AudioError::fileNotFound).code();
    if (url.pathExtension() == "mov") {
        if (const std::int32_t status = parseQuickTimeMovieFile(url); status != 0) return status;
        // The callbacks get the payload as their context, so the decoder sees the atom's contents
        // as if they were a whole file.
        const platform::ByteSource source{&CAFileReader::readPayload, &CAFileReader::payloadSize, m_audioFileInfo.get()};
        auto decoder = platform::AudioFileDecoder::open(source, url.path());
        if (!decoder) return kInvalidFile;
        m_decoder = std::move(decoder.value());
        return 0;
    }
    auto decoder = platform::AudioFileDecoder::open(url.path());
    if (!decoder) {
        platform::log("Error: %@", decoder.error().description());
        return kInvalidFile;
    }
    m_decoder = std::move(decoder.value());
    return 0;
}

std::int64_t CAFileReader::readPayload(void* context, std::int64_t position, void* buffer, std::int64_t count)
{
    auto& payload = *static_cast<MoviePayload*>(context);
    // Never past the payload: a position at or beyond its end answers 0 bytes.
    if (position < 0 || std::uint64_t(position) >= payload.length || count <= 0) return 0;
    // Cuts the request at the payload's end: with a length of 1,000, a position of 900 and a count
    // of 200, 100 bytes are read.
    if (std::uint64_t(position) + std::uint64_t(count) > payload.length) count = std::int64_t(payload.length) - position;
    const int moved = fseeko(payload.stream, off_t(payload.start + position), SEEK_SET);
    if (moved != 0) {
        platform::log("Error reading file: %d", moved);
        return -1;
    }
    const std::size_t read = std::fread(buffer, 1, std::size_t(count), payload.stream);
    // At least one byte inside the payload was asked for, so reading none is a failure and not the
    // end; a shorter read is returned as it is.
    if (read == 0) {
        platform::log("Error reading file: %d", std::ferror(payload.stream));
        return -1;
    }
    return std::int64_t(read);
}

std::int64_t CAFileReader::payloadSize(void* context)
{
    return std::int64_t(static_cast<MoviePayload*>(context)->length);
}

// Walks the top-level atoms until the first "mdat" and returns 0 with m_audioFileInfo filled. From
// then on the payload owns the stream; on the failure path it is closed here.
std::int32_t CAFileReader::parseQuickTimeMovieFile(const platform::URL& url)
{
    std::FILE* stream = std::fopen(url.path().c_str(), "rb");
    if (!stream) {
        platform::log("Error: could not open file (errno=%d)", errno);
        return kFileNotFound;
    }
    for (;;) {
        std::array<unsigned char, 8> header{};
        if (std::fread(header.data(), 1, header.size(), stream) != header.size()) break;
        // An atom starts with its size, 4 bytes with the highest first, and its 4-character type.
        // The size counts these 8 header bytes too.
        const std::uint32_t size = std::uint32_t(header[0]) << 24 | std::uint32_t(header[1]) << 16 |
                                   std::uint32_t(header[2]) << 8 | header[3];
        if (size == 1) {
            platform::log("Error: 64-bit movie atom is not supported");
            break;
        }
        // A size below 8 cannot cover its own header, and stepping by it would not move the scan
        // forward.
        if (size < 8) break;
        if (std::equal(header.begin() + 4, header.end(), "mdat")) {
            if (size == 8) break;
            m_audioFileInfo = std::make_unique<MoviePayload>();
            m_audioFileInfo->stream = stream;
            // The header has just been read, so the stream stands at the first payload byte.
            m_audioFileInfo->start = ftello(stream);
            // A cut file holds less than its atom states: the payload ends with the file.
            struct stat status {};
            // If the file's size cannot be had, the atom's own size is used. Example: an atom of
            // 1,008 bytes whose payload starts at 48 in a file of 548 bytes states 1,000 but holds
            // 500, so the length becomes 500.
            const std::int64_t held = ::fstat(::fileno(stream), &status) == 0
                                          ? std::max<std::int64_t>(0, std::int64_t(status.st_size) - m_audioFileInfo->start)
                                          : std::int64_t(size - 8);
            m_audioFileInfo->length = std::min<std::uint64_t>(size - 8, std::uint64_t(held));
            return 0;
        }
        // Skips the rest of the atom: for a size of 32, another 24 bytes. Seeking past the file's
        // end can succeed; the next header read then comes up short and ends the loop.
        if (size > 8 && fseeko(stream, off_t(size - 8), SEEK_CUR) != 0) break;
        if (std::ferror(stream) || std::feof(stream)) break;
    }
    platform::log("Error: no movie data found");
    std::fclose(stream);
    return kInvalidFile;
}

void CAFileReader::adjustWorkaroundOffset()
{
    // The platform decoder already hides priming frames, so its position at opening is 0;
    // the correction stays for decoders that would report them.
    m_workaroundOffset = m_decoder ? -m_decoder->tell() : 0;
    if (m_workaroundOffset < -kLargestPrimeOffset || m_workaroundOffset > 0) {
        platform::log("unexpected prime offset: %qi", m_workaroundOffset);
        m_workaroundOffset = 0;
    }
    // The query left the decoder at its opening position, so it is put back to frame 0.
    if (m_workaroundOffset < 0) m_decoder->seek(0);
}

void CAFileReader::setRenderFormat(platform::StreamFormat format)
{
    m_renderFormat = format;
    if (!m_decoder) return;
    m_error = m_decoder->setClientFormat(format).code();
    // Render frames per file frame: a file at 88,200 Hz rendered at 44,100 Hz gives 0.5.
    m_rateRatio = format.sampleRate / m_fileSampleRate;
    // Repeats the last seek with the new ratio, as the same render frame now lies at another file
    // frame. At creation the frame is 0, so the status of setClientFormat stays in m_error for the
    // factory to check.
    if (m_currentFrame >= 1) setCurrentFrameRespectWorkaroundOffset(m_currentFrame, false);
}

bool CAFileReader::setCurrentFrame(std::int64_t frame) { return setCurrentFrameRespectWorkaroundOffset(frame, true); }

bool CAFileReader::setCurrentFrameRespectWorkaroundOffset(std::int64_t frame, bool respectWorkaroundOffset)
{
    // Recorded even when the seek fails or nothing is open. Only setRenderFormat uses this value;
    // currentFrame asks the decoder.
    m_currentFrame = frame;
    if (!m_decoder) return false;
    // With a ratio of 0.5, render frame 1,000 is file frame 2,000; fractions are cut off.
    std::int64_t fileFrame = m_rateRatio == 1.0 ? frame : std::int64_t(double(frame) / m_rateRatio);
    if (respectWorkaroundOffset && m_workaroundOffset != 0) {
        const std::int64_t corrected = fileFrame + m_workaroundOffset;
        // The correction applies only where it stays inside the file: with −2,000, file frame
        // 5,000 becomes 3,000, but 1,000 stays 1,000.
        if (corrected >= 0) fileFrame = corrected;
    }
    m_error = m_decoder->seek(std::max<std::int64_t>(0, fileFrame)).code();
    return m_error == 0;
}

bool CAFileReader::readAudioIntoBuffer(platform::AudioBuffers& buffer, std::uint32_t& numFrames)
{
    if (!m_decoder) {
        numFrames = 0;
        return false;
    }
    m_error = m_decoder->read(buffer, numFrames).code();
    if (m_error == 0) m_currentFrame += numFrames;
    return m_error == 0;
}

std::int64_t CAFileReader::currentFrame() const
{
    if (!m_decoder) return 0;
    const std::int64_t fileFrame = m_decoder->tell();
    return m_rateRatio == 1.0 ? fileFrame : std::int64_t(double(fileFrame) * m_rateRatio);
}

std::int64_t CAFileReader::fileFrameCount() const
{
    // Outside real-time use a known count is returned without asking the decoder.
    if (!m_isRealTime && m_cachedFileFrameCount >= 1) return m_cachedFileFrameCount;
    std::int64_t frames = m_decoder ? m_decoder->lengthFrames() : 0;
    // A decoder that reports no length falls back on the count given in the options.
    if (frames == 0) frames = m_cachedFileFrameCount;
    return m_rateRatio == 1.0 ? frames : std::int64_t(double(frames) * m_rateRatio);
}

float CAFileReader::sampleRate() const { return float(m_renderFormat.sampleRate); }

double CAFileReader::sourceSampleRate() const
{
    // The rates are compared as they stand: equal rates mean that nothing is converted, which the
    // interface reports as 0.
    return m_decoder && m_fileSampleRate != m_renderFormat.sampleRate ? m_fileSampleRate : 0.0;
}

void CAFileReader::setSourceAudioObserver(DJSourceAudioObserver* observer)
{
    // The observer itself travels as the callback's context; a null observer also clears the
    // function, so hearDecodedFrames needs no null check.
    if (m_decoder) m_decoder->setDecodedFramesObserver(observer ? &CAFileReader::hearDecodedFrames : nullptr, observer);
}

void CAFileReader::hearDecodedFrames(void* context, const float* const* channels, std::uint32_t channelCount,
                                     std::uint32_t frames, double sampleRate)
{
    static_cast<DJSourceAudioObserver*>(context)->readerDecodedSourceFrames(channels, channelCount, frames, sampleRate);
}
