/*
 * Checks a media object that stands for one file on disk: its tags, its identity and its images.
 * Real audio and movie files are made once and shared, and each test builds its own object on one
 * of them. The objects answer the first asking with nothing and start background work, so a test
 * asks, runs the main loop until the result is applied, then asks again. The operation queues and
 * the image cache are shared through static accessors, so the fixture drains and empties them
 * around each test.
 */
#include "Pellucor/sources/KWCFileSystemMediaObject.h"
#include "Pellucor/sources/KWTBundledContentMediaObject.h"

#include "External/Pellucor/PellucorTestObjects.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/FileBookmark.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Observation.h"
#include "Platform/Foundation/OperationQueue.h"
#include "Platform/Foundation/UniformType.h"
#include "Support/AudioFixtureFiles.h"
#include "Support/MainLoopWaiter.h"
#include "Support/MovieFixtureFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace platform;

namespace {

// Files made with ffmpeg once for the binary; removed when it ends.
struct Files {
    // Members are initialized in the order they are declared, and later ones use earlier ones: the
    // encodings read `wav`, and `withArtwork` needs both `wav` and `cover`. Moving a line up would
    // hand ffmpeg a path that has not been written yet.
    qbtest::AudioFixtureFiles audio;
    qbtest::MovieFixtureFiles movies;
    // 44100 samples at 44.1 kHz make one second, which the tag test expects back as the duration.
    std::string wav = audio.writeWav("tone.wav", {std::vector<float>(44100, 0.25f)});
    std::string tagged = audio.encode(wav, "tagged.mp3",
                                      "-c:a libmp3lame -b:a 128k -metadata title=Sunrise -metadata artist=Ana -metadata genre=House");
    std::string untitled = audio.encode(wav, "Track 01.m4a", "-c:a aac -b:a 96k");
    // The file has no title tag, so the name has to come from "Track 01.m4a".
    std::string unknown = audio.folder().writeFile("notes.xyz", "not a song");
    std::string cover = makeCover();
    std::string withArtwork = audio.encode(wav, "cover.mp3",
                                           "-i '" + cover + "' -map 0:a -map 1:v -c:a libmp3lame -c:v png -id3v2_version 3 "
                                           "-disposition:v:0 attached_pic");
    // The size is 4:3 on purpose: a square movie could not tell a fitted thumbnail from a cropped
    // one.
    std::string movie = movies.redThenBlue("clip.mp4", 320, 240, false);

