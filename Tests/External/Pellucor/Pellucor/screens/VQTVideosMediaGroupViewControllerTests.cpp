// The Videos source's lists as a DJ meets them, without a window server: tiles sized by device
// and width, the layouts a width allows, the bar's items, the no-videos placeholder, and My
// Videos listing the user's videos or saying that their folder cannot be read.
#include "Pellucor/look/VQTPhotosVideoCollectionViewCell.h"
#include "Pellucor/model/VQTPellucor.h"
#include "Pellucor/model/KWCMediaGroupPresentationSortOption.h"
#include "Pellucor/model/KWCSortableMediaGroupPresentation.h"
#include "Pellucor/screens/VQPellucorViewController.h"
#include "Pellucor/screens/VQTVideosFeaturedVideosViewController.h"
#include "Pellucor/screens/VQTVideosPhotosVideosViewController.h"
#include "Pellucor/screens/VQTVideosSourceViewController.h"
#include "Pellucor/screens/VQTVideosiTunesVideosViewController.h"
#include "Pellucor/sources/KWTPhotosAssetCollectionGroup.h"
#include "Pellucor/sources/KWTVideosSource.h"

#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/DeviceProfile.h"
#include "Platform/Media/PhotoLibrary.h"
#include "Platform/UI/ApplicationNotifications.h"
#include "Platform/UI/ArchivedGeometry.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/NavigationItem.h"
#include "Platform/UI/ScrollableContent.h"
#include "Platform/UI/StateArchive.h"
#include "Platform/UI/Window.h"
#include "Support/LaterFileCopy.h"
#include "Support/MainLoopWaiter.h"
#include "Support/MovieFixtureFiles.h"
#include "Support/TemporaryFolder.h"
#include "Support/VideosLibraryFixture.h"

#include <gtest/gtest.h>


using namespace platform;

namespace {

class VQTVideosMediaGroupViewControllerTest : public qbtest::VideosLibraryFixture {
protected:
    void SetUp() override
    {
        VideosLibraryFixture::SetUp();
        _savedPellucor = KWCPellucor::sharedLibrary();
        // A media library of the test's own, whose My Videos reads a folder of the test's own.
        KWCPellucor::setSharedPellucor(make<VQTPellucor>());
        _folder.makeFolder("Videos");
        _photos = make<PhotoLibrary>(std::vector<std::string>{_folder.pathOf("Videos")});
        photosGroup()->setPhotoLibrary(_photos);
    }
    void TearDown() override
    {
        KWTPhotosAssetCollectionGroup::queue()->waitUntilAllOperationsAreFinished();
        qbtest::MainLoopWaiter::runUntil([] { return false; }, std::chrono::milliseconds(10));
        VideosLibraryFixture::TearDown();
        KWCPellucor::setSharedPellucor(_savedPellucor);
    }
    /// The lists' scroll positions, layout and sort, and the pre-cueing and preview-mode settings too.
    std::vector<std::string> keptSettings() const override
    {
        std::vector<std::string> keys = VideosLibraryFixture::keptSettings();
        keys.insert(keys.end(), {"videosMediaContentLayout", std::string(VQPellucorViewController::kPreCueingEnabledKey),
                                 std::string(VQPellucorViewController::kPreviewModeEnabledKey), "videosFeatured", "videosiTunes",
                                 "videosMyVideos", "videosiTunesMediaGroupSortOption", "videosiTunesMediaGroupSortAscending"});
        return keys;
    }
    static KWTPhotosAssetCollectionGroup* photosGroup()
    {
        return dynamic_cast<KWTPhotosAssetCollectionGroup*>(
            VQTVideosMediaGroupViewController::videosGroupOfType(KWTVideosPhotosVideosGroupTypeIdentifier).get());
    }
    static std::vector<std::string> titlesOf(const NavigationItem::Items& items)
    {
        std::vector<std::string> titles;
        for (const Ref<BarButtonItem>& item : items) titles.push_back(item->customView() ? "[" + item->customView()->accessibilityLabel() + "]" : item->title());
        return titles;
    }

