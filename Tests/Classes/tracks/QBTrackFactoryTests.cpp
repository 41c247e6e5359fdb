/*
 * Checks how QBTrackFactory turns live objects and stored dictionaries into tracks, and how
 * archivedTrack() turns tracks back into dictionaries. Restoring and wrapping share one entry
 * point, trackForMediaObject(), and refusals are told apart by their log lines. Tracks over media
 * objects find their object later on the main queue, so tests turn the main loop before reading a
 * URL from such a track. The last test sends archives through a child process running this same
 * binary, with two files and two environment variables as the link between them.
 */
#include "Classes/tracks/QBTrackFactory.h"

#include "Classes/tracks/DJMediaObjectTrack.h"
#include "Classes/tracks/DJSpotifyMediaObjectTrack.h"
#include "Classes/tracks/DJTBundledTrack.h"
#include "Classes/tracks/DJTFileTrack.h"
#include "Classes/tracks/DJTMediaDocumentTrack.h"
#include "Classes/tracks/DJTMediaItemTrack.h"
#include "TrackTestObjects.h"

#include "Pellucor/sources/KWCFileSystemMediaObject.h"
#include "Pellucor/sources/VQMediaDocument.h"
#include "Pellucor/streaming/KWCSpotifyMediaObject.h"
#include "Pellucor/streaming/QBCSpotifyTrack.h"
#include "Platform/Foundation/ArchiveWriter.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Media/FileAsset.h"
#include "Support/ArchivedArtist.h"
#include "Support/AudioFixtureFiles.h"
#include "Support/MainLoopWaiter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>

// Declared at global scope because it has to name the C library's variable. Inside the unnamed
// namespace below it would be a different one.
extern char** environ;

using platform::Ref;
using platform::Value;
using platform::ValueDictionary;

