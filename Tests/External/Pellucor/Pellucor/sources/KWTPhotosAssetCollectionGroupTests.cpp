/*
 * Checks the group that shows the videos of a photo library, here a library made over a temporary
 * folder. The first asking for its objects starts a load; a finished load fills the fetch result
 * and the media objects and registers for changes. Later changes are applied to the list step by
 * step, as long as they start from the list the group holds, and otherwise the group loads again.
 * The tests feed it both real files copied into the folder and made-up lists of assets named by
 * single letters.
 */
#include "Pellucor/sources/KWTPhotosAssetCollectionGroup.h"

#include "External/Pellucor/PellucorTestObjects.h"
#include "Pellucor/sources/KWTPhotosMediaObject.h"
#include "Pellucor/sources/KWTVideosPhotosVideosGroup.h"
#include "Pellucor/sources/KWTVideosSource.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/UniformType.h"
#include "Platform/Media/PhotoLibrary.h"
#include "Support/LaterFileCopy.h"
#include "Support/MainLoopWaiter.h"
#include "Support/MovieFixtureFiles.h"
#include "Support/TemporaryFolder.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// The path is empty when the clip could not be made, which SetUp checks before any test of the
// fixture copies it.
const std::string& clip() { return qbtest::oneSecondClip(); }

// Describes a video without making one: the path need not exist. No creation date is set, which
// the test of a nameless video relies on.
PhotoAsset asset(const std::string& letter)
{
    PhotoAsset made;
    made.localIdentifier = letter;
    made.path = "/videos/" + letter + ".mp4";
    made.duration = 2.5;
    made.momentTitle = "Gigs";
    return made;
}

// One asset for each letter, so "acd" stands for a list of three and differences between lists are
// easy to read.
std::vector<PhotoAsset> assets(const std::string& letters)
{
    std::vector<PhotoAsset> list;
    for (const char c : letters) list.push_back(asset(std::string(1, c)));
    return list;
}

// Goes back from media objects to letters by cutting "photos:" off each identifier. A list not
// loaded yet and an empty one both give an empty string.
std::string letters(const std::optional<KWCMediaObjectArray>& objects)
{
    std::string text;
    if (objects)
        for (const auto& object : *objects) text += object->identifier().substr(std::string("photos:").size());
    return text;
}

class KWTPhotosAssetCollectionGroupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(clip().empty());
        // The folder exists before the library is made over it, and the group gets the library
        // before anything asks for its objects; the first asking would load from whichever library
        // is set then.
        folder.makeFolder("Videos");
        library = make<PhotoLibrary>(std::vector<std::string>{folder.pathOf("Videos")});
        group = make<KWTVideosPhotosVideosGroup>(source);
        group->setPhotoLibrary(library);
    }
    void TearDown() override
    {
        // Background loads end first, then the main loop gets 10 ms to take in what they posted,
        // so nothing arrives during the next test.
        KWTPhotosAssetCollectionGroup::queue()->waitUntilAllOperationsAreFinished();
        qbtest::MainLoopWaiter::runUntil([] { return false; }, std::chrono::milliseconds(10));
    }
    /// Copies the clip in as `name`, made later than the video `earlier` when one is named.
    void addClip(const std::string& name, const std::string& earlier = {}) const
    {
        // The copy is dated after `earlier`, because newest-first order cannot be relied on for
        // two files written within the same moment.
        ASSERT_TRUE(qbtest::copyLaterThan(clip(), folder.pathOf("Videos/" + name), earlier.empty() ? earlier : folder.pathOf("Videos/" + earlier)));
    }
    // Both conditions count: the group may still be marked loaded from an earlier load while a new
    // one runs.
    bool loads() const
    {
        return qbtest::MainLoopWaiter::runUntil([&] { return group->isLoaded() && !group->isLoading(); });
    }
    /// Puts the list at `shown` as a load would have left it.
    void show(const std::string& shown)
    {
        ASSERT_TRUE(loads());
        // The change has to start from the group's present fetch result, or the group would reload
        // instead of applying it.
        group->applyChange(PhotoLibraryChange::between(group->fetchResult(), assets(shown)));
        ASSERT_EQ(letters(group->mediaObjects()), shown);
    }

    qbtest::TemporaryFolder folder;
    Ref<PhotoLibrary> library;
    Ref<qbtest::TestMediaSource> source = make<qbtest::TestMediaSource>("videos");
    Ref<KWTVideosPhotosVideosGroup> group;
};

