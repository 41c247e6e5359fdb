#include "Platform/Audio/AudioFileDecoder.h"

#include "Platform/Audio/AudioError.h"
#include "Platform/Media/FFmpegLibrary.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

namespace platform {

namespace {

// Frames decoded and thrown away ahead of a seek target, so that codecs with overlapping
// frames (MP3, AAC) deliver the target exactly as a continuous decode would.
constexpr std::int64_t kSeekPrerollFrames = 8192;
// Broken packets in a row after which the data counts as undecodable.
constexpr int kMaxConsecutiveErrors = 64;

}  // namespace

struct AudioFileDecoder::Impl {
    std::string name;
    AVFormatContext* format = nullptr;
    AVIOContext* io = nullptr;
    ByteSource source;
    std::int64_t sourcePosition = 0;
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    SwrContext* resampler = nullptr;
    int resamplerInputFormat = -1;
    int resamplerInputRate = 0;
    int resamplerInputChannels = 0;

    double fileRate = 0.0;
    std::uint32_t fileChannels = 0;
    StreamFormat client;
    std::uint32_t fifoChannels = 0;           // 1 for a mono file, else the client's count
    std::int64_t originSamples = 0;           // stream timestamp of the first real sample, in samples
    std::int64_t length = 0;
    std::int64_t firstPacketTimestamp = AV_NOPTS_VALUE;   // where a seek to the start must land

    std::vector<std::vector<float>> fifo;
    std::size_t fifoStart = 0;
    std::size_t fifoEnd = 0;

    std::int64_t seekBase = 0;                // file frame of the last seek
    std::int64_t clientFramesDelivered = 0;   // since then
    std::int64_t discardUntil = INT64_MIN;    // decoded file frames before this are dropped
    std::int64_t nextSample = 0;              // expected start of the next decoded frame
    bool demuxerDone = false;
    bool decoderDrained = false;
    bool finished = false;
    int consecutiveErrors = 0;

    ~Impl()
    {
        swr_free(&resampler);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
        if (io) {
            av_freep(&io->buffer);
            avio_context_free(&io);
        }
    }

    static int readPacket(void* opaque, std::uint8_t* buffer, int size)
    {
        auto& impl = *static_cast<Impl*>(opaque);
        const std::int64_t read = impl.source.read(impl.source.context, impl.sourcePosition, buffer, size);
        if (read <= 0) return AVERROR_EOF;
        impl.sourcePosition += read;
        return int(read);
    }

    static std::int64_t seekSource(void* opaque, std::int64_t offset, int whence)
    {
        auto& impl = *static_cast<Impl*>(opaque);
        const std::int64_t size = impl.source.size ? impl.source.size(impl.source.context) : -1;
        switch (whence & ~AVSEEK_FORCE) {
        case AVSEEK_SIZE: return size;
        case SEEK_SET: impl.sourcePosition = offset; break;
        case SEEK_CUR: impl.sourcePosition += offset; break;
        case SEEK_END:
            if (size < 0) return -1;
            impl.sourcePosition = size + offset;
            break;
        default: return -1;
        }
        return impl.sourcePosition;
    }

    std::size_t fifoFrames() const noexcept { return fifoEnd - fifoStart; }

    void clearFifo() noexcept { fifoStart = fifoEnd = 0; }

    void reserveFifo(std::size_t frames)
    {
        if (fifoStart > 0 && fifoEnd + frames > fifo[0].size()) {
            for (auto& channel : fifo)
                std::memmove(channel.data(), channel.data() + fifoStart, fifoFrames() * sizeof(float));
            fifoEnd -= fifoStart;
            fifoStart = 0;
        }
        if (fifoEnd + frames > fifo[0].size())
            for (auto& channel : fifo) channel.resize(fifoEnd + frames + 4096);
    }

    Status configureResampler(int inputFormat, int inputRate, const AVChannelLayout& inputLayout)
    {
        swr_free(&resampler);
        AVChannelLayout in{};
        if (inputLayout.order == AV_CHANNEL_ORDER_UNSPEC || av_channel_layout_check(&inputLayout) == 0)
            av_channel_layout_default(&in, inputLayout.nb_channels);
        else
            av_channel_layout_copy(&in, &inputLayout);
        AVChannelLayout out{};
        av_channel_layout_default(&out, int(fifoChannels));
        const int result = swr_alloc_set_opts2(&resampler, &out, AV_SAMPLE_FMT_FLTP, int(client.sampleRate), &in,
                                               AVSampleFormat(inputFormat), inputRate, 0, nullptr);
        av_channel_layout_uninit(&in);
        av_channel_layout_uninit(&out);
        if (result < 0 || swr_init(resampler) < 0) {
            swr_free(&resampler);
            return audioStatus(AudioError::unsupportedFormat);
        }
        resamplerInputFormat = inputFormat;
        resamplerInputRate = inputRate;
        resamplerInputChannels = inputLayout.nb_channels;
        return Status();
    }

