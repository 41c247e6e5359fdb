/*
 * Finds a media file's audio stream with libavformat, either to classify its codec or to put its
 * packets into another container without decoding them. Both operations open the input through one
 * helper, which prepares FFmpeg and refuses an overlong fragment before the demuxer sees the file.
 * The copy writes header, packets and trailer to a partial file, closes it and renames it onto the
 * target. Owning pointers release the FFmpeg contexts on every return.
 */
#include "Platform/Media/AudioStreamCopy.h"

#include "Platform/Foundation/FileManager.h"
#include "Platform/Media/FFmpegLibrary.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <cstdio>
#include <memory>

namespace platform {

namespace {

struct InputCloser {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
using Input = std::unique_ptr<AVFormatContext, InputCloser>;

struct OutputCloser {
    void operator()(AVFormatContext* context) const
    {
        // Formats flagged AVFMT_NOFILE have no byte stream opened by the caller. For the others it
        // must be closed before the context that points to it is freed; a null one, when the
        // output is dropped before the file was opened, is accepted.
        if (!(context->oformat->flags & AVFMT_NOFILE)) avio_closep(&context->pb);
        avformat_free_context(context);
    }
};
using Output = std::unique_ptr<AVFormatContext, OutputCloser>;

struct PacketFree {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};

Error ffmpegError(const std::string& what, int code)
{
    return Error("AudioStreamCopy", code, what + ": " + ffmpeg::errorText(code));
}

Result<Input> openInput(const std::string& path)
{
    ffmpeg::prepare();
    // Must come before avformat_open_input, which would already build the index that this check
    // guards against.
    if (const std::optional<std::string> lie = ffmpeg::overlongFragment(path.c_str()))
        return Error("AudioStreamCopy", AVERROR_INVALIDDATA, path + " " + *lie);
    AVFormatContext* raw = nullptr;
    if (const int opened = avformat_open_input(&raw, path.c_str(), nullptr, nullptr); opened < 0)
        return ffmpegError("cannot open " + path, opened);
    // Ownership starts only after a successful open, because FFmpeg frees the context itself when
    // opening fails.
    Input input(raw);
    if (const int found = avformat_find_stream_info(input.get(), nullptr); found < 0)
        return ffmpegError("cannot read the streams of " + path, found);
    return input;
}

}  // namespace

Result<AudioStreamCopy::SoundCoding> AudioStreamCopy::soundCoding(const std::string& path)
{
    Result<Input> input = openInput(path);
    if (!input) return input.error();
    // With no stream asked for, FFmpeg picks one by its own ranking. copySound makes the same
    // call, so the coding reported here is that of the stream it copies.
    const int index = av_find_best_stream(input.value().get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (index < 0) return SoundCoding::none;
    switch (input.value()->streams[index]->codecpar->codec_id) {
    case AV_CODEC_ID_AAC: return SoundCoding::aac;
    case AV_CODEC_ID_ALAC: return SoundCoding::alac;
    case AV_CODEC_ID_PCM_S16BE:
    case AV_CODEC_ID_PCM_S24BE:
    case AV_CODEC_ID_PCM_S32BE:
    case AV_CODEC_ID_PCM_F32BE:
    case AV_CODEC_ID_PCM_F64BE: return SoundCoding::pcmBigEndian;
    // Eight-bit samples have no byte order; they are counted with the little-endian group.
    case AV_CODEC_ID_PCM_U8:
    case AV_CODEC_ID_PCM_S16LE:
    case AV_CODEC_ID_PCM_S24LE:
    case AV_CODEC_ID_PCM_S32LE:
    case AV_CODEC_ID_PCM_F32LE:
    case AV_CODEC_ID_PCM_F64LE: return SoundCoding::pcmLittleEndian;
    case AV_CODEC_ID_PCM_ALAW:
    case AV_CODEC_ID_PCM_MULAW: return SoundCoding::companded;
    default: return SoundCoding::other;
    }
}

VoidResult AudioStreamCopy::copySound(const std::string& source, const std::string& target, std::string_view container)
{
    Result<Input> opened = openInput(source);
    if (!opened) return opened.error();
    AVFormatContext* input = opened.value().get();
    const int index = av_find_best_stream(input, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (index < 0) return Error("AudioStreamCopy", 2, source + " holds no sound");
    // The same folder as the target, so the final rename stays within one file system.
    const std::string partial = target + ".partial";
    AVFormatContext* raw = nullptr;
    const std::string format(container);
    // The container is named explicitly, since the ".partial" ending tells FFmpeg nothing about
    // the format.
    if (const int made = avformat_alloc_output_context2(&raw, nullptr, format.c_str(), partial.c_str()); made < 0 || !raw)
        return ffmpegError("no container \"" + format + "\"", made < 0 ? made : AVERROR_MUXER_NOT_FOUND);
    Output output(raw);
    AVStream* in = input->streams[index];
    AVStream* out = avformat_new_stream(raw, nullptr);
    if (!out) return Error("AudioStreamCopy", 3, "cannot add a stream");
    if (const int copied = avcodec_parameters_copy(out->codecpar, in->codecpar); copied < 0)
        return ffmpegError("cannot copy the stream's parameters", copied);
    // A tag from the source container may be unknown to the new one; 0 lets the muxer choose its
    // own.
    out->codecpar->codec_tag = 0;
    // Only a suggestion: writing the header may replace it, which is why the loop rescales to the
    // output's value.
    out->time_base = in->time_base;
    const auto fail = [&](const std::string& what, int code) -> VoidResult {
        // Closes the file before removing it. This also frees the context behind raw and out, so
        // callers return at once.
        output.reset();
        (void)FileManager::remove(partial);
        return ffmpegError(what, code);
    };
    if (const int file = avio_open(&raw->pb, partial.c_str(), AVIO_FLAG_WRITE); file < 0) return fail("cannot write " + partial, file);
    if (const int header = avformat_write_header(raw, nullptr); header < 0)
        return fail("the container takes no " + std::string(avcodec_get_name(in->codecpar->codec_id)), header);
    std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
    int read = 0;
    while ((read = av_read_frame(input, packet.get())) >= 0) {
        if (packet->stream_index == index) {
            // A time stamp of 44100 in units of 1/44100 s becomes 1000 in units of 1/1000 s.
            av_packet_rescale_ts(packet.get(), in->time_base, out->time_base);
            // The output has a single stream, at index 0 whatever the source's index was; the byte
            // position in the source no longer applies, and -1 means unknown.
            packet->stream_index = 0;
            packet->pos = -1;
            if (const int written = av_interleaved_write_frame(raw, packet.get()); written < 0) {
                av_packet_unref(packet.get());
                return fail("cannot write " + partial, written);
            }
        }
        // Releases packets of the streams that are skipped; a written packet was already emptied
        // by the muxer, so this does nothing to it.
        av_packet_unref(packet.get());
    }
    // The loop ends on any negative result, and only AVERROR_EOF means that the source was read to
    // its end.
    if (read != AVERROR_EOF) return fail("cannot read " + source, read);
    if (const int trailer = av_write_trailer(raw); trailer < 0) return fail("cannot finish " + partial, trailer);
    // Closing writes out what is still buffered, so it has to precede the rename.
    output.reset();
    if (std::rename(partial.c_str(), target.c_str()) != 0) {
        (void)FileManager::remove(partial);
        return Error("AudioStreamCopy", 4, "cannot move the copy to " + target);
    }
    return {};
}

}  // namespace platform
