/*
 * Checks what a track derives from its key-value attributes: title IDs and their hashes, media
 * types, equality, web page and sized artwork. Small concrete track classes supply what the base
 * leaves open, chiefly the URL. The tests set attributes by key, then read the results through
 * getters, key-value coding or the derived methods, with tables of cases for rounding, trimming,
 * bit masks and scaling. One test writes a key to the shared standard defaults and must remove it
 * again, since the other tests in the program read the same settings.
 */
#include "Classes/core/QBTrack.h"

#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Observation.h"
#include "Platform/UI/Image.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The least a track class adds: where its audio is.
class FileTestTrack : public QBTrack {
    QB_OBJECT(FileTestTrack)
public:
    platform::URL URL() const override { return _url; }
    void setURL(const platform::URL& url) override { _url = url; }

private:
    // Kept in a field, not in the attributes, so two tracks at different paths can still be equal
    // and hash alike.
    platform::URL _url;
};

const platform::ClassInfo& FileTestTrack::staticClassInfo()
{
    // A function-local static is built once, on the first call, and lives until the program ends,
    // so the returned reference stays valid. Passing the parent's info links this class to its
    // base, and calling the parent here makes sure that info is built first.
    static const auto info = platform::ClassInfo::describe<FileTestTrack>("FileTestTrack", QBTrack::staticClassInfo());
    return info;
}

// A track class whose name comes from elsewhere than the attributes.
class NamedTestTrack : public FileTestTrack {
    QB_OBJECT(NamedTestTrack)
public:
    // Replaces the getter only. A different text can still be stored under the name key, which
    // lets a test tell which of the two sources an answer came from.
    std::string name() const override { return "Overridden"; }
};

const platform::ClassInfo& NamedTestTrack::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<NamedTestTrack>("NamedTestTrack", FileTestTrack::staticClassInfo());
    return info;
}

// Adds nothing to its base but another class name, so any difference in behaviour from
// FileTestTrack comes from the class alone.
class SpotifyTestTrack : public FileTestTrack {
    QB_OBJECT(SpotifyTestTrack)
};

const platform::ClassInfo& SpotifyTestTrack::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<SpotifyTestTrack>("SpotifyTestTrack", FileTestTrack::staticClassInfo());
    return info;
}

// A track class with artwork, as the library's tracks have.
class ArtworkTestTrack : public FileTestTrack {
    QB_OBJECT(ArtworkTestTrack)
public:
    platform::Ref<platform::Object> artworkImage() const override { return _artwork; }
    // Takes any object, not just an image, so that a test can also hand in something that cannot
    // be scaled.
    void setArtwork(platform::Ref<platform::Object> artwork) { _artwork = std::move(artwork); }

private:
    platform::Ref<platform::Object> _artwork;
};

const platform::ClassInfo& ArtworkTestTrack::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<ArtworkTestTrack>("ArtworkTestTrack", FileTestTrack::staticClassInfo());
    return info;
}

// A media object that compares by an identifier, as the framework's do.
class TestMediaObject : public platform::Object {
    QB_OBJECT(TestMediaObject)
public:
    explicit TestMediaObject(std::string uri) : _uri(std::move(uri)) {}
    // The pointer form of dynamic_cast gives null for an object of another class, so such a
    // comparison answers false and does not throw.
    bool isEqual(const platform::Object& other) const override
    {
        const auto* media = dynamic_cast<const TestMediaObject*>(&other);
        return media != nullptr && media->_uri == _uri;
    }
    // Built from the same field that isEqual compares, so equal objects hash alike. A field added
    // to one of the two must be weighed for the other.
    std::size_t hash() const override { return std::hash<std::string>{}(_uri); }

private:
    std::string _uri;
};

const platform::ClassInfo& TestMediaObject::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<TestMediaObject>("TestMediaObject", platform::Object::staticClassInfo());
    return info;
}

// Builds a track with the three attributes that make up a title ID. An empty platform::Value for
// name or artist stands for a missing one. The default path matters in that case, because the
// title then comes from its file name: /music/Song.mp3 gives "song".
platform::Ref<FileTestTrack> trackWith(const platform::Value& name, const platform::Value& artist, float duration,
                                       const std::string& path = "/music/Song.mp3")
{
    auto track = platform::make<FileTestTrack>();
    track->setObjectForKey(name, QBTrack::kNameKey);
    track->setObjectForKey(artist, QBTrack::kArtistKey);
    track->setObjectForKey(duration, QBTrack::kDurationKey);
    track->setURL(platform::URL::fileURL(path));
    return track;
}