namespace {

// A new object at each call with the same contents. Several tests compare against these literals,
// so a change here has to be carried over to them.
Ref<QBCSpotifyTrack> spotifyTrack()
{
    auto track = platform::make<QBCSpotifyTrack>();
    track->identifier = "4uLU6hMCjMI75M1A2tKUQC";
    track->uri = "spotify:track:4uLU6hMCjMI75M1A2tKUQC";
    track->name = "Intro";
    track->consolidatedArtists = "The Band, Guest";
    track->albumName = "First";
    // In milliseconds, while tracks report seconds: 201260 becomes the 201.26 expected after a
    // round trip.
    track->durationMilliseconds = 201260;
    return track;
}

// Wraps the dictionary so that it takes the same way in as a live object. The result is null when
// the archive is refused.
Ref<QBTrack> restored(const ValueDictionary& archive)
{
    return QBTrackFactory::trackForMediaObject(Value(archive));
}

/// Each test may make audio files; they go with the fixture.
class QBTrackFactoryTest : public ::testing::Test {
protected:
    // Runs before the members are destroyed, so work on documents ends while the audio files still
    // exist.
    void TearDown() override
    {
        VQMediaDocument::sharedQueue()->waitUntilAllOperationsAreFinished();
        // The condition never holds, so the loop turns for the full 10 ms and handles what the
        // finished operations posted to the main queue.
        qbtest::MainLoopWaiter::runUntil([] { return false; }, std::chrono::milliseconds(10));
    }
    // Writes one channel of constant samples and returns the path. The tests need a readable audio
    // file and do not look at its sound.
    std::string tone(const std::string& name, std::size_t frames = 4410)
    {
        return files.writeWav(name, {std::vector<float>(frames, 0.25f)});
    }
    qbtest::AudioFixtureFiles files;
};

// The stored forms, one rule each: which class comes back, and what a refused one logs.
struct ArchiveCase {
    // Becomes part of the test's name, so it must be unique in the table and made of letters and
    // digits.
    const char* name;
    ValueDictionary archive;
    const char* className;  // nullptr: no track
    const char* logged;     // a fragment of the refusal's log line, or nullptr
};

// Does without the file fixture: the rows hold nothing but literal data.
class QBTrackFactoryArchiveTest : public ::testing::TestWithParam<ArchiveCase> {};

TEST_P(QBTrackFactoryArchiveTest, RestoresTheClassItsKeysName)
{
    // Has to exist before the restore, or the refusal would be logged unseen.
    const platform::LogCapture log;
    const Ref<QBTrack> track = restored(GetParam().archive);
    if (GetParam().className) {
        ASSERT_TRUE(track);
        EXPECT_EQ(track->className(), GetParam().className);
    } else {
        EXPECT_FALSE(track);
    }
    // Where a row names no fragment the log is not checked. Where it does, the line must appear
    // exactly once, so a refusal reported twice fails as well.
    if (GetParam().logged) {
        EXPECT_EQ(log.count(GetParam().logged), 1u);
    }
}

// Several rows are near misses. "files-201.3" starts like a file's ID but has no colon, and
// "itunes:42" has a prefix with no rule of its own; both become library tracks. The File row
// yields a track although the test makes no such file. "../Info.plist" leads out of the sample
// folder and is refused like a missing one. The too-large row is one byte over the limit. The rows
// with a bad "Archived Object" carry no other key; a test further down covers the case with one.
INSTANTIATE_TEST_SUITE_P(
    Table, QBTrackFactoryArchiveTest,
    ::testing::Values(
        ArchiveCase{"Spotify", {{"Persistent ID", Value("spotify:track:1")}}, "DJSpotifyMediaObjectTrack", nullptr},
        ArchiveCase{"Videos", {{"Persistent ID", Value("videos:photos:AB-12")}}, "DJMediaObjectTrack", nullptr},
        ArchiveCase{"File", {{"Persistent ID", Value("file:file:///music/a.mp3")}}, "DJMediaObjectTrack", nullptr},
        ArchiveCase{"MusicLibrary", {{"Persistent ID", Value("1F2E3D")}, {"Name", Value("A")}}, "DJTMediaItemTrack", nullptr},
        ArchiveCase{"OtherPrefix", {{"Persistent ID", Value("itunes:42")}}, "DJTMediaItemTrack", nullptr},
        ArchiveCase{"FileWithoutColon", {{"Persistent ID", Value("files-201.3")}}, "DJTMediaItemTrack", nullptr},
        ArchiveCase{"Bundled", {{"filename", Value("Samples/1 Essentials/Kick.wav")}}, "DJTBundledTrack", nullptr},
        ArchiveCase{"BundledMissing", {{"filename", Value("Nothing.wav")}}, nullptr, "Error: Nothing.wav missing in bundle"},
        ArchiveCase{"BundledOutside", {{"filename", Value("../Info.plist")}}, nullptr, "missing in bundle"},
        ArchiveCase{"NoKnownKey", {{"Name", Value("Lost")}, {"Artist", Value("Band")}}, nullptr, "Error: invalid media object: "},
        ArchiveCase{"ArchivedObjectNotData", {{"Archived Object", Value("text")}}, nullptr, "is not data"},
        ArchiveCase{"ArchivedObjectGarbage", {{"Archived Object", Value(platform::Data::fromString("bplist00garbage"))}},
                    nullptr, "unable to restore the archived track"},
        ArchiveCase{"ArchivedObjectTooLarge",
                    {{"Archived Object", Value(platform::Data(std::vector<std::uint8_t>(QBTrackFactory::kLargestArchivedObject + 1)))}},
                    nullptr, "too large"}),
    [](const ::testing::TestParamInfo<ArchiveCase>& info) { return std::string(info.param.name); });

TEST_F(QBTrackFactoryTest, GivesATrackBackUnchanged)
{
    const auto track = DJTMediaItemTrack::trackWithAttributes({{"Persistent ID", Value("FF")}});
    // Compares pointers: the same object has to come back, not an equal one.
    EXPECT_EQ(QBTrackFactory::trackForMediaObject(Value(track)).get(), track.get());
}

// What a caller may hold, one rule each.
TEST_F(QBTrackFactoryTest, MakesTheTrackClassOfEachKindOfObject)
{
    const std::string song = tone("song.wav");
    // One object of each kind follows. Four of them concern the same song yet give three different
    // classes, so the class depends on what the caller holds and not on the file behind it.
    const auto spotify = platform::make<KWCSpotifyMediaObject>(spotifyTrack(), nullptr);
    const auto framework = platform::make<qbtest::TrackTestMediaObject>("a", "videos");
    const auto file = platform::make<KWCFileSystemMediaObject>(platform::URL::fileURL(song), nullptr);
    const auto asset = platform::FileAsset::assetWithURL(platform::URL::fileURL(song));
    // The asset is optional and is dereferenced in the table below.
    ASSERT_TRUE(asset);
    const auto document = platform::make<VQMediaDocument>(platform::URL::fileURL(song));
    const std::vector<std::pair<Value, std::string>> cases{
        {Value(spotify), "DJSpotifyMediaObjectTrack"},   // caught before the rule of every media object
        {Value(framework), "DJMediaObjectTrack"},
        {Value(file), "DJMediaObjectTrack"},
        {Value(platform::URL::fileURL(song)), "DJTFileTrack"},
        {Value(*asset), "DJTFileTrack"},
        {Value(document), "DJTMediaDocumentTrack"},
    };
    for (const auto& [object, className] : cases) {
        const Ref<QBTrack> track = QBTrackFactory::trackForMediaObject(object);
        // Stops before the null track would be dereferenced, and names the class that was
        // expected.
        ASSERT_TRUE(track) << className;
        EXPECT_EQ(track->className(), className);
    }
}

TEST_F(QBTrackFactoryTest, RefusesWhatIsNoMediaWithOneLogLine)
{
    // A remote URL, a number, an empty value and an object that is no media: four kinds of input
    // that end in the same refusal.
    const std::vector<Value> cases{Value(platform::URL::fromString("https://example.com/song.mp3")), Value(42), Value(),
                                   Value(platform::make<qbtest::ArchivedArtist>())};
    for (const Value& object : cases) {
        // A new capture for each object, so the count of 1 applies to that object alone.
        const platform::LogCapture log;
        EXPECT_FALSE(QBTrackFactory::trackForMediaObject(object)) << object.description();
        EXPECT_EQ(log.count("Error: invalid media object: "), 1u) << object.description();
    }
    const platform::LogCapture log;
    // A file URL is an accepted kind, so this one gets further and fails only when the asset is
    // made. That is why its log line differs from the ones above.
    EXPECT_FALSE(QBTrackFactory::trackForMediaObject(Value(platform::URL::fileURL(files.folder().pathOf("none.wav")))));
    EXPECT_EQ(log.count("Error: unable to create asset from "), 1u);
}

TEST_F(QBTrackFactoryTest, AMusicLibraryArchiveHoldsExactlyItsFourKeys)
{
    // Six attributes go in; Album and mediaType must not come out.
    const auto track = DJTMediaItemTrack::trackWithAttributes({{"Persistent ID", Value("1F2E")},
                                                               {"Name", Value("Song")},
                                                               {"Artist", Value("Band")},
                                                               {"Album", Value("Record")},
                                                               {"Duration", Value(201.5)},
                                                               {"mediaType", Value(255)}});
    const ValueDictionary archive = QBTrackFactory::archivedTrack(*track);
    const ValueDictionary expected{{"Persistent ID", Value("1F2E")},
                                   {"Name", Value("Song")},
                                   {"Artist", Value("Band")},
                                   {"Duration", Value(201.5)}};
    // Compares whole dictionaries, so an extra key fails as well as a missing one. The duration
    // 201.5 has an exact binary form, so it can be compared without a tolerance.
    EXPECT_EQ(Value(archive), Value(expected));
    const Ref<QBTrack> back = restored(archive);
    ASSERT_TRUE(back);
    // Holds although the restored track has lost Album and mediaType: equality does not depend on
    // them.
    EXPECT_TRUE(back->isEqual(*track));
}

TEST_F(QBTrackFactoryTest, AStreamingArchiveComesBackThroughItsArchivedObject)
{
    const auto track = DJSpotifyMediaObjectTrack::trackWithMediaObject(
        Value(platform::make<KWCSpotifyMediaObject>(spotifyTrack(), nullptr)));
    ASSERT_TRUE(track);
    const ValueDictionary archive = QBTrackFactory::archivedTrack(*track);
    // This ID alone would also bring back a streaming track, as the table's first row shows. The
    // name and duration checked below are what tell the two ways apart.
    EXPECT_EQ(archive.at("Persistent ID"), Value("spotify:track:4uLU6hMCjMI75M1A2tKUQC"));
    ASSERT_TRUE(archive.contains("Archived Object"));
    EXPECT_EQ(archive.at("Name"), Value("Intro"));
    EXPECT_EQ(archive.at("Artist"), Value("The Band, Guest"));

    // Rule 5 wins over rule 6: the service's track comes back with it, no lookup needed.
    const Ref<QBTrack> back = restored(archive);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->className(), "DJSpotifyMediaObjectTrack");
    EXPECT_TRUE(back->isEqual(*track));
    EXPECT_EQ(back->name(), "Intro");
    EXPECT_FLOAT_EQ(back->duration(), 201.26f);
    // Asked at once, without a turn of the main loop.
    EXPECT_TRUE(back->isAvailable());
}

