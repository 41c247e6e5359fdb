#include "Platform/Audio/AudioFileDecoder.h"

#include "Platform/Audio/AudioError.h"
#include "Platform/Audio/Mp3InfoTag.h"
#include "Platform/Audio/OggPages.h"
#include "Platform/Audio/SampleRateConverter.h"
#include "Platform/Media/FFmpegLibrary.h"
#include "Platform/Foundation/Log.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavcodec/vorbis_parser.h>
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
// Client frames one conversion step may make: a long frame at a low rate (a FLAC block of
// 65,535 samples at 1 kHz) is converted in slices, so memory never follows the frame size.
constexpr std::int64_t kMaxConvertedFrames = 16384;
// No codec packs more frames into a byte than this (silence in FLAC's constant subframes
// comes closest); a stated length beyond it is a lie that no decode can back.
constexpr std::int64_t kMaxFramesPerByte = 4096;
// MP3 decoders start their output this many samples late; FFmpeg's demuxer drops them with
// the encoder's delay.
constexpr std::int64_t kMp3DecoderDelay = 529;
// Positions beyond this many frames (46 years at the highest rate) are taken for unknown,
// so that timestamp arithmetic never overflows.
constexpr std::int64_t kMaxFrames = std::int64_t(1) << 50;

// Random access to the bytes FFmpeg reads, for the readers of our own that look at them too;
// the caller puts FFmpeg's position back.
ByteSource byteSourceOf(AVIOContext* io)
{
    return {[](void* context, std::int64_t position, void* buffer, std::int64_t count) -> std::int64_t {
                auto* bytes = static_cast<AVIOContext*>(context);
                if (avio_seek(bytes, position, SEEK_SET) < 0) return -1;
                const int read = avio_read(bytes, static_cast<unsigned char*>(buffer), int(std::min<std::int64_t>(count, INT_MAX)));
                return read == AVERROR_EOF ? 0 : read;
            },
            nullptr, io};
}

