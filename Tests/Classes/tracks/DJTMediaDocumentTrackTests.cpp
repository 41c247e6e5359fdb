/*
 * Checks tracks that take their values from a VQMediaDocument. The document reads its file in the
 * background, so a test turns the main loop until the awaited value shows up instead of reading it
 * at once. Deleting the file must make the track unavailable and notify its observers, while
 * equality and hash depend on the file behind the document.
 */
#include "Classes/tracks/DJTMediaDocumentTrack.h"

#include "Pellucor/sources/VQMediaDocument.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Observation.h"
#include "Support/AudioFixtureFiles.h"
#include "Support/MainLoopWaiter.h"

#include <gtest/gtest.h>

using platform::Value;

namespace {

class DJTMediaDocumentTrackTest : public ::testing::Test {
protected:
    // Runs before the fixture's files go away. The queue is drained first and the loop turned
    // second, so that what the last operations posted to the main loop still runs here; the
    // predicate is never true, so the loop turns for the full 10 ms.
    void TearDown() override
    {
        VQMediaDocument::sharedQueue()->waitUntilAllOperationsAreFinished();
        qbtest::MainLoopWaiter::runUntil([] { return false; }, std::chrono::milliseconds(10));
    }
    qbtest::AudioFixtureFiles files;
};

TEST_F(DJTMediaDocumentTrackTest, FollowsItsDocumentUntilTheFileIsDeleted)
{
    const std::string wav = files.writeWav("tone.wav", {std::vector<float>(44100 * 3, 0.25f)});
    const std::string song = files.encode(wav, "song.mp3", "-c:a libmp3lame -metadata title=Sunrise -metadata artist=Ana");
    ASSERT_FALSE(song.empty());
    const auto document = platform::make<VQMediaDocument>(platform::URL::fileURL(song));
    const auto track = DJTMediaDocumentTrack::trackWithMediaDocument(document);
    // Declared before the observation, which writes to it by reference and is therefore destroyed
    // first.
    int availabilityNotices = 0;
    const platform::Observation available = track->observe(platform::KeyPath("isAvailable"), platform::Observe::none,
                                                           [&](const platform::Change&) { ++availabilityNotices; });
    // Only the name is waited for; the artist and duration read next must have arrived by then.
    ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return track->name() == "Sunrise"; }));
    EXPECT_EQ(track->artist(), "Ana");
    EXPECT_FLOAT_EQ(track->duration(), 3.0f);
    EXPECT_EQ(track->persistentID(), Value(platform::URL::fileURL(song).absoluteString()));
    EXPECT_TRUE(track->isAvailable());
    EXPECT_TRUE(track->isMediaObjectEqualTo(document.get()));

    ASSERT_TRUE(platform::FileManager::remove(song));
    ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return !track->isAvailable(); }));
    // The notice follows the file watcher's report, which may come a turn after the reading.
    EXPECT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return availabilityNotices > 0; }));
}

TEST_F(DJTMediaDocumentTrackTest, TracksOfOneDocumentAreEqual)
{
    const std::string a = files.writeWav("a.wav", {std::vector<float>(4410, 0.25f)});
    const std::string b = files.writeWav("b.wav", {std::vector<float>(4410, 0.25f)});
    // Each track gets a document object of its own, so the first two can only be equal through the
    // file they share.
    const auto first = DJTMediaDocumentTrack::trackWithMediaDocument(platform::make<VQMediaDocument>(platform::URL::fileURL(a)));
    const auto again = DJTMediaDocumentTrack::trackWithMediaDocument(platform::make<VQMediaDocument>(platform::URL::fileURL(a)));
    const auto other = DJTMediaDocumentTrack::trackWithMediaDocument(platform::make<VQMediaDocument>(platform::URL::fileURL(b)));
    EXPECT_TRUE(first->isEqual(*again));
    EXPECT_EQ(first->hash(), again->hash());
    EXPECT_FALSE(first->isEqual(*other));
    const auto copy = first->copy();
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->isEqual(*first));
}

}  // namespace
