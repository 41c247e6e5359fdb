/*
 * Checks media objects from three sides: attributes read through typed accessors, identity with
 * its kept hash, and images loaded in the background. Tempo and key come through a shared data
 * source and are kept until cleared. An image request goes from the cache to a load on the image
 * queue, and the outcome comes back on the main thread, so these tests run the main loop until a
 * callback or notice arrives. The cache, queue and data source are shared by the whole process, so
 * the fixture resets them around each test.
 */
#include "Pellucor/model/KWCMediaObject.h"

#include "External/Pellucor/PellucorTestObjects.h"
#include "Platform/Foundation/Assert.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Observation.h"
#include "Platform/Foundation/UniformType.h"
#include "Support/MainLoopWaiter.h"
#include "Support/MovieFixtureFiles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

using namespace platform;
using qbtest::TestMediaObject;

namespace {

// A colour after a lossy codec: near enough to pure blue.
bool isBlue(std::uint32_t argb) { return ((argb >> 16) & 0xFF) < 60 && ((argb >> 8) & 0xFF) < 60 && (argb & 0xFF) > 200; }

/// Each test starts with empty image caches and no installed data source.
class KWCMediaObjectTest : public ::testing::Test {
protected:
    // Several tests use the same identifier, such as "film", and so the same cache keys; an image
    // left by one would answer the next one's request.
    void SetUp() override
    {
        KWCMediaObject::imageCache()->removeAllObjects();
        VQMediaObjectExtendedInfoDataSource::setSharedDataSource(nullptr);
    }
    // The order matters. The queue is drained first, then the main loop runs briefly so that
    // results already sent to the main thread arrive, and the cache is emptied last; emptied
    // earlier, it could be filled again by a late load.
    void TearDown() override
    {
        KWCMediaObject::imageQueue()->waitUntilAllOperationsAreFinished();
        qbtest::MainLoopWaiter::runUntil([] { return false; }, std::chrono::milliseconds(10));
        KWCMediaObject::imageCache()->removeAllObjects();
        VQMediaObjectExtendedInfoDataSource::setSharedDataSource(nullptr);
    }

