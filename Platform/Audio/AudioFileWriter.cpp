#include "Platform/Audio/AudioFileWriter.h"

#include "Platform/Foundation/FileManager.h"
#include "Platform/Media/FFmpegLibrary.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

// What each kind is made of: the muxer, the codec, and whose header holds sizes that a
// clean finish would write and a sync writes ahead of it.
enum class SizedHeader : std::uint8_t { none, riff, iff };

struct KindSpec {
    const char* muxer;
    AVCodecID codec;
    SizedHeader header;
};

KindSpec specOf(AudioFileKind kind)
{
    switch (kind) {
    case AudioFileKind::cafIma4: return {"caf", AV_CODEC_ID_ADPCM_IMA_QT, SizedHeader::none};
    case AudioFileKind::cafPcm16: return {"caf", AV_CODEC_ID_PCM_S16BE, SizedHeader::none};
    case AudioFileKind::aiffPcm16: return {"aiff", AV_CODEC_ID_PCM_S16BE, SizedHeader::iff};
    case AudioFileKind::aifcIma4: return {"aiff", AV_CODEC_ID_ADPCM_IMA_QT, SizedHeader::iff};
    case AudioFileKind::mpeg4Aac: return {"mp4", AV_CODEC_ID_AAC, SizedHeader::none};
    case AudioFileKind::wavPcm16: return {"wav", AV_CODEC_ID_PCM_S16LE, SizedHeader::riff};
    }
    return {"wav", AV_CODEC_ID_PCM_S16LE, SizedHeader::riff};
}

// Frames a codec without a frame size of its own (PCM) is given at a time.
constexpr int kPcmFrameSize = 1024;
constexpr int kIoBufferSize = 1 << 16;
// The header bytes searched for the size fields; the muxers write far less than this.
constexpr std::size_t kHeaderSearchBytes = 4096;
// IMA4 packs 64 frames of one channel into 34 bytes.
constexpr int kIma4BytesPerChannelPacket = 34;

Error ffmpegError(const std::string& path, const char* what, int code)
{
    return Error("quib.audio", code, "Cannot write " + path + ": " + what + " (" + ffmpeg::errorText(code) + ")");
}

float clipped(float sample) noexcept
{
    if (!(sample == sample)) return 0.0f;   // NaN
    return std::clamp(sample, -1.0f, 1.0f);
}

std::int16_t toInt16(float sample) noexcept
{
    const long value = std::lrint(double(clipped(sample)) * 32768.0);
    return std::int16_t(std::clamp(value, -32768L, 32767L));
}

void putLittle32(unsigned char* at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(value >> (8 * i));
}

void putBig32(unsigned char* at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(value >> (24 - 8 * i));
}

std::uint32_t little32(const unsigned char* at)
{
    return std::uint32_t(at[0]) | std::uint32_t(at[1]) << 8 | std::uint32_t(at[2]) << 16 | std::uint32_t(at[3]) << 24;
}

std::uint32_t big32(const unsigned char* at)
{
    return std::uint32_t(at[0]) << 24 | std::uint32_t(at[1]) << 16 | std::uint32_t(at[2]) << 8 | std::uint32_t(at[3]);
}

bool writeAllAt(int fd, const unsigned char* bytes, std::size_t size, off_t offset)
{
    while (size > 0) {
        const ssize_t done = ::pwrite(fd, bytes, size, offset);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return false;
        bytes += done;
        size -= std::size_t(done);
        offset += done;
    }
    return true;
}

}  // namespace

struct AudioFileWriter::Impl {
    std::string path;
    std::string writingPath;   // the file written: the path, or one beside the file it replaces
    AudioFileKind kind{};
    KindSpec spec{};
    double sampleRate = 0.0;
    std::uint32_t channels = 0;
    int fd = -1;
    AVIOContext* io = nullptr;
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    int frameSize = 0;
    std::vector<std::vector<float>> pending;   // per channel, one codec frame
    int pendingFrames = 0;
    std::int64_t nextPts = 0;
    std::uint64_t written = 0;
    std::uint64_t framesAtLastSync = 0;
    bool finished = false;
    Status failure;