// A title ID is the trimmed, lower-cased name, a tab, the artist treated the same way, a tab, and
// the duration in whole seconds. The two IDs differ only in the seconds: titleID rounds to the
// nearest and alternateTitleID drops the fraction, so 181.6 gives 182 and 181.
struct TitleCase {
    platform::Value name;
    platform::Value artist;
    float duration;
    std::string titleID;
    std::string alternateTitleID;
};

class QBTrackTitleIDTest : public ::testing::TestWithParam<TitleCase> {};

TEST_P(QBTrackTitleIDTest, BuildsTitleIDs)
{
    const auto& c = GetParam();
    auto track = trackWith(c.name, c.artist, c.duration);
    EXPECT_EQ(track->titleID(), c.titleID);
    EXPECT_EQ(track->alternateTitleID(), c.alternateTitleID);
}

// Halves round up here: 181.5 becomes 182 and 0.5 becomes 1, while the alternate IDs get 181 and
// 0. A duration of 1e12 does not fit a 32-bit int, and both IDs hold it at the largest one,
// 2147483647. The lone byte FF is not valid UTF-8 and must come through unchanged.
INSTANTIATE_TEST_SUITE_P(
    Table, QBTrackTitleIDTest,
    ::testing::Values(TitleCase{" Intro ", "THE BAND", 181.6f, "intro\tthe band\t182", "intro\tthe band\t181"},
                      TitleCase{"Intro", "The Band", 181.5f, "intro\tthe band\t182", "intro\tthe band\t181"},
                      TitleCase{"Intro", "The Band", 181.4f, "intro\tthe band\t181", "intro\tthe band\t181"},
                      // no name and no artist: the file name without its extension
                      TitleCase{platform::Value(), platform::Value(), 181.0f, "song\t\t181", "song\t\t181"},
                      // a blank name is not empty before trimming, so the file name is not used
                      TitleCase{"  ", platform::Value(), 10.0f, "\t\t10", "\t\t10"},
                      TitleCase{"\nLine\r\n", "\tTab ", 0.5f, "line\ttab\t1", "line\ttab\t0"},
                      TitleCase{"Long", "Set", 1e12f, "long\tset\t2147483647", "long\tset\t2147483647"},
                      // Unicode case and spaces: a no-break space is trimmed, capitals are lowered
                      TitleCase{" \xC3\x84RZTE ", "STRASSE\xC2\xA0", 200.0f, "\xC3\xA4rzte\tstrasse\t200",
                                "\xC3\xA4rzte\tstrasse\t200"},
                      TitleCase{"\xD0\x9C\xD0\xB8\xD1\x80", "\xFF", 1.0f, "\xD0\xBC\xD0\xB8\xD1\x80\t\xFF\t1",
                                "\xD0\xBC\xD0\xB8\xD1\x80\t\xFF\t1"}));

struct HashCase {
    std::string titleID;
    std::string md5;
};

class QBTrackTitleIDHashTest : public ::testing::TestWithParam<HashCase> {};

// The static method hashes the ID exactly as given, without trimming or lowering it, so the
// expected values can be checked with any MD5 tool.
TEST_P(QBTrackTitleIDHashTest, IsTheLowerCaseHexMD5OfTheUTF8Bytes)
{
    EXPECT_EQ(QBTrack::titleIDHashWithID(GetParam().titleID), GetParam().md5);
}

// The last ID is split into two literals because a hex escape takes in every hex digit that
// follows it: written in one piece, the "e" after 9F would become part of the escape.
INSTANTIATE_TEST_SUITE_P(Table, QBTrackTitleIDHashTest,
                         ::testing::Values(HashCase{"", "d41d8cd98f00b204e9800998ecf8427e"},
                                           HashCase{"abc", "900150983cd24fb0d6963f7d28e17f72"},
                                           HashCase{"intro\tthe band\t182", "3afa2bcd64d5138baa931efc45a72205"},
                                           HashCase{"intro\tthe band\t181", "1810ee1ce492fafecde4275843b25319"},
                                           HashCase{"song\t\t181", "6e484c9a7226b9232d60c298ed39ba26"},
                                           HashCase{"\xC3\xA4rzte\tstra\xC3\x9F" "e\t200", "048b316114fbce49df105336645dd194"}));