    // Its name turns up as the scheme of the objects' URIs and as the first part of their image
    // keys.
    Ref<qbtest::TestMediaSource> source = make<qbtest::TestMediaSource>("videos");
};

// MARK: typed accessors

struct AccessorCase {
    // Becomes part of the test's name, so it must be unique in the table and made of letters and
    // digits.
    const char* name;
    std::function<Value(KWCMediaObject&)> read;
    // The answer expected when the dictionary is there but lacks the attribute.
    Value whenMissing;
    // Replaces the whole dictionary, so nothing from the first half of the test carries over.
    ValueDictionary attributes;
    Value whenSet;
};

class KWCMediaObjectAccessorTest : public KWCMediaObjectTest, public ::testing::WithParamInterface<AccessorCase> {};

TEST_P(KWCMediaObjectAccessorTest, ReadsItsAttributeOrGivesTheDefault)
{
    const auto object = make<TestMediaObject>("a");
    // Needed by the SortName row, which falls back to the name when there is no sort title.
    object->setName("Title");
    // An empty dictionary, not a missing one, so that the defaults below come from a missing
    // entry.
    object->setAttributes(ValueDictionary{});
    EXPECT_EQ(GetParam().read(*object), GetParam().whenMissing);
    object->setAttributes(GetParam().attributes);
    EXPECT_EQ(GetParam().read(*object), GetParam().whenSet);
}

Value text(const std::string& s) { return Value(s); }
// No date becomes a none value, which lets the table compare dates like the other attributes.
Value date(const std::optional<Date>& d) { return d ? Value(*d) : Value(); }

// The default depends on the accessor: texts give an empty string, bit rate and sample rate give
// 0, explicit content gives false, and duration, track number, rating, year and the dates give
// none. Two attribute names differ from their accessors: releaseDate reads "releasedDate" and
// sortName reads "sortTitle". The last row stores a number under "artist" and expects the default,
// so a value of the wrong kind counts as missing.
INSTANTIATE_TEST_SUITE_P(
    Table, KWCMediaObjectAccessorTest,
    ::testing::Values(
        AccessorCase{"Artist", [](KWCMediaObject& o) { return text(o.artist()); }, Value(""), {{"artist", Value("A")}}, Value("A")},
        AccessorCase{"Album", [](KWCMediaObject& o) { return text(o.album()); }, Value(""), {{"album", Value("B")}}, Value("B")},
        AccessorCase{"Genre", [](KWCMediaObject& o) { return text(o.genre()); }, Value(""), {{"genre", Value("C")}}, Value("C")},
        AccessorCase{"Duration", [](KWCMediaObject& o) { return o.duration(); }, Value(), {{"duration", Value(201.5)}}, Value(201.5)},
        AccessorCase{"Comments", [](KWCMediaObject& o) { return text(o.comments()); }, Value(""), {{"comments", Value("x")}}, Value("x")},
        AccessorCase{"AddedDate", [](KWCMediaObject& o) { return date(o.addedDate()); }, Value(),
                     {{"addedDate", Value(Date::fromReferenceDate(5))}}, Value(Date::fromReferenceDate(5))},
        AccessorCase{"Kind", [](KWCMediaObject& o) { return text(o.kind()); }, Value(""), {{"kind", Value("MP3")}}, Value("MP3")},
        AccessorCase{"BitRate", [](KWCMediaObject& o) { return o.bitRate(); }, Value(0), {{"bitRate", Value(320)}}, Value(320)},
        AccessorCase{"SampleRate", [](KWCMediaObject& o) { return o.sampleRate(); }, Value(0), {{"sampleRate", Value(44100)}}, Value(44100)},
        AccessorCase{"TrackNumber", [](KWCMediaObject& o) { return o.trackNumber(); }, Value(), {{"trackNumber", Value(3)}}, Value(3)},
        AccessorCase{"ExplicitZero", [](KWCMediaObject& o) { return Value(o.explicitContent()); }, Value(false),
                     {{"explicitContent", Value(0)}}, Value(false)},
        AccessorCase{"Explicit", [](KWCMediaObject& o) { return Value(o.explicitContent()); }, Value(false),
                     {{"explicitContent", Value(1)}}, Value(true)},
        AccessorCase{"Rating", [](KWCMediaObject& o) { return o.rating(); }, Value(), {{"rating", Value(4)}}, Value(4)},
        AccessorCase{"Year", [](KWCMediaObject& o) { return o.year(); }, Value(), {{"year", Value(1999)}}, Value(1999)},
        AccessorCase{"Composer", [](KWCMediaObject& o) { return text(o.composer()); }, Value(""), {{"composer", Value("D")}}, Value("D")},
        AccessorCase{"ReleaseDate", [](KWCMediaObject& o) { return date(o.releaseDate()); }, Value(),
                     {{"releasedDate", Value(Date::fromReferenceDate(9))}}, Value(Date::fromReferenceDate(9))},
        AccessorCase{"Grouping", [](KWCMediaObject& o) { return text(o.grouping()); }, Value(""), {{"grouping", Value("G")}}, Value("G")},
        AccessorCase{"SortName", [](KWCMediaObject& o) { return text(o.sortName()); }, Value("Title"),
                     {{"sortTitle", Value("Title, The")}}, Value("Title, The")},
        AccessorCase{"WrongKindIsMissing", [](KWCMediaObject& o) { return text(o.artist()); }, Value(""),
                     {{"artist", Value(12)}}, Value("")}),
    [](const ::testing::TestParamInfo<AccessorCase>& info) { return std::string(info.param.name); });

TEST_F(KWCMediaObjectTest, AccessorsAreAnnouncedWhenTheAttributesChange)
{
    const auto object = make<TestMediaObject>("a");
    std::vector<std::string> artists;
    int names = 0;
    const Observation artist = object->observe(KWCMediaObject::kArtist.name(), Observe::newValue,
                                               [&](const Change& c) { artists.push_back(c.newValue.toString()); });
    const Observation name = object->observe(KWCMediaObject::kName.name(), Observe::none, [&](const Change&) { ++names; });
    // One call replaces the dictionary, and observers of the single accessors hear of it, each
    // once. The name is announced too, although the dictionary has no entry for it.
    object->setAttributes(ValueDictionary{{"artist", Value("New Order")}});
    EXPECT_EQ(artists, (std::vector<std::string>{"New Order"}));
    EXPECT_EQ(names, 1);
    EXPECT_EQ(object->valueForKey(KWCMediaObject::kArtist).toString(), "New Order");
}

// MARK: tempo and key

TEST_F(KWCMediaObjectTest, WithoutAttributesTempoAndKeyAreNoneAndNothingIsCached)
{
    const auto object = make<TestMediaObject>("a");
    const auto dataSource = make<qbtest::TestExtendedInfoDataSource>();
    VQMediaObjectExtendedInfoDataSource::setSharedDataSource(dataSource);
    // With no dictionary set the answer is none and is not kept. Had it been kept, the 128 given
    // to the data source below would not show after the attributes arrive.
    EXPECT_TRUE(object->bpm().isNone());
    EXPECT_TRUE(object->key().isNone());
    dataSource->bpms["a"] = Value(128);
    object->setAttributes(ValueDictionary{});
    EXPECT_EQ(object->bpm(), Value(128));  // nothing was kept from before
}

TEST_F(KWCMediaObjectTest, TempoComesFromTheDataSourceThenTheAttributeThenIsMinusOne)
{
    const auto dataSource = make<qbtest::TestExtendedInfoDataSource>();
    VQMediaObjectExtendedInfoDataSource::setSharedDataSource(dataSource);
    const auto fromSource = make<TestMediaObject>("s"), fromAttribute = make<TestMediaObject>("t"), unknown = make<TestMediaObject>("u");
    dataSource->bpms["s"] = Value(124.5);
    // This object has both, and the data source's 124.5 wins over the attribute's 90.
    fromSource->setAttributes(ValueDictionary{{"bpm", Value(90)}});
    fromAttribute->setAttributes(ValueDictionary{{"bpm", Value(90)}});
    unknown->setAttributes(ValueDictionary{});
    EXPECT_EQ(fromSource->bpm(), Value(124.5));
    EXPECT_EQ(fromAttribute->bpm(), Value(90));
    EXPECT_EQ(unknown->bpm().toInt64(), KWCMetadataNotFound);

    // The data source learns the tempo too late: the earlier question already fixed the answer.
    dataSource->bpms["u"] = Value(140);
    EXPECT_EQ(unknown->bpm().toInt64(), KWCMetadataNotFound);  // the -1 is kept
    unknown->clearCachedBpmAndKey();
    EXPECT_EQ(unknown->bpm(), Value(140));
}

TEST_F(KWCMediaObjectTest, KeyIgnoresItsAttributeAndComesOnlyFromTheDataSource)
{
    const auto object = make<TestMediaObject>("a");
    // Unlike the tempo, the key does not fall back to its attribute, so this 7 must never be
    // returned.
    object->setAttributes(ValueDictionary{{"key", Value(7)}});
    EXPECT_EQ(object->key().toInt64(), KWCMetadataNotFound);  // no data source at all
    const auto dataSource = make<qbtest::TestExtendedInfoDataSource>();
    dataSource->keys["a"] = Value(14);
    VQMediaObjectExtendedInfoDataSource::setSharedDataSource(dataSource);
    EXPECT_EQ(object->key().toInt64(), KWCMetadataNotFound);  // cached until cleared
    object->clearCachedBpmAndKey();
    EXPECT_EQ(object->key(), Value(14));
}

// MARK: identity

TEST_F(KWCMediaObjectTest, EqualObjectsAreOfOneClassWithOneIdentifierAndHashAlike)
{
    const auto a = make<TestMediaObject>("itunes:1"), b = make<TestMediaObject>("itunes:1"), c = make<TestMediaObject>("itunes:2");
    // The same identifier in another class. Equality is checked both ways round, since an answer
    // that depended on the side asked would break hashed lookups.
    const auto sub = make<qbtest::OtherTestMediaObject>("itunes:1");
    EXPECT_TRUE(a->isEqual(*b));
    EXPECT_EQ(a->hash(), b->hash());
    EXPECT_FALSE(a->isEqual(*c));
    EXPECT_FALSE(a->isEqual(*sub));
    EXPECT_FALSE(sub->isEqual(*a));
    EXPECT_FALSE(a->isEqual(*make<KWCMutableMediaGroup>()));
}

/// A media object whose identifier is its URL's text, as file objects' are.
class URLNamedMediaObject : public TestMediaObject {
    // Gives the class a description of its own, defined below, with the test media object as its
    // parent.
    QB_OBJECT(URLNamedMediaObject)
public:
    // Identity now follows the URL, so setURL changes what the object is equal to without
    // setIdentifier being called.
    std::string identifier() const override { return URL().absoluteString(); }
};

const ClassInfo& URLNamedMediaObject::staticClassInfo()
{
    static const auto info = ClassInfo::describe<URLNamedMediaObject>("URLNamedMediaObject", TestMediaObject::staticClassInfo());
    return info;
}

TEST_F(KWCMediaObjectTest, EqualityFollowsANewIdentifierOrTheURLItComesFrom)
{
    const auto a = make<TestMediaObject>("itunes:1"), b = make<TestMediaObject>("itunes:2");
    EXPECT_FALSE(a->isEqual(*b));  // both hashes made and kept now
    // The kept hash has to be dropped here; otherwise the two would have one identifier but
    // different hashes.
    b->setIdentifier("itunes:1");
    EXPECT_TRUE(a->isEqual(*b));
    EXPECT_EQ(a->hash(), b->hash());

    const auto first = make<URLNamedMediaObject>(), second = make<URLNamedMediaObject>();
    first->setURL(URL::fileURL("/music/one.mp3"));
    second->setURL(URL::fileURL("/music/two.mp3"));
    EXPECT_FALSE(first->isEqual(*second));
    // The same rule by way of the URL: setting it must drop the hash made from the old one.
    second->setURL(URL::fileURL("/music/one.mp3"));
    EXPECT_TRUE(first->isEqual(*second));
    EXPECT_EQ(first->hash(), second->hash());
}

TEST_F(KWCMediaObjectTest, TheURIKeepsTheSourceSchemeAndTheWholeIdentifier)
{
    const auto object = make<TestMediaObject>("photos:AB-12/L0/001", source);
    // The identifier has a colon and slashes of its own. The first colon ends the scheme, so the
    // scheme stays "videos" and the rest comes through unchanged.
    EXPECT_EQ(object->pellucorURI().absoluteString(), "videos:photos:AB-12/L0/001");
    EXPECT_EQ(object->pellucorURI().scheme(), "videos");
    // Without a source there is no scheme to put in front, so the URI is not valid.
    EXPECT_FALSE(make<TestMediaObject>("lonely")->pellucorURI().isValid());
}

TEST_F(KWCMediaObjectTest, VideoAndSoundFollowTheContentType)
{
    const auto song = make<TestMediaObject>("song");
    song->setContentType(std::string(UniformType::kMP3));
    song->setURL(URL::fileURL("/nonexistent/never-opened.mp3"));
    EXPECT_FALSE(song->hasVideo());
    EXPECT_TRUE(song->hasAudio());  // without opening the file, which is not there
    const auto film = make<TestMediaObject>("film");
    film->setContentType(std::string(UniformType::kQuickTimeMovie));
    EXPECT_TRUE(film->hasVideo());
}

// MARK: images

TEST_F(KWCMediaObjectTest, TwoSmallImageRequestsStartOneLoad)
{
    const auto object = make<TestMediaObject>("art", source);
    object->setArtworkImage(Image::filled(300, 300, 0xFF204080));
    int announced = 0;
    const Observation observation =
        object->observe(KWCMediaObject::kSmallImage.name(), Observe::none, [&](const Change&) {
            // The load runs on the image queue, but observers must be told on the main thread.
            EXPECT_TRUE(isMainThread());
            ++announced;
        });
    KWCMediaObject::imageQueue()->setSuspended(true);  // so the second request comes while the first loads
    // The first request finds nothing, starts the load and answers null. The second finds the
    // empty image that marks a load under way, so it does not start another.
    EXPECT_EQ(object->smallImage(), nullptr);
    const Ref<Image> marker = object->smallImage();
    KWCMediaObject::imageQueue()->setSuspended(false);
    ASSERT_NE(marker, nullptr);
    EXPECT_TRUE(marker->isEmpty());
    // The notice comes through the main loop, so waiting without running the loop would never see
    // it.
    ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return announced > 0; }));
    // Two requests were made, but the artwork was read once.
    EXPECT_EQ(object->artworkRequests.load(), 1);
    const Ref<Image> small = object->smallImage();
    // The 300 by 300 artwork is scaled down to 64 by 64. One flat colour goes in, so any pixel
    // away from the edges must match it exactly.
    EXPECT_EQ(small->size(), (Size{64, 64}));
    EXPECT_EQ(small->pixelAt(10, 10), 0xFF204080u);
    // The full artwork became the large image along the way.
    ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return KWCMediaObject::imageCache()->objectForKey(object->largeImageKey()) != nullptr; }));
    // The artwork keeps its own width of 300; it is not cut to the 256 that a movie's frame gets.
    EXPECT_EQ(object->largeImage()->pixelWidth(), 300);
}