    // Converts `count` decoded samples starting `skip` samples into the frame.
    Status convert(const AVFrame& decoded, int skip)
    {
        if (!resampler || decoded.format != resamplerInputFormat || decoded.sample_rate != resamplerInputRate ||
            decoded.ch_layout.nb_channels != resamplerInputChannels)
            if (const Status status = configureResampler(decoded.format, decoded.sample_rate, decoded.ch_layout);
                !status.ok())
                return status;
        const int count = decoded.nb_samples - skip;
        const auto sampleFormat = AVSampleFormat(decoded.format);
        const int bytes = av_get_bytes_per_sample(sampleFormat);
        const std::uint8_t* inputs[AV_NUM_DATA_POINTERS] = {};
        const int channels = decoded.ch_layout.nb_channels;
        if (av_sample_fmt_is_planar(sampleFormat)) {
            for (int c = 0; c < channels && c < AV_NUM_DATA_POINTERS; ++c)
                inputs[c] = decoded.extended_data[c] + std::size_t(skip) * bytes;
        } else {
            inputs[0] = decoded.extended_data[0] + std::size_t(skip) * bytes * channels;
        }
        return resample(inputs, count);
    }

    Status resample(const std::uint8_t** inputs, int count)
    {
        const int room = swr_get_out_samples(resampler, count);
        if (room <= 0) return Status();
        reserveFifo(std::size_t(room));
        std::uint8_t* outputs[AudioBuffers::kMaxBuffers] = {};
        for (std::uint32_t c = 0; c < fifoChannels; ++c)
            outputs[c] = reinterpret_cast<std::uint8_t*>(fifo[c].data() + fifoEnd);
        const int produced = swr_convert(resampler, outputs, room, inputs, count);
        if (produced < 0) return audioStatus(AudioError::decodingFailed);
        fifoEnd += std::size_t(produced);
        return Status();
    }

    std::int64_t sampleOf(std::int64_t timestamp) const
    {
        return av_rescale_q(timestamp, stream->time_base, AVRational{1, int(fileRate)});
    }

    Status takeFrame()
    {
        consecutiveErrors = 0;
        const std::int64_t timestamp = frame->best_effort_timestamp;
        const std::int64_t start = timestamp == AV_NOPTS_VALUE ? nextSample : sampleOf(timestamp) - originSamples;
        nextSample = start + frame->nb_samples;
        int skip = 0;
        if (discardUntil != INT64_MIN) {
            if (start + frame->nb_samples <= discardUntil) return Status();
            skip = int(std::max<std::int64_t>(0, discardUntil - start));
            discardUntil = INT64_MIN;
        }
        return convert(*frame, skip);
    }

    // Decodes a little more into the fifo; sets `finished` at the end of the stream.
    Status decodeMore()
    {
        if (decoderDrained) {
            if (resampler) resample(nullptr, 0);   // the resampler's last frames
            finished = true;
            return Status();
        }
        const int received = avcodec_receive_frame(codec, frame);
        if (received == 0) {
            const Status status = takeFrame();
            av_frame_unref(frame);
            return status;
        }
        if (received == AVERROR_EOF) {
            decoderDrained = true;
            return Status();
        }
        if (received != AVERROR(EAGAIN)) return noteBrokenData();
        if (demuxerDone) {
            decoderDrained = true;
            return Status();
        }
        const int read = av_read_frame(format, packet);
        if (read < 0) {
            // The end of the data, or a read error in a truncated file: play what was there.
            demuxerDone = true;
            avcodec_send_packet(codec, nullptr);
            return Status();
        }
        if (packet->stream_index != stream->index) {
            av_packet_unref(packet);
            return Status();
        }
        if (firstPacketTimestamp == AV_NOPTS_VALUE) firstPacketTimestamp = packet->pts;
        const int sent = avcodec_send_packet(codec, packet);
        av_packet_unref(packet);
        if (sent < 0 && sent != AVERROR(EAGAIN)) return noteBrokenData();
        return Status();
    }

    Status noteBrokenData()
    {
        if (++consecutiveErrors < kMaxConsecutiveErrors) return Status();
        finished = true;
        return audioStatus(AudioError::decodingFailed);
    }