TEST(QBTrackTest, TitleIDHashesFollowTheTitleIDsWhateverTheClass)
{
    auto file = trackWith(" Intro ", "THE BAND", 181.6f);
    EXPECT_EQ(file->titleIDHash(), "3afa2bcd64d5138baa931efc45a72205");
    EXPECT_EQ(file->alternateTitleIDHash(), "1810ee1ce492fafecde4275843b25319");
    // This track has another class, no URL, and a name, artist and duration that are already in
    // normal form. Both tracks arrive at "intro", "the band" and 182, so their hashes must match;
    // a class name or path mixed into the hash would break that.
    auto other = platform::make<SpotifyTestTrack>();
    other->setObjectForKey("intro", QBTrack::kNameKey);
    other->setObjectForKey("the band", QBTrack::kArtistKey);
    other->setObjectForKey(182.0, QBTrack::kDurationKey);
    EXPECT_EQ(other->titleIDHash(), file->titleIDHash());
}

TEST(QBTrackTest, AttributesAnswerTheGettersAndKeyValueCoding)
{
    auto track = trackWith("Name", "Artist", 12.5f);
    track->setObjectForKey("Album", QBTrack::kAlbumKey);
    track->setObjectForKey(42, QBTrack::kPersistentIDKey);
    track->setObjectForKey(120.0, "BPM");
    EXPECT_EQ(track->album(), "Album");
    EXPECT_EQ(track->duration(), 12.5f);
    EXPECT_EQ(track->persistentID(), platform::Value(42));
    EXPECT_EQ(track->valueForKey("BPM"), platform::Value(120.0));
    // The key here is the attribute's own spelling, with capital letters and a space, while the
    // getter is called persistentID. Key-value coding has to answer to the stored key as well.
    EXPECT_EQ(track->valueForKey("Persistent ID"), platform::Value(42));
    // The lower-case property name reaches the same text that was stored under the name key.
    EXPECT_EQ(track->valueForKey("name"), platform::Value("Name"));
    track->removeObjectForKey("BPM");
    EXPECT_TRUE(track->valueForKey("BPM").isNone());
    track->setObjectForKey(1, "Archived Object");
    // Setting an empty value through key-value coding removes the entry. The check counts entries
    // in the attributes because a leftover entry holding an empty value would look the same
    // through valueForKey.
    track->setValueForKey(platform::Value(), "Archived Object");
    EXPECT_EQ(track->attributes().count("Archived Object"), 0u);
}

TEST(QBTrackTest, AttributeChangesAreObservable)
{
    auto track = trackWith("Name", "Artist", 12.5f);
    std::vector<std::string> seen;
    // The handler writes to seen by reference. Since seen is declared before the token, it is
    // destroyed after it.
    const platform::Observation bpm = track->observe(
        "BPM", platform::Observe::newValue | platform::Observe::oldValue,
        [&](const platform::Change& change) { seen.push_back(change.oldValue.description() + ">" + change.newValue.description()); });
    track->setObjectForKey(120, "BPM");
    // The second change goes through key-value coding and the others through the attribute
    // methods. All three routes must notify exactly once, hence the three entries.
    track->setValueForKey(platform::Value(128), "BPM");
    track->removeObjectForKey("BPM");
    ASSERT_EQ(seen.size(), 3u);
    // Only the new side is checked, as there was no old value and the text that describes none is
    // not part of the rule.
    EXPECT_NE(seen[0].find(">120"), std::string::npos) << seen[0];
    EXPECT_NE(seen[1].find("120>128"), std::string::npos) << seen[1];
    // After a removal the new value must no longer be 128. A notice that reported the old value on
    // both sides would read "128>128".
    EXPECT_EQ(seen[2].find("128>128"), std::string::npos) << seen[2];

    int flags = 0;
    const platform::Observation loading = track->observe("showLoadingError", platform::Observe::newValue,
                                                         [&](const platform::Change&) { ++flags; });
    // The flag has its own setter, yet observers who name it as a key are told as well, once per
    // change.
    track->setShowLoadingError(true);
    EXPECT_EQ(flags, 1);
}