    Ref<KWCPellucor> _savedPellucor;
    qbtest::TemporaryFolder _folder;
    Ref<PhotoLibrary> _photos;
};

TEST_F(VQTVideosMediaGroupViewControllerTest, TilesAndLayoutsFollowTheDeviceAndTheWidth)
{
    // The tiles are stored as the source's layout; only a width that allows them shows them.
    Defaults::standard().setIntegerForKey(VQTMediaGroupViewController::kLayoutGrid, "videosMediaContentLayout");
    struct Case {
        DeviceProfile::Idiom idiom;
        Size window;
        Size tile;
        Size myVideosTile;
        bool tiles;
    };
    const Case cases[] = {
        {DeviceProfile::Idiom::tablet, {1024, 768}, {321, 244}, {321, 187}, true},
        {DeviceProfile::Idiom::tablet, {500, 768}, {321, 244}, {321, 187}, false},
        {DeviceProfile::Idiom::phone, {320, 568}, {265, 199}, {265, 199}, false},
        // A phone on its side is compact both ways and may show tiles.
        {DeviceProfile::Idiom::phone, {568, 320}, {265, 199}, {265, 199}, true},
        {DeviceProfile::Idiom::phone, {736, 414}, {321, 244}, {321, 187}, true},
    };
    for (const Case& c : cases) {
        useIdiom(c.idiom);
        const Ref<VQTVideosSourceViewController> videos = showVideos(c.window, 1, VQTVideosSourceViewController::kFeaturedTag);
        ASSERT_TRUE(videos);
        const auto& featured = videos->featuredVideosController();
        ASSERT_TRUE(featured->isViewLoaded());
        const std::string label = std::to_string(c.window.width) + "x" + std::to_string(c.window.height);
        EXPECT_EQ(featured->collectionView()->collectionViewLayout().itemSize(), c.tile) << label;
        EXPECT_EQ(featured->isContentLayoutSupported(VQTMediaGroupViewController::kLayoutGrid), c.tiles) << label;
        EXPECT_EQ(featured->contentLayout(), c.tiles ? VQTMediaGroupViewController::kLayoutGrid : VQTMediaGroupViewController::kLayoutTable) << label;
        EXPECT_EQ(featured->layoutButtons().size(), c.tiles ? 2u : 0u) << label;
        // My Videos, once its tab is chosen.
        videos->tabController()->setSelectedViewController(videos->navigationControllerForTag(VQTVideosSourceViewController::kMyVideosTag));
        _window->layoutIfNeeded();
        const auto& mine = videos->photosVideosViewController();
        ASSERT_TRUE(mine->isViewLoaded());
        EXPECT_EQ(mine->collectionView()->collectionViewLayout().itemSize(), c.myVideosTile) << label;
        EXPECT_FALSE(mine->isCameraAvailable());
    }
}

TEST_F(VQTVideosMediaGroupViewControllerTest, TheBarCarriesCancelTheSourceButtonAndTheThemeWhereTheyBelong)
{
    struct Case {
        DeviceProfile::Idiom idiom;
        Size window;
        std::int32_t displayMode;
        std::vector<std::int32_t> sources;
        std::vector<std::string> left;
        std::vector<std::string> right;
    };
    const Case cases[] = {
        // A tablet's popover has no Cancel; the theme sits on the left in a regular width, the
        // layout buttons on the right.
        {DeviceProfile::Idiom::tablet, {1024, 768}, 0, {3}, {"[Full Screen]", "[Theme]"}, {"[Tiles]", "[List]"}},
        {DeviceProfile::Idiom::tablet, {1024, 768}, 1, {3}, {"Cancel", "[Exit Full Screen]", "[Theme]"}, {"[Tiles]", "[List]"}},
        // A phone: Cancel, and the theme on the right in the compact width, where no tiles show.
        {DeviceProfile::Idiom::phone, {320, 568}, 1, {3}, {"Cancel"}, {"[Theme]"}},
        // With a second active source the source button follows Cancel.
        {DeviceProfile::Idiom::phone, {320, 568}, 1, {3, 4}, {"Cancel", "[Choose Library]"}, {"[Theme]"}},
    };
    for (const Case& c : cases) {
        useIdiom(c.idiom);
        const Ref<VQTVideosSourceViewController> videos = showVideos(c.window, c.displayMode, VQTVideosSourceViewController::kMusicVideosTag, c.sources);
        ASSERT_TRUE(videos);
        const auto& list = videos->itunesVideosViewController();
        EXPECT_EQ(titlesOf(list->navigationItem()->leftBarButtonItems()), c.left) << c.displayMode << " " << c.sources.size();
        EXPECT_EQ(titlesOf(list->navigationItem()->rightBarButtonItems()), c.right) << c.displayMode << " " << c.sources.size();
    }
    // The list button of the layout on is tinted, the other one dimmed; pressing it stores it.
    useIdiom(DeviceProfile::Idiom::tablet);
    const Ref<VQTVideosSourceViewController> videos = showVideos({1024, 768}, 1, VQTVideosSourceViewController::kMusicVideosTag);
    const auto& list = videos->itunesVideosViewController();
    ASSERT_EQ(list->layoutButtons().size(), 2u);
    EXPECT_EQ(list->contentLayout(), VQTMediaGroupViewController::kLayoutGrid);   // the tiles unless told otherwise
    list->layoutButtons().back()->sendActionsForControlEvents(ControlEvent::touchUpInside);
    EXPECT_EQ(Defaults::standard().integerForKey("videosMediaContentLayout"), VQTMediaGroupViewController::kLayoutTable);
    EXPECT_EQ(list->contentLayout(), VQTMediaGroupViewController::kLayoutTable);
    ASSERT_EQ(list->layoutButtons().size(), 2u);
    EXPECT_NE(list->layoutButtons().front()->titleColorForState(ControlState::normal), list->layoutButtons().back()->titleColorForState(ControlState::normal));
}

TEST_F(VQTVideosMediaGroupViewControllerTest, WithPreCueingOnTheBarEndsWithThePreviewModeButtonWhichTurnsPreviewModeOnAndOff)
{
    struct Case {
        DeviceProfile::Idiom idiom;
        Size window;
        bool preCueing;
        std::vector<std::string> right;
    };
    const Case cases[] = {
        {DeviceProfile::Idiom::tablet, {1024, 768}, true, {"[Tiles]", "[List]", "[Preview mode]"}},
        {DeviceProfile::Idiom::tablet, {1024, 768}, false, {"[Tiles]", "[List]"}},
        // In a compact width it follows the theme, in a popover as well as full screen.
        {DeviceProfile::Idiom::phone, {320, 568}, true, {"[Theme]", "[Preview mode]"}},
        {DeviceProfile::Idiom::phone, {320, 568}, false, {"[Theme]"}},
    };
    for (const Case& c : cases) {
        useIdiom(c.idiom);
        Defaults::standard().setBoolForKey(c.preCueing, VQPellucorViewController::kPreCueingEnabledKey);
        for (const std::int32_t displayMode : {0, 1}) {
            const Ref<VQTVideosSourceViewController> videos = showVideos(c.window, displayMode, VQTVideosSourceViewController::kMyVideosTag);
            ASSERT_TRUE(videos);
            const auto& mine = videos->photosVideosViewController();
            const std::string label = std::to_string(c.window.width) + " pre-cueing " + std::to_string(c.preCueing) + " mode " + std::to_string(displayMode);
            EXPECT_EQ(titlesOf(mine->navigationItem()->rightBarButtonItems()), c.right) << label;
            EXPECT_EQ(mine->previewModeButton() != nullptr, c.preCueing) << label;
        }
    }
    // Each press turns the library's preview mode over and the bar shows it anew.
    useIdiom(DeviceProfile::Idiom::tablet);
    Defaults::standard().setBoolForKey(true, VQPellucorViewController::kPreCueingEnabledKey);
    const Ref<VQTVideosSourceViewController> videos = showVideos({1024, 768}, 1, VQTVideosSourceViewController::kFeaturedTag);
    ASSERT_TRUE(videos);
    const auto& featured = videos->featuredVideosController();
    for (const bool expected : {true, false, true}) {
        const Ref<Button> pressed = featured->previewModeButton();
        ASSERT_TRUE(pressed);
        pressed->sendActionsForControlEvents(ControlEvent::touchUpInside);
        EXPECT_EQ(Defaults::standard().boolForKey(VQPellucorViewController::kPreviewModeEnabledKey), expected);
        ASSERT_TRUE(featured->previewModeButton());
        EXPECT_NE(featured->previewModeButton(), pressed);
        EXPECT_EQ(featured->navigationItem()->rightBarButtonItems().back()->customView(), featured->previewModeButton());
    }
}

TEST_F(VQTVideosMediaGroupViewControllerTest, EachListKeepsItsScrollPositionUnderItsOwnKeyAndMusicVideosItsSort)
{
    ASSERT_FALSE(qbtest::oneSecondClip().empty());
    for (int i = 0; i < 16; ++i)
        ASSERT_TRUE(qbtest::copyLaterThan(qbtest::oneSecondClip(), _folder.pathOf("Videos/Set " + std::to_string(i) + ".mp4"), {}));
    // The sort chosen for Music Videos before the lists kept their state stays chosen.
    Defaults::standard().setObjectForKey(Value(std::string("bpm")), "videosiTunesMediaGroupSortOption");
    Defaults::standard().setBoolForKey(false, "videosiTunesMediaGroupSortAscending");
    useIdiom(DeviceProfile::Idiom::phone);
    constexpr double kOffset = 240.0;
    {
        const Ref<VQTVideosSourceViewController> videos = showVideos({320, 568}, 1, VQTVideosSourceViewController::kMyVideosTag);
        ASSERT_TRUE(videos);
        const auto& mine = videos->photosVideosViewController();
        ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return mine->numberOfContentRows(0) == 16; }, std::chrono::seconds(60)));
        _window->layoutIfNeeded();
        const Ref<View> list = mine->contentScrollView();
        ASSERT_TRUE(list);
        ScrollableContent::setContentOffset(*list, kOffset);
        ASSERT_EQ(ScrollableContent::contentOffset(*list), kOffset);
        // The DJ turns to another application: the list stores where it stood.
        NotificationCenter::defaultCenter().post(kApplicationWillResignActiveNotification);
        const Value stored = Defaults::standard().objectForKey("videosMyVideos");
        ASSERT_EQ(stored.kind(), ValueKind::data);
        const Result<StateArchive> archive = StateArchive::read(stored.asData());
        ASSERT_TRUE(archive);
        const std::optional<Point> offset = ArchivedGeometry::pointOfValue(archive->decodeValue(VQTMediaGroupViewController::kContentOffsetKey));
        ASSERT_TRUE(offset);
        EXPECT_EQ(offset->y, kOffset);
        // Music Videos sorts as it was told to.
        videos->tabController()->setSelectedViewController(videos->navigationControllerForTag(VQTVideosSourceViewController::kMusicVideosTag));
        _window->layoutIfNeeded();
        const auto& music = videos->itunesVideosViewController();
        auto* sortable = dynamic_cast<KWCSortableMediaGroupPresentation*>(music->mediaGroupPresentation().get());
        ASSERT_TRUE(sortable);
        ASSERT_TRUE(sortable->sortOption());
        EXPECT_EQ(sortable->sortOption()->mediaObjectAttributeName(), "bpm");
        EXPECT_FALSE(sortable->sortOption()->ascending());
    }
    // Started again, with a media library whose videos are still to load, My Videos comes back
    // where it stood once they have loaded.
    _library = nullptr;
    _window = nullptr;
    KWTPhotosAssetCollectionGroup::queue()->waitUntilAllOperationsAreFinished();
    KWCPellucor::setSharedPellucor(make<VQTPellucor>());
    photosGroup()->setPhotoLibrary(_photos);
    ASSERT_FALSE(photosGroup()->isLoaded());
    const Ref<VQTVideosSourceViewController> videos = showVideos({320, 568}, 1, VQTVideosSourceViewController::kMyVideosTag);
    ASSERT_TRUE(videos);
    const auto& mine = videos->photosVideosViewController();
    ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&] {
        _window->layoutIfNeeded();
        const Ref<View> list = mine->contentScrollView();
        return mine->numberOfContentRows(0) == 16 && list && ScrollableContent::contentOffset(*list) == kOffset;
    }, std::chrono::seconds(60)));
}

