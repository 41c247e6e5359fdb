/*
 * Runs PhotoLibrary over real files: copies of a one-second clip in a temporary folder, next to
 * files that must be left out. The tests build a library on chosen folders, fetch the videos album
 * and check its order, titles, identifiers and access status. Authorization answers and change
 * announcements are awaited by turning the main loop. The default folders are read with
 * XDG_CONFIG_HOME pointed at a folder of the test's own.
 */
#include "Platform/Media/PhotoLibrary.h"

#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Support/LaterFileCopy.h"
#include "Support/MainLoopWaiter.h"
#include "Support/MovieFixtureFiles.h"
#include "Support/TemporaryFolder.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// The tests that copy the clip first assert that this path is not empty.
const std::string& clip() { return qbtest::oneSecondClip(); }

/// Copies the clip to `relative`, made later than the file at `earlier` when one is given.
std::string copyClip(const qbtest::TemporaryFolder& folder, const std::string& relative, const std::string& earlier = {})
{
    const std::string path = folder.pathOf(relative);
    // An EXPECT is used because ASSERT_TRUE returns without a value, which does not compile in a
    // function that returns a string. After a failure the path is still returned and the test goes
    // on.
    EXPECT_TRUE(qbtest::copyLaterThan(clip(), path, earlier));
    return path;
}

std::vector<std::string> fileNames(const std::vector<PhotoAsset>& assets)
{
    std::vector<std::string> names;
    // Without a slash the whole path is kept, since rfind gives npos and npos + 1 wraps round to
    // 0.
    for (const PhotoAsset& asset : assets) names.push_back(asset.path.substr(asset.path.rfind('/') + 1));
    return names;
}

// The type and subtype in the order in which fetchAssets takes them.
constexpr std::int64_t kVideos[] = {PhotoLibrary::kAssetCollectionTypeSmartAlbum, PhotoLibrary::kAssetCollectionSubtypeSmartAlbumVideos};

TEST(PhotoLibraryTest, TheVideosAlbumHoldsTheVideosOfBothFoldersNewestFirstInTheirFoldersMoments)
{
    ASSERT_FALSE(clip().empty());
    const qbtest::TemporaryFolder folder;
    // Each copy is made later than the one before: first, second, third. The album must list them
    // the other way round, and since the clips lie in different folders the order has to come from
    // their times and not from the folders.
    const std::string first = copyClip(folder, "Pictures/Holiday/first.mp4");
    const std::string second = copyClip(folder, "Videos/second.mov", first);
    copyClip(folder, "Videos/Gigs/third.mp4", second);
    // A picture, a song and a hidden video lie beside the clips; the three names expected below
    // leave no room for them.
    folder.writeFile("Pictures/photo.jpg", "not a video");
    folder.writeFile("Videos/song.mp3", "not a video");
    folder.writeFile("Videos/.hidden.mp4", "hidden");
    const auto library = make<PhotoLibrary>(std::vector<std::string>{folder.pathOf("Pictures"), folder.pathOf("Videos")});

    const std::vector<PhotoAsset> assets = library->fetchAssets(kVideos[0], kVideos[1]);
    EXPECT_EQ(fileNames(assets), (std::vector<std::string>{"third.mp4", "second.mov", "first.mp4"}));
    // The checks below index the list, so a wrong size has to end the test here.
    ASSERT_EQ(assets.size(), 3U);
    // The title is the name of the folder that directly holds the file: "Videos/Gigs/third.mp4"
    // gives "Gigs", while "Videos/second.mov" lies at the top and gives "Videos".
    EXPECT_EQ(assets[0].momentTitle, "Gigs");
    EXPECT_EQ(assets[1].momentTitle, "Videos");
    EXPECT_EQ(assets[2].momentTitle, "Holiday");
    EXPECT_EQ(assets[0].mediaType, PhotoAsset::kMediaTypeVideo);
    EXPECT_NEAR(assets[0].duration, 1.0, 0.1);
    // Both dates are optional and are dereferenced on the next line, so they must be present
    // first.
    ASSERT_TRUE(assets[0].creationDate && assets[2].creationDate);
    EXPECT_GE(*assets[0].creationDate, *assets[2].creationDate);
    EXPECT_EQ(assets[0].localIdentifier, PhotoAsset::localIdentifierFor(assets[0].path));
    EXPECT_EQ(assets[0].localIdentifier.size(), 16U);

    // The same files give the same identifiers; another collection holds nothing here.
    EXPECT_EQ(library->fetchAssets(kVideos[0], kVideos[1]), assets);
    EXPECT_TRUE(library->fetchAssets(PhotoLibrary::kAssetCollectionTypeSmartAlbum, 201).empty());
    EXPECT_EQ(library->authorizationStatus(), PhotoLibrary::AuthorizationStatus::authorized);
}

