/*
 * Answers questions about a track from one attributes dictionary, converting on each call and
 * caching nothing in the track. Setters of observable properties put a ChangeNotice around
 * setAttribute, which itself tells nobody. Derived answers start from overridable getters, so a
 * subclass that changes the name, artist, duration or URL also changes the title IDs, their hashes
 * and the fallbacks built on them. Key-value access to unregistered names ends in the same
 * dictionary. Equality and hash both look at the wrapped media object before the attributes, so
 * the two must change together.
 */
#include "Classes/core/QBTrack.h"

#include "Classes/core/QBAppUtilities.h"
#include "Classes/core/QBImageUtilities.h"

#include "Platform/Foundation/Assert.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/MessageDigest.h"
#include "Platform/Foundation/PathUtilities.h"
#include "Platform/UI/Image.h"

#include <bit>
#include <cmath>
#include <functional>
#include <locale.h>
#include <vector>
#include <wctype.h>

namespace {

// One code point of UTF-8 text; an invalid byte stands for itself, so nothing is lost.
struct CodePoint {
    // The code point when valid is set, otherwise the raw byte; test valid before treating it as a
    // character.
    char32_t value;
    std::size_t length;
    bool valid;
};

// Needs i below text.size(), because the lead byte is read before any length test. For example, C3
// 84 has length 2: 0xC3 & 0x1F is 3, and (3 << 6) | 4 is 0xC4, 'Ä'.
CodePoint decodeAt(std::string_view text, std::size_t i) noexcept
{
    const auto byte = static_cast<unsigned char>(text[i]);
    // A length of 0 marks a byte that cannot start a sequence, such as a stray continuation byte.
    std::size_t length = byte < 0x80 ? 1 : (byte >> 5) == 0x6 ? 2 : (byte >> 4) == 0xE ? 3 : (byte >> 3) == 0x1E ? 4 : 0;
    // A sequence cut off by the end of the text counts as one invalid byte, which also keeps the
    // loop below inside the text.
    if (length == 0 || i + length > text.size()) return {byte, 1, false};
    char32_t value = length == 1 ? byte : (byte & (0x7F >> length));
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        // Only the lead byte is given up, so decoding resumes at the very next byte and a good
        // character after a broken one is still found.
        if ((next & 0xC0) != 0x80) return {byte, 1, false};
        value = (value << 6) | (next & 0x3F);
    }
    return {value, length, true};
}

// For example, 0xE4 ('ä') takes the two-byte branch: 0xC0 | 3 and 0x80 | 0x24 give C3 A4.
void appendUTF8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// White space and line breaks, including the Unicode spaces that titles pasted from the web carry.
bool isWhiteSpaceOrNewline(char32_t c) noexcept
{
    // The zero width space U+200B lies just outside the 0x2000 to 0x200A range, so it is kept and
    // makes a title differ.
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Lower case by Unicode's simple case mapping, so that "ÄRZTE" and "ärzte" name the same stored
// analysis; the C.UTF-8 locale carries the mapping whatever the user's locale is.
char32_t lowerCase(char32_t c) noexcept
{
    // Made once and kept for the life of the program. If the locale cannot be made, letters beyond
    // ASCII stay as they are, while A to Z are still lowered.
    static const locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c;
    return unicode ? static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), unicode)) : c;
}

// Decodes everything first, because trimming from the back needs to know where the last characters
// begin. Text of white space alone gives an empty string.
std::string trimmedLowerCase(std::string_view text)
{
    std::vector<CodePoint> points;
    for (std::size_t i = 0; i < text.size();) {
        points.push_back(decodeAt(text, i));
        i += points.back().length;
    }
    std::size_t first = 0, last = points.size();
    // A lone invalid byte 0x85 or 0xA0 has the same number as a Unicode space, so without the
    // valid test it would be trimmed away.
    const auto blank = [](const CodePoint& p) { return p.valid && isWhiteSpaceOrNewline(p.value); };
    while (first < last && blank(points[first])) ++first;
    while (last > first && blank(points[last - 1])) --last;
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = first; i < last; ++i) {
        // Invalid bytes must bypass appendUTF8: a lone 0xE9 would come out as the two bytes C3 A9.
        if (points[i].valid) appendUTF8(result, lowerCase(points[i].value));
        else result += static_cast<char>(points[i].value);
    }
    return result;
}

// Whole seconds of a duration, saturated so that an absurd duration cannot overflow.
std::int32_t wholeSeconds(float duration, bool rounded) noexcept
{
    // A duration of 215.5 gives 216 rounded and 215 truncated, which is where a track's two title
    // IDs part.
    const double seconds = rounded ? std::round(static_cast<double>(duration)) : std::trunc(static_cast<double>(duration));
    // Not-a-number is unequal to itself. It has to be caught here, since it would pass both range
    // tests below and converting it to an integer is undefined.
    if (!(seconds == seconds)) return 0;
    if (seconds >= 2147483647.0) return 2147483647;
    if (seconds <= -2147483648.0) return -2147483647 - 1;
    return static_cast<std::int32_t>(seconds);
}

}  // namespace