TEST_F(VQTVideosMediaGroupViewControllerTest, MyVideosListsTheVideosAndSaysSoWhenTheirFolderCannotBeRead)
{
    ASSERT_FALSE(qbtest::oneSecondClip().empty());
    useIdiom(DeviceProfile::Idiom::tablet);
    const Ref<VQTVideosSourceViewController> videos = showVideos({1024, 768}, 1, VQTVideosSourceViewController::kMyVideosTag);
    ASSERT_TRUE(videos);
    const auto& mine = videos->photosVideosViewController();
    ASSERT_TRUE(mine->isViewLoaded());
    // An empty folder: the no-videos placeholder.
    ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return mine->isPlaceholderShown(); }, std::chrono::seconds(60)));
    EXPECT_EQ(mine->placeholderView()->label()->text(), "No Videos");
    EXPECT_EQ(mine->placeholderView()->themeStyleName(), Value(std::string("videosPlaceholderViewNoVideosStyles")));

    // A video put into the folder joins the list.
    ASSERT_TRUE(qbtest::copyLaterThan(qbtest::oneSecondClip(), _folder.pathOf("Videos/Warm Up.mp4"), {}));
    mine->reloadVideos(*mine->placeholderView()->actionButton());
    ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return mine->numberOfContentRows(0) == 1; }, std::chrono::seconds(60)));
    EXPECT_FALSE(mine->isPlaceholderShown());
    const auto object = dynamicRefCast<KWCMediaObject>(mine->contentObjectAtIndexPath({0, 0}));
    ASSERT_TRUE(object);
    ASSERT_EQ(photosGroup()->fetchResult().size(), 1u);
    EXPECT_EQ(photosGroup()->fetchResult()[0].path, _folder.pathOf("Videos/Warm Up.mp4"));
    // Its tile is the video tile with the duration.
    mine->setContentLayout(VQTMediaGroupViewController::kLayoutGrid);
    const auto tile = dynamicRefCast<VQTPhotosVideoCollectionViewCell>(mine->cellForItemAtIndexPath(*mine->collectionView(), {0, 0}));
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->imageKeyPath(), "videoThumbnailImage");

    // The folder may not be read: the notice with Try Again, which lists the videos again.
    photosGroup()->setError(Error(std::string(KWTPhotosErrorDomain), KWTPhotosErrorAuthorizationDenied, "Authorization Denied"));
    ASSERT_TRUE(mine->isPlaceholderShown());
    EXPECT_EQ(mine->placeholderView()->label()->text(), "No Access to Your Videos");
    EXPECT_EQ(mine->placeholderView()->subLabel()->text(), "Your Pictures or Videos folder cannot be read. Make it readable, then try again.");
    EXPECT_EQ(mine->placeholderView()->actionButton()->normalTitle(), "Try Again");
    mine->placeholderView()->actionButton()->sendActionsForControlEvents(ControlEvent::touchUpInside);
    ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return !mine->isPlaceholderShown() && mine->numberOfContentRows(0) == 1; },
                                                 std::chrono::seconds(60)));
    // Another error is the lists' own notice, without the access texts.
    photosGroup()->setError(Error("Could not read the video"));
    EXPECT_EQ(mine->placeholderView()->label()->text(), "Could not read the video");
}

}  // namespace