TEST(QBTrackTest, KeyValueCodingHonoursAnOverriddenName)
{
    auto track = platform::make<NamedTestTrack>();
    track->setObjectForKey("Stored", QBTrack::kNameKey);
    // Both ways of reading by key go through the overridden getter, so the stored text "Stored"
    // stays hidden. Reading the attributes directly would give callers two different names for one
    // track.
    EXPECT_EQ(track->valueForKey("Name"), platform::Value("Overridden"));
    EXPECT_EQ(track->objectForKey("Name"), platform::Value("Overridden"));
}

TEST(QBTrackTest, DefaultsOfTheBaseClass)
{
    auto track = platform::make<FileTestTrack>();
    // A track with no attributes must answer every getter with a usable default: none, null, false
    // or zero, but available.
    EXPECT_TRUE(track->nativeID().isNone());
    EXPECT_FALSE(track->mediaObject());
    EXPECT_TRUE(track->isAvailable());
    EXPECT_FALSE(track->asset());
    EXPECT_FALSE(track->artworkImage());
    EXPECT_FALSE(track->smallArtworkImage());
    EXPECT_FALSE(track->assetExportError());
    EXPECT_FALSE(track->showLoadingError());
    EXPECT_EQ(track->duration(), 0.0f);
    EXPECT_EQ(track->historySessionEntryTurntableNumber(), 0);
    EXPECT_TRUE(track->historySessionEntryStartTime().isNone());
    // The turntable number is read from the playback deck attribute, and 0 means that no deck has
    // been recorded.
    track->setObjectForKey(2, QBTrack::kPlaybackDeckNumberKey);
    EXPECT_EQ(track->historySessionEntryTurntableNumber(), 2);
}

// One row of media type bits. The low byte holds the audio bits and the high byte the video bits.
struct MediaTypeCase {
    std::uint64_t mediaType;       // 0: not set
    std::uint64_t requested;       // 0: no request
    std::uint64_t toLoad;
    bool replaceAudio;
    bool replaceVideo;
};

class QBTrackMediaTypeTest : public ::testing::TestWithParam<MediaTypeCase> {};

TEST_P(QBTrackMediaTypeTest, ChoosesWhatALoadReplaces)
{
    const auto& c = GetParam();
    auto track = platform::make<FileTestTrack>();
    // A zero in the table leaves the attribute unset instead of storing 0, so that the track's own
    // default of 255 is what gets tested. The same goes for the request below.
    if (c.mediaType != 0) track->setObjectForKey(platform::Value(c.mediaType), QBTrack::kMediaTypeKey);
    if (c.requested != 0) track->setMediaTypeRequested(c.requested);
    EXPECT_EQ(track->mediaTypeToLoad(), c.toLoad);
    EXPECT_EQ(track->shouldReplaceAudio(), c.replaceAudio);
    EXPECT_EQ(track->shouldReplaceVideo(), c.replaceVideo);
}

// Without a request, a kind that the media type lacks is filled in: 0x0100 has no audio bits and
// becomes 0x01FF, and the default 255 becomes 65535. With a request, only the bits in common
// remain: 0x0101 with 0xFF00 leaves 0x0100, and 0x0001 with 0xFF00 leaves 0. In these rows a
// replace flag is set only when a request leaves bits of a single kind.
INSTANTIATE_TEST_SUITE_P(Table, QBTrackMediaTypeTest,
                         ::testing::Values(MediaTypeCase{0, 0, 65535, false, false},
                                           MediaTypeCase{0, 255, 255, true, false},
                                           MediaTypeCase{0x0100, 0, 0x01FF, false, false},
                                           MediaTypeCase{0x0101, 0, 0x0101, false, false},
                                           MediaTypeCase{0x0101, 0xFF00, 0x0100, false, true},
                                           MediaTypeCase{0x0001, 0xFF00, 0, false, false}));

