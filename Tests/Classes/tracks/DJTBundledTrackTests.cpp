/*
 * Checks how a track for a file shipped in the application bundle is identified, archived,
 * compared and refused. Tracks are made from a dictionary holding the resource's file name, then
 * sent through the track factory's archive and a binary property list and back, or set against
 * other kinds of track over the same file. The tests read the main bundle, so the samples and the
 * picture they name must be present there.
 */
#include "Classes/tracks/DJTBundledTrack.h"

#include "Classes/tracks/DJMediaObjectTrack.h"
#include "Classes/tracks/DJTFileTrack.h"
#include "Classes/tracks/QBTrackFactory.h"

#include "Pellucor/model/KWCMediaSource.h"
#include "Pellucor/sources/KWCFileSystemMediaObject.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/PropertyList.h"
#include "Support/MainLoopWaiter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using platform::Ref;
using platform::Value;
using platform::ValueDictionary;

namespace {

// Relative to the bundle's resource folder. It has a subfolder and spaces in it, so the URL and
// archive checks cover both.
const std::string kKick = "Samples/1 Essentials/Kick.wav";

// The result is null when the bundle lacks the file, so callers check it before use. emplace does
// not replace an existing entry: a file name already in `more` would win over the argument.
Ref<DJTBundledTrack> bundled(const std::string& filename, ValueDictionary more = {})
{
    more.emplace(DJTBundledTrack::kFilenameKey, Value(filename));
    return DJTBundledTrack::trackWithTrackDictionary(more);
}

// Puts the expected URL together from the resource path without asking the track, so the
// comparison does not test the track against itself.
platform::URL bundleURL(const std::string& filename)
{
    return platform::URL::fileURL(platform::Bundle::main().resourcePath() + "/" + filename);
}

TEST(DJTBundledTrackTest, IsNamedByItsResourceAndComesBackFromItsArchiveAsItself)
{
    const Ref<DJTBundledTrack> track = bundled(kKick, {{"artworkName", Value("now-playing")}, {"Name", Value("Kick")}});
    ASSERT_TRUE(track);
    EXPECT_EQ(track->persistentID(), Value("Kick"));
    EXPECT_EQ(track->URL(), bundleURL(kKick));
    EXPECT_EQ(track->videoURL(), track->URL());
    // Compares addresses: the track is its own media object, not merely equal to it.
    EXPECT_EQ(track->mediaObject().get(), track.get());
    EXPECT_TRUE(track->artworkImage());
    EXPECT_TRUE(track->isAvailable());
    EXPECT_EQ(track->mediaType(), 0xFFu);

    const ValueDictionary archive = QBTrackFactory::archivedTrack(*track);
    EXPECT_EQ(archive.at("Persistent ID"), Value("Kick"));
    EXPECT_EQ(archive.at("Name"), Value("Kick"));
    // The keys are spelled out rather than taken from kFilenameKey, so renaming the constant's
    // text, which would change what archives hold, fails here.
    EXPECT_EQ(archive.at("filename"), Value(kKick));
    EXPECT_EQ(archive.at("artworkName"), Value("now-playing"));
    EXPECT_FALSE(archive.contains("Archived Object"));
    EXPECT_FALSE(archive.contains("URL"));  // found again in the bundle, wherever it is installed

    // Stored as the queue and the history store it, and read back.
    const auto bytes = platform::PropertyList::write(Value(archive), platform::PropertyList::Format::binary);
    // Must stop the test here, as the next line dereferences the result.
    ASSERT_TRUE(bytes);
    const auto stored = platform::PropertyList::read(*bytes);
    ASSERT_TRUE(stored && stored->isDictionary());
    // The factory takes a plain dictionary here and a media object in the equality test below.
    const Ref<QBTrack> back = QBTrackFactory::trackForMediaObject(*stored);
    ASSERT_TRUE(back);
    // The reference is only to the base class, so this shows that the factory picked the right
    // class from the stored dictionary alone.
    EXPECT_EQ(back->className(), "DJTBundledTrack");
    EXPECT_TRUE(back->isEqual(*track));
    EXPECT_EQ(back->hash(), track->hash());
    EXPECT_EQ(back->persistentID(), track->persistentID());
    EXPECT_EQ(back->name(), "Kick");
    EXPECT_TRUE(back->artworkImage());
}

TEST(DJTBundledTrackTest, WithoutAPictureNameHasNoArtwork)
{
    const Ref<DJTBundledTrack> track = bundled(kKick);
    ASSERT_TRUE(track);
    EXPECT_FALSE(track->artworkImage());
    // Compares the whole dictionary, so an artwork entry with an empty value would fail as well as
    // one with a name.
    EXPECT_EQ(Value(track->resourceNames()), Value(ValueDictionary{{"filename", Value(kKick)}}));
}

// What a bundled track equals: the same resource only, never a track of another class over
// the same file (those play the file from the user's folders, with their own identity).
TEST(DJTBundledTrackTest, EqualsOnlyABundledTrackOfTheSameResource)
{
    const Ref<DJTBundledTrack> kick = bundled(kKick);
    ASSERT_TRUE(kick);
    const auto fileSystemObject = platform::make<KWCFileSystemMediaObject>(bundleURL(kKick), nullptr);
    const Ref<QBTrack> libraryTrack = QBTrackFactory::trackForMediaObject(Value(fileSystemObject));
    // The media object reads its file's attributes and posts them back to the main queue.
    ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return !fileSystemObject->isLoadingAttributes(); }));
    struct Case {
        const char* what;
        Ref<QBTrack> other;
        bool equal;
    };
    // The first two entries are made separately from `kick`, so they can be equal only by what
    // they hold. The Snare file has to exist too, or its track would be null and fail the ASSERT
    // below.
    const std::vector<Case> cases{
        {"the same resource again", bundled(kKick), true},
        {"a copy", kick->copy(), true},
        {"another resource", bundled("Samples/1 Essentials/Snare.wav"), false},
        {"a file track over the same file", DJTFileTrack::trackWithURL(bundleURL(kKick)), false},
        {"a library track over the same file", libraryTrack, false},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(c.other) << c.what;
        EXPECT_EQ(kick->isEqual(*c.other), c.equal) << c.what;
        // Asked from both sides, because each class may bring its own isEqual and a file or
        // library track could accept what the bundled track rejects.
        EXPECT_EQ(c.other->isEqual(*kick), c.equal) << c.what;
        // Equal tracks must hash alike, but unequal ones may share a hash by chance, so nothing is
        // asked of them.
        if (c.equal) {
            EXPECT_EQ(c.other->hash(), kick->hash()) << c.what;
        }
    }
}

TEST(DJTBundledTrackTest, AResourceTheBundleLacksGivesNoTrackAndOneLogLine)
{
    // The second name climbs out of the resource folder and must be refused just like a file that
    // is absent.
    const std::vector<std::string> names{"Samples/1 Essentials/Gone.wav", "../Info.plist", ""};
    for (const std::string& name : names) {
        // Made anew for each name and before the track is asked for, so the counts below cover
        // that one attempt.
        const platform::LogCapture log(platform::LogCapture::Threads::callingOnly);
        EXPECT_FALSE(bundled(name)) << name;
        EXPECT_EQ(log.count("Error: " + name + " missing in bundle"), 1u) << name;
        // Together with the count above, this means the expected line came once and no other line
        // came with it.
        EXPECT_EQ(log.lines().size(), 1u) << name;
    }
}

}  // namespace