const platform::ClassInfo& QBTrack::staticClassInfo()
{
    // Built on the first call and shared afterwards. These are property names, so "name" here and
    // the attribute key "Name" are different keys; valueForKey deals with the latter.
    static const auto info =
        platform::ClassInfo::describe<QBTrack>("QBTrack", platform::Object::staticClassInfo())
            .readOnly("name", &QBTrack::name)
            .readOnly("artist", &QBTrack::artist)
            .readOnly("album", &QBTrack::album)
            .readOnly("duration", &QBTrack::duration)
            .readOnly("titleID", &QBTrack::titleID)
            .readOnly("alternateTitleID", &QBTrack::alternateTitleID)
            .readOnly("titleIDHash", &QBTrack::titleIDHash)
            .readOnly("alternateTitleIDHash", &QBTrack::alternateTitleIDHash)
            .property("URL", platform::ValueKind::url,
                      [](platform::Object& track) { return platform::Value(static_cast<QBTrack&>(track).URL()); })
            .property(kVideoURL, &QBTrack::videoURL, &QBTrack::setVideoURL)
            .readOnly("assetURL", &QBTrack::assetURL)
            .property(kAssetExportError, &QBTrack::assetExportError, &QBTrack::setAssetExportError)
            .property(kShowLoadingError, &QBTrack::showLoadingError, &QBTrack::setShowLoadingError)
            .readOnly("isAvailable", &QBTrack::isAvailable)
            .readOnly("mediaType", &QBTrack::mediaType)
            .property(kMediaTypeRequested, &QBTrack::mediaTypeRequested, &QBTrack::setMediaTypeRequested)
            .readOnly("mediaTypeToLoad", &QBTrack::mediaTypeToLoad)
            .readOnly("isSpotifyTrack", &QBTrack::isSpotifyTrack);
    return info;
}

QB_REGISTER_CLASS(QBTrack);

platform::Value QBTrack::attribute(const std::string& key) const
{
    // A lookup must not add the key: an empty entry would make two otherwise equal tracks compare
    // unequal in isEqual.
    const auto found = m_attributes.find(key);
    return found == m_attributes.end() ? platform::Value() : found->second;
}

void QBTrack::setAttribute(const std::string& key, const platform::Value& value)
{
    if (value.isNone()) m_attributes.erase(key);
    else m_attributes[key] = value;
}

platform::Value QBTrack::persistentID() const
{
    return attribute(kPersistentIDKey);
}

std::string QBTrack::titleIDWithRoundedDuration(bool rounded) const
{
    std::string title = name();
    const std::string performer = artist();
    // The file name stands in only when both are empty; a track with just an artist keeps an empty
    // title. A file "My Song.mp3" then counts as "My Song".
    if (title.empty() && performer.empty())
        title = platform::paths::deletingExtension(URL().lastPathComponent());
    // " Foo " by "Bar" at 215.5 seconds gives "foo", "bar" and "216" with tabs between. The hashes
    // are taken from this exact text, so a change of format changes every one of them.
    return platform::format("%@\t%@\t%d", trimmedLowerCase(title), trimmedLowerCase(performer),
                            wholeSeconds(duration(), rounded));
}

std::string QBTrack::titleIDHashWithID(std::string_view titleID)
{
    return platform::MessageDigest::md5Hex(titleID);
}

platform::Ref<platform::Object> QBTrack::mediaObject() const
{
    return attribute(kMediaObjectKey).objectRef();
}

bool QBTrack::isMediaObjectEqualTo(const platform::Object* other) const
{
    const auto own = mediaObject();
    // When either side is null, they are equal only if both are.
    if (!own || other == nullptr) return own.get() == other;
    return own->isEqual(*other);
}

platform::Data QBTrack::urlBookmarkData() const
{
    return attribute(kURLBookmarkDataKey).asData();
}

platform::URL QBTrack::videoURL() const
{
    const platform::URL stored = attribute(kVideoURLKey).asURL();
    // A stored address wins. Otherwise a track that is to load video answers with its asset or its
    // own URL; that includes an audio track with no particular type requested, since
    // mediaTypeToLoad adds video to it.
    if (stored.isValid() || (mediaTypeToLoad() & kVideoMediaTypes) == 0) return stored;
    const platform::URL asset = assetURL();
    return asset.isValid() ? asset : URL();
}

void QBTrack::setVideoURL(const platform::URL& url)
{
    // The notice is made before the write and lives until the function returns, so it spans the
    // change; the other setters do the same.
    const platform::ChangeNotice notice(*this, kVideoURL);
    // An invalid address removes the attribute, which brings back the fallback in videoURL.
    setAttribute(kVideoURLKey, url.isValid() ? platform::Value(url) : platform::Value());
}