    // Gives an empty string when ffmpeg fails. The artwork encoding then has no picture to read,
    // so the first sign of the failure is in the artwork test.
    std::string makeCover() const
    {
        const std::string path = audio.folder().pathOf("cover.png");
        // The single quotes keep a path with spaces as one shell argument. The picture is 100
        // pixels square, the width the small image test later finds in the large image.
        const std::string command =
            "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i color=c=red:s=100x100 -frames:v 1 '" + path + "'";
        return std::system(command.c_str()) == 0 ? path : std::string();
    }
};

// The files are made on the first call, not at program start, so a run that selects no test using
// them does not start ffmpeg. They are const and shared by the tests; one that deletes a file has
// to write its own, as the bookmark test does with gone.mp3.
const Files& files()
{
    static const Files made;
    return made;
}

// Without a source the object's URI has the scheme "file"; with one it takes the source's
// identifier as its scheme.
Ref<KWCFileSystemMediaObject> fileObject(const std::string& path, const Ref<KWCMediaSource>& source = nullptr)
{
    return make<KWCFileSystemMediaObject>(URL::fileURL(path), source);
}

// Runs the main loop while it waits, because loaded attributes are applied there. Assert the
// result before reading tags, or a load that did not end shows up as wrong values.
bool waitForAttributes(const KWCFileSystemMediaObject& object)
{
    return qbtest::MainLoopWaiter::runUntil([&] { return !object.isLoadingAttributes(); });
}

class KWCFileSystemMediaObjectTest : public ::testing::Test {
protected:
    // Image keys are derived from the file and the files are shared, so an image cached by an
    // earlier test would answer the first asking and no load would start.
    void SetUp() override { KWCMediaObject::imageCache()->removeAllObjects(); }
    void TearDown() override
    {
        // The order matters: first the background work ends, then a short turn of the main loop
        // lets what it posted there arrive, and the cache is emptied last, so that a late image
        // does not stay for the next test.
        KWCFileSystemMediaObject::queue()->waitUntilAllOperationsAreFinished();
        KWCMediaObject::imageQueue()->waitUntilAllOperationsAreFinished();
        // The condition is never true, so this simply runs the main loop for 10 ms.
        qbtest::MainLoopWaiter::runUntil([] { return false; }, std::chrono::milliseconds(10));
        KWCMediaObject::imageCache()->removeAllObjects();
    }
};

TEST_F(KWCFileSystemMediaObjectTest, TheFirstAskingStartsOneLoadWhoseTagsArriveOnTheMainThread)
{
    const auto object = fileObject(files().tagged);
    int posted = 0;
    const auto token = NotificationCenter::defaultCenter().addObserver(KWCMediaObjectAttributesDidChangeNotification, object.get(),
                                                                       [&](const Notification&) { ++posted; });
    int artistNotices = 0;
    const Observation artist = object->observe(KWCMediaObject::kArtist.name(), Observe::none, [&](const Change&) { ++artistNotices; });
    // Asking for the attributes is what starts the load; nothing before this line does.
    EXPECT_FALSE(object->attributes());
    const Ref<Operation> first = object->loadOperation();
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(object->attributes());
    EXPECT_EQ(object->loadOperation(), first);  // the second asking started nothing
    // Nothing has been applied yet: the main loop has not run since the load began, however fast
    // the worker was.
    EXPECT_TRUE(object->name().empty());
    ASSERT_TRUE(waitForAttributes(*object));

    EXPECT_EQ(object->name(), "Sunrise");
    EXPECT_EQ(object->artist(), "Ana");
    EXPECT_EQ(object->genre(), "House");
    EXPECT_EQ(object->kind(), "MP3");
    // The tolerance leaves room for the silence an MP3 encoder adds around the one second of
    // sound.
    EXPECT_NEAR(object->duration().toDouble(), 1.0, 0.1);
    EXPECT_EQ(object->sampleRate().toDouble(), 44100.0);
    EXPECT_NEAR(object->bitRate().toDouble(), 128.0, 0.01);
    EXPECT_TRUE(object->modificationDate().has_value());
    // The notification comes once for the whole set of tags, while observers of a single property
    // are told separately.
    EXPECT_EQ(posted, 1);
    EXPECT_GE(artistNotices, 1);
}

struct NameCase {
    const char* name;
    // A pointer to member, not a path: the table is built before the tests run, and naming the
    // member there does not yet make the files.
    std::string Files::*file;
    const char* expectedName;
    const char* expectedKind;
};
// Deriving from the plain fixture gives the table cases the same cache clearing and queue
// draining.
class KWCFileSystemMediaObjectNameTest : public KWCFileSystemMediaObjectTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(KWCFileSystemMediaObjectNameTest, WithoutATitleTheNameIsTheFileNameAndTheLengthIsAlwaysThere)
{
    // The member selection in GetParam().file binds tighter than .*, so this reads the member of
    // files() that the case names.
    const auto object = fileObject(files().*GetParam().file);
    object->loadAttributes();
    ASSERT_TRUE(waitForAttributes(*object));
    EXPECT_EQ(object->name(), GetParam().expectedName);
    const auto attributes = object->attributes();
    ASSERT_TRUE(attributes);
    // The key has to be present even for notes.xyz, which holds no sound at all.
    EXPECT_TRUE(attributes->contains(std::string(KWCMediaObjectDurationKey)));
    EXPECT_EQ(object->kind(), GetParam().expectedKind);
}

// The extension is dropped from the name in both cases. A file that is no media still finishes
// loading and gets a kind, "DATA".
INSTANTIATE_TEST_SUITE_P(Table, KWCFileSystemMediaObjectNameTest,
                         ::testing::Values(NameCase{"Untitled", &Files::untitled, "Track 01", "M4A-AUDIO"},
                                           NameCase{"Unreadable", &Files::unknown, "notes", "DATA"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(KWCFileSystemMediaObjectTest, AnObjectGoneBeforeItsLoadEndsAppliesNothing)
{
    // With the queue held, the load cannot begin, so the object is sure to go away first.
    // Otherwise a fast worker could finish inside the block below.
    KWCFileSystemMediaObject::queue()->setSuspended(true);
    Weak<KWCFileSystemMediaObject> weak;
    Ref<Operation> load;
    {
        const auto object = fileObject(files().tagged);
        weak = Weak<KWCFileSystemMediaObject>(object);
        object->loadAttributes();
        // The operation outlives the block through this reference, so its state can still be read
        // after the object is gone.
        load = object->loadOperation();
    }
    // Expiry shows that the waiting operation does not keep the object alive; its being cancelled
    // shows that the object's end reached it.
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(load->isCancelled());
    // The queue is shared and TearDown waits for it, so it must be running again before the test
    // ends.
    KWCFileSystemMediaObject::queue()->setSuspended(false);
}

TEST_F(KWCFileSystemMediaObjectTest, AnObjectFromABookmarkHasNoSourceYetStaysAFileReference)
{
    const Data bookmark = *FileBookmark::make(files().tagged);
    const auto object = KWCFileSystemMediaObject::fileSystemMediaObjectFromURLBookmarkData(bookmark);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->mediaSource(), nullptr);
    EXPECT_EQ(object->identifier(), URL::fileURL(files().tagged).absoluteString());
    EXPECT_EQ(object->pellucorURI().scheme(), "file");
    // rfind with position 0 looks only at the start, so a result of 0 means "begins with".
    EXPECT_EQ(object->smallImageKey().rfind("file-", 0), 0u);
    EXPECT_EQ(object->contentType(), UniformType::kMP3);
    const auto videosSource = make<qbtest::TestMediaSource>("videos");
    EXPECT_TRUE(object->isEqual(*fileObject(files().tagged, videosSource)));  // one file, whoever made it

    EXPECT_EQ(fileObject(files().movie, videosSource)->pellucorURI().scheme(), "videos");
}

TEST_F(KWCFileSystemMediaObjectTest, ABookmarkOfADeletedFileGivesNoObjectAndOneLogLineNamingItsPath)
{
    // A bookmark is made from a file that exists, so this one is written, bookmarked and only then
    // removed.
    const std::string gone = files().audio.folder().writeFile("gone.mp3", "x");
    const Data bookmark = *FileBookmark::make(gone);
    ASSERT_TRUE(FileManager::remove(gone));
    // Only this thread's lines are captured, so a message from a background worker cannot upset
    // the count of one.
    const LogCapture log(LogCapture::Threads::callingOnly);
    EXPECT_EQ(KWCFileSystemMediaObject::fileSystemMediaObjectFromURLBookmarkData(bookmark), nullptr);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("Failed to resolve KWCFileSystemMediaObject bookmark [" + gone + "]"), std::string::npos);
    // Empty data gives no object either, just as the bookmark of a missing file does.
    EXPECT_EQ(KWCFileSystemMediaObject::fileSystemMediaObjectFromURLBookmarkData(Data()), nullptr);
}

TEST_F(KWCFileSystemMediaObjectTest, TheSmallImageIsTheCoverAt64PointsAnnouncedOnce)
{
    const auto object = fileObject(files().withArtwork);
    int announced = 0;
    const Observation observation = object->observe(KWCMediaObject::kSmallImage.name(), Observe::none, [&](const Change&) { ++announced; });
    // The load waits until the marker has been seen: a fast worker would replace it first.
    KWCMediaObject::imageQueue()->setSuspended(true);
    // The first asking gives null and queues the load. The second gives an empty image, the marker
    // of a load under way, which callers have to tell apart from a real one.
    EXPECT_EQ(object->smallImage(), nullptr);
    const Ref<Image> marker = object->smallImage();
    KWCMediaObject::imageQueue()->setSuspended(false);
    ASSERT_NE(marker, nullptr);
    EXPECT_TRUE(marker->isEmpty());
    ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return announced > 0; }));
    EXPECT_EQ(object->smallImage()->size(), (Size{64, 64}));
    EXPECT_EQ(announced, 1);
    // This asking gets an image at once: loading the small one has also stored the cover at its
    // full 100 pixels.
    EXPECT_EQ(object->largeImage()->pixelWidth(), 100);  // the whole cover, handed over on the way
}