TEST(PhotoLibraryTest, AccessIsDeniedWhenAFolderCannotBeReadAndGrantedWhenOneIsMissing)
{
    const qbtest::TemporaryFolder folder;
    // A plain file under the folder's name exists but cannot be listed, which counts as denied. A
    // folder that does not exist counts as an empty one, with access granted.
    folder.writeFile("Videos", "a file where the folder should be");
    const auto blocked = make<PhotoLibrary>(std::vector<std::string>{folder.pathOf("Videos")});
    EXPECT_EQ(blocked->authorizationStatus(), PhotoLibrary::AuthorizationStatus::denied);
    const auto missing = make<PhotoLibrary>(std::vector<std::string>{folder.pathOf("Missing")});
    EXPECT_EQ(missing->authorizationStatus(), PhotoLibrary::AuthorizationStatus::authorized);
    EXPECT_TRUE(missing->fetchAssets(kVideos[0], kVideos[1]).empty());

    // -1 means that no answer has come yet; the wait ends on a value of 0 or more.
    std::atomic<int> answered{-1};
    blocked->requestAuthorization([&](PhotoLibrary::AuthorizationStatus status) { answered = static_cast<int>(status); });
    ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return answered.load() >= 0; }));
    EXPECT_EQ(answered.load(), static_cast<int>(PhotoLibrary::AuthorizationStatus::denied));
}

TEST(PhotoLibraryTest, WhileObservedAVideoCopiedInIsAnnounced)
{
    ASSERT_FALSE(clip().empty());
    const qbtest::TemporaryFolder folder;
    folder.makeFolder("Videos");
    const auto library = make<PhotoLibrary>(std::vector<std::string>{folder.pathOf("Videos")});
    int announced = 0;
    // The observer is in place before the watching starts and before the file is copied, so an
    // announcement cannot slip past uncounted.
    const auto token = NotificationCenter::defaultCenter().addObserver(PhotoLibrary::kDidChangeNotification, library.get(),
                                                                       [&](const Notification&) { ++announced; });
    library->registerChangeObserver();
    copyClip(folder, "Videos/new.mp4");
    // One copied file may be announced more than once, so the test asks for at least one
    // announcement and not for an exact number.
    EXPECT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return announced > 0; }));
    EXPECT_EQ(fileNames(library->fetchAssets(kVideos[0], kVideos[1])), std::vector<std::string>{"new.mp4"});
    library->unregisterChangeObserver();
}

/// The default folders with XDG_CONFIG_HOME pointed at a user-dirs.dirs of `entries`.
std::vector<std::string> defaultFoldersWith(const qbtest::TemporaryFolder& folder, const std::string& entries)
{
    folder.writeFile("config/user-dirs.dirs", entries);
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    // The value is copied because setenv may invalidate the string that getenv returned. From here
    // on, saved only tells whether the variable was set at all.
    const std::string previous = saved ? saved : "";
    ::setenv("XDG_CONFIG_HOME", folder.pathOf("config").c_str(), 1);
    // The folders are read while the variable points at the test's file, and the variable is put
    // back before returning so that later tests see their own environment.
    std::vector<std::string> folders = PhotoLibrary::defaultFolders();
    // A variable that was unset is removed again, because set to an empty string is a different
    // state from unset.
    if (saved) ::setenv("XDG_CONFIG_HOME", previous.c_str(), 1);
    else ::unsetenv("XDG_CONFIG_HOME");
    return folders;
}

TEST(PhotoLibraryTest, TheDefaultFoldersAreTheUsersPicturesAndVideosFoldersEachOnce)
{
    const qbtest::TemporaryFolder folder;
    const std::string pictures = folder.makeFolder("Shots"), videos = folder.makeFolder("Clips");
    EXPECT_EQ(defaultFoldersWith(folder, "XDG_PICTURES_DIR=\"" + pictures + "\"\nXDG_VIDEOS_DIR=\"" + videos + "\"\n"),
              (std::vector<std::string>{pictures, videos}));
    // Both entries name the same folder here, and it must be listed once; otherwise its videos
    // could be found twice.
    EXPECT_EQ(defaultFoldersWith(folder, "XDG_PICTURES_DIR=\"" + pictures + "\"\nXDG_VIDEOS_DIR=\"" + pictures + "\"\n"),
              std::vector<std::string>{pictures});
}

}  // namespace