TEST(QBTrackTest, MediaTypeDefaultsToAudioAndNoRequestReadsAllBits)
{
    auto track = platform::make<FileTestTrack>();
    EXPECT_EQ(track->mediaType(), 255u);
    // An unset request reads as all types and not as 0, so masking with it takes nothing away.
    EXPECT_EQ(track->mediaTypeRequested(), Track::kAllMediaTypes);
}

TEST(QBTrackTest, VideoURLFallsBackToTheAssetThenTheURLWhenVideoIsLoaded)
{
    auto track = platform::make<FileTestTrack>();
    track->setURL(platform::URL::fileURL("/music/a.mov"));
    EXPECT_EQ(track->videoURL(), platform::URL::fileURL("/music/a.mov"));  // audio track: video bits added
    // The asset URL now wins over the track's own URL, which stays set.
    track->setObjectForKey(platform::URL::fromString("ipod-library://item/1"), QBTrack::kAssetURLKey);
    EXPECT_EQ(track->videoURL(), platform::URL::fromString("ipod-library://item/1"));
    track->setVideoURL(platform::URL::fileURL("/video/b.mp4"));
    EXPECT_EQ(track->videoURL(), platform::URL::fileURL("/video/b.mp4"));
    // An invalid URL clears the explicit video URL. The asset URL is still there, so the empty
    // answer below is due to the audio request alone: masking 255 with the audio types leaves no
    // video bits.
    track->setVideoURL(platform::URL());
    track->setMediaTypeRequested(Track::kAudioMediaTypes);
    EXPECT_FALSE(track->videoURL().isValid());
}

TEST(QBTrackTest, SpotifyTracksByClassNameOrURL)
{
    // No URL is set here, so the class has to decide.
    EXPECT_TRUE(platform::make<SpotifyTestTrack>()->isSpotifyTrack());
    auto track = platform::make<FileTestTrack>();
    track->setURL(platform::URL::fileURL("/music/a.mp3"));
    EXPECT_FALSE(track->isSpotifyTrack());
    // The same object changes its answer with its URL, so the result must not be remembered from
    // the first call.
    track->setURL(platform::URL::fromString("spotify:track:abc"));
    EXPECT_TRUE(track->isSpotifyTrack());
}

// A streaming URI's public page: the web pages' address, then each part after the service's
// name as one escaped step of the path; too few parts, or a part that is empty or steps up,
// give none. The setting names another address only when it is an https one.
TEST(QBTrackTest, AStreamingURIsPublicPageHasOneEscapedStepPerPart)
{
    struct Case {
        const char* uri;
        const char* page;   // null: none
    };
    // The user URI has four parts after the service's name and so gives four steps. In the third
    // row the slash, question mark and hash sign are escaped; left as they are, they would start a
    // new step, a query or a fragment.
    const Case cases[] = {
        {"spotify:track:4uLU6hMCjMI75M1A2tKUQC", "https://open.spotify.com/track/4uLU6hMCjMI75M1A2tKUQC"},
        {"spotify:user:dj:playlist:37i9", "https://open.spotify.com/user/dj/playlist/37i9"},
        {"spotify:track:a/b?c#d", "https://open.spotify.com/track/a%2Fb%3Fc%23d"},
        {"spotify:track", nullptr},
        {"spotify:track:", nullptr},
        {"spotify::abc", nullptr},
        {"spotify:track:..", nullptr},
        {"spotify:.:abc", nullptr},
    };
    for (const Case& each : cases) {
        const auto page = QBTrack::publicURLForSpotifyURL(platform::URL::fromString(each.uri));
        // Settled first, because the comparison further down would otherwise read a string from a
        // null pointer.
        if (!each.page) {
            EXPECT_FALSE(page) << each.uri;
            continue;
        }
        ASSERT_TRUE(page) << each.uri;
        EXPECT_EQ(page->absoluteString(), each.page) << each.uri;
    }

    // These are the settings of the whole process. The checks that follow are EXPECT, which
    // carries on after a failure, so the removal at the end is still reached.
    platform::Defaults& settings = platform::Defaults::standard();
    const auto pageWithAddress = [&](const char* address) {
        settings.setObjectForKey(platform::Value(address), QBTrack::kSpotifyWebPlayerAddressKey);
        const auto page = QBTrack::publicURLForSpotifyURL(platform::URL::fromString("spotify:track:abc"));
        return page ? page->absoluteString() : std::string();
    };
    // The slash at the end of the setting must not be doubled when the path is added. The two
    // addresses after it are not https, so the built-in one is used.
    EXPECT_EQ(pageWithAddress("https://player.example/"), "https://player.example/track/abc");
    EXPECT_EQ(pageWithAddress("http://player.example"), "https://open.spotify.com/track/abc");
    EXPECT_EQ(pageWithAddress("javascript:alert(1)//"), "https://open.spotify.com/track/abc");
    settings.removeObjectForKey(QBTrack::kSpotifyWebPlayerAddressKey);
}

