/*
 * Puts the media library's Videos screen into a window for a test and restores the shared state
 * around it. SetUp() saves the device profile, useIdiom() installs an altered copy, and TearDown()
 * puts the saved one back. showVideos() keeps the library and the window in members, so they
 * outlive the call.
 */
#include "Support/VideosLibraryFixture.h"

#include "Platform/Foundation/Defaults.h"

namespace qbtest {

void VideosLibraryFixture::SetUp()
{
    _saved = platform::DeviceProfile::current();
    forgetKeptSettings();
}

void VideosLibraryFixture::TearDown()
{
    // The references go before the settings are cleared, so that a setting written while the
    // screens are released is cleared too.
    _library = nullptr;
    _window = nullptr;
    forgetKeptSettings();
    platform::DeviceProfile::setCurrent(_saved);
}

std::vector<std::string> VideosLibraryFixture::keptSettings() const
{
    return {VQPellucorViewController::kCurrentSourceSetting, VQPellucorViewController::kDisplayModeSetting,
            VQTVideosSourceViewController::kTabOrderKey, "VQTVideosSourceViewController - Videos"};
}

void VideosLibraryFixture::forgetKeptSettings() const
{
    // keptSettings() is virtual, so keys that a derived fixture adds are removed here as well.
    for (const std::string& key : keptSettings()) platform::Defaults::standard().removeObjectForKey(key);
}

void VideosLibraryFixture::useIdiom(platform::DeviceProfile::Idiom idiom)
{
    // Starts from the saved profile, not the current one, so repeated calls do not build on each
    // other. SetUp() must have run.
    platform::DeviceProfile profile = _saved;
    profile.idiom = idiom;
    platform::DeviceProfile::setCurrent(profile);
}

platform::Ref<VQTVideosSourceViewController> VideosLibraryFixture::showVideos(platform::Size size, std::int32_t displayMode,
                                                                              std::optional<std::int64_t> tag,
                                                                              std::vector<std::int32_t> sources)
{
    _library = platform::make<VQPellucorViewController>(std::move(sources));
    _library->initiateRestoreState();
    // Source and display mode are set after the restore, so that the values the test asked for are
    // applied last.
    _library->setCurrentSource(kVideosSource, false, false);
    _library->setDisplayMode(displayMode);
    _window = platform::make<platform::Window>(platform::Rect{0, 0, size.width, size.height});
    _library->view()->setFrame({0, 0, size.width, size.height});
    _window->addSubview(_library->view());
    _window->layoutIfNeeded();
    const auto videos = platform::dynamicRefCast<VQTVideosSourceViewController>(_library->viewControllerForSource(kVideosSource));
    // The cast also gives null when the controller for this source is of another type.
    if (!videos || !videos->tabController()) return nullptr;
    if (tag) videos->tabController()->setSelectedViewController(videos->navigationControllerForTag(*tag));
    videos->viewWillAppear(false);
    // Lays out again, because the first pass ran before the tab was chosen and the screen was told
    // it would appear.
    _window->layoutIfNeeded();
    return videos;
}

}  // namespace qbtest
