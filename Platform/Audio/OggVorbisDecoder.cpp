/*
 * Turns an Ogg stream, chained or not, into one run of frames with one rate and channel count.
 * Bytes come from a file descriptor or the caller's ByteSource and pass through a Window, which
 * shows a single link to an AudioFileDecoder. When the size is known, opening scans the pages,
 * measures the links and lays them on a common timeline; otherwise the whole stream is one link of
 * unknown length. read() and seek() share the current link, the position and the decoder, and
 * without a decoder read() delivers nothing.
 */
#include "Platform/Audio/OggVorbisDecoder.h"

#include "Platform/Audio/AudioError.h"
#include "Platform/Audio/AudioFileDecoder.h"
#include "Platform/Audio/OggPages.h"
#include "Platform/Audio/StreamFormat.h"
#include "Platform/Foundation/Log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

namespace platform {

namespace {

// A half-open range: `end` is the first byte after it.
struct ByteRange {
    std::int64_t start = 0;
    std::int64_t end = 0;
};

// The links of a chained stream: each begins with a run of pages that begin logical streams
// and ends where the next such run begins.
std::vector<ByteRange> findLinks(const ByteSource& source, std::int64_t size)
{
    std::vector<ByteRange> links;
    OggPages pages(source, size);
    bool previousBegins = false;
    while (const std::optional<OggPages::Page> page = pages.next()) {
        // Several logical streams may begin together, so only the first page of such a run opens a
        // link. If pages 0, 1 and 4 begin streams, the links start at pages 0 and 4. Each link
        // runs to `size` until a later one cuts it short.
        if (page->beginsStream && !previousBegins) {
            if (!links.empty()) links.back().end = page->position;
            links.push_back({page->position, size});
        }
        previousBegins = page->beginsStream;
    }
    return links;
}

// The bytes of an opened file. A regular file is read at any position; anything else (a
// pipe, a character device) is read straight through, once: it cannot go back, and a read
// ahead of where it stands passes over the bytes between.
struct FileBytes {
    int descriptor = -1;
    std::int64_t size = -1;        // -1: not a regular file
    std::int64_t streamed = 0;     // bytes read so far from a file that is not regular

    static std::int64_t read(void* context, std::int64_t position, void* buffer, std::int64_t count)
    {
        auto& file = *static_cast<FileBytes*>(context);
        if (file.size >= 0) return retried([&] { return ::pread(file.descriptor, buffer, std::size_t(count), off_t(position)); });
        // These bytes have already gone by and cannot be read again, so the read fails.
        if (position < file.streamed) return -1;
        std::array<std::uint8_t, 4096> passed{};
        while (file.streamed < position) {
            const auto skip = std::size_t(std::min<std::int64_t>(std::int64_t(passed.size()), position - file.streamed));
            const ssize_t got = retried([&] { return ::read(file.descriptor, passed.data(), skip); });
            // The source ended or failed before the wanted position; 0 or -1 goes back to the
            // caller as it came.
            if (got <= 0) return got;
            file.streamed += got;
        }
        const ssize_t got = retried([&] { return ::read(file.descriptor, buffer, std::size_t(count)); });
        if (got > 0) file.streamed += got;
        return got;
    }
    static std::int64_t sizeOf(void* context) { return static_cast<FileBytes*>(context)->size; }

    // Repeats a system call that a signal interrupted before it moved any data; other failures go
    // back with errno untouched.
    template <class Call>
    static ssize_t retried(Call call)
    {
        for (;;) {
            const ssize_t got = call();
            if (got >= 0 || errno != EINTR) return got;
        }
    }
};

Error openingError(std::int64_t code, const std::string& name, const std::string& reason)
{
    // Callers take an error with an empty description for success and expect a real code in the
    // others, so 0 is replaced.
    if (code == 0) code = audioStatus(AudioError::invalidFile).code();
    return Error("OVErrorDomain", code, "Error " + std::to_string(code) + " opening Ogg Vorbis file " + name + ": " + reason);
}

}  // namespace

// Holds pointers into itself: the window points back to the Impl, and for an opened file the
// source's context is its `file` member. It must therefore stay at one address, which the owning
// unique_ptr ensures.
struct OggVorbisDecoder::Impl {
    struct Link {
        ByteRange bytes;
        double rate = 0.0;
        std::int64_t first = 0;    // delivered frame where the link starts
        std::int64_t frames = -1;  // delivered frames it holds; -1 when unknown
    };
    // The bytes of one link, as the link's decoder sees them.
    struct Window {
        const Impl* impl = nullptr;
        ByteRange bytes;