// Only a streaming track has a public page.
TEST(QBTrackTest, OnlyAStreamingTrackHasAPublicPage)
{
    auto track = platform::make<FileTestTrack>();
    track->setURL(platform::URL::fileURL("/music/a.mp3"));
    EXPECT_FALSE(track->publicURL());
    track->setURL(platform::URL::fromString("spotify:track:abc"));
    // ASSERT leaves the test here if there is no page, before the next line dereferences it.
    ASSERT_TRUE(track->publicURL());
    EXPECT_EQ(track->publicURL()->absoluteString(), "https://open.spotify.com/track/abc");
}

TEST(QBTrackTest, ACopyIsOfTheSameClassAndEqualUnlessTheSourceShowedLoadingErrors)
{
    auto track = trackWith("Name", "Artist", 100.0f);
    auto copy = track->copy();
    ASSERT_TRUE(copy);
    // The copy is made through the base class's method, so the class name shows that the real
    // class was kept and not just the base part.
    EXPECT_EQ(copy->className(), "FileTestTrack");
    EXPECT_TRUE(copy->isEqual(*track));
    EXPECT_EQ(copy->hash(), track->hash());

    // A copy starts without the loading error flag. The flag counts when tracks are compared, so
    // this copy differs from its source although the other attributes match.
    track->setShowLoadingError(true);
    auto second = track->copy();
    EXPECT_FALSE(second->showLoadingError());
    EXPECT_FALSE(second->isEqual(*track));
}

TEST(QBTrackTest, TracksWithoutMediaObjectsAreEqualExactlyWhenTheirAttributesAre)
{
    auto a = trackWith("Name", "Artist", 100.0f);
    auto b = trackWith("Name", "Artist", 100.0f, "/elsewhere/Other.mp3");
    EXPECT_TRUE(a->isEqual(*b));   // the URL is not an attribute here
    b->setObjectForKey("Album", QBTrack::kAlbumKey);
    EXPECT_FALSE(a->isEqual(*b));
    // An object that is not a track must compare as unequal, without a failed cast.
    auto other = platform::make<TestMediaObject>("x");
    EXPECT_FALSE(a->isEqual(*other));
}

TEST(QBTrackTest, TracksWithMediaObjectsCompareByThem)
{
    auto a = trackWith("Name", "Artist", 100.0f);
    auto b = trackWith("Other", "Artist", 50.0f);
    // Name and duration differ between the two tracks, so only the media objects can make them
    // equal. These are two separate objects with the same identifier, which shows that they are
    // compared by isEqual and not by address.
    a->setObjectForKey(platform::make<TestMediaObject>("library:1"), QBTrack::kMediaObjectKey);
    b->setObjectForKey(platform::make<TestMediaObject>("library:1"), QBTrack::kMediaObjectKey);
    EXPECT_TRUE(a->isEqual(*b));
    // Equal tracks must hash alike, so the hash cannot draw on the name or duration once there is
    // a media object.
    EXPECT_EQ(a->hash(), b->hash());
    EXPECT_TRUE(a->isMediaObjectEqualTo(b->mediaObject().get()));
    b->setObjectForKey(platform::make<TestMediaObject>("library:2"), QBTrack::kMediaObjectKey);
    EXPECT_FALSE(a->isEqual(*b));
}