TEST_F(KWTPhotosAssetCollectionGroupTest, TheVideosAlbumLoadsOnFirstAskingNewestFirst)
{
    addClip("older.mp4");
    addClip("newer.mp4", "older.mp4");
    EXPECT_EQ(group->type(), 2);
    EXPECT_EQ(group->subType(), 202);
    EXPECT_EQ(group->identifier(), KWTVideosPhotosVideosGroupTypeIdentifier);
    EXPECT_EQ(group->typeIdentifier(), KWTVideosPhotosVideosGroupTypeIdentifier);
    EXPECT_FALSE(group->mediaObjects());
    // The asking above returned nothing but started the load, and the next asking must join it.
    EXPECT_TRUE(group->isLoading());
    EXPECT_FALSE(group->mediaObjects());
    EXPECT_EQ(group->tasks().size(), 1U);  // the second asking started nothing
    ASSERT_TRUE(loads());
    ASSERT_EQ(group->mediaObjects()->size(), 2U);
    EXPECT_EQ(group->fetchResult().front().path, folder.pathOf("Videos/newer.mp4"));
    EXPECT_TRUE(group->hasRegisteredChangeObserver());

    const auto* video = dynamic_cast<KWTPhotosMediaObject*>(group->mediaObjects()->front().get());
    ASSERT_NE(video, nullptr);
    const std::string id = video->asset().localIdentifier;
    EXPECT_EQ(video->identifier(), "photos:" + id);
    EXPECT_EQ(video->URL(), URL::fileURL(video->asset().path));
    EXPECT_EQ(video->pellucorURI().absoluteString(), "videos:photos:" + id);
    EXPECT_EQ(video->contentType(), UniformType::kVideo);
    // The artist is the asset's moment title, which for this library is the name of the folder
    // holding the video.
    EXPECT_EQ(video->artist(), "Videos");
    EXPECT_NEAR(video->duration().toDouble(), 1.0, 0.1);
    EXPECT_TRUE(video->addedDate().has_value());
    EXPECT_FALSE(video->name().empty());
}

TEST_F(KWTPhotosAssetCollectionGroupTest, AVideoCopiedInAndOneDeletedReachTheListAsChanges)
{
    addClip("first.mp4");
    // Called only to start the load; the result is still empty and not needed.
    group->mediaObjects();
    ASSERT_TRUE(loads());
    const Ref<KWCMediaObject> first = group->mediaObjects()->front();
    addClip("second.mp4", "first.mp4");
    // Nothing asks the group to reload: the new file has to reach it through the change observer
    // registered by the first load.
    ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return group->mediaObjects()->size() == 2; }));
    EXPECT_EQ(group->mediaObjects()->back(), first);  // kept, not reloaded
    ASSERT_TRUE(FileManager::remove(folder.pathOf("Videos/first.mp4")));
    ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return group->mediaObjects()->size() == 1; }));
    EXPECT_EQ(group->fetchResult().front().path, folder.pathOf("Videos/second.mp4"));
}

TEST_F(KWTPhotosAssetCollectionGroupTest, AnotherLibraryIsFollowedFromTheNextLoadAndTheOldOneNoMore)
{
    addClip("first.mp4");
    group->mediaObjects();
    ASSERT_TRUE(loads());
    ASSERT_TRUE(group->hasRegisteredChangeObserver());
    const qbtest::TemporaryFolder other;
    ASSERT_TRUE(qbtest::copyLaterThan(clip(), other.pathOf("Gigs/encore.mp4")));
    // Changing the library drops the observer at once but loads nothing; the new library is
    // followed only after the load below.
    group->setPhotoLibrary(make<PhotoLibrary>(std::vector<std::string>{other.pathOf("Gigs")}));
    EXPECT_FALSE(group->hasRegisteredChangeObserver());
    group->loadMediaObjects();
    // The observer is awaited too, since it is the sign that the new library's load has
    // registered.
    ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return group->isLoaded() && !group->isLoading() && group->hasRegisteredChangeObserver(); }));
    ASSERT_EQ(group->fetchResult().size(), 1u);
    EXPECT_EQ(group->fetchResult().front().path, other.pathOf("Gigs/encore.mp4"));
    // Back to the process's library: a group let go of then follows nothing, and goes quietly.
    group->setPhotoLibrary(nullptr);
    EXPECT_FALSE(group->hasRegisteredChangeObserver());
    group = nullptr;
}