        static std::int64_t read(void* context, std::int64_t position, void* buffer, std::int64_t count)
        {
            const auto& window = *static_cast<Window*>(context);
            const std::int64_t length = window.bytes.end - window.bytes.start;
            // Reading at or past the link's end looks like the end of a file, so the link's
            // decoder stops there and does not run on into the next link.
            if (position < 0 || position >= length || count <= 0) return 0;
            const ByteSource& source = window.impl->source;
            return source.read(source.context, window.bytes.start + position, buffer, std::min(count, length - position));
        }
        static std::int64_t sizeOf(void* context)
        {
            const auto& window = *static_cast<Window*>(context);
            return window.bytes.end - window.bytes.start;
        }
    };

    std::string name;
    FileBytes file;
    ByteSource source;
    bool seekable = false;
    std::vector<Link> links;
    double rate = 0.0;
    std::uint32_t channels = 0;
    std::int64_t total = -1;
    std::size_t current = 0;
    Window window;
    std::unique_ptr<AudioFileDecoder> decoder;   // the current link's
    std::int64_t position = 0;

    ~Impl()
    {
        // The decoder reads through the descriptor, so it goes first. A descriptor of -1 means the
        // bytes came from a caller's source and there is nothing to close.
        decoder.reset();
        if (file.descriptor >= 0) ::close(file.descriptor);
    }

    Result<std::unique_ptr<AudioFileDecoder>> openWindow(ByteRange bytes)
    {
        // The previous decoder reads through `window`, so it must be gone before the window is
        // moved to other bytes. This also leaves `decoder` empty when opening fails; on success
        // the caller decides whether to keep the new one.
        decoder.reset();
        window = Window{this, bytes};
        // Without a size function the decoder is told nothing about the length, as fits a stream
        // that cannot be sought.
        const ByteSource windowSource{&Window::read, seekable ? &Window::sizeOf : nullptr, &window};
        return AudioFileDecoder::open(windowSource, name, "ogg");
    }

    Error openLinks(std::int64_t size)
    {
        const std::vector<ByteRange> ranges = findLinks(source, size);
        if (ranges.empty()) return openingError(0, name, "no Ogg stream in it");
        if (ranges.size() > kMaxLinks)
            return openingError(0, name, std::to_string(ranges.size()) + " links, more than " + std::to_string(kMaxLinks));
        Error firstError;
        std::size_t skipped = 0;
        for (const ByteRange& range : ranges) {
            auto opened = openWindow(range);
            // A link that opens but reports no length is skipped as well, since its place on the
            // timeline could not be worked out. The first opening error is kept in case no link is
            // usable.
            if (!opened || opened.value()->lengthFrames() <= 0) {
                if (!opened && firstError.description().empty()) firstError = opened.error();
                ++skipped;
                continue;
            }
            const double linkRate = opened.value()->fileFormat().sampleRate;
            const std::int64_t length = opened.value()->lengthFrames();
            // The first readable link, not necessarily the first in the file, sets the format in
            // which all are delivered.
            if (links.empty()) {
                rate = linkRate;
                channels = opened.value()->clientFormat().channelCount;
            }
            const std::int64_t start = links.empty() ? 0 : links.back().first + links.back().frames;
            // Lengths are counted at the delivered rate: 96000 frames at 48000 Hz take up 88200
            // frames in a 44100 Hz stream.
            const auto frames = linkRate == rate ? length : std::int64_t(std::llround(double(length) * rate / linkRate));
            links.push_back({range, linkRate, start, frames});
        }
        if (links.empty())
            return openingError(firstError.code(), name,
                                firstError.description().empty() ? "no audio in it" : firstError.description());
        if (skipped > 0) log("Skipped %d unreadable links of Ogg Vorbis file %@", std::int64_t(skipped), name);
        total = links.back().first + links.back().frames;
        // Measuring the links left the window on the last one tried, so the first is opened anew
        // for reading.
        if (!enterLink(0)) return openingError(0, name, "its first link cannot be read again");
        return Error();
    }