    ~Impl()
    {
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&codec);
        if (format) avformat_free_context(format);
        if (io) {
            av_freep(&io->buffer);
            avio_context_free(&io);
        }
        if (fd >= 0) ::close(fd);
    }

    static int writePacket(void* opaque, std::uint8_t* bytes, int size)
    {
        const int fd = static_cast<Impl*>(opaque)->fd;
        int left = size;
        while (left > 0) {
            const ssize_t done = ::write(fd, bytes, std::size_t(left));
            if (done < 0 && errno == EINTR) continue;
            if (done <= 0) return AVERROR(errno ? errno : EIO);
            bytes += done;
            left -= int(done);
        }
        return size;
    }

    static std::int64_t seekTo(void* opaque, std::int64_t offset, int whence)
    {
        const int fd = static_cast<Impl*>(opaque)->fd;
        if (whence & AVSEEK_SIZE) {
            struct stat info {};
            return ::fstat(fd, &info) == 0 ? std::int64_t(info.st_size) : AVERROR(errno);
        }
        const off_t at = ::lseek(fd, off_t(offset), whence & ~AVSEEK_FORCE);
        return at < 0 ? AVERROR(errno) : std::int64_t(at);
    }

    // Makes the file that is written: the path itself when nothing is there; beside a regular
    // file that is there, to be renamed over it once the header is written, so that nothing
    // is ever written through the old file (another link to it keeps its contents) and the
    // path never names a file without a header. Anything else at the path is refused.
    VoidResult createFile()
    {
        struct stat found {};
        if (::lstat(path.c_str(), &found) != 0) {
            if (errno != ENOENT) return Error("quib.audio", errno, "Cannot create " + path + ": " + std::strerror(errno));
            // Exclusive: a file, or a link planted at the path meanwhile, is never written through.
            fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
            if (fd < 0) return Error("quib.audio", errno, "Cannot create " + path + ": " + std::strerror(errno));
            writingPath = path;
            return {};
        }
        if (S_ISLNK(found.st_mode))
            return Error("quib.audio", ELOOP, "Cannot record over " + path + ": it is a symbolic link");
        if (!S_ISREG(found.st_mode))
            return Error("quib.audio", EEXIST, "Cannot record over " + path + ": it is not a regular file");
        Result<FileManager::TemporaryFile> beside = FileManager::createTemporaryFileBeside(path);
        if (!beside) return Error("quib.audio", beside.error().code(), "Cannot record over " + path + ": " + beside.error().description());
        fd = beside->descriptor;
        writingPath = beside->path;
        ::fchmod(fd, found.st_mode & 07777);   // the recording keeps the old file's permissions
        return {};
    }

    // The file made beside an old one takes its place.
    VoidResult takeThePath()
    {
        if (writingPath == path) return {};
        if (::rename(writingPath.c_str(), path.c_str()) != 0)
            return Error("quib.audio", errno, "Cannot record over " + path + ": " + std::strerror(errno));
        writingPath = path;
        return {};
    }

    VoidResult open()
    {
        ffmpeg::prepare();
        if (VoidResult created = createFile(); !created) return created;
        const AVOutputFormat* muxer = av_guess_format(spec.muxer, nullptr, nullptr);
        const AVCodec* encoder = avcodec_find_encoder(spec.codec);
        if (!muxer || !encoder) return Error("quib.audio", 1, "Cannot write " + path + ": no encoder for its type");
        int err = avformat_alloc_output_context2(&format, muxer, nullptr, nullptr);
        if (err < 0 || !format) return ffmpegError(path, "no muxer", err);
        auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBufferSize));
        io = buffer ? avio_alloc_context(buffer, kIoBufferSize, 1, this, nullptr, &Impl::writePacket, &Impl::seekTo)
                    : nullptr;
        if (!io) {
            av_free(buffer);
            return Error("quib.audio", ENOMEM, "Cannot write " + path + ": out of memory");
        }
        format->pb = io;
        format->flags |= AVFMT_FLAG_CUSTOM_IO | AVFMT_FLAG_BITEXACT;

        codec = avcodec_alloc_context3(encoder);
        if (!codec) return Error("quib.audio", ENOMEM, "Cannot write " + path + ": out of memory");
        codec->sample_rate = int(std::lround(sampleRate));
        codec->time_base = AVRational{1, codec->sample_rate};
        av_channel_layout_default(&codec->ch_layout, int(channels));
        codec->sample_fmt = encoder->sample_fmts ? encoder->sample_fmts[0] : AV_SAMPLE_FMT_S16;
        if (spec.codec == AV_CODEC_ID_AAC) codec->bit_rate = kAacBitRate;
        if (format->oformat->flags & AVFMT_GLOBALHEADER) codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if ((err = avcodec_open2(codec, encoder, nullptr)) < 0) return ffmpegError(path, "encoder refused", err);

        stream = avformat_new_stream(format, nullptr);
        if (!stream) return Error("quib.audio", ENOMEM, "Cannot write " + path + ": out of memory");
        stream->time_base = codec->time_base;
        if ((err = avcodec_parameters_from_context(stream->codecpar, codec)) < 0)
            return ffmpegError(path, "stream refused", err);

        AVDictionary* options = nullptr;
        if (spec.codec == AV_CODEC_ID_AAC) {
            // Fragments: a truncated file still decodes up to its last complete fragment.
            av_dict_set(&options, "movflags", "empty_moov+delay_moov+default_base_moof", 0);
            av_dict_set_int(&options, "frag_duration", std::int64_t(kSyncSeconds * 1e6 / 2), 0);
        }
        err = avformat_write_header(format, &options);
        av_dict_free(&options);
        if (err < 0) return ffmpegError(path, "header refused", err);
        avio_flush(io);

        frameSize = codec->frame_size > 0 ? codec->frame_size : kPcmFrameSize;
        frame = av_frame_alloc();
        packet = av_packet_alloc();
        if (!frame || !packet) return Error("quib.audio", ENOMEM, "Cannot write " + path + ": out of memory");
        frame->format = codec->sample_fmt;
        frame->nb_samples = frameSize;
        frame->sample_rate = codec->sample_rate;
        if ((err = av_channel_layout_copy(&frame->ch_layout, &codec->ch_layout)) < 0 ||
            (err = av_frame_get_buffer(frame, 0)) < 0)
            return ffmpegError(path, "no frame", err);
        pending.assign(channels, std::vector<float>(std::size_t(frameSize), 0.0f));
        return takeThePath();
    }

    void fillFrame(int frames)
    {
        av_frame_make_writable(frame);
        frame->nb_samples = frames;
        const bool planar = av_sample_fmt_is_planar(codec->sample_fmt);
        for (std::uint32_t c = 0; c < channels; ++c) {
            const float* from = pending[c].data();
            switch (codec->sample_fmt) {
            case AV_SAMPLE_FMT_FLTP: {
                auto* to = reinterpret_cast<float*>(frame->data[c]);
                for (int i = 0; i < frames; ++i) to[i] = clipped(from[i]);
                break;
            }
            case AV_SAMPLE_FMT_S16P:
            case AV_SAMPLE_FMT_S16: {
                auto* to = reinterpret_cast<std::int16_t*>(frame->data[planar ? c : 0]);
                const std::uint32_t stride = planar ? 1 : channels;
                const std::uint32_t offset = planar ? 0 : c;
                for (int i = 0; i < frames; ++i) to[std::size_t(i) * stride + offset] = toInt16(from[i]);
                break;
            }
            default: break;
            }
        }
    }

    Status drain()
    {
        int err = 0;
        while ((err = avcodec_receive_packet(codec, packet)) == 0) {
            packet->stream_index = stream->index;
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            err = av_write_frame(format, packet);
            av_packet_unref(packet);
            if (err < 0) return Status(err);
        }
        return err == AVERROR(EAGAIN) || err == AVERROR_EOF ? Status() : Status(err);
    }

    Status encodePending()
    {
        int frames = pendingFrames;
        if (frames == 0) return Status();
        if (frames < frameSize && !(codec->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME) &&
            codec->frame_size > 0) {
            // A codec of fixed packets (IMA4) gets its last packet filled with silence.
            for (auto& channel : pending) std::fill(channel.begin() + frames, channel.end(), 0.0f);
            frames = frameSize;
        }
        fillFrame(frames);
        frame->pts = nextPts;
        nextPts += frames;
        pendingFrames = 0;
        if (const int err = avcodec_send_frame(codec, frame); err < 0) return Status(err);
        return drain();
    }

    int blockAlign() const
    {
        return spec.codec == AV_CODEC_ID_ADPCM_IMA_QT ? kIma4BytesPerChannelPacket * int(channels) : 2 * int(channels);
    }

    // Writes the sizes a clean finish would write, for what is on the disk now.
    Status syncHeader()
    {
        avio_flush(io);
        if (io->error < 0) return Status(io->error);
        if (spec.header == SizedHeader::none) return Status();
        const std::int64_t size = avio_tell(io);
        unsigned char header[kHeaderSearchBytes];
        const ssize_t read = ::pread(fd, header, sizeof header, 0);
        if (read < 12) return Status(AVERROR(EIO));
        const bool riff = spec.header == SizedHeader::riff;
        const auto sizeAt = [&](std::size_t at) { return riff ? little32(header + at) : big32(header + at); };
        const auto put = [&](std::uint32_t value, off_t at) {
            unsigned char bytes[4];
            riff ? putLittle32(bytes, value) : putBig32(bytes, value);
            return writeAllAt(fd, bytes, 4, at);
        };
        bool ok = put(std::uint32_t(size - 8), 4);
        for (std::size_t at = 12; at + 8 <= std::size_t(read);) {
            const std::uint32_t chunkSize = sizeAt(at + 4);
            if (riff && std::memcmp(header + at, "data", 4) == 0) {
                ok = ok && put(std::uint32_t(size - std::int64_t(at) - 8), off_t(at + 4));
                break;
            }
            if (!riff && std::memcmp(header + at, "COMM", 4) == 0) {
                const std::int64_t dataStart = [&] {
                    for (std::size_t s = at; s + 8 <= std::size_t(read); s += 8 + ((sizeAt(s + 4) + 1) & ~1u))
                        if (std::memcmp(header + s, "SSND", 4) == 0) return std::int64_t(s);
                    return std::int64_t(-1);
                }();
                if (dataStart < 0) break;
                const std::int64_t dataBytes = size - dataStart - 16;
                ok = ok && put(std::uint32_t(std::max<std::int64_t>(0, dataBytes) / blockAlign()), off_t(at + 10));
                ok = ok && put(std::uint32_t(size - dataStart - 8), off_t(dataStart + 4));
                break;
            }
            at += 8 + (riff ? chunkSize + (chunkSize & 1u) : (chunkSize + 1) & ~1u);
        }
        return ok ? Status() : Status(AVERROR(EIO));
    }
};