TEST_F(KWCFileSystemMediaObjectTest, AFileWithoutArtworkKeepsTheEmptyImageAndAnnouncesNothing)
{
    const auto object = fileObject(files().tagged);
    int announced = 0;
    const Observation observation = object->observe(KWCMediaObject::kLargeImage.name(), Observe::none, [&](const Change&) { ++announced; });
    EXPECT_EQ(object->largeImage(), nullptr);
    // Both waits are needed to prove that nothing comes: the queue has to finish, then the main
    // loop needs time to deliver an announcement if there were one.
    KWCMediaObject::imageQueue()->waitUntilAllOperationsAreFinished();
    qbtest::MainLoopWaiter::runUntil([] { return false; }, std::chrono::milliseconds(30));
    ASSERT_NE(object->largeImage(), nullptr);
    EXPECT_TRUE(object->largeImage()->isEmpty());
    EXPECT_EQ(announced, 0);
}

TEST_F(KWCFileSystemMediaObjectTest, AMoviesThumbnailFitsItsSquareBoundsUncroppedAndTheLargeImageIsItsCrop)
{
    const auto object = fileObject(files().movie);
    ASSERT_TRUE(object->hasVideo());
    int announced = 0;
    const Observation observation =
        object->observe(KWCMediaObject::kVideoThumbnailImage.name(), Observe::none, [&](const Change&) { ++announced; });
    EXPECT_EQ(object->videoThumbnailImage(), nullptr);
    ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return announced > 0; }));
    // Gives anything that follows the first announcement time to arrive before the images are
    // read.
    qbtest::MainLoopWaiter::runUntil([] { return false; }, std::chrono::milliseconds(20));
    const Ref<Image> thumbnail = object->videoThumbnailImage();
    // The bounds are 256 by 256: 320 shrinks to 256, a factor of 0.8, and 240 times 0.8 is 192.
    EXPECT_EQ(thumbnail->pixelWidth(), 256);
    EXPECT_EQ(thumbnail->pixelHeight(), 192);  // 4:3 kept, not cropped
    // The large image has not been asked for before, yet it is there at once, so the thumbnail's
    // load has supplied it as well.
    const Ref<Image> large = object->largeImage();
    EXPECT_EQ(large->pixelWidth(), 256);
    EXPECT_EQ(large->pixelHeight(), 256);
}