    Error openStream()
    {
        auto opened = openWindow({0, INT64_MAX});
        if (!opened) return openingError(opened.error().code(), name, opened.error().description());
        rate = opened.value()->fileFormat().sampleRate;
        channels = opened.value()->clientFormat().channelCount;
        // A single link with no end: `total` stays -1, and roomInLink() sets no limit. The decoder
        // just opened is kept, since the bytes it has consumed cannot be read a second time.
        links.push_back({{0, INT64_MAX}, rate, 0, -1});
        decoder = std::move(opened.value());
        return Error();
    }

    // Makes link `index` current, positioned at its start; false when it cannot be read.
    bool enterLink(std::size_t index)
    {
        // These move even if opening then fails. The decoder is empty in that case, which makes
        // seek() open the link again rather than trust `current`.
        current = index;
        position = links[index].first;
        auto opened = openWindow(links[index].bytes);
        if (!opened) return false;
        decoder = std::move(opened.value());
        // Asking every link for the same rate and channel count lets read() join them without
        // converting anything itself.
        const StreamFormat delivered{rate, channels, SampleLayout::nonInterleaved};
        if (!decoder->setClientFormat(delivered).ok()) {
            decoder.reset();
            return false;
        }
        return true;
    }

    // Moves on to the next link that can be read; none: the end of the stream.
    void enterNextLink()
    {
        for (std::size_t next = current + 1; next < links.size(); ++next)
            if (enterLink(next)) return;
        // The end state is no decoder and a `current` past the last link, the same as after a seek
        // to the end. The larger value is taken because a failed enterLink() may have set the
        // position back to a link's start, and because `total` is -1 for a stream of unknown
        // length.
        decoder.reset();
        current = links.size();
        position = std::max<std::int64_t>(total, position);
    }