platform::URL QBTrack::assetURL() const
{
    return attribute(kAssetURLKey).asURL();
}

bool QBTrack::assetExportError() const
{
    return attribute(kAssetExportErrorKey).toBool();
}

void QBTrack::setAssetExportError(bool failed)
{
    const platform::ChangeNotice notice(*this, kAssetExportError);
    setAttribute(kAssetExportErrorKey, failed);
}

std::string QBTrack::name() const
{
    return attribute(kNameKey).toString();
}

std::string QBTrack::artist() const
{
    return attribute(kArtistKey).toString();
}

std::string QBTrack::album() const
{
    return attribute(kAlbumKey).toString();
}

float QBTrack::duration() const
{
    return attribute(kDurationKey).toFloat();
}

platform::Ref<platform::Image> QBTrack::artworkImageWithSize(platform::Size size) const
{
    // An artwork object that is not an Image becomes null here, the same as having no artwork.
    const platform::Ref<platform::Image> artwork = platform::dynamicRefCast<platform::Image>(artworkImage());
    return QBImageUtilities::sizedToFitVersionOfImageForSize(artwork.get(), size);
}

bool QBTrack::showLoadingError() const
{
    return attribute(kShowLoadingErrorKey).toBool();
}

void QBTrack::setShowLoadingError(bool show)
{
    const platform::ChangeNotice notice(*this, kShowLoadingError);
    setAttribute(kShowLoadingErrorKey, show);
}

std::uint64_t QBTrack::mediaType() const
{
    const std::uint64_t type = attribute(kMediaTypeKey).toUInt64();
    return type == 0 ? kAudioMediaTypes : type;
}

std::uint64_t QBTrack::mediaTypeRequested() const
{
    const std::uint64_t types = attribute(kMediaTypeRequestedKey).toUInt64();
    // Unset and 0 both mean no restriction, so setMediaTypeRequested(0) lifts an earlier one.
    return types == 0 ? kAllMediaTypes : types;
}

void QBTrack::setMediaTypeRequested(std::uint64_t types)
{
    const platform::ChangeNotice notice(*this, kMediaTypeRequested);
    setAttribute(kMediaTypeRequestedKey, platform::Value(static_cast<unsigned long long>(types)));
}

std::uint64_t QBTrack::mediaTypeToLoad() const
{
    const std::uint64_t type = mediaType();
    const std::uint64_t requested = mediaTypeRequested();
    // A specific request only narrows what the track has, and may leave nothing. With everything
    // requested, a track having one kind gets the other added, so a plain audio track loads both.
    if (requested != kAllMediaTypes) return type & requested;
    const bool audio = (type & kAudioMediaTypes) != 0;
    const bool video = (type & kVideoMediaTypes) != 0;
    if (audio && !video) return type | kVideoMediaTypes;
    if (video && !audio) return type | kAudioMediaTypes;
    return type;
}

bool QBTrack::shouldReplaceAudio() const
{
    // Holds only after a specific request: when everything is requested, mediaTypeToLoad never
    // returns audio without video.
    const std::uint64_t load = mediaTypeToLoad();
    return (load & kAudioMediaTypes) != 0 && (load & kVideoMediaTypes) == 0;
}

bool QBTrack::shouldReplaceVideo() const
{
    const std::uint64_t load = mediaTypeToLoad();
    return (load & kVideoMediaTypes) != 0 && (load & kAudioMediaTypes) == 0;
}

bool QBTrack::isSpotifyTrack() const
{
    // Either sign is enough: a subclass with "Spotify" in its class name, or a plain track whose
    // address begins with "spotify".
    return className().find("Spotify") != std::string::npos || URL().absoluteString().starts_with("spotify");
}

std::optional<platform::URL> QBTrack::publicURLForSpotifyURL(const platform::URL& url)
{
    std::vector<std::string_view> parts;
    const std::string_view text = url.absoluteString();
    // Splits at each colon and keeps empty parts, so "spotify:track:abc" gives three parts and a
    // trailing colon gives an empty last one, which is refused below.
    for (std::size_t start = 0;;) {
        const std::size_t colon = text.find(':', start);
        parts.push_back(text.substr(start, colon == std::string_view::npos ? std::string_view::npos : colon - start));
        if (colon == std::string_view::npos) break;
        start = colon + 1;
    }
    if (parts.size() < 3) return std::nullopt;
    std::string address = platform::Defaults::standard().stringForKey(kSpotifyWebPlayerAddressKey);
    // An empty setting, or one that is not https, falls back to the built-in address. Trailing
    // slashes go because each part below brings its own.
    if (!address.starts_with("https://")) address = kSpotifyWebPlayerAddress;
    while (address.ends_with('/')) address.pop_back();
    for (std::size_t index = 1; index < parts.size(); ++index) {
        // A part only ever names one step of the path.
        if (parts[index].empty() || parts[index] == "." || parts[index] == "..") return std::nullopt;
        address += '/';
        address += QBAppUtilities::escapeStringForURLArgument(parts[index]);
    }
    const platform::URL page = platform::URL::fromString(address);
    if (!page.isValid()) return std::nullopt;
    return page;
}