TEST_F(KWCMediaObjectTest, WithoutArtworkTheMarkerStaysAndNothingIsAnnounced)
{
    const auto object = make<TestMediaObject>("bare", source);
    int announced = 0;
    const Observation observation = object->observe(KWCMediaObject::kSmallImage.name(), Observe::none, [&](const Change&) { ++announced; });
    bool completed = false;
    // Starts as a real image, so the null check below proves that the completion was handed null
    // and not that it left the variable alone.
    Ref<Image> delivered = Image::filled(1, 1, 0);
    const LogCapture log;
    object->smallImageUseCache([&](const Ref<Image>& image) { completed = true; delivered = image; }, false);
    ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return completed; }));
    EXPECT_EQ(delivered, nullptr);
    EXPECT_EQ(announced, 0);
    // Having no artwork is an ordinary outcome and is not logged, unlike artwork that cannot be
    // read.
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(object->smallImage(), nullptr);  // first getter call: starts a load, answers none
    // The second call finds the marker left by the first, so an object without artwork is not
    // loaded again on each request.
    EXPECT_TRUE(object->smallImage()->isEmpty());
}

TEST_F(KWCMediaObjectTest, UndecodableArtworkEndsWithNoneAndOneLogLine)
{
    const auto object = make<TestMediaObject>("broken", source);
    const Result<Ref<Image>> decoded = Image::fromData(Data::fromString("not an image"));
    ASSERT_FALSE(decoded);
    // An image without pixels takes the path of artwork that is there but unusable, which ends in
    // null and one log line.
    object->setArtworkImage(make<Image>());  // what a reader that failed leaves behind
    const LogCapture log;
    bool completed = false;
    Ref<Image> delivered = Image::filled(1, 1, 0);
    object->largeImageUseCache([&](const Ref<Image>& image) { completed = true; delivered = image; }, false);
    ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return completed; }));
    EXPECT_EQ(delivered, nullptr);
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(KWCMediaObjectTest, TheCacheAnswersAtOnceOnTheMainThreadWhenAsked)
{
    const auto object = make<TestMediaObject>("cached", source);
    const auto image = Image::filled(8, 8, 0xFF000000);
    // Put in by hand under the object's own key, so the answer can come from nowhere but the
    // cache.
    KWCMediaObject::imageCache()->setObjectForKey(image, object->smallImageKey());
    Ref<Image> delivered;
    object->smallImageUseCache([&](const Ref<Image>& i) { delivered = i; }, true);
    // Checked without running the main loop, so the completion must have been called before the
    // request returned.
    EXPECT_EQ(delivered, image);
    EXPECT_EQ(object->artworkRequests.load(), 0);
    // Keys join the source's name, the identifier and the kind of image, which keeps the three
    // images of one object apart.
    EXPECT_EQ(object->smallImageKey(), "videos-cached-small");
    EXPECT_EQ(object->largeImageKey(), "videos-cached-large");
    EXPECT_EQ(object->videoThumbnailImageKey(), "videos-cached-videoThumbnail");
}

