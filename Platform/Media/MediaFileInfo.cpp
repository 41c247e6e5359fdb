/*
 * Opens a media file with libavformat and turns what the container holds into plain values or
 * picture bytes. Both entry points go through `openFile`, which hands back an owning pointer, so
 * the file is closed when they return, whether they succeed or fail. `read` also probes the
 * streams and then gathers tags, length and rates; `readArtwork` needs only what opening the file
 * yields.
 */
#include "Platform/Media/MediaFileInfo.h"

#include "Platform/Foundation/Utf8Text.h"
#include "Platform/Media/FFmpegLibrary.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

#include <memory>

namespace platform {
namespace {

constexpr const char* kDomain = "MediaFileInfo";

struct FormatCloser {
    // `avformat_close_input` also closes the input that the open made. It nulls the pointer it is
    // given, here just the parameter's copy.
    void operator()(AVFormatContext* format) const { avformat_close_input(&format); }
};
using FormatPointer = std::unique_ptr<AVFormatContext, FormatCloser>;

Result<FormatPointer> openFile(const std::string& path, bool readStreams)
{
    ffmpeg::prepare();
    // Checked before `avformat_open_input`, so a file reported here is refused before FFmpeg
    // parses it.
    if (const std::optional<std::string> lie = ffmpeg::overlongFragment(path.c_str()))
        return Error(kDomain, 1, path + " " + *lie);
    AVFormatContext* format = nullptr;
    if (const int opened = avformat_open_input(&format, path.c_str(), nullptr, nullptr); opened < 0)
        return Error(kDomain, 1, path + ": cannot open the file (" + ffmpeg::errorText(opened) + ")");
    // Owned before the streams are probed, so the error return below closes the file too.
    FormatPointer owned(format);
    if (readStreams) {
        if (const int found = avformat_find_stream_info(format, nullptr); found < 0)
            return Error(kDomain, 2, path + ": cannot read the file's streams (" + ffmpeg::errorText(found) + ")");
    }
    return owned;
}

/// The first of `keys` that the container, else the first sound stream, names.
std::optional<std::string> tag(const AVFormatContext& format, const AVStream* sound, std::initializer_list<const char*> keys)
{
    // The container comes first with all its keys: its "album_artist" wins over an "artist" on the
    // sound stream. Ogg files, for one, carry their tags on the stream.
    const AVDictionary* const dictionaries[] = {format.metadata, sound ? sound->metadata : nullptr};
    for (const AVDictionary* dictionary : dictionaries) {
        if (!dictionary) continue;
        for (const char* key : keys) {
            const AVDictionaryEntry* entry = av_dict_get(dictionary, key, nullptr, 0);
            // An empty value counts as missing, so the next key or dictionary gets its turn.
            if (!entry || !entry->value || !*entry->value) continue;
            std::string text = repairedUtf8(entry->value);
            if (text.size() > MediaFileInfo::kLongestTag) {
                text.resize(MediaFileInfo::kLongestTag);
                text = repairedUtf8(text);  // a character cut in half becomes one replacement
            }
            return text;
        }
    }
    return std::nullopt;
}

}  // namespace

Result<MediaFileInfo> MediaFileInfo::read(const std::string& path)
{
    Result<FormatPointer> opened = openFile(path, true);
    if (!opened) return opened.error();
    const AVFormatContext& format = **opened;
    // A negative index means no sound stream. With several, FFmpeg ranks them, so the choice need
    // not be the lowest index.
    const int soundIndex = av_find_best_stream(const_cast<AVFormatContext*>(&format), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    const AVStream* sound = soundIndex >= 0 ? format.streams[soundIndex] : nullptr;
    MediaFileInfo info;
    info.title = tag(format, sound, {"title"});
    info.artist = tag(format, sound, {"artist", "album_artist"});
    info.album = tag(format, sound, {"album"});
    info.genre = tag(format, sound, {"genre"});
    info.comment = tag(format, sound, {"comment", "description"});
    // FFmpeg counts the duration in units of 1/`AV_TIME_BASE` second: 215,500,000 becomes 215.5.
    // An unknown duration leaves the field at 0.
    if (format.duration > 0 && format.duration != AV_NOPTS_VALUE)
        info.durationSeconds = static_cast<double>(format.duration) / AV_TIME_BASE;
    for (unsigned i = 0; i < format.nb_streams; ++i) {
        const AVStream& stream = *format.streams[i];
        if (stream.codecpar->codec_type == AVMEDIA_TYPE_AUDIO) ++info.audioTrackCount;
        // FFmpeg presents cover art as a video stream; without this test a song with a cover would
        // count as having a movie track.
        if (stream.codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(stream.disposition & AV_DISPOSITION_ATTACHED_PIC))
            ++info.videoTrackCount;
    }
    if (sound) {
        if (sound->codecpar->sample_rate > 0) info.sampleRate = static_cast<double>(sound->codecpar->sample_rate);
        if (sound->codecpar->bit_rate > 0) info.bitsPerSecond = static_cast<double>(sound->codecpar->bit_rate);
    }
    return info;
}

Result<Data> MediaFileInfo::readArtwork(const std::string& path)
{
    Result<FormatPointer> opened = openFile(path, false);
    if (!opened) return opened.error();
    const AVFormatContext& format = **opened;
    for (unsigned i = 0; i < format.nb_streams; ++i) {
        const AVStream& stream = *format.streams[i];
        if (!(stream.disposition & AV_DISPOSITION_ATTACHED_PIC)) continue;
        const AVPacket& picture = stream.attached_pic;
        // The sign is tested before the cast, which would turn a negative size into a huge one. A
        // picture passed over here does not end the search.
        if (!picture.data || picture.size <= 0 || static_cast<std::size_t>(picture.size) > kLargestArtwork) continue;
        // These bytes belong to the format context, which is closed on return.
        return Data(picture.data, static_cast<std::size_t>(picture.size));
    }
    return Error(kDomain, 3, path + ": no embedded picture");
}

}  // namespace platform