TEST(QBTrackTest, TheHashStaysPutWhileTheHistoryAddsAttributes)
{
    auto track = trackWith("Name", "Artist", 100.0f);
    track->setObjectForKey(7, QBTrack::kPersistentIDKey);
    // A track kept in a hashed container can no longer be found if its hash changes. Playing it
    // adds a start time and a deck number, so these must stay out of the hash, as must the loading
    // error flag. Tracks that differ only there are unequal with the same hash, which is allowed.
    const std::size_t before = track->hash();
    track->setObjectForKey(platform::Date::now(), QBTrack::kPlaybackStartTimeKey);
    track->setObjectForKey(1, QBTrack::kPlaybackDeckNumberKey);
    track->setShowLoadingError(true);
    EXPECT_EQ(track->hash(), before);
}

TEST(QBTrackTest, EqualNumbersOfDifferentKindsHashAlike)
{
    auto a = trackWith("Name", "Artist", 100.0f);
    auto b = trackWith("Name", "Artist", 100.0f);
    a->setObjectForKey(7, QBTrack::kPersistentIDKey);
    // The integer 7 and the floating-point 7.0 compare as equal, so hashing them by their kind
    // would break the rule that equal tracks hash alike.
    b->setObjectForKey(7.0, QBTrack::kPersistentIDKey);
    ASSERT_TRUE(a->isEqual(*b));
    EXPECT_EQ(a->hash(), b->hash());
}

// Bounds and expected size are in points, while the artwork is given in pixels; a point is as many
// pixels as the scale says.
struct ArtworkCase {
    int pixelWidth;
    int pixelHeight;
    double scale;
    platform::Size bounds;
    platform::Size expected;  ///< points
};

class QBTrackArtworkTest : public ::testing::TestWithParam<ArtworkCase> {};

TEST_P(QBTrackArtworkTest, ScalesTheArtworkToFillTheSizeAtItsScale)
{
    const ArtworkCase& c = GetParam();
    auto track = platform::make<ArtworkTestTrack>();
    track->setArtwork(platform::Image::filled(c.pixelWidth, c.pixelHeight, 0xFF336699, c.scale));
    const platform::Ref<platform::Image> fitted = track->artworkImageWithSize(c.bounds);
    ASSERT_TRUE(fitted);
    EXPECT_EQ(fitted->size(), c.expected);
    EXPECT_EQ(fitted->scale(), c.scale);
    EXPECT_EQ(fitted->pixelWidth(), static_cast<int>(c.expected.width * c.scale));
    // The artwork has one colour throughout, so the corner pixel would show a border left by
    // fitting the image inside the size instead of filling it.
    EXPECT_EQ(fitted->pixelAt(0, 0), 0xFF336699u);
}

// The larger of the two ratios is used, so that no edge stays bare. For 400 by 200 into 100 by 100
// that is 0.5, giving 200 by 100, of which half the width is cut. For 300 by 300 into 64 by 128 it
// is 128/300, giving 128 by 128, cut to 64 wide. At scale 2, 50 points come out as 100 pixels.
INSTANTIATE_TEST_SUITE_P(Table, QBTrackArtworkTest,
                         ::testing::Values(ArtworkCase{400, 200, 1.0, {100, 100}, {100, 100}},  // wide: cut left and right
                                           ArtworkCase{200, 400, 1.0, {100, 100}, {100, 100}},  // tall: cut top and bottom
                                           ArtworkCase{400, 200, 2.0, {50, 50}, {50, 50}},      // kept at scale 2
                                           ArtworkCase{10, 20, 1.0, {100, 100}, {100, 100}},    // scaled up too
                                           ArtworkCase{300, 300, 1.0, {64, 128}, {64, 128}}));

// Four inputs give no sized artwork: none at all, an object that is not an image, an image made
// without content, and a size with no width. The last uses good artwork, so only the size can be
// the cause.
TEST(QBTrackArtworkTest, WithoutArtworkImageThereIsNoSizedArtwork)
{
    auto track = platform::make<ArtworkTestTrack>();
    EXPECT_FALSE(track->artworkImageWithSize({100, 100}));
    track->setArtwork(platform::make<TestMediaObject>("not an image"));
    EXPECT_FALSE(track->artworkImageWithSize({100, 100}));
    track->setArtwork(platform::make<platform::Image>());
    EXPECT_FALSE(track->artworkImageWithSize({100, 100}));
    track->setArtwork(platform::Image::filled(8, 8, 0xFF000000));
    EXPECT_FALSE(track->artworkImageWithSize({0, 100}));
}

}  // namespace