TEST_F(KWCMediaObjectTest, AReleasedObjectsLoadDoesNothing)
{
    // Declared outside the inner scope because the completion refers to it and might run after the
    // object is gone.
    bool completed = false;
    {
        const auto object = make<TestMediaObject>("gone", source);
        object->setArtworkImage(Image::filled(10, 10, 0xFF000000));
        // Holds the load back until the object has been released at the end of this scope;
        // otherwise it might finish while the object still lives.
        KWCMediaObject::imageQueue()->setSuspended(true);
        object->smallImageUseCache([&](const Ref<Image>&) { completed = true; }, false);
    }
    KWCMediaObject::imageQueue()->setSuspended(false);
    KWCMediaObject::imageQueue()->waitUntilAllOperationsAreFinished();
    // Gives a stray completion 30 ms to reach the main thread before the test concludes that none
    // came.
    qbtest::MainLoopWaiter::runUntil([] { return false; }, std::chrono::milliseconds(30));
    EXPECT_FALSE(completed);
    // The key is spelled out because the object that would build it no longer exists.
    EXPECT_EQ(KWCMediaObject::imageCache()->objectForKey("videos-gone-small"), nullptr);
}

// Movies made with ffmpeg once for the binary; removed when it ends. The picture is red for
// its first 4 s and blue after, so a blue image shows that it was taken at 5 s.
struct Movies {
    // Must stay the first member: the two below are initialised from it in order of declaration,
    // and the truncated copy also needs the finished picture.
    qbtest::MovieFixtureFiles files;
    std::string picture = files.redThenBlue("picture.mp4", 320, 240, false);
    std::string truncated = files.truncatedCopy(picture, "truncated.mp4", 4000);
};

