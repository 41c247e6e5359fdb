/*
 * Takes a still picture out of a video, or looks for an audio stream, by way of FFmpeg. Both calls
 * start with openFile; for a picture, the best video stream then gets a decoder, decodeFrameAt
 * seeks and decodes up to the wanted time, and libswscale turns the frame into RGBA at its
 * on-screen size. Each FFmpeg object belongs to a unique_ptr with its own closer, so an early
 * error return frees what was made so far. The number in an error tells the kind of failure.
 */
#include "Platform/Media/MovieFile.h"

#include "Platform/Media/FFmpegLibrary.h"
#include "Platform/UI/Image.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace platform {
namespace {

constexpr const char* kDomain = "MovieFile";

// FFmpeg's free functions in this and the next three closers take the address of a pointer to null
// it; that touches only the parameter here, since unique_ptr drops its own copy.
struct FormatCloser {
    void operator()(AVFormatContext* format) const { avformat_close_input(&format); }
};
struct CodecCloser {
    void operator()(AVCodecContext* codec) const { avcodec_free_context(&codec); }
};
struct FrameCloser {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketCloser {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct ScalerCloser {
    void operator()(SwsContext* scaler) const { sws_freeContext(scaler); }
};
using FormatPointer = std::unique_ptr<AVFormatContext, FormatCloser>;
using FramePointer = std::unique_ptr<AVFrame, FrameCloser>;

Result<FormatPointer> openFile(const std::string& path)
{
    ffmpeg::prepare();
    if (const std::optional<std::string> lie = ffmpeg::overlongFragment(path.c_str()))
        return Error(kDomain, 1, path + " " + *lie);
    AVFormatContext* format = nullptr;
    if (const int opened = avformat_open_input(&format, path.c_str(), nullptr, nullptr); opened < 0)
        return Error(kDomain, 1, path + ": cannot open the movie (" + ffmpeg::errorText(opened) + ")");
    // Owned only from here: when avformat_open_input fails, it frees the context itself and leaves
    // the pointer null.
    FormatPointer owned(format);
    // Reads ahead in the file to fill in codec parameters the header may lack, such as the frame
    // size frameAt checks.
    if (const int found = avformat_find_stream_info(format, nullptr); found < 0)
        return Error(kDomain, 2, path + ": cannot read the movie's streams (" + ffmpeg::errorText(found) + ")");
    return owned;
}

// Decodes from a position at or before the target until the frame shown at the target;
// a movie that ends sooner gives its last frame.
Result<FramePointer> decodeFrameAt(AVFormatContext& format, int streamIndex, AVCodecContext& codec, double seconds,
                                   const std::string& path)
{
    AVStream& stream = *format.streams[streamIndex];
    // Timestamps count in the stream's time base: 2.5 s is 2,500,000 in AV_TIME_BASE units and
    // 225,000 in a base of 1/90000.
    const std::int64_t target = av_rescale_q(static_cast<std::int64_t>(std::llround(seconds * AV_TIME_BASE)),
                                             AV_TIME_BASE_Q, stream.time_base);
    // Backward asks for a keyframe at or before the target, since later frames may need it to
    // decode. If that fails, the start of the stream is tried.
    if (av_seek_frame(&format, streamIndex, target, AVSEEK_FLAG_BACKWARD) < 0)
        av_seek_frame(&format, streamIndex, 0, AVSEEK_FLAG_BACKWARD);
    avcodec_flush_buffers(&codec);

    std::unique_ptr<AVPacket, PacketCloser> packet(av_packet_alloc());
    // One frame receives, the other holds the newest picture, so there is still one to return when
    // the stream ends early.
    FramePointer decoded(av_frame_alloc()), kept(av_frame_alloc());
    if (!packet || !decoded || !kept) return Error(kDomain, 3, path + ": out of memory");
    bool haveFrame = false, draining = false;
    while (true) {
        if (!draining) {
            const int read = av_read_frame(&format, packet.get());
            if (read < 0) {
                // A null packet starts draining: the decoder hands out the frames it was holding
                // back for reordering. A read error is treated like the end of the file.
                draining = true;
                avcodec_send_packet(&codec, nullptr);
            } else {
                if (packet->stream_index == streamIndex) avcodec_send_packet(&codec, packet.get());
                av_packet_unref(packet.get());
            }
        }
        int received = 0;
        while ((received = avcodec_receive_frame(&codec, decoded.get())) == 0) {
            // av_frame_move_ref overwrites its destination without freeing it, so the older
            // picture must be released first.
            av_frame_unref(kept.get());
            av_frame_move_ref(kept.get(), decoded.get());
            haveFrame = true;
            const std::int64_t shown = kept->best_effort_timestamp;
            // A frame without a timestamp cannot end the search, but it stays in `kept` as a
            // candidate for the last frame.
            if (shown != AV_NOPTS_VALUE && shown >= target) return kept;
        }
        // Otherwise the decoder wants more input. While draining there is none to give, so any
        // failure ends the loop.
        if (received == AVERROR_EOF || draining) break;
    }
    if (!haveFrame) return Error(kDomain, 4, path + ": no picture could be decoded");
    return kept;
}

}  // namespace

Result<Ref<Image>> MovieFile::frameAt(const std::string& path, double seconds, int maxPixelWidth, int maxPixelHeight)
{
    Result<FormatPointer> format = openFile(path);
    if (!format) return format.error();
    const AVCodec* decoder = nullptr;
    const int streamIndex = av_find_best_stream(format->get(), AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (streamIndex < 0 || !decoder) return Error(kDomain, 5, path + ": the movie has no video stream");
    AVStream& stream = *(*format)->streams[streamIndex];
    const int width = stream.codecpar->width, height = stream.codecpar->height;
    // Checked before the decoder is opened, so an absurd size in the file stops here.
    if (width <= 0 || height <= 0 || width > kLargestFrameSide || height > kLargestFrameSide)
        return Error(kDomain, 6, path + ": the video's frame size is out of range");

    std::unique_ptr<AVCodecContext, CodecCloser> codec(avcodec_alloc_context3(decoder));
    if (!codec || avcodec_parameters_to_context(codec.get(), stream.codecpar) < 0)
        return Error(kDomain, 3, path + ": cannot set up the video decoder");
    // Takes effect only if set before avcodec_open2.
    codec->thread_count = 1;
    if (const int opened = avcodec_open2(codec.get(), decoder, nullptr); opened < 0)
        return Error(kDomain, 7, path + ": cannot open the video decoder (" + ffmpeg::errorText(opened) + ")");

    // With 0.0 as the first argument, both a negative time and NaN become 0.
    Result<FramePointer> frame = decodeFrameAt(**format, streamIndex, *codec, std::max(0.0, seconds), path);
    if (!frame) return frame.error();
    const AVFrame& picture = **frame;
    // The decoder may report another size than the container did, so the limit is applied again to
    // the real frame.
    if (picture.width <= 0 || picture.height <= 0 || picture.width > kLargestFrameSide ||
        picture.height > kLargestFrameSide)
        return Error(kDomain, 6, path + ": the decoded frame size is out of range");

    // Square pixels on screen: widen or narrow by the sample aspect, then fit inside the bounds.
    const AVRational aspect = av_guess_sample_aspect_ratio(format->get(), &stream, frame->get());
    const double pixelAspect = aspect.num > 0 && aspect.den > 0 ? av_q2d(aspect) : 1.0;
    const double displayWidth = picture.width * pixelAspect, displayHeight = picture.height;
    // Starting at 1 rules out enlarging, and a bound of 0 or less is no bound. A 720×576 frame
    // with pixel aspect 16:15 is 768×576 on screen; within 320×320 the factor is 320/768, giving
    // 320×240.
    double factor = 1.0;
    if (maxPixelWidth > 0) factor = std::min(factor, maxPixelWidth / displayWidth);
    if (maxPixelHeight > 0) factor = std::min(factor, maxPixelHeight / displayHeight);
    // A very thin picture could round to 0, and a wide pixel aspect could push the width past the
    // limit.
    const int outWidth = std::clamp(static_cast<int>(std::lround(displayWidth * factor)), 1, kLargestFrameSide);
    const int outHeight = std::clamp(static_cast<int>(std::lround(displayHeight * factor)), 1, kLargestFrameSide);

    std::unique_ptr<SwsContext, ScalerCloser> scaler(
        sws_getContext(picture.width, picture.height, static_cast<AVPixelFormat>(picture.format), outWidth, outHeight,
                       AV_PIX_FMT_RGBA, SWS_BICUBIC, nullptr, nullptr, nullptr));
    if (!scaler) return Error(kDomain, 8, path + ": cannot convert the video's pixel format");
    const int bytesPerRow = outWidth * 4;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(bytesPerRow) * static_cast<std::size_t>(outHeight));
    // RGBA is packed into one plane; the other entries stay empty because libswscale expects
    // arrays of four.
    std::uint8_t* planes[4] = {pixels.data(), nullptr, nullptr, nullptr};
    int strides[4] = {bytesPerRow, 0, 0, 0};
    if (sws_scale(scaler.get(), picture.data, picture.linesize, 0, picture.height, planes, strides) != outHeight)
        return Error(kDomain, 8, path + ": cannot convert the video's pixel format");
    return Image::fromRGBA(pixels.data(), outWidth, outHeight, bytesPerRow);
}

Result<bool> MovieFile::hasAudioStream(const std::string& path)
{
    Result<FormatPointer> format = openFile(path);
    if (!format) return format.error();
    for (unsigned i = 0; i < (*format)->nb_streams; ++i)
        if ((*format)->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) return true;
    return false;
}

}  // namespace platform