bool isBounded(int sampleRate, int channels)
{
    return sampleRate >= AudioFileDecoder::kMinSampleRate && sampleRate <= AudioFileDecoder::kMaxSampleRate &&
           channels >= 1 && channels <= AudioFileDecoder::kMaxChannels;
}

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
    AVFrame* pending = nullptr;               // the decoded frame being converted, a slice at a time
    int pendingOffset = 0;                    // its next sample to convert
    int pendingEnd = 0;                       // and the end of what it delivers
    std::vector<const std::uint8_t*> planes;  // one input pointer per channel of the frame
    SwrContext* resampler = nullptr;          // sample format and channels, at the decoded rate
    int resamplerInputFormat = -1;
    int resamplerInputRate = 0;
    int resamplerInputChannels = 0;
    std::unique_ptr<SampleRateConverter> rateConverter;   // the decoded rate to the client's, when they differ
    std::vector<std::vector<float>> staged;   // the resampler's output on its way to the rate converter
    DecodedFramesObserver stagedObserver = nullptr;   // hears the staged frames
    void* stagedObserverContext = nullptr;

    double fileRate = 0.0;
    std::uint32_t fileChannels = 0;
    StreamFormat client;
    std::uint32_t fifoChannels = 0;           // 1 for a mono file, else the client's count
    std::int64_t originSamples = 0;           // stream timestamp of the first real sample, in samples
    // Vorbis whose audio fits on one page: FFmpeg's Ogg demuxer then stamps its packets
    // inconsistently (the first frame lands past the origin, and elsewhere after a seek), so
    // positions are counted from the start and a seek decodes from there (a page is short).
    bool countsFromStart = false;
    bool firstFrameSeen = false;
    bool vorbisWithLength = false;            // Vorbis whose length comes from its last granule position
    bool endsAtLength = false;                // the stated length is exact: it, not the codec, ends the sound
    std::int64_t length = 0;
    std::int64_t firstPacketTimestamp = AV_NOPTS_VALUE;   // where a seek to the start must land
    // Vorbis whose pages state no usable granule positions (see hasUsableGranules): the
    // packets were counted instead, and a seek starts at a page.
    struct PageStart {
        std::int64_t byte = 0;    // where the page begins in the file
        std::int64_t frame = 0;   // the first frame a decoder fed from this page delivers
    };
    std::vector<PageStart> countedPages;

    std::vector<std::vector<float>> fifo;
    std::size_t fifoStart = 0;
    std::size_t fifoEnd = 0;

    std::int64_t seekBase = 0;                // file frame of the last seek
    std::int64_t clientFramesDelivered = 0;   // since then
    std::int64_t discardUntil = INT64_MIN;    // decoded file frames before this are dropped
    std::int64_t nextSample = 0;              // expected start of the next decoded frame
    std::int64_t seekPreroll = kSeekPrerollFrames;
    bool landingUnknown = false;              // no decoded frame yet tells where the last seek landed
    bool demuxerDone = false;
    bool decoderDrained = false;
    bool finished = false;
    int consecutiveErrors = 0;

    ~Impl()
    {
        swr_free(&resampler);
        av_frame_free(&pending);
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
        // Channels without named positions cannot be mixed by position: when there are more
        // than the client takes, each client channel takes the channel of its number.
        const bool unnamed = inputLayout.order == AV_CHANNEL_ORDER_UNSPEC || av_channel_layout_check(&inputLayout) == 0;
        const bool byNumber = unnamed && std::uint32_t(inputLayout.nb_channels) > fifoChannels && fifoChannels > 1;
        AVChannelLayout in{};
        if (byNumber)
            in = AVChannelLayout{AV_CHANNEL_ORDER_UNSPEC, inputLayout.nb_channels, {}, nullptr};
        else if (unnamed)
            av_channel_layout_default(&in, inputLayout.nb_channels);
        else
            av_channel_layout_copy(&in, &inputLayout);
        AVChannelLayout out{};
        av_channel_layout_default(&out, int(fifoChannels));
        int result = swr_alloc_set_opts2(&resampler, &out, AV_SAMPLE_FMT_FLTP, inputRate, &in,
                                         AVSampleFormat(inputFormat), inputRate, 0, nullptr);
        if (result >= 0 && (byNumber || in.order == AV_CHANNEL_ORDER_UNSPEC))
            result = swr_set_matrix(resampler, passThroughMatrix(in.nb_channels, out.nb_channels).data(), in.nb_channels);
        av_channel_layout_uninit(&in);
        av_channel_layout_uninit(&out);
        if (result < 0 || swr_init(resampler) < 0) {
            swr_free(&resampler);
            return audioStatus(AudioError::unsupportedFormat);
        }
        if (const Status status = configureRateConverter(inputRate); !status.ok()) {
            swr_free(&resampler);
            return status;
        }
        resamplerInputFormat = inputFormat;
        resamplerInputRate = inputRate;
        resamplerInputChannels = inputLayout.nb_channels;
        return Status();
    }

    // The rates are converted by the program's one converter, as every other reader does.
    Status configureRateConverter(int inputRate)
    {
        if (double(inputRate) == client.sampleRate) {
            rateConverter.reset();
            return Status();
        }
        if (rateConverter && rateConverter->inputRate() == double(inputRate) &&
            rateConverter->outputRate() == client.sampleRate && staged.size() == fifoChannels)
            return Status();
        auto made = SampleRateConverter::make(double(inputRate), client.sampleRate, fifoChannels);
        if (!made) return audioStatus(AudioError::unsupportedFormat);
        rateConverter = std::move(made.value());
        staged.assign(fifoChannels, std::vector<float>());
        return Status();
    }

    static std::vector<double> passThroughMatrix(int inputs, int outputs)
    {
        std::vector<double> matrix(std::size_t(inputs) * std::size_t(outputs), 0.0);
        for (int c = 0; c < std::min(inputs, outputs); ++c) matrix[std::size_t(c) * std::size_t(inputs) + std::size_t(c)] = 1.0;
        return matrix;
    }

    // Converts the next slice of the pending frame: never more samples than make
    // kMaxConvertedFrames client frames.
    Status convertPending()
    {
        const AVFrame& decoded = *pending;
        if (!resampler || decoded.format != resamplerInputFormat || decoded.sample_rate != resamplerInputRate ||
            decoded.ch_layout.nb_channels != resamplerInputChannels)
            if (const Status status = configureResampler(decoded.format, decoded.sample_rate, decoded.ch_layout);
                !status.ok()) {
                av_frame_unref(pending);
                return status;
            }
        const std::int64_t slice =
            std::max<std::int64_t>(1, kMaxConvertedFrames * decoded.sample_rate / std::int64_t(client.sampleRate));
        const int count = int(std::min<std::int64_t>(pendingEnd - pendingOffset, slice));
        const auto sampleFormat = AVSampleFormat(decoded.format);
        const std::size_t bytes = std::size_t(av_get_bytes_per_sample(sampleFormat));
        const auto channels = std::size_t(decoded.ch_layout.nb_channels);
        const auto offset = std::size_t(pendingOffset);
        if (av_sample_fmt_is_planar(sampleFormat)) {
            // Every plane, however many: the resampler reads one pointer per input channel.
            planes.resize(channels);
            for (std::size_t c = 0; c < channels; ++c) planes[c] = decoded.extended_data[c] + offset * bytes;
        } else {
            planes.assign(1, decoded.extended_data[0] + offset * bytes * channels);
        }
        pendingOffset += count;
        if (pendingOffset >= pendingEnd) av_frame_unref(pending);
        return resample(planes.data(), count);
    }

    bool hasPending() const noexcept { return pending->nb_samples > 0 && pendingOffset < pendingEnd; }

    // Converts `count` samples (none, with null `inputs`, at the end of the stream) into the fifo.
    Status resample(const std::uint8_t** inputs, int count)
    {
        const int room = swr_get_out_samples(resampler, count);
        if (room <= 0) return rateConverter && !inputs ? convertRate(0) : Status();
        if (!rateConverter) reserveFifo(std::size_t(room));
        std::uint8_t* outputs[AudioBuffers::kMaxBuffers] = {};
        for (std::uint32_t c = 0; c < fifoChannels; ++c) {
            if (rateConverter && staged[c].size() < std::size_t(room)) staged[c].resize(std::size_t(room));
            float* into = rateConverter ? staged[c].data() : fifo[c].data() + fifoEnd;
            outputs[c] = reinterpret_cast<std::uint8_t*>(into);
        }
        const int produced = swr_convert(resampler, outputs, room, inputs, count);
        if (produced < 0) return audioStatus(AudioError::decodingFailed);
        if (!rateConverter) {
            fifoEnd += std::size_t(produced);
            return Status();
        }
        if (stagedObserver && produced > 0) {
            const float* heard[AudioBuffers::kMaxBuffers] = {};
            for (std::uint32_t c = 0; c < fifoChannels; ++c) heard[c] = staged[c].data();
            stagedObserver(stagedObserverContext, heard, fifoChannels, std::uint32_t(produced), rateConverter->inputRate());
        }
        if (const Status status = convertRate(std::size_t(produced)); !status.ok() || inputs) return status;
        return convertRate(0);
    }

    // Passes `frames` staged frames through the rate converter into the fifo; none: the
    // converter's last frames, at the end of the stream.
    Status convertRate(std::size_t frames)
    {
        const bool ending = frames == 0;
        const double ratio = client.sampleRate / rateConverter->inputRate();
        const float* inputs[AudioBuffers::kMaxBuffers] = {};
        float* outputs[AudioBuffers::kMaxBuffers] = {};
        std::size_t taken = 0;
        for (;;) {
            const auto room = std::size_t(std::ceil(double(frames - taken) * ratio)) + 1024;
            reserveFifo(room);
            for (std::uint32_t c = 0; c < fifoChannels; ++c) {
                inputs[c] = staged[c].data() + taken;
                outputs[c] = fifo[c].data() + fifoEnd;
            }
            std::size_t consumed = 0;
            std::size_t produced = 0;
            rateConverter->process(ending ? nullptr : inputs, frames - taken, outputs, room, consumed, produced);
            fifoEnd += produced;
            taken += consumed;
            if (ending ? produced == 0 : taken >= frames || (consumed == 0 && produced == 0)) return Status();
        }
    }

    // A stream timestamp in samples, within ±kMaxFrames.
    std::int64_t sampleOf(std::int64_t timestamp) const
    {
        return std::clamp(av_rescale_q(timestamp, stream->time_base, AVRational{1, int(fileRate)}), -kMaxFrames,
                          kMaxFrames);
    }

    Status takeFrame()
    {
        if (frame->nb_samples <= 0) return Status();
        if (!isBounded(frame->sample_rate, frame->ch_layout.nb_channels)) return noteBrokenData();
        consecutiveErrors = 0;
        const std::int64_t timestamp = frame->best_effort_timestamp;
        if (!firstFrameSeen) {
            firstFrameSeen = true;
            countsFromStart = vorbisWithLength && timestamp != AV_NOPTS_VALUE && sampleOf(timestamp) != originSamples;
        }
        if (landingUnknown) {
            landingUnknown = false;
            // The demuxer landed where it cannot say (in Ogg, on the last page): start further
            // back, at worst from the beginning, where counting needs no timestamp.
            if (timestamp == AV_NOPTS_VALUE && !countsFromStart) {
                if (seekFrom(discardUntil, seekPreroll * 8)) return Status();
                finished = true;
                return audioStatus(AudioError::decodingFailed);
            }
        }
        const std::int64_t start =
            timestamp == AV_NOPTS_VALUE || countsFromStart ? nextSample : sampleOf(timestamp) - originSamples;
        nextSample = start + frame->nb_samples;
        int end = frame->nb_samples;
        if (endsAtLength && length > 0) {
            if (start >= length) return Status();
            end = int(std::min<std::int64_t>(end, length - start));
        }
        // Samples before 0 are the encoder's priming, never sound.
        const std::int64_t keepFrom = std::max<std::int64_t>(discardUntil, 0);
        if (start + frame->nb_samples <= keepFrom) return Status();
        const int skip = int(std::max<std::int64_t>(0, keepFrom - start));
        discardUntil = INT64_MIN;
        if (skip >= end) return Status();
        av_frame_move_ref(pending, frame);
        pendingOffset = skip;
        pendingEnd = end;
        return convertPending();
    }

    // Decodes a little more into the fifo; sets `finished` at the end of the stream.
    Status decodeMore()
    {
        if (hasPending()) return convertPending();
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

    static auto openOn(std::unique_ptr<Impl> impl, const char* url, const AVInputFormat* container, int track)
        -> Result<std::unique_ptr<Impl>>;
    static auto openSource(const ByteSource& source, const std::string& name, const char* container, int track)
        -> Result<std::unique_ptr<AudioFileDecoder>>;
    int findStream(int track, const AVCodec** decoder) const;
    bool hasUsableGranules() const;
    Error countVorbisPackets();
    Error checkLength();
    void takeExactLength();
    void takeMp3InfoTag();

    // Seeks so that decoding starts at least `preroll` frames before `target`, and at the very
    // first packet near the start: codecs with priming (AAC) need it for the first real samples.
    bool seekFrom(std::int64_t target, std::int64_t preroll)
    {
        if (!countedPages.empty()) return seekToCountedPage(target);
        const bool fromStart = target <= preroll || countsFromStart;
        const std::int64_t from = std::max<std::int64_t>(0, target - preroll) + originSamples;
        std::int64_t timestamp = av_rescale_q(from, AVRational{1, int(fileRate)}, stream->time_base);
        if (fromStart && firstPacketTimestamp != AV_NOPTS_VALUE) timestamp = std::min(timestamp, firstPacketTimestamp);
        if (av_seek_frame(format, stream->index, timestamp, AVSEEK_FLAG_BACKWARD) < 0 &&
            av_seek_frame(format, stream->index, timestamp, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY) < 0)
            return false;
        restartAt(target);
        nextSample = fromStart ? 0 : target - preroll;
        seekPreroll = preroll;
        landingUnknown = !fromStart;
        return true;
    }

    // Counted Vorbis: from the last page whose first delivered frame lies at or before the
    // target; a decoder that starts on a page delivers nothing for its first packet, whose
    // second half it needs to complete the next one, so no further pre-roll is needed.
    bool seekToCountedPage(std::int64_t target)
    {
        const auto after = std::upper_bound(countedPages.begin(), countedPages.end(), target,
                                            [](std::int64_t frame, const PageStart& page) { return frame < page.frame; });
        const PageStart& page = after == countedPages.begin() ? countedPages.front() : *std::prev(after);
        if (av_seek_frame(format, stream->index, page.byte, AVSEEK_FLAG_BYTE) < 0) return false;
        restartAt(target);
        nextSample = page.frame;
        return true;
    }

    void restartAt(std::int64_t target)
    {
        avcodec_flush_buffers(codec);
        av_frame_unref(pending);
        pendingOffset = 0;
        swr_free(&resampler);
        resamplerInputFormat = -1;
        if (rateConverter) rateConverter->reset();
        clearFifo();
        seekBase = target;
        clientFramesDelivered = 0;
        discardUntil = target;
        nextSample = 0;
        landingUnknown = false;
        demuxerDone = decoderDrained = finished = false;
        consecutiveErrors = 0;
    }
};