const Movies& movies()
{
    // Made on the first call, so a run that picks none of the movie tests does not make any
    // movies.
    static const Movies made;
    return made;
}

// No artwork image is set, so the object's images have to come from the movie file itself.
Ref<TestMediaObject> movieObject(const std::string& identifier, const std::string& path, const Ref<KWCMediaSource>& source)
{
    const auto object = make<TestMediaObject>(identifier, source);
    object->setContentType(std::string(UniformType::kMPEG4));
    object->setURL(URL::fileURL(path));
    return object;
}

TEST_F(KWCMediaObjectTest, AMovieGivesSquareArtworkFromItsPictureAtFiveSeconds)
{
    const auto object = movieObject("film", movies().picture, source);
    Ref<Image> small, large;
    bool smallDone = false, largeDone = false;
    object->smallImageUseCache([&](const Ref<Image>& i) { small = i; smallDone = true; }, false);
    object->largeImageUseCache([&](const Ref<Image>& i) { large = i; largeDone = true; }, false);
    // Both flags are awaited because the two loads may finish in either order.
    ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return smallDone && largeDone; }));
    ASSERT_NE(small, nullptr);
    ASSERT_NE(large, nullptr);
    // The picture is 320 by 240, but both artwork sizes are square: 64 for the small image and 256
    // for the large one.
    EXPECT_EQ(small->size(), (Size{64, 64}));
    EXPECT_EQ(large->pixelWidth(), 256);
    EXPECT_EQ(large->pixelHeight(), 256);
    // The middle is sampled, away from edges that scaling may blend. Red here would mean a frame
    // from the first 4 s.
    EXPECT_TRUE(isBlue(small->pixelAt(small->pixelWidth() / 2, small->pixelHeight() / 2)));
    EXPECT_TRUE(isBlue(large->pixelAt(128, 128)));
    EXPECT_TRUE(object->hasVideo());
    EXPECT_FALSE(object->hasAudio());  // the test picture has no sound
}