Result<std::unique_ptr<AudioFileWriter>> AudioFileWriter::create(const std::string& path, AudioFileKind kind,
                                                                 double sampleRate, std::uint32_t channels)
{
    if (channels < 1 || channels > kMaxChannels || !(sampleRate >= 1000.0 && sampleRate <= 768000.0))
        return Error("quib.audio", 1, "Cannot write " + path + ": unsupported format");
    auto impl = std::make_unique<Impl>();
    impl->path = path;
    impl->kind = kind;
    impl->spec = specOf(kind);
    impl->sampleRate = sampleRate;
    impl->channels = channels;
    if (auto opened = impl->open(); !opened) {
        const std::string made = impl->fd >= 0 ? impl->writingPath : std::string();
        impl.reset();
        if (!made.empty()) ::unlink(made.c_str());   // only the file this call made
        return opened.error();
    }
    return std::unique_ptr<AudioFileWriter>(new AudioFileWriter(std::move(impl)));
}

AudioFileWriter::AudioFileWriter(std::unique_ptr<Impl> impl) : _impl(std::move(impl)) {}

AudioFileWriter::~AudioFileWriter()
{
    if (!_impl->finished) finish();
}

Status AudioFileWriter::write(const float* const* channels, std::uint32_t frames)
{
    Impl& d = *_impl;
    if (d.finished) return Status(AVERROR(EINVAL));
    if (!d.failure.ok()) return d.failure;
    std::uint32_t done = 0;
    while (done < frames) {
        const auto take = std::min<std::uint32_t>(frames - done, std::uint32_t(d.frameSize - d.pendingFrames));
        for (std::uint32_t c = 0; c < d.channels; ++c)
            std::copy_n(channels[c] + done, take, d.pending[c].begin() + d.pendingFrames);
        d.pendingFrames += int(take);
        done += take;
        if (d.pendingFrames == d.frameSize)
            if (const Status status = d.encodePending(); !status.ok()) return d.failure = status;
    }
    d.written += frames;
    if (double(d.written - d.framesAtLastSync) >= kSyncSeconds * d.sampleRate) {
        d.framesAtLastSync = d.written;
        if (const Status status = d.syncHeader(); !status.ok()) return d.failure = status;
    }
    return Status();
}

Status AudioFileWriter::finish()
{
    Impl& d = *_impl;
    if (d.finished) return d.failure;
    d.finished = true;
    Status status = d.failure;
    if (status.ok()) status = d.encodePending();
    if (status.ok()) {
        avcodec_send_frame(d.codec, nullptr);
        status = d.drain();
    }
    if (const int err = av_write_trailer(d.format); err < 0 && status.ok()) status = Status(err);
    avio_flush(d.io);
    if (d.io->error < 0 && status.ok()) status = Status(d.io->error);
    if (::fsync(d.fd) != 0 && status.ok()) status = Status(AVERROR(errno));
    if (::close(d.fd) != 0 && status.ok()) status = Status(AVERROR(errno));
    d.fd = -1;
    return d.failure = status;
}

const std::string& AudioFileWriter::path() const noexcept { return _impl->path; }
std::uint32_t AudioFileWriter::channelCount() const noexcept { return _impl->channels; }
double AudioFileWriter::sampleRate() const noexcept { return _impl->sampleRate; }
std::uint64_t AudioFileWriter::framesWritten() const noexcept { return _impl->written; }
std::uint64_t AudioFileWriter::framesAtLastSync() const noexcept { return _impl->framesAtLastSync; }

}  // namespace platform