TEST_F(QBTrackFactoryTest, AnArchivedObjectOfAClassOffTheListGivesNoTrack)
{
    // Only the listed classes may come out of stored data, whatever the data names.
    auto artist = platform::make<qbtest::ArchivedArtist>();
    artist->name = "Not a track";
    // Archiving works for this class; the refusal has to come from the reading side.
    const auto data = platform::ArchiveWriter::archive(*artist);
    ASSERT_TRUE(data);
    // Listens to the calling thread only, because the total number of lines is checked below and a
    // line from background work would upset it.
    const platform::LogCapture log(platform::LogCapture::Threads::callingOnly);
    // The ID beside the object would give a track on its own. A refused object therefore ends the
    // restore and does not fall back to the ID.
    EXPECT_FALSE(restored({{"Archived Object", Value(*data)}, {"Persistent ID", Value("spotify:track:1")}}));
    EXPECT_EQ(log.count("unable to restore the archived track"), 1u);
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(QBTrackFactoryTest, AnArchivedValueThatIsNoTrackGivesNoTrack)
{
    // Archives the service's own track object, not a QBTrack around it. Reading it back succeeds,
    // unlike in the test before, and the refusal comes from the check on what was read, so the log
    // line is a different one and names the class.
    const auto data = platform::ArchiveWriter::archive(*spotifyTrack());
    ASSERT_TRUE(data);
    const platform::LogCapture log;
    EXPECT_FALSE(restored({{"Archived Object", Value(*data)}}));
    EXPECT_EQ(log.count("the archived object is no track: QBCSpotifyTrack"), 1u);
}

TEST_F(QBTrackFactoryTest, AFileTrackStaysAFileTrackArchivedTwice)
{
    const std::string song = tone("Song.wav");
    const Ref<QBTrack> track = QBTrackFactory::trackForMediaObject(Value(platform::URL::fileURL(song)));
    ASSERT_TRUE(track);
    const ValueDictionary first = QBTrackFactory::archivedTrack(*track);
    EXPECT_EQ(first.at("Persistent ID"), Value("file:" + platform::URL::fileURL(song).absoluteString()));
    EXPECT_TRUE(first.contains("URL Bookmark Data"));

    const Ref<QBTrack> once = restored(first);
    ASSERT_TRUE(once);
    // The class changes on the way: a file URL gives a DJTFileTrack, its archive a
    // DJMediaObjectTrack. What stays is the file and the ID.
    EXPECT_EQ(once->className(), "DJMediaObjectTrack");
    EXPECT_FALSE(once->mediaObject());  // found on the next turn of the main queue
    // The URL is compared only after this wait, once the media object is there.
    ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return once->mediaObject() != nullptr; }));
    EXPECT_EQ(once->URL(), platform::URL::fileURL(song));

    // Archives the restored track, not the first one, so this covers the form written by the other
    // class.
    const ValueDictionary second = QBTrackFactory::archivedTrack(*once);
    EXPECT_EQ(second.at("Persistent ID"), first.at("Persistent ID"));
    const Ref<QBTrack> twice = restored(second);
    ASSERT_TRUE(twice);
    ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return twice->mediaObject() != nullptr; }));
    // Compared with the first restored track, which has the same class.
    EXPECT_TRUE(twice->isEqual(*once));
    EXPECT_EQ(twice->URL(), platform::URL::fileURL(song));
}

