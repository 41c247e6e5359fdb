/*
 * Checks how a track that wraps a media object answers for its name, tags, identity and
 * availability, both while the object is there and when only stored attributes are left. Each test
 * makes a fake object with song(), wraps it through trackWithMediaObject or restores a track
 * through trackWithAttributes, then compares answers, log lines and equality. The shared data
 * source is process-wide, so the fixture clears it before each test; what a restore can find then
 * does not depend on earlier tests.
 */
#include "Classes/tracks/DJMediaObjectTrack.h"

#include "TrackTestObjects.h"

#include "Pellucor/model/VQMediaObjectExtendedInfoDataSource.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Observation.h"
#include "Support/MainLoopWaiter.h"

#include <gtest/gtest.h>

using platform::Ref;
using platform::Value;
using platform::ValueDictionary;
using qbtest::TrackTestMediaObject;

namespace {

// The identifier is fixed at "song-1", so two calls give separate objects that stand for the same
// song and differ only in their attributes.
Ref<TrackTestMediaObject> song(ValueDictionary attributes)
{
    auto object = platform::make<TrackTestMediaObject>("song-1", "file");
    object->setName("Night Drive");
    object->setAttributes(std::move(attributes));
    return object;
}

class DJMediaObjectTrackTest : public ::testing::Test {
protected:
    void SetUp() override { VQMediaObjectExtendedInfoDataSource::setSharedDataSource(nullptr); }
    // The condition is never true, so this runs for the full 10 ms and gives work queued on the
    // main loop time to finish before the next test.
    void TearDown() override { qbtest::MainLoopWaiter::runUntil([] { return false; }, std::chrono::milliseconds(10)); }
};

TEST_F(DJMediaObjectTrackTest, AnswersFromItsMediaObject)
{
    const auto object = song({{"artist", Value("Ana")}, {"album", Value("Roads")}, {"duration", Value(201.26)},
                              {"genre", Value("House")}, {"bpm", Value(-1)}});
    const auto track = DJMediaObjectTrack::trackWithMediaObject(Value(object));
    ASSERT_TRUE(track);
    EXPECT_EQ(track->name(), "Night Drive");
    EXPECT_EQ(track->artist(), "Ana");
    EXPECT_FLOAT_EQ(track->duration(), 201.26f);
    // The persistent ID joins the source and the identifier with a colon, "file" and "song-1"
    // here, while the native ID is the bare identifier.
    EXPECT_EQ(track->persistentID(), Value("file:song-1"));
    EXPECT_EQ(track->nativeID(), Value("song-1"));
    EXPECT_EQ(track->URL(), object->URL());
    EXPECT_EQ(track->mediaType(), 0xFFu);
    EXPECT_TRUE(track->isAvailable());
    EXPECT_TRUE(track->isMediaObjectEqualTo(object.get()));
    // Keys the attributes do not hold are read from the media object, first letter lowered.
    EXPECT_EQ(track->objectForKey("Genre"), Value("House"));
    EXPECT_EQ(track->objectForKey("Album"), Value("Roads"));
    // A tempo or key of -1 is "not known".
    EXPECT_TRUE(track->objectForKey("BPM").isNone());
    // The object was given a bpm of -1 but no key at all; both cases have to read as none.
    EXPECT_TRUE(track->objectForKey("Key").isNone());
    // The track must ask the object each time: an availability remembered from its creation would
    // still be true below.
    object->available = false;
    EXPECT_FALSE(track->isAvailable());
}

TEST_F(DJMediaObjectTrackTest, RefusesWhatIsNoMediaObject)
{
    const platform::LogCapture log;
    EXPECT_FALSE(DJMediaObjectTrack::trackWithMediaObject(Value("a string")));
    EXPECT_EQ(log.count("DJMediaObjectTrack: Invalid media object: "), 1u);
    EXPECT_FALSE(DJMediaObjectTrack::trackWithAttributes({{"Persistent ID", Value("itunes:1")}}));
    EXPECT_EQ(log.count("DJMediaObjectTrack: Invalid media object attributes: "), 1u);
}

TEST_F(DJMediaObjectTrackTest, ObserversHearWhenTheMediaObjectsAttributesChange)
{
    const auto object = song({{"artist", Value("Ana")}});
    const auto track = DJMediaObjectTrack::trackWithMediaObject(Value(object));
    std::vector<std::string> heard;
    const platform::Observation artist = track->observe(platform::KeyPath("artist"), platform::Observe::newValue,
                                                        [&](const platform::Change& c) { heard.push_back(c.newValue.toString()); });
    // Copied before the change, so the new artist it reports below cannot have been picked up
    // while copying.
    const auto copy = track->copy();
    object->setAttributes(ValueDictionary{{"artist", Value("Bea")}});
    // No main loop turn lies between the change and this check, so the observer has to be called,
    // exactly once, before setAttributes returns.
    EXPECT_EQ(heard, std::vector<std::string>{"Bea"});
    EXPECT_EQ(track->artist(), "Bea");
    // A copy observes the object itself.
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->artist(), "Bea");
    EXPECT_TRUE(copy->isEqual(*track));
    EXPECT_EQ(copy->hash(), track->hash());
}

TEST_F(DJMediaObjectTrackTest, ATrackRestoredFromAnUnknownObjectKeepsItsStoredIdentity)
{
    // No videos source is installed, so the object cannot be remade.
    const ValueDictionary stored{{"Persistent ID", Value("videos:photos:AB-12")}, {"Name", Value("Clip")}, {"Duration", Value(12.0)}};
    const auto track = DJMediaObjectTrack::trackWithAttributes(stored);
    ASSERT_TRUE(track);
    EXPECT_FALSE(track->mediaObject());
    EXPECT_FALSE(track->URL().isValid());
    EXPECT_FALSE(track->isAvailable());
    EXPECT_EQ(track->persistentID(), Value("videos:photos:AB-12"));
    EXPECT_EQ(track->name(), "Clip");
    EXPECT_FLOAT_EQ(track->duration(), 12.0f);
    // Neither track has an object or a valid URL, so their equality has to come from the stored
    // attributes.
    const auto same = DJMediaObjectTrack::trackWithAttributes(stored);
    EXPECT_TRUE(same->isEqual(*track));
    EXPECT_FALSE(DJMediaObjectTrack::trackWithAttributes({{"Persistent ID", Value("videos:other")}})->isEqual(*track));
}

TEST_F(DJMediaObjectTrackTest, TracksOfOneURLAreEqual)
{
    const auto a = DJMediaObjectTrack::trackWithMediaObject(Value(song({})));
    const auto b = DJMediaObjectTrack::trackWithMediaObject(Value(song({{"artist", Value("Other")}})));
    const auto c = DJMediaObjectTrack::trackWithMediaObject(Value(platform::make<TrackTestMediaObject>("song-2", "file")));
    EXPECT_TRUE(a->isEqual(*b));
    EXPECT_EQ(a->hash(), b->hash());
    EXPECT_FALSE(a->isEqual(*c));
}

}  // namespace