TEST_F(KWCMediaObjectTest, ForAMovieTheLargeImageFirstAnswersTheSmallOneThenTheFrame)
{
    const auto object = movieObject("film", movies().picture, source);
    // Red and 16 pixels wide, so it cannot be mistaken for the 256 pixel frame that follows.
    const auto small = Image::filled(16, 16, 0xFFFF0000);
    KWCMediaObject::imageCache()->setObjectForKey(small, object->smallImageKey());
    int announced = 0;
    const Observation observation = object->observe(KWCMediaObject::kLargeImage.name(), Observe::none, [&](const Change&) { ++announced; });
    // The cached small image is returned at once while the load for the large one goes on; the
    // notice then tells observers to ask again.
    EXPECT_EQ(object->largeImage(), small);
    ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return announced > 0; }));
    EXPECT_EQ(object->largeImage()->pixelWidth(), 256);
}

TEST_F(KWCMediaObjectTest, TheVideoThumbnailFitsItsBoundsAndFillsTheLargeImage)
{
    const auto object = movieObject("film", movies().picture, source);
    int announced = 0;
    const Observation observation =
        object->observe(KWCMediaObject::kVideoThumbnailImage.name(), Observe::none, [&](const Change&) { ++announced; });
    EXPECT_EQ(object->videoThumbnailImage(), nullptr);
    ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return announced > 0; }));
    const Ref<Image> thumbnail = object->videoThumbnailImage();
    // The height is the tighter bound: 240 is scaled to 200, and 320 * 200 / 240 = 266.7 is
    // rounded to 267.
    EXPECT_EQ(thumbnail->pixelWidth(), 267);
    EXPECT_EQ(thumbnail->pixelHeight(), 200);
    // Read from the cache directly, because calling largeImage() could start a load of its own and
    // hide whether the thumbnail's load had filled it. The cast gives null when nothing is there.
    const auto large = dynamicRefCast<Image>(KWCMediaObject::imageCache()->objectForKey(object->largeImageKey()));
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(large->pixelWidth(), 256);
    EXPECT_EQ(large->pixelHeight(), 256);
}

TEST_F(KWCMediaObjectTest, ATruncatedMovieEndsWithNoneAndOneLogLine)
{
    // The file exists and has a movie's content type, so the failure shows up while reading the
    // picture, not before.
    const auto object = movieObject("cut", movies().truncated, source);
    const LogCapture log;
    bool completed = false;
    Ref<Image> delivered = Image::filled(1, 1, 0);
    object->smallImageUseCache([&](const Ref<Image>& i) { completed = true; delivered = i; }, false);
    ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return completed; }));
    EXPECT_EQ(delivered, nullptr);
    EXPECT_EQ(log.count("no video picture"), 1u);
    // Together with the count above, this means that the expected message is the whole log: the
    // failure is reported once and by one layer.
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(KWCMediaObjectTest, NoURLGivesNoThumbnailAtOnce)
{
    const auto object = make<TestMediaObject>("nowhere", source);
    bool called = false;
    // With no URL there is nothing to load, so the completion gets null before the call returns.
    // No main loop runs here, and a delayed completion would fail the check below.
    object->generateVideoThumbnailImage([&](const Ref<Image>& image) {
        called = true;
        EXPECT_EQ(image, nullptr);
    });
    EXPECT_TRUE(called);
}

}  // namespace