TEST_F(QBTrackFactoryTest, ADocumentArchiveComesBackThroughItsArchivedObject)
{
    const std::string song = tone("doc.wav");
    const auto track = DJTMediaDocumentTrack::trackWithMediaDocument(platform::make<VQMediaDocument>(platform::URL::fileURL(song)));
    const ValueDictionary archive = QBTrackFactory::archivedTrack(*track);
    // The bare URL, without the additional prefix a file track's ID has.
    EXPECT_EQ(archive.at("Persistent ID"), Value(platform::URL::fileURL(song).absoluteString()));
    ASSERT_TRUE(archive.contains("Archived Object"));
    const Ref<QBTrack> back = restored(archive);
    ASSERT_TRUE(back);
    // No row of the table reaches this class from a "Persistent ID", so it shows that the archived
    // object decided.
    EXPECT_EQ(back->className(), "DJTMediaDocumentTrack");
    EXPECT_TRUE(back->isEqual(*track));
    EXPECT_EQ(back->URL(), track->URL());
}

// A track over a framework media object finds it on the next turn of the main queue; a file's
// object has read its file (its reader posts back to the main queue, which must outlive it).
bool hasFoundItsObject(const Ref<QBTrack>& track)
{
    // Tracks of other classes have nothing to wait for.
    if (!dynamic_cast<const DJMediaObjectTrack*>(track.get())) return true;
    const Ref<platform::Object> object = track->mediaObject();
    // The cast gives null both for a missing object and for one that is no file. The return line
    // separates them: a missing object means keep waiting, another kind of object is ready at
    // once, and a file's object is ready when it has finished loading.
    const auto* file = dynamic_cast<const KWCFileSystemMediaObject*>(object.get());
    return object && (!file || !file->isLoadingAttributes());
}