std::optional<platform::URL> QBTrack::publicURL() const
{
    if (!isSpotifyTrack()) return std::nullopt;
    return publicURLForSpotifyURL(URL());
}

platform::Value QBTrack::historySessionEntryStartTime() const
{
    // Returned as stored, so a track without a start time answers none rather than a zero time.
    return attribute(kPlaybackStartTimeKey);
}

std::int32_t QBTrack::historySessionEntryTurntableNumber() const
{
    return attribute(kPlaybackDeckNumberKey).toInt();
}

platform::Value QBTrack::valueForKey(const platform::Key& key)
{
    // These keys go to the getters so that a subclass computing its name or artist is heard;
    // reading the attributes directly would miss it.
    if (key.name() == kPersistentIDKey) return persistentID();
    if (key.name() == kNameKey) return name();
    if (key.name() == kArtistKey) {
        // A track without an artist answers none, so that no archive stores an empty one.
        std::string performer = artist();
        return performer.empty() ? platform::Value() : platform::Value(std::move(performer));
    }
    return platform::Object::valueForKey(key);
}

platform::Value QBTrack::valueForUndefinedKey(const platform::Key& key)
{
    return attribute(key.name());
}

void QBTrack::setValueForUndefinedKey(const platform::Value& value, const platform::Key& key)
{
    const platform::ChangeNotice notice(*this, key);
    setAttribute(key.name(), value);
}

void QBTrack::removeObjectForKey(const std::string& key)
{
    // Declared before the notice and so destroyed after it, which keeps the key alive for as long
    // as the notice is.
    const platform::Key name(key);
    const platform::ChangeNotice notice(*this, name);
    m_attributes.erase(key);
}

platform::Ref<QBTrack> QBTrack::copy() const
{
    // Creates through the object's own class info, so copying a subclass through a base reference
    // still gives that subclass.
    auto made = platform::dynamicRefCast<QBTrack>(classInfo().create());
    if (!QB_VERIFY(made)) return nullptr;
    made->m_attributes = m_attributes;
    // The loading error is dropped before didCopy, so the subclass hook sees the attributes in
    // their final state.
    made->m_attributes.erase(kShowLoadingErrorKey);
    made->didCopy();
    return made;
}

bool QBTrack::isEqual(const platform::Object& other) const
{
    if (&other == this) return true;
    const auto* track = dynamic_cast<const QBTrack*>(&other);
    if (track == nullptr) return false;
    const auto own = mediaObject();
    const auto theirs = track->mediaObject();
    // Two wrapped media objects settle the matter alone; differing attributes, such as a playback
    // start time, then do not count.
    if (own && theirs) return own->isEqual(*theirs);
    return m_attributes == track->m_attributes;
}

std::size_t QBTrack::hash() const
{
    // Tracks sit in sets and lists while the history and the deck add attributes, so the
    // hash leaves those out: equal tracks still hash alike, since they agree on these too.
    if (const auto object = mediaObject()) return object->hash();
    std::size_t seed = 0;
    // Multiplying by 31 at each step makes the order count, so swapping name and artist normally
    // gives another hash. Overflow merely wraps, as the seed is unsigned.
    for (const std::string* key : {&kPersistentIDKey, &kNameKey, &kArtistKey, &kDurationKey})
        seed = seed * 31 + attribute(*key).hash();
    return seed;
}

std::optional<bool> QBTrack::isEqualByURLOrSource(const QBTrack& a, const QBTrack& b)
{
    const platform::URL ownURL = a.URL(), theirURL = b.URL();
    // Two valid URLs decide even when they differ; the source objects are not asked then. They
    // count only when at least one URL is invalid.
    if (ownURL.isValid() && theirURL.isValid()) return ownURL == theirURL;
    const platform::Ref<platform::Object> own = a.attribute(kMediaObjectKey).objectRef();
    const platform::Ref<platform::Object> theirs = b.attribute(kMediaObjectKey).objectRef();
    if (own && theirs) return own->isEqual(*theirs);
    return std::nullopt;
}

std::size_t QBTrack::hashOfURLElseBase() const
{
    if (const platform::URL url = URL(); url.isValid()) return std::hash<std::string>{}(url.absoluteString());
    // The qualified name skips virtual dispatch: a subclass whose hash override calls this method
    // would otherwise recurse without end.
    return QBTrack::hash();
}