TEST_F(KWTPhotosAssetCollectionGroupTest, EachChangeIsReadAgainstTheListTheLastOneLeft)
{
    // Starts the load that show() waits for. The folder is empty, so the lists below come only
    // from the changes applied.
    group->mediaObjects();
    show("abc");
    int notices = 0;
    const auto token = NotificationCenter::defaultCenter().addObserver(KWCMediaGroupMediaObjectsDidChangeNotification, group.get(),
                                                                       [&](const Notification&) { ++notices; });
    // One video gone and another come: the count stays, the list does not.
    group->applyChange(PhotoLibraryChange::between(group->fetchResult(), assets("acd")));
    EXPECT_EQ(letters(group->mediaObjects()), "acd");
    group->applyChange(PhotoLibraryChange::between(group->fetchResult(), assets("cd")));
    EXPECT_EQ(letters(group->mediaObjects()), "cd");
    EXPECT_EQ(notices, 3);  // a removal and an insertion, then one removal
    // Equal lists hold no difference, so no notice is sent and no load starts.
    group->applyChange(PhotoLibraryChange::between(group->fetchResult(), assets("cd")));
    EXPECT_EQ(notices, 3);
    EXPECT_FALSE(group->isLoading());

    // A change read against another list than the one shown reloads instead.
    group->applyChange(PhotoLibraryChange::between(assets("xy"), assets("x")));
    EXPECT_TRUE(group->isLoading());
    ASSERT_TRUE(loads());
    EXPECT_TRUE(group->mediaObjects()->empty());  // what the folder holds
}

TEST_F(KWTPhotosAssetCollectionGroupTest, ANewerLoadLeavesNoTaskOfTheOneItReplaced)
{
    addClip("one.mp4");
    group->loadMediaObjects();
    // The second load begins before the main loop has run, while the first is still under way. The
    // first one's task must not stay in the list, and its result must not add the video a second
    // time.
    group->loadMediaObjects();
    ASSERT_TRUE(loads());
    EXPECT_TRUE(group->tasks().empty());
    EXPECT_EQ(group->mediaObjects()->size(), 1U);
}

TEST_F(KWTPhotosAssetCollectionGroupTest, WithoutAccessTheGroupFailsWithTheAccessError)
{
    // A file stands where the library expects a folder, which is how these tests bring about
    // refused access.
    folder.writeFile("Blocked", "a file where a folder should be");
    group->setPhotoLibrary(make<PhotoLibrary>(std::vector<std::string>{folder.pathOf("Blocked")}));
    group->mediaObjects();
    // Waits for the end of loading only; loads() would also wait for isLoaded(), which stays false
    // after a failure.
    ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return !group->isLoading(); }));
    ASSERT_TRUE(group->error());
    EXPECT_EQ(group->error()->domain(), "com.apple.photos");
    EXPECT_EQ(group->error()->code(), 1001);
    EXPECT_EQ(group->error()->description(), "Authorization Denied");
    EXPECT_FALSE(group->isLoaded());
    // A failed load leaves the list missing, not empty, so an error can be told from a library
    // without videos.
    EXPECT_FALSE(group->mediaObjects());
}

TEST(KWTPhotosMediaObjectTest, AnAssetWithoutACreationDateHasNoNameAndNoAddedDate)
{
    const auto source = make<qbtest::TestMediaSource>("videos");
    // The name is made from the creation date, so without one it is empty; artist and duration
    // come straight from the asset, as no file exists at its path.
    const auto video = make<KWTPhotosMediaObject>(asset("Q"), source);
    EXPECT_TRUE(video->name().empty());
    EXPECT_FALSE(video->addedDate().has_value());
    EXPECT_EQ(video->artist(), "Gigs");
    EXPECT_EQ(video->duration().toDouble(), 2.5);
    EXPECT_EQ(video->identifier(), "photos:Q");
}

TEST_F(KWTPhotosAssetCollectionGroupTest, TheVideosSourceFindsAStoredVideoInItsPhotosGroup)
{
    addClip("kept.mp4");
    const auto videos = make<KWTVideosSource>();
    // A plain pointer into a group that `videos` owns, so it is valid only as long as `videos`
    // lives.
    auto* photos = dynamic_cast<KWTVideosPhotosVideosGroup*>(videos->groups().at(std::string(KWTVideosPhotosVideosGroupTypeIdentifier)).get());
    ASSERT_NE(photos, nullptr);
    photos->setPhotoLibrary(library);
    // Built from the path alone, as a reference stored in an earlier run would be; it matches only
    // if the library derives the same identifier for the same file each time.
    const std::string uri = "videos:photos:" + PhotoAsset::localIdentifierFor(folder.pathOf("Videos/kept.mp4"));
    EXPECT_EQ(videos->mediaObjectForIdentifier(uri), nullptr);  // not loaded yet: the asking starts it
    ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return photos->isLoaded() && !photos->isLoading(); }));
    const auto found = videos->mediaObjectForIdentifier(uri);
    ASSERT_NE(found, nullptr);
    // The found object belongs to the source that was asked, which is what gives its URI the
    // "videos" scheme.
    EXPECT_EQ(found->mediaSource(), videos);
}

}  // namespace