// The child half of the round trip below: restores the archives of one file and archives
// the tracks again into another. Only runs as that child.
TEST(QBTrackArchiveProcess, RewritesStoredArchives)
{
    // Set by the parent test alone. In an ordinary run they are absent and the test skips itself.
    const char* input = std::getenv("QUIB_TRACK_ARCHIVES_IN");
    const char* output = std::getenv("QUIB_TRACK_ARCHIVES_OUT");
    if (!input || !output) GTEST_SKIP() << "the child of ArchivesReadBackInANewProcessGiveEqualTracks";
    const auto stored = platform::FileManager::readFile(input);
    ASSERT_TRUE(stored);
    const auto list = platform::PropertyList::read(*stored);
    ASSERT_TRUE(list && list->isArray());
    std::vector<Ref<QBTrack>> tracks;
    for (const Value& archive : list->asArray()) {
        tracks.push_back(restored(archive.asDictionary()));
        // A failed check here makes the child exit with a nonzero status, which the parent asserts
        // on.
        ASSERT_TRUE(tracks.back());
    }
    // Tracks over media objects find them on the next turn of the main queue.
    ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return std::all_of(tracks.begin(), tracks.end(), hasFoundItsObject); }));
    // Archived in the order read, because the parent matches tracks by position.
    platform::ValueArray again;
    for (const Ref<QBTrack>& track : tracks) again.emplace_back(QBTrackFactory::archivedTrack(*track));
    // The parent wrote the binary format and this writes XML, so reading, which is not told the
    // format, meets both.
    const auto written = platform::PropertyList::write(Value(std::move(again)), platform::PropertyList::Format::xml);
    ASSERT_TRUE(written);
    ASSERT_TRUE(platform::FileManager::writeAtomically(*written, output));
}

