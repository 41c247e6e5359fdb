#include "Platform/Audio/OggVorbisDecoder.h"

#include <vorbis/vorbisfile.h>

#include <cstdio>
#include <cstring>

namespace platform {

struct OggVorbisDecoder::Impl {
    OggVorbis_File file{};
    bool opened = false;
    std::FILE* stream = nullptr;   // closed by ov_clear once opened
    ByteSource source;
    std::int64_t position = 0;
    std::int32_t channels = 0;
    double rate = 0.0;

    ~Impl()
    {
        if (opened) ov_clear(&file);
        else if (stream) std::fclose(stream);
    }

    static std::size_t readSource(void* buffer, std::size_t size, std::size_t count, void* context)
    {
        auto& impl = *static_cast<Impl*>(context);
        const std::int64_t read = impl.source.read(impl.source.context, impl.position, buffer, std::int64_t(size * count));
        if (read <= 0) return 0;
        impl.position += read;
        return std::size_t(read) / size;
    }

    static int seekSource(void* context, ogg_int64_t offset, int whence)
    {
        auto& impl = *static_cast<Impl*>(context);
        const std::int64_t size = impl.source.size ? impl.source.size(impl.source.context) : -1;
        if (size < 0) return -1;
        switch (whence) {
        case SEEK_SET: impl.position = offset; break;
        case SEEK_CUR: impl.position += offset; break;
        case SEEK_END: impl.position = size + offset; break;
        default: return -1;
        }
        return 0;
    }

    static long tellSource(void* context) { return long(static_cast<Impl*>(context)->position); }

    Error finishOpening(int code, const std::string& name)
    {
        if (code != 0) return Error("OVErrorDomain", code, "Error " + std::to_string(code) + " opening Ogg Vorbis file " + name);
        opened = true;
        if (const vorbis_info* info = ov_info(&file, -1)) {
            channels = info->channels;
            rate = double(info->rate);
        }
        if (channels <= 0) return Error("OVErrorDomain", 0, "Error getting Ogg Vorbis file info of " + name);
        return Error();
    }
};

OggVorbisDecoder::OggVorbisDecoder(std::unique_ptr<Impl> impl) : _impl(std::move(impl)) {}

OggVorbisDecoder::~OggVorbisDecoder() = default;

Result<std::unique_ptr<OggVorbisDecoder>> OggVorbisDecoder::open(const std::string& path)
{
    auto impl = std::make_unique<Impl>();
    impl->stream = std::fopen(path.c_str(), "rb");
    if (!impl->stream) return Error("OVErrorDomain", errno, "Cannot open Ogg Vorbis file " + path);
    const int code = ov_open_callbacks(impl->stream, &impl->file, nullptr, 0, OV_CALLBACKS_DEFAULT);
    if (code != 0) {
        std::fclose(impl->stream);   // not taken over by a failed open
        impl->stream = nullptr;
    }
    if (Error error = impl->finishOpening(code, path); !error.description().empty()) return error;
    return std::unique_ptr<OggVorbisDecoder>(new OggVorbisDecoder(std::move(impl)));
}

Result<std::unique_ptr<OggVorbisDecoder>> OggVorbisDecoder::open(const ByteSource& source, const std::string& name)
{
    if (!source.read) return Error("OVErrorDomain", 0, "No data to read for " + name);
    auto impl = std::make_unique<Impl>();
    impl->source = source;
    const ov_callbacks callbacks{&Impl::readSource, &Impl::seekSource, nullptr, &Impl::tellSource};
    const int code = ov_open_callbacks(impl.get(), &impl->file, nullptr, 0, callbacks);
    if (Error error = impl->finishOpening(code, name); !error.description().empty()) return error;
    return std::unique_ptr<OggVorbisDecoder>(new OggVorbisDecoder(std::move(impl)));
}

double OggVorbisDecoder::sampleRate() const noexcept { return _impl->rate; }
std::uint32_t OggVorbisDecoder::channelCount() const noexcept { return std::uint32_t(_impl->channels); }
bool OggVorbisDecoder::isSeekable() const noexcept { return ov_seekable(&_impl->file) != 0; }
std::int64_t OggVorbisDecoder::totalFrames() const noexcept { return ov_pcm_total(&_impl->file, -1); }
std::int64_t OggVorbisDecoder::tell() const noexcept { return ov_pcm_tell(&_impl->file); }

Status OggVorbisDecoder::seek(std::int64_t frame)
{
    return Status(ov_pcm_seek(&_impl->file, frame));
}

Status OggVorbisDecoder::read(AudioBuffers& into, std::uint32_t& frames)
{
    const std::uint32_t wanted = frames;
    std::uint32_t done = 0;
    while (done < wanted) {
        float** pcm = nullptr;
        int section = 0;
        const long got = ov_read_float(&_impl->file, &pcm, int(wanted - done), &section);
        if (got < 0) {
            frames = done;
            into.setFrameCount(done);
            return Status(std::int32_t(got));
        }
        if (got == 0) break;
        for (std::uint32_t c = 0; c < into.count(); ++c)
            std::memcpy(into.channel(c) + done, pcm[c % std::uint32_t(_impl->channels)], std::size_t(got) * sizeof(float));
        done += std::uint32_t(got);
    }
    frames = done;
    into.setFrameCount(done);
    return Status();
}

}  // namespace platform