TEST_F(KWCFileSystemMediaObjectTest, AClipInTheBundleIsNamedFromTheBundleAndKeepsItsName)
{
    // The identifier is the path below the resource folder after "bundle:", with the space as %20.
    // It therefore does not depend on where the bundle is installed.
    const std::string inBundle = Bundle::main().resourcePath() + "/Demo Content/clip.mp4";
    const auto clip = make<KWTBundledContentMediaObject>(URL::fileURL(inBundle), nullptr);
    EXPECT_EQ(clip->identifier(), "bundle:/Demo%20Content/clip.mp4");
    // A stored reference finds the clip again: another object of the same file has its name.
    const auto again = make<KWTBundledContentMediaObject>(URL::fileURL(inBundle), nullptr);
    EXPECT_EQ(again->identifier(), "bundle:/Demo%20Content/clip.mp4");
    EXPECT_EQ(clip->identifier(), "bundle:/Demo%20Content/clip.mp4");   // kept, not made anew
    // The image key is "file-", the identifier and "-small", so both objects of this clip share
    // one cached image.
    EXPECT_EQ(clip->smallImageKey(), "file-bundle:/Demo%20Content/clip.mp4-small");
    // A file of the same name outside the bundle keeps its full file URL, so the two cannot be
    // confused.
    const std::string outside = files().audio.folder().pathOf("clip.mp4");
    EXPECT_EQ(make<KWTBundledContentMediaObject>(URL::fileURL(outside), nullptr)->identifier(), URL::fileURL(outside).absoluteString());
}

}  // namespace
