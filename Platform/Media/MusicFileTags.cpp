/*
 * Turns one media file into a MusicFileTags value or an error. read() goes by the path's
 * extension: those in TagLib's own list are read with TagLib, the others with FFmpeg, which fills
 * fewer fields. On the TagLib side texts pass through property() and kept(), which add to the
 * warnings of the value being built, and numbers through leadingNumber(); the artwork is measured
 * but not stored. The debug listener has to be in place before TagLib opens a file, so read() sets
 * it first.
 */
#include "Platform/Media/MusicFileTags.h"

#include "Platform/Foundation/Utf8Text.h"
#include "Platform/Media/MediaFileInfo.h"

#include <taglib/attachedpictureframe.h>
#include <taglib/audioproperties.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/flacpicture.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4coverart.h>
#include <taglib/mp4file.h>
#include <taglib/mp4tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tdebuglistener.h>
#include <taglib/tfile.h>
#include <taglib/tpropertymap.h>
#include <taglib/xiphcomment.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>

namespace platform {
namespace {

// Codes in this domain: 1 when TagLib cannot open the file, 2 when it is invalid or has no sound
// properties, 3 when no length (and, with TagLib, no sample rate either) is found.
constexpr const char* kTagErrorDomain = "MusicFileTags";

// Entries must be lower case and without a dot, since listed() lowers only the extension it is
// given. These lists say what counts as media, not which reader opens it; knownToTagLib() decides
// that.
constexpr std::array kAudioExtensions{"mp3", "m4a", "aac", "flac", "ogg", "oga", "opus", "wav", "aif", "aiff", "aifc", "caf", "wma", "ape", "wv", "mpc"};
constexpr std::array kVideoExtensions{"mp4", "m4v", "mov", "mkv", "webm"};

/// TagLib writes its complaints to stderr unless told otherwise; the indexer logs its own line.
class SilentListener final : public TagLib::DebugListener {
public:
    void printMessage(const TagLib::String&) override {}
};

// The statics the readers use are never destroyed: a scan may still read while the process
// exits.
void silenceTagLib()
{
    static SilentListener* const listener = new SilentListener;
    // The initialiser of a static runs once even when several threads arrive together, and the
    // others wait for it, so none goes on to TagLib before the listener is set.
    static const bool installed = (TagLib::setDebugListener(listener), true);
    (void)installed;
}

std::string lowered(std::string_view text)
{
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return result;
}

template <std::size_t N>
bool listed(const std::array<const char*, N>& list, std::string_view extension)
{
    const std::string wanted = lowered(extension);
    return std::any_of(list.begin(), list.end(), [&](const char* entry) { return wanted == entry; });
}

/// The text, repaired and capped; a note in `warnings` when it was cut.
std::optional<std::string> kept(std::string text, const char* name, std::vector<std::string>& warnings)
{
    if (text.empty()) return std::nullopt;
    text = repairedUtf8(text);
    if (text.size() > MusicFileTags::kLongestTag) {
        text.resize(MusicFileTags::kLongestTag);
        text = repairedUtf8(text);  // a character cut in half becomes one replacement
        warnings.push_back(std::string("the ") + name + " tag was cut to " + std::to_string(MusicFileTags::kLongestTag) + " bytes");
    }
    return text;
}

// The first key that has values wins, and only its first value is used: with GROUPING and
// CONTENTGROUP the second is looked at only when the first is missing or has an empty list.
std::optional<std::string> property(const TagLib::PropertyMap& properties, std::initializer_list<const char*> keys,
                                    const char* name, std::vector<std::string>& warnings)
{
    for (const char* key : keys) {
        const auto found = properties.find(key);
        if (found == properties.end() || found->second.isEmpty()) continue;
        return kept(found->second.front().to8Bit(true), name, warnings);
    }
    return std::nullopt;
}

/// The leading number of "3" or "3/12"; 0 for none.
std::int64_t leadingNumber(const TagLib::PropertyMap& properties, const char* key)
{
    const auto found = properties.find(key);
    if (found == properties.end() || found->second.isEmpty()) return 0;
    const std::string text = found->second.front().to8Bit(true);
    std::int64_t number = 0;
    const auto parsed = std::from_chars(text.data(), text.data() + text.size(), number);
    // from_chars stops at the first character that is not a digit, so "3/12" gives 3 and
    // "2004-05-17" gives 2004. It skips no leading space or plus sign. Text that does not start
    // with a number, a number too large for 64 bits and one outside 1 to 99999 all give 0.
    return parsed.ec == std::errc() && number > 0 && number < 100000 ? number : 0;
}

std::size_t largestPicture(TagLib::List<TagLib::FLAC::Picture*> pictures)
{
    std::size_t largest = 0;
    for (const TagLib::FLAC::Picture* picture : pictures) largest = std::max<std::size_t>(largest, picture->data().size());
    return largest;
}

std::size_t largestPicture(TagLib::ID3v2::Tag* tag)
{
    std::size_t largest = 0;
    if (!tag) return largest;
    for (const TagLib::ID3v2::Frame* frame : tag->frameListMap()["APIC"])
        if (const auto* picture = dynamic_cast<const TagLib::ID3v2::AttachedPictureFrame*>(frame))
            largest = std::max<std::size_t>(largest, picture->picture().size());
    return largest;
}

/// The size of the largest picture in the file's tags, in the formats whose tags hold them.
std::size_t largestPicture(TagLib::File& file)
{
    if (auto* mpeg = dynamic_cast<TagLib::MPEG::File*>(&file)) return mpeg->hasID3v2Tag() ? largestPicture(mpeg->ID3v2Tag()) : 0;
    if (auto* flac = dynamic_cast<TagLib::FLAC::File*>(&file)) return largestPicture(flac->pictureList());
    // Ogg formats differ in their file class but share this tag class, so the tag is tested
    // instead of the file.
    if (auto* xiph = dynamic_cast<TagLib::Ogg::XiphComment*>(file.tag())) return largestPicture(xiph->pictureList());
    if (auto* mp4 = dynamic_cast<TagLib::MP4::File*>(&file); mp4 && mp4->tag() && mp4->tag()->contains("covr")) {
        std::size_t largest = 0;
        for (const TagLib::MP4::CoverArt& cover : mp4->tag()->item("covr").toCoverArtList())
            largest = std::max<std::size_t>(largest, cover.data().size());
        return largest;
    }
    return 0;
}

bool knownToTagLib(const std::string& path)
{
    const std::size_t slash = path.rfind('/'), dot = path.rfind('.');
    // A dot before the last slash belongs to a folder: "/a.b/song" has its dot at 2 and its slash
    // at 4, so it has no extension and goes to FFmpeg.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
    static const TagLib::StringList& extensions = *new TagLib::StringList(TagLib::FileRef::defaultFileExtensions());
    return extensions.contains(TagLib::String(lowered(path.substr(dot + 1)), TagLib::String::UTF8));
}

Result<MusicFileTags> readWithFFmpeg(const std::string& path)
{
    Result<MediaFileInfo> info = MediaFileInfo::read(path);
    if (!info) return info.error();
    // Written as a negation so that a NaN length is refused as well as 0 or less.
    if (!(info->durationSeconds > 0.0)) return Error(kTagErrorDomain, 3, path + ": holds no sound or picture");
    MusicFileTags tags;
    // Album artist, composer, grouping, year, track and disc number are not set here and keep
    // their defaults.
    tags.title = info->title;
    tags.artist = info->artist;
    tags.albumTitle = info->album;
    tags.genre = info->genre;
    tags.comments = info->comment;
    tags.durationSeconds = info->durationSeconds;
    if (info->sampleRate) tags.sampleRate = static_cast<std::int64_t>(*info->sampleRate);
    // Bits become the kilobits the struct keeps, with the fraction dropped: 127999 bits per second
    // gives 127.
    if (info->bitsPerSecond) tags.bitRate = static_cast<std::int64_t>(*info->bitsPerSecond / 1000.0);
    return tags;
}

}  // namespace

bool MusicFileTags::isMediaExtension(std::string_view extension)
{
    return listed(kAudioExtensions, extension) || listed(kVideoExtensions, extension);
}

bool MusicFileTags::isVideoExtension(std::string_view extension) { return listed(kVideoExtensions, extension); }

Result<MusicFileTags> MusicFileTags::read(const std::string& path)
{
    silenceTagLib();
    if (!knownToTagLib(path)) return readWithFFmpeg(path);  // containers TagLib does not read
    // The second argument asks for the sound properties, without which audioProperties() would be
    // null and every file refused below. Fast reads less of the file and may estimate the length.
    const TagLib::FileRef file(path.c_str(), true, TagLib::AudioProperties::Fast);
    if (file.isNull()) return Error(kTagErrorDomain, 1, path + ": not a media file that can be read");
    const TagLib::AudioProperties* sound = file.audioProperties();
    if (!file.file()->isValid() || !sound) return Error(kTagErrorDomain, 2, path + ": not a media file that can be read");
    // Refused only when both are missing: a file that gives 44100 Hz but no length is kept with a
    // duration of 0.
    if (sound->lengthInMilliseconds() <= 0 && sound->sampleRate() <= 0)
        return Error(kTagErrorDomain, 3, path + ": holds no sound");

    MusicFileTags tags;
    const TagLib::PropertyMap properties = file.file()->properties();
    tags.title = property(properties, {"TITLE"}, "title", tags.warnings);
    tags.artist = property(properties, {"ARTIST"}, "artist", tags.warnings);
    tags.albumTitle = property(properties, {"ALBUM"}, "album", tags.warnings);
    tags.albumArtist = property(properties, {"ALBUMARTIST"}, "album artist", tags.warnings);
    tags.genre = property(properties, {"GENRE"}, "genre", tags.warnings);
    tags.composer = property(properties, {"COMPOSER"}, "composer", tags.warnings);
    tags.grouping = property(properties, {"GROUPING", "CONTENTGROUP"}, "grouping", tags.warnings);
    tags.comments = property(properties, {"COMMENT"}, "comment", tags.warnings);
    tags.year = leadingNumber(properties, "DATE");
    tags.trackNumber = leadingNumber(properties, "TRACKNUMBER");
    tags.discNumber = leadingNumber(properties, "DISCNUMBER");
    // A negative length becomes 0, which stands for unknown; 215500 milliseconds become 215.5
    // seconds.
    tags.durationSeconds = std::max(0, sound->lengthInMilliseconds()) / 1000.0;
    tags.bitRate = std::max(0, sound->bitrate());
    tags.sampleRate = std::max(0, sound->sampleRate());
    // Artwork is never kept in the index; a picture past the cap is not shown either.
    if (const std::size_t picture = largestPicture(*file.file()); picture > MediaFileInfo::kLargestArtwork)
        tags.warnings.push_back("the artwork of " + std::to_string(picture) + " bytes is over 16 MiB and is ignored");
    return tags;
}

}  // namespace platform