    static auto openOn(std::unique_ptr<Impl> impl, const char* url) -> Result<std::unique_ptr<Impl>>;

    void restartAt(std::int64_t target)
    {
        avcodec_flush_buffers(codec);
        swr_free(&resampler);
        resamplerInputFormat = -1;
        clearFifo();
        seekBase = target;
        clientFramesDelivered = 0;
        discardUntil = target;
        nextSample = std::max<std::int64_t>(0, target - kSeekPrerollFrames);
        demuxerDone = decoderDrained = finished = false;
        consecutiveErrors = 0;
    }
};

AudioFileDecoder::AudioFileDecoder(std::unique_ptr<Impl> impl) : _impl(std::move(impl)) {}

AudioFileDecoder::~AudioFileDecoder() = default;

auto AudioFileDecoder::Impl::openOn(std::unique_ptr<Impl> impl, const char* url) -> Result<std::unique_ptr<Impl>>
{
    const std::string& name = impl->name;
    int result = avformat_open_input(&impl->format, url, nullptr, nullptr);
    if (result < 0) return Error("audio", result, "Cannot open audio file " + name + ": " + ffmpeg::errorText(result));
    result = avformat_find_stream_info(impl->format, nullptr);
    if (result < 0) return Error("audio", result, "Cannot read audio file " + name + ": " + ffmpeg::errorText(result));
    const AVCodec* decoder = nullptr;
    const int index = av_find_best_stream(impl->format, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (index == AVERROR_STREAM_NOT_FOUND) return Error("audio", index, "No audio in file " + name);
    if (index < 0 || !decoder) return Error("audio", index, "Unsupported audio codec in file " + name);
    impl->stream = impl->format->streams[index];
    const AVCodecParameters& parameters = *impl->stream->codecpar;
    if (parameters.sample_rate <= 0 || parameters.ch_layout.nb_channels <= 0)
        return Error("audio", 0, "Audio file " + name + " has no valid sample rate or channel count");
    impl->codec = avcodec_alloc_context3(decoder);
    if (!impl->codec || avcodec_parameters_to_context(impl->codec, &parameters) < 0)
        return Error("audio", 0, "Cannot set up the decoder for " + name);
    impl->codec->pkt_timebase = impl->stream->time_base;
    result = avcodec_open2(impl->codec, decoder, nullptr);
    if (result < 0) return Error("audio", result, "Cannot open the decoder for " + name + ": " + ffmpeg::errorText(result));
    impl->packet = av_packet_alloc();
    impl->frame = av_frame_alloc();
    impl->fileRate = parameters.sample_rate;
    impl->fileChannels = std::uint32_t(parameters.ch_layout.nb_channels);
    if (impl->stream->start_time != AV_NOPTS_VALUE) impl->originSamples = impl->sampleOf(impl->stream->start_time);
    if (impl->stream->duration != AV_NOPTS_VALUE && impl->stream->duration > 0)
        impl->length = std::max<std::int64_t>(0, impl->sampleOf(impl->stream->duration) - impl->originSamples);
    else if (impl->format->duration != AV_NOPTS_VALUE && impl->format->duration > 0)
        impl->length = av_rescale_q(impl->format->duration, AVRational{1, AV_TIME_BASE}, AVRational{1, int(impl->fileRate)});
    impl->client = StreamFormat{impl->fileRate, std::min(impl->fileChannels, AudioBuffers::kMaxBuffers),
                                SampleLayout::nonInterleaved};
    impl->fifoChannels = impl->fileChannels == 1 ? 1 : impl->client.channelCount;
    impl->fifo.assign(impl->fifoChannels, std::vector<float>(8192));
    impl->restartAt(0);
    impl->discardUntil = INT64_MIN;
    // A file that opens but yields no sound at all (a cut header, foreign bytes that
    // happened to probe) fails here rather than playing as silence or noise.
    while (impl->fifoFrames() == 0 && !impl->finished)
        if (const Status status = impl->decodeMore(); !status.ok()) break;
    if (impl->fifoFrames() == 0) return Error("audio", 0, "No decodable audio in file " + name);
    return Result<std::unique_ptr<Impl>>(std::move(impl));
}

Result<std::unique_ptr<AudioFileDecoder>> AudioFileDecoder::open(const std::string& path)
{
    ffmpeg::quietLog();
    auto impl = std::make_unique<Impl>();
    impl->name = path;
    auto opened = Impl::openOn(std::move(impl), path.c_str());
    if (!opened) return opened.error();
    return std::unique_ptr<AudioFileDecoder>(new AudioFileDecoder(std::move(opened.value())));
}

Result<std::unique_ptr<AudioFileDecoder>> AudioFileDecoder::open(const ByteSource& source, const std::string& name)
{
    ffmpeg::quietLog();
    if (!source.read) return Error("audio", 0, "No data to read for " + name);
    auto impl = std::make_unique<Impl>();
    impl->name = name;
    impl->source = source;
    constexpr int kBufferSize = 65536;
    auto* buffer = static_cast<std::uint8_t*>(av_malloc(kBufferSize));
    impl->io = avio_alloc_context(buffer, kBufferSize, 0, impl.get(), &Impl::readPacket, nullptr, &Impl::seekSource);
    impl->format = avformat_alloc_context();
    if (!impl->io || !impl->format) return Error("audio", 0, "Out of memory opening " + name);
    impl->format->pb = impl->io;
    impl->format->flags |= AVFMT_FLAG_CUSTOM_IO;
    auto opened = Impl::openOn(std::move(impl), nullptr);
    if (!opened) return opened.error();
    return std::unique_ptr<AudioFileDecoder>(new AudioFileDecoder(std::move(opened.value())));
}

StreamFormat AudioFileDecoder::fileFormat() const noexcept
{
    return {_impl->fileRate, _impl->fileChannels, SampleLayout::interleaved};
}

std::string AudioFileDecoder::codecName() const { return avcodec_get_name(_impl->codec->codec_id); }

StreamFormat AudioFileDecoder::clientFormat() const noexcept { return _impl->client; }

std::int64_t AudioFileDecoder::lengthFrames() const noexcept { return _impl->length; }

std::int64_t AudioFileDecoder::tell() const noexcept
{
    const Impl& impl = *_impl;
    if (impl.client.sampleRate == impl.fileRate) return impl.seekBase + impl.clientFramesDelivered;
    return impl.seekBase + std::int64_t(std::floor(double(impl.clientFramesDelivered) * impl.fileRate / impl.client.sampleRate));
}

Status AudioFileDecoder::setClientFormat(const StreamFormat& format)
{
    if (!format.isValid() || format.layout != SampleLayout::nonInterleaved ||
        format.channelCount > AudioBuffers::kMaxBuffers)
        return audioStatus(AudioError::formatNotSupported);
    if (format == _impl->client) return Status();
    const std::int64_t position = tell();
    _impl->client = format;
    _impl->fifoChannels = _impl->fileChannels == 1 ? 1 : format.channelCount;
    _impl->fifo.assign(_impl->fifoChannels, std::vector<float>(8192));
    return seek(position);
}

Status AudioFileDecoder::seek(std::int64_t fileFrame)
{
    Impl& impl = *_impl;
    const std::int64_t target = std::max<std::int64_t>(0, fileFrame);
    const std::int64_t from = std::max<std::int64_t>(0, target - kSeekPrerollFrames) + impl.originSamples;
    std::int64_t timestamp = av_rescale_q(from, AVRational{1, int(impl.fileRate)}, impl.stream->time_base);
    // Near the start, land on the very first packet: codecs with priming (AAC) need it to
    // decode the first real samples.
    if (target <= kSeekPrerollFrames && impl.firstPacketTimestamp != AV_NOPTS_VALUE)
        timestamp = std::min(timestamp, impl.firstPacketTimestamp);
    if (av_seek_frame(impl.format, impl.stream->index, timestamp, AVSEEK_FLAG_BACKWARD) < 0 &&
        av_seek_frame(impl.format, impl.stream->index, timestamp, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY) < 0)
        return audioStatus(AudioError::seekFailed);
    impl.restartAt(target);
    return Status();
}

Status AudioFileDecoder::read(AudioBuffers& into, std::uint32_t& frames)
{
    Impl& impl = *_impl;
    const std::uint32_t wanted = frames;
    frames = 0;
    Status status;
    while (impl.fifoFrames() < wanted && !impl.finished) {
        status = impl.decodeMore();
        if (!status.ok()) break;
    }
    const auto delivered = std::uint32_t(std::min<std::size_t>(wanted, impl.fifoFrames()));
    for (std::uint32_t c = 0; c < into.count(); ++c) {
        const std::vector<float>& channel = impl.fifo[std::min(c, impl.fifoChannels - 1)];
        std::memcpy(into.channel(c), channel.data() + impl.fifoStart, delivered * sizeof(float));
    }
    into.setFrameCount(delivered);
    impl.fifoStart += delivered;
    impl.clientFramesDelivered += delivered;
    frames = delivered;
    return delivered > 0 ? Status() : status;
}

}  // namespace platform