AudioFileDecoder::AudioFileDecoder(std::unique_ptr<Impl> impl) : _impl(std::move(impl)) {}

AudioFileDecoder::~AudioFileDecoder() = default;

// The stream of audio track `track` (counted among the audio streams), or the best one for -1.
int AudioFileDecoder::Impl::findStream(int track, const AVCodec** decoder) const
{
    if (track < 0) return av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, decoder, 0);
    for (unsigned index = 0; index < format->nb_streams; ++index) {
        const AVCodecParameters& parameters = *format->streams[index]->codecpar;
        if (parameters.codec_type != AVMEDIA_TYPE_AUDIO || track-- > 0) continue;
        *decoder = avcodec_find_decoder(parameters.codec_id);
        return *decoder ? int(index) : AVERROR_DECODER_NOT_FOUND;
    }
    return AVERROR_STREAM_NOT_FOUND;
}

auto AudioFileDecoder::Impl::openOn(std::unique_ptr<Impl> impl, const char* url, const AVInputFormat* container, int track)
    -> Result<std::unique_ptr<Impl>>
{
    const std::string& name = impl->name;
    if (!container)
        if (const std::optional<std::string> lie = ffmpeg::overlongFragment(url, impl->io))
            return Error("audio", AVERROR_INVALIDDATA, "Audio file " + name + " " + *lie);
    int result = avformat_open_input(&impl->format, url, container, nullptr);
    if (result < 0) return Error("audio", result, "Cannot open audio file " + name + ": " + ffmpeg::errorText(result));
    if (std::strcmp(impl->format->iformat->name, "ogg") == 0) impl->format->flags |= AVFMT_FLAG_NOFILLIN;
    result = avformat_find_stream_info(impl->format, nullptr);
    if (result < 0) return Error("audio", result, "Cannot read audio file " + name + ": " + ffmpeg::errorText(result));
    const AVCodec* decoder = nullptr;
    const int index = impl->findStream(track, &decoder);
    if (index == AVERROR_STREAM_NOT_FOUND) return Error("audio", index, "No audio in file " + name);
    if (index < 0 || !decoder) return Error("audio", index, "Unsupported audio codec in file " + name);
    impl->stream = impl->format->streams[index];
    const AVCodecParameters& parameters = *impl->stream->codecpar;
    if (parameters.sample_rate <= 0 || parameters.ch_layout.nb_channels <= 0)
        return Error("audio", 0, "Audio file " + name + " has no valid sample rate or channel count");
    if (parameters.sample_rate < kMinSampleRate || parameters.sample_rate > kMaxSampleRate)
        return Error("audio", 0,
                     "Audio file " + name + " states a sample rate of " + std::to_string(parameters.sample_rate) +
                         " Hz, outside " + std::to_string(kMinSampleRate) + "-" + std::to_string(kMaxSampleRate) + " Hz");
    if (parameters.ch_layout.nb_channels > kMaxChannels)
        return Error("audio", 0,
                     "Audio file " + name + " has " + std::to_string(parameters.ch_layout.nb_channels) +
                         " channels, more than the " + std::to_string(kMaxChannels) + " it can be read with");
    impl->fileRate = parameters.sample_rate;
    impl->fileChannels = std::uint32_t(parameters.ch_layout.nb_channels);
    if (impl->stream->start_time != AV_NOPTS_VALUE) impl->originSamples = impl->sampleOf(impl->stream->start_time);
    if (!impl->hasUsableGranules()) {
        if (Error error = impl->countVorbisPackets(); !error.description().empty()) return error;
    } else if (impl->stream->duration != AV_NOPTS_VALUE && impl->stream->duration > 0)
        impl->length = std::max<std::int64_t>(0, impl->sampleOf(impl->stream->duration) - impl->originSamples);
    else if (impl->format->duration != AV_NOPTS_VALUE && impl->format->duration > 0)
        impl->length = std::min(kMaxFrames, av_rescale_q(impl->format->duration, AVRational{1, AV_TIME_BASE},
                                                         AVRational{1, int(impl->fileRate)}));
    impl->takeExactLength();
    if (Error error = impl->checkLength(); !error.description().empty()) return error;

    impl->codec = avcodec_alloc_context3(decoder);
    if (!impl->codec || avcodec_parameters_to_context(impl->codec, &parameters) < 0)
        return Error("audio", 0, "Cannot set up the decoder for " + name);
    impl->codec->pkt_timebase = impl->stream->time_base;
    if (impl->vorbisWithLength) impl->codec->flags2 |= AV_CODEC_FLAG2_SKIP_MANUAL;
    result = avcodec_open2(impl->codec, decoder, nullptr);
    if (result < 0) return Error("audio", result, "Cannot open the decoder for " + name + ": " + ffmpeg::errorText(result));
    impl->packet = av_packet_alloc();
    impl->frame = av_frame_alloc();
    impl->pending = av_frame_alloc();
    if (!impl->packet || !impl->frame || !impl->pending) return Error("audio", 0, "Out of memory opening " + name);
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

// Whether the stream's length and positions can be taken from its time stamps: not so for
// Vorbis whose pages state granule positions of 0 or less where audio packets end, or
// positions that go back (an encoder fault that other players pass over by counting what they
// decode). A stream read straight through cannot be counted ahead and keeps what the demuxer
// makes of it.
bool AudioFileDecoder::Impl::hasUsableGranules() const
{
    if (stream->codecpar->codec_id != AV_CODEC_ID_VORBIS || std::strcmp(format->iformat->name, "ogg") != 0) return true;
    AVIOContext* bytes = format->pb;
    const std::int64_t size = bytes && (bytes->seekable & AVIO_SEEKABLE_NORMAL) ? avio_size(bytes) : -1;
    if (size <= 0) return true;
    const std::int64_t resumeAt = avio_tell(bytes);
    // Every page of the Vorbis stream on which an audio packet after the first ends states a
    // position above 0 and not below the one before (the first completes nothing).
    constexpr std::uint32_t kHeaderPackets = 3;
    static constexpr std::uint8_t kIdentification[] = {1, 'v', 'o', 'r', 'b', 'i', 's'};
    const ByteSource source = byteSourceOf(bytes);
    OggPages pages(source, size);
    std::optional<std::uint32_t> serial;
    std::uint32_t packetsEnded = 0;
    std::int64_t previous = 0;
    bool usable = true;
    while (const std::optional<OggPages::Page> page = pages.next()) {
        if (!serial && page->beginsStream) {
            std::uint8_t start[sizeof kIdentification] = {};
            if (source.read(source.context, page->body, start, sizeof start) == std::int64_t(sizeof start) &&
                std::memcmp(start, kIdentification, sizeof start) == 0)
                serial = page->serial;
        }
        if (!serial || page->serial != *serial || page->packetsEnded == 0) continue;
        packetsEnded += page->packetsEnded;
        if (packetsEnded <= kHeaderPackets + 1) continue;
        if (page->granule <= 0 || page->granule < previous) {
            usable = false;
            break;
        }
        previous = page->granule;
    }
    avio_seek(bytes, resumeAt, SEEK_SET);
    return usable;
}

// Reads every packet once: the length is the sum of their durations (each packet completes
// the second half of the one before: the first delivers nothing), and each page where a packet
// begins is noted with the first frame a decoder started there delivers.
Error AudioFileDecoder::Impl::countVorbisPackets()
{
    const AVCodecParameters& parameters = *stream->codecpar;
    AVVorbisParseContext* parser = av_vorbis_parse_init(parameters.extradata, parameters.extradata_size);
    if (!parser) return Error("audio", AVERROR_INVALIDDATA, "Cannot read the Vorbis headers of " + name);
    AVPacket* read = av_packet_alloc();
    if (!read) {
        av_vorbis_parse_free(&parser);
        return Error("audio", AVERROR(ENOMEM), "Out of memory opening " + name);
    }
    std::int64_t frames = 0;
    std::int64_t packets = 0;
    std::int64_t lastPage = -1;
    while (av_read_frame(format, read) >= 0) {
        if (read->stream_index == stream->index && read->size > 0) {
            const int duration = av_vorbis_parse_frame(parser, read->data, read->size);
            if (duration > 0 && packets++ > 0) frames += duration;
            if (read->pos >= 0 && read->pos != lastPage) {
                countedPages.push_back({read->pos, frames});
                lastPage = read->pos;
            }
        }
        av_packet_unref(read);
    }
    av_packet_free(&read);
    av_vorbis_parse_free(&parser);
    if (countedPages.empty() || frames <= 0) return Error("audio", 0, "No decodable audio in file " + name);
    length = std::min(frames, kMaxFrames);
    originSamples = 0;
    countsFromStart = true;
    firstFrameSeen = true;   // the stamps will not be looked at
    if (av_seek_frame(format, stream->index, countedPages.front().byte, AVSEEK_FLAG_BYTE) < 0)
        return Error("audio", AVERROR(EIO), "Cannot read audio file " + name + " again from its start");
    return Error();
}

// Where the container or the encoder's tag states the frames the encoder was given, they end
// the sound: the codec's last frame is padded beyond them.
void AudioFileDecoder::Impl::takeExactLength()
{
    if (length <= 0) return;
    const AVCodecID codecId = stream->codecpar->codec_id;
    // FFmpeg's end trimming of Vorbis follows the shifted timestamps; the length from the last
    // granule position is exact, so the decoder trims nothing and the length ends the sound.
    vorbisWithLength = codecId == AV_CODEC_ID_VORBIS;
    // MPEG-4 and QuickTime state the length of the edited track (AAC's end padding left out).
    const bool mpeg4 = std::strncmp(format->iformat->name, "mov,", 4) == 0;
    endsAtLength = vorbisWithLength || mpeg4;
    // FFmpeg applies no edit list to fragmented MPEG-4 (our own recordings): the encoder's
    // priming comes as packets stamped before 0, and the track ends at its start plus its
    // duration. Position 0 stays where the edit list would put it.
    if (mpeg4 && originSamples < 0 && stream->duration != AV_NOPTS_VALUE) {
        length = std::max<std::int64_t>(0, sampleOf(stream->duration) + originSamples);
        originSamples = 0;
    }
    if (codecId == AV_CODEC_ID_MP3) takeMp3InfoTag();
}

// FFmpeg drops an MP3's encoder delay at its start but counts its length in whole frames,
// end padding included; the LAME tag says how much of the last frames is padding.
void AudioFileDecoder::Impl::takeMp3InfoTag()
{
    AVIOContext* bytes = format->pb;
    if (!bytes || !(bytes->seekable & AVIO_SEEKABLE_NORMAL)) return;
    const std::int64_t resumeAt = avio_tell(bytes);
    const std::optional<Mp3InfoTag> tag = Mp3InfoTag::read(byteSourceOf(bytes));
    avio_seek(bytes, resumeAt, SEEK_SET);
    // Only a tag that tells what the demuxer read from it: the same frames, the same delay.
    if (!tag || tag->sampleRate != int(fileRate) || stream->duration == AV_NOPTS_VALUE ||
        sampleOf(stream->duration) != tag->audioFrames * tag->samplesPerFrame ||
        originSamples != tag->encoderDelay + kMp3DecoderDelay)
        return;
    length = tag->encodedSamples();
    endsAtLength = true;
}

// A length no file of this size can hold fails; a PCM file that states more frames than its
// bytes carry (a cut copy) keeps the frames it has.
Error AudioFileDecoder::Impl::checkLength()
{
    const std::int64_t bytes = format->pb ? avio_size(format->pb) : -1;
    if (bytes <= 0) return Error();
    const int bits = av_get_bits_per_sample(stream->codecpar->codec_id);
    const std::int64_t held = bits > 0 ? bytes * 8 / (std::int64_t(bits) * fileChannels) : length;
    if (length > held) {
        log("Audio file %@ states %lld frames but holds at most %lld; reading those", name, length, held);
        length = held;
    }
    if (length / kMaxFramesPerByte > bytes)
        return Error("audio", AVERROR_INVALIDDATA,
                     "Audio file " + name + " states a length of " + std::to_string(length) +
                         " frames, more than its " + std::to_string(bytes) + " bytes can hold");
    return Error();
}

Result<std::unique_ptr<AudioFileDecoder>> AudioFileDecoder::open(const std::string& path) { return openTrack(path, -1); }

Result<std::unique_ptr<AudioFileDecoder>> AudioFileDecoder::openTrack(const std::string& path, int track)
{
    ffmpeg::prepare();
    auto impl = std::make_unique<Impl>();
    impl->name = path;
    auto opened = Impl::openOn(std::move(impl), path.c_str(), nullptr, track);
    if (!opened) return opened.error();
    return std::unique_ptr<AudioFileDecoder>(new AudioFileDecoder(std::move(opened.value())));
}

Result<std::unique_ptr<AudioFileDecoder>> AudioFileDecoder::open(const ByteSource& source, const std::string& name,
                                                                 const char* container)
{
    return Impl::openSource(source, name, container, -1);
}

Result<std::unique_ptr<AudioFileDecoder>> AudioFileDecoder::openTrack(const ByteSource& source, const std::string& name,
                                                                      int track)
{
    return Impl::openSource(source, name, nullptr, track);
}

auto AudioFileDecoder::Impl::openSource(const ByteSource& source, const std::string& name, const char* container,
                                        int track) -> Result<std::unique_ptr<AudioFileDecoder>>
{
    ffmpeg::prepare();
    if (!source.read) return Error("audio", 0, "No data to read for " + name);
    const AVInputFormat* input = container ? av_find_input_format(container) : nullptr;
    if (container && !input) return Error("audio", 0, std::string("No reader for the container ") + container);
    auto impl = std::make_unique<Impl>();
    impl->name = name;
    impl->source = source;
    constexpr int kBufferSize = 65536;
    auto* buffer = static_cast<std::uint8_t*>(av_malloc(kBufferSize));
    impl->io = buffer ? avio_alloc_context(buffer, kBufferSize, 0, impl.get(), &Impl::readPacket, nullptr, &Impl::seekSource)
                      : nullptr;
    if (!impl->io) av_free(buffer);
    impl->format = avformat_alloc_context();
    if (!impl->io || !impl->format) return Error("audio", 0, "Out of memory opening " + name);
    impl->format->pb = impl->io;
    impl->format->flags |= AVFMT_FLAG_CUSTOM_IO;
    auto opened = Impl::openOn(std::move(impl), nullptr, input, track);
    if (!opened) return opened.error();
    return std::unique_ptr<AudioFileDecoder>(new AudioFileDecoder(std::move(opened.value())));
}

StreamFormat AudioFileDecoder::fileFormat() const noexcept
{
    return {_impl->fileRate, _impl->fileChannels, SampleLayout::interleaved};
}

int AudioFileDecoder::audioTrackCount() const noexcept
{
    int count = 0;
    for (unsigned index = 0; index < _impl->format->nb_streams; ++index)
        count += _impl->format->streams[index]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO;
    return count;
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
    const std::int64_t target = std::clamp<std::int64_t>(fileFrame, 0, kMaxFrames);
    if (!impl.seekFrom(target, kSeekPrerollFrames)) return audioStatus(AudioError::seekFailed);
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

void AudioFileDecoder::setDecodedFramesObserver(DecodedFramesObserver observer, void* context) noexcept
{
    _impl->stagedObserver = observer;
    _impl->stagedObserverContext = observer ? context : nullptr;
}

}  // namespace platform
