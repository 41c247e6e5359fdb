#include "Platform/Media/FFmpegLibrary.h"

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/macros.h>
#include <libavutil/mem.h>
}

#include <cstdint>
#include <mutex>

namespace platform::ffmpeg {

namespace {

// The largest sample count a run of an MPEG-4 fragment (moof > traf > trun) may state within
// `from`..`to` of a file of `bytes` bytes, found first above the bytes (0: none such, or no
// MPEG-4 boxes there); every sample takes a byte of the file at least.
std::int64_t overlongFragmentRun(AVIOContext* io, std::int64_t from, std::int64_t to, std::int64_t bytes, int depth)
{
    for (std::int64_t at = from; at + 8 <= to;) {
        if (avio_seek(io, at, SEEK_SET) < 0) return 0;
        std::int64_t size = avio_rb32(io);
        const unsigned type = avio_rl32(io);
        std::int64_t header = 8;
        if (size == 1) {
            size = std::int64_t(avio_rb64(io) & INT64_MAX);
            header = 16;
        } else if (size == 0) {
            size = to - at;
        }
        if (io->eof_reached || size < header || size > to - at) return 0;   // not boxes: FFmpeg judges
        if ((depth == 0 && type == MKTAG('m', 'o', 'o', 'f')) || (depth == 1 && type == MKTAG('t', 'r', 'a', 'f'))) {
            if (const std::int64_t found = overlongFragmentRun(io, at + header, at + size, bytes, depth + 1)) return found;
        } else if (depth == 2 && type == MKTAG('t', 'r', 'u', 'n') && size >= header + 8) {
            avio_rb32(io);   // version and flags
            const std::int64_t samples = avio_rb32(io);
            if (samples > bytes) return samples;
        }
        at += size;
    }
    return 0;
}

}  // namespace

std::string errorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

void prepare()
{
    static std::once_flag once;
    std::call_once(once, [] {
        av_log_set_level(AV_LOG_FATAL);
        av_max_alloc(kMaxAllocationBytes);
    });
}

std::optional<std::string> overlongFragment(const char* url, AVIOContext* io)
{
    AVIOContext* own = nullptr;
    if (!io && avio_open(&own, url, AVIO_FLAG_READ) < 0) return std::nullopt;
    AVIOContext* const reader = io ? io : own;
    const std::int64_t bytes = avio_size(reader);
    const std::int64_t samples = bytes > 0 ? overlongFragmentRun(reader, 0, bytes, bytes, 0) : 0;
    if (own) avio_closep(&own);
    else avio_seek(io, 0, SEEK_SET);
    if (!samples) return std::nullopt;
    return "states a fragment of " + std::to_string(samples) + " samples, more than its bytes can hold";
}

}  // namespace platform::ffmpeg
