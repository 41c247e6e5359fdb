// The Videos source's tabs as a DJ meets them, without a window server: five on a phone with
// no More, in a stored order where there is one, and three on a tablet in landscape.
#include "Pellucor/screens/VQMediaTabBarController.h"
#include "Pellucor/screens/VQPellucorViewController.h"
#include "Pellucor/screens/VQTVideosSourceViewController.h"

#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/DeviceProfile.h"
#include "Platform/UI/Window.h"
#include "Support/VideosLibraryFixture.h"

#include "Platform/UI/Image.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace platform;

namespace {

class VQTVideosSourceViewControllerTest : public qbtest::VideosLibraryFixture {
protected:
    static std::vector<std::string> barTitles(VQMediaTabBarController& tabs)
    {
        std::vector<std::string> titles;
        for (const Ref<TabBarItem>& item : tabs.tabBar()->items()) titles.push_back(item->title());
        return titles;
    }
};

TEST_F(VQTVideosSourceViewControllerTest, APhoneShowsFiveTabsAndNoMoreInTheStoredOrder)
{
    useIdiom(DeviceProfile::Idiom::phone);
    struct Case {
        ValueArray stored;
        std::vector<std::string> bar;
    };
    const Case cases[] = {
        {{}, {"Featured", "Music Videos", "My Videos", "Queue", "Store"}},
        // The More tag and unknown numbers are skipped; the missing tabs follow.
        {{Value(std::int64_t{23}), Value(std::int64_t{24}), Value(std::int64_t{99}), Value(std::int64_t{22})},
         {"Queue", "My Videos", "Featured", "Music Videos", "Store"}},
    };
    for (const Case& c : cases) {
        Defaults::standard().setObjectForKey(Value(c.stored), VQTVideosSourceViewController::kTabOrderKey);
        const Ref<VQTVideosSourceViewController> videos = showVideos({320, 568}, 0);
        ASSERT_TRUE(videos);
        EXPECT_EQ(barTitles(*videos->tabController()), c.bar) << c.stored.size();
        EXPECT_TRUE(videos->tabController()->moreViewController()->viewControllers().empty());
        EXPECT_EQ(videos->tabController()->maxNumberOfTabs(), 5);
    }
}

TEST_F(VQTVideosSourceViewControllerTest, ATabletInLandscapeFullScreenShowsTheThreeVideoTabs)
{
    useIdiom(DeviceProfile::Idiom::tablet);
    const Ref<VQTVideosSourceViewController> videos = showVideos({1024, 768}, 1);
    ASSERT_TRUE(videos);
    EXPECT_EQ(barTitles(*videos->tabController()), (std::vector<std::string>{"Featured", "Music Videos", "My Videos"}));
    // The queue is in the drawer, whose button sits in the bar.
    EXPECT_TRUE(videos->queueButton()->superview());
    // In portrait all five are back.
    const Ref<VQTVideosSourceViewController> upright = showVideos({768, 1024}, 1);
    EXPECT_EQ(upright->tabController()->viewControllers().size(), 5u);
}

/// Pictures of the Videos tabs on a phone and on a tablet in landscape, for the eye, when
/// QUIB_SHOTS names a folder.
TEST_F(VQTVideosSourceViewControllerTest, PicturesOfTheVideosTabs)
{
    const char* folder = std::getenv("QUIB_SHOTS");
    if (!folder) GTEST_SKIP() << "QUIB_SHOTS names no folder";
    std::filesystem::create_directories(folder);
    const std::pair<DeviceProfile::Idiom, Size> layouts[] = {{DeviceProfile::Idiom::phone, {320, 568}}, {DeviceProfile::Idiom::tablet, {1024, 768}}};
    for (const auto& [idiom, size] : layouts) {
        useIdiom(idiom);
        const Ref<VQTVideosSourceViewController> videos = showVideos(size, size.width > 500 ? 1 : 0);
        ASSERT_TRUE(videos);
        _window->drawFrame();
        const Data png = _window->snapshot()->pngData();
        const std::string name = std::string(folder) + "/videos-" + (size.width > 500 ? "tablet-landscape" : "phone") + ".png";
        std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(png.bytes()), static_cast<std::streamsize>(png.length()));
    }
}

}  // namespace