    // Frames the current link may still deliver.
    std::int64_t roomInLink() const
    {
        // Valid only while `current` names a link; read() makes sure by checking the decoder
        // first.
        const Link& link = links[current];
        return link.frames < 0 ? INT64_MAX : link.first + link.frames - position;
    }
};

OggVorbisDecoder::OggVorbisDecoder(std::unique_ptr<Impl> impl) : _impl(std::move(impl)) {}

// Defined here, where Impl is a complete type, as deleting it through unique_ptr requires.
OggVorbisDecoder::~OggVorbisDecoder() = default;

Result<std::unique_ptr<OggVorbisDecoder>> OggVorbisDecoder::open(const std::string& path)
{
    auto impl = std::make_unique<Impl>();
    impl->name = path;
    impl->file.descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (impl->file.descriptor < 0) return Error("OVErrorDomain", errno, "Cannot open Ogg Vorbis file " + path);
    struct stat status {};
    // If fstat fails or the file is not regular, the size stays -1 and the file is read straight
    // through.
    if (::fstat(impl->file.descriptor, &status) == 0 && S_ISREG(status.st_mode)) impl->file.size = status.st_size;
    impl->source = ByteSource{&FileBytes::read, &FileBytes::sizeOf, &impl->file};
    impl->seekable = impl->file.size >= 0;
    if (Error error = impl->seekable ? impl->openLinks(impl->file.size) : impl->openStream(); !error.description().empty())
        return error;
    // The constructor is private, so make_unique cannot reach it.
    return std::unique_ptr<OggVorbisDecoder>(new OggVorbisDecoder(std::move(impl)));
}

Result<std::unique_ptr<OggVorbisDecoder>> OggVorbisDecoder::open(const ByteSource& source, const std::string& name)
{
    if (!source.read) return Error("OVErrorDomain", audioStatus(AudioError::invalidFile).code(), "No data to read for " + name);
    auto impl = std::make_unique<Impl>();
    impl->name = name;
    impl->source = source;
    // A missing size function and a negative size both mean that the stream is not seekable.
    const std::int64_t size = source.size ? source.size(source.context) : -1;
    impl->seekable = size >= 0;
    if (Error error = impl->seekable ? impl->openLinks(size) : impl->openStream(); !error.description().empty())
        return error;
    return std::unique_ptr<OggVorbisDecoder>(new OggVorbisDecoder(std::move(impl)));
}

double OggVorbisDecoder::sampleRate() const noexcept { return _impl->rate; }
std::uint32_t OggVorbisDecoder::channelCount() const noexcept { return _impl->channels; }
bool OggVorbisDecoder::isSeekable() const noexcept { return _impl->seekable; }
std::int64_t OggVorbisDecoder::totalFrames() const noexcept { return _impl->total; }
std::int64_t OggVorbisDecoder::tell() const noexcept { return _impl->position; }

Status OggVorbisDecoder::seek(std::int64_t frame)
{
    Impl& impl = *_impl;
    if (!impl.seekable || frame < 0 || frame > impl.total) return audioStatus(AudioError::seekFailed);
    // Finds the first link that starts after `frame`; the one before it holds the frame. With
    // starts 0, 1000 and 3000, frame 999 gives link 0 and frame 1000 gives link 1. The first link
    // starts at 0 and `frame` is not negative, so the subtraction cannot go below zero.
    const auto after = std::upper_bound(impl.links.begin(), impl.links.end(), frame,
                                        [](std::int64_t value, const Impl::Link& link) { return value < link.first; });
    const auto index = std::size_t(after - impl.links.begin()) - 1;
    const Impl::Link& link = impl.links[index];
    // No link holds the frame after the last one, so the end state is set directly. A later seek
    // back opens its link again.
    if (frame == impl.total) {
        impl.decoder.reset();
        impl.current = impl.links.size();
        impl.position = frame;
        return Status();
    }
    if ((index != impl.current || !impl.decoder) && !impl.enterLink(index)) return audioStatus(AudioError::seekFailed);
    const std::int64_t local = frame - link.first;
    // The decoder seeks in the link's own frames: 44100 delivered frames into a 48000 Hz link in a
    // 44100 Hz stream is its frame 48000.
    const auto fileFrame = link.rate == impl.rate ? local : std::int64_t(std::floor(double(local) * link.rate / impl.rate));
    if (const Status status = impl.decoder->seek(fileFrame); !status.ok()) return status;
    impl.current = index;
    impl.position = frame;
    return Status();
}

Status OggVorbisDecoder::read(AudioBuffers& into, std::uint32_t& frames)
{
    Impl& impl = *_impl;
    const std::uint32_t wanted = frames;
    std::uint32_t done = 0;
    Status status;
    const std::uint32_t decoded = std::min(into.count(), impl.channels);
    while (done < wanted && impl.decoder) {
        const std::int64_t room = impl.roomInLink();
        // A link is cut off at its measured length even if its decoder has more, so that the next
        // one starts at the frame the timeline gives it.
        if (room <= 0) {
            impl.enterNextLink();
            continue;
        }
        AudioBuffers part = into;
        part.setCount(decoded);
        // Only the copy's pointers move forward; `into` keeps pointing at the first frame, from
        // which the next round's offset is counted.
        for (std::uint32_t c = 0; c < decoded; ++c) part[c].data = into.channel(c) + done;
        std::uint32_t got = std::uint32_t(std::min<std::int64_t>(wanted - done, room));
        status = impl.decoder->read(part, got);
        if (!status.ok()) break;
        // The link ended before its measured length. Entering the next one sets the position to
        // that link's start, so tell() can move further than the frames delivered.
        if (got == 0) {
            impl.enterNextLink();
            continue;
        }
        done += got;
        impl.position += got;
    }
    // Buffers beyond the delivered channels repeat them in turn: with 2 channels, buffer 2 copies
    // 0 and buffer 3 copies 1. The source has a lower index and is already filled.
    for (std::uint32_t c = decoded; c < into.count(); ++c)
        std::memcpy(into.channel(c), into.channel(c % impl.channels), std::size_t(done) * sizeof(float));
    into.setFrameCount(done);
    frames = done;
    // Frames decoded before a failure are handed over as a success; the failure is returned only
    // when there are none. At the end of the stream the result is a good status with 0 frames.
    return done > 0 ? Status() : status;
}

}  // namespace platform