TEST_F(QBTrackFactoryTest, ArchivesReadBackInANewProcessGiveEqualTracks)
{
    const std::string song = tone("Song.wav");
    const std::string document = tone("Document.wav");
    // One track of each class the archives deal with. The order matters: the comparison at the end
    // treats index 3, the file track, differently.
    std::vector<Ref<QBTrack>> originals{
        DJTMediaItemTrack::trackWithAttributes({{"Persistent ID", Value("1F2E")}, {"Name", Value("Song")}, {"Duration", Value(201.5)}}),
        DJSpotifyMediaObjectTrack::trackWithMediaObject(Value(platform::make<KWCSpotifyMediaObject>(spotifyTrack(), nullptr))),
        DJTMediaDocumentTrack::trackWithMediaDocument(platform::make<VQMediaDocument>(platform::URL::fileURL(document))),
        QBTrackFactory::trackForMediaObject(Value(platform::URL::fileURL(song))),
        DJTBundledTrack::trackWithTrackDictionary({{"filename", Value("Samples/1 Essentials/Kick.wav")}}),
    };
    platform::ValueArray archives;
    for (const Ref<QBTrack>& track : originals) {
        // Also catches a null from the makers above before it is dereferenced.
        ASSERT_TRUE(track);
        archives.emplace_back(QBTrackFactory::archivedTrack(*track));
    }
    const std::string input = files.folder().pathOf("archives.plist"), output = files.folder().pathOf("again.plist");
    const auto written = platform::PropertyList::write(Value(std::move(archives)), platform::PropertyList::Format::binary);
    ASSERT_TRUE(written);
    ASSERT_TRUE(platform::FileManager::writeAtomically(*written, input));

    // The child gets its paths through the environment, as its command line is taken up by the
    // test filter.
    const std::string in = "QUIB_TRACK_ARCHIVES_IN=" + input, out = "QUIB_TRACK_ARCHIVES_OUT=" + output;
    // Dropping the GTEST_ variables keeps sharding or other settings of this run from excluding
    // the child's single test, which would leave no output file.
    std::vector<std::string> environment{in, out};
    // The child runs its one test whichever shard this process is.
    for (char** entry = environ; *entry; ++entry)
        if (!std::string_view(*entry).starts_with("GTEST_")) environment.emplace_back(*entry);
    // The pointers lead into the strings' own buffers, so they are collected after the last string
    // was added. Growing the vector later would move the strings and leave the pointers dangling.
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    // The list has to end with a null pointer, as does argv below.
    envp.push_back(nullptr);
    // On Linux this path leads to the running binary, so the child is this same test program. Both
    // are strings and not literals because argv takes pointers to writable characters.
    std::string program = "/proc/self/exe", filter = "--gtest_filter=QBTrackArchiveProcess.RewritesStoredArchives";
    char* argv[] = {program.data(), filter.data(), nullptr};
    pid_t child = 0;
    // posix_spawn returns the error number itself, so 0 means success.
    ASSERT_EQ(::posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, envp.data()), 0);
    int status = 0;
    // Waits for the child and reaps it, so its output file is complete before it is read.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child ended by a signal fails the first half. A child that skipped its test would still
    // exit with 0; that case shows up in the next step as a missing output file.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    const auto stored = platform::FileManager::readFile(output);
    ASSERT_TRUE(stored);
    const auto list = platform::PropertyList::read(*stored);
    ASSERT_TRUE(list && list->isArray());
    // Guards the indexing below.
    ASSERT_EQ(list->asArray().size(), originals.size());
    for (std::size_t i = 0; i < originals.size(); ++i) {
        // The second restore of the same data: archived here, restored and archived by the child,
        // restored here again.
        const Ref<QBTrack> back = restored(list->asArray()[i].asDictionary());
        ASSERT_TRUE(back) << i;
        // The URL of a track over a media object can be compared once its object is found; for
        // other tracks the wait ends at once.
        ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return hasFoundItsObject(back); }));
        if (i == 3) {
            // The file track comes back as a track over the same file.
            EXPECT_EQ(back->className(), "DJMediaObjectTrack");
            // Compared by URL and ID and not with isEqual(), since the original is a DJTFileTrack
            // and the restored one is not.
            EXPECT_EQ(back->URL(), originals[i]->URL());
            EXPECT_EQ(back->persistentID(), Value("file:" + platform::URL::fileURL(song).absoluteString()));
        } else {
            EXPECT_TRUE(back->isEqual(*originals[i])) << originals[i]->className();
            EXPECT_EQ(back->persistentID(), originals[i]->persistentID());
        }
    }
}

}  // namespace
