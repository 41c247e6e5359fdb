#include "Pellucor/screens/VQPellucorViewController.h"

#include "Pellucor/look/VQPellucorThemeManager.h"
#include "Pellucor/screens/VQMediaAudioPlayer.h"
#include "Pellucor/screens/VQMediaSongsViewController.h"

#include "Platform/Foundation/Defaults.h"
#include "Platform/UI/View.h"

#include <algorithm>

const platform::ClassInfo& VQPellucorViewController::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<VQPellucorViewController>("VQPellucorViewController",
                                                                platform::ViewController::staticClassInfo())
            .readOnly(kCurrentSource, &VQPellucorViewController::currentSource);
    return info;
}

QB_REGISTER_CLASS(VQPellucorViewController);

namespace {

/// The library's own view, which its content fills.
class LibraryView final : public platform::View {
public:
    void layoutSubviews() override
    {
        for (const platform::Ref<platform::View>& child : subviews()) child->setFrame(bounds());
    }
};

}  // namespace

VQPellucorViewController::VQPellucorViewController(std::vector<std::int32_t> sources)
    : _sources(std::move(sources)), _activeSources(_sources), _currentSource(_sources.empty() ? 0 : _sources.front())
{
}

void VQPellucorViewController::setActiveSources(const std::vector<std::int32_t>& tags)
{
    _activeSources.clear();
    for (std::int32_t tag : tags)
        if (std::find(_sources.begin(), _sources.end(), tag) != _sources.end()) _activeSources.push_back(tag);
    const bool shownIsActive =
        std::find(_activeSources.begin(), _activeSources.end(), _currentSource) != _activeSources.end();
    if (!shownIsActive && !_activeSources.empty()) setCurrentSource(_activeSources.front(), false, false);
}

void VQPellucorViewController::setCurrentSource(std::int32_t tag, bool /*animate*/, bool overrideDefault)
{
    if (std::find(_activeSources.begin(), _activeSources.end(), tag) == _activeSources.end()) return;
    if (overrideDefault) platform::Defaults::standard().setObjectForKey(platform::Value(std::int64_t{tag}), kCurrentSourceSetting);
    if (tag == _currentSource) return;
    willChangeValueForKey(kCurrentSource);
    _currentSource = tag;
    _selectedRow.reset();
    didChangeValueForKey(kCurrentSource);
}

void VQPellucorViewController::loadView()
{
    setView(platform::make<LibraryView>());
    auto songs = platform::make<VQMediaSongsViewController>();
    songs->setLibraryViewController(this);
    _content = platform::make<platform::NavigationController>(songs);
    addChildViewController(_content);
    view()->addSubview(_content->view());
}

void VQPellucorViewController::initiateRestoreState()
{
    const platform::Value stored = platform::Defaults::standard().objectForKey(kCurrentSourceSetting);
    if (stored.isNumber()) setCurrentSource(stored.toInt(), false, false);
    VQPellucorThemeManager::sharedManager().setTheme(VQPellucorThemeManager::themeForStyle(themeStyle()));
}

void VQPellucorViewController::toggleDisplayMode()
{
    makeAnimationViews();
    _displayMode = _displayMode == 1 ? 0 : 1;
    if (_delegate) _delegate->libraryDidChangedDisplayMode(*this);
}

std::int64_t VQPellucorViewController::themeStyle() const
{
    return platform::Defaults::standard().integerForKey(kThemeStyleSetting);
}

void VQPellucorViewController::setThemeStyle(std::int64_t style)
{
    platform::Defaults::standard().setObjectForKey(platform::Value(style), kThemeStyleSetting);
    VQPellucorThemeManager::sharedManager().setTheme(VQPellucorThemeManager::themeForStyle(style));
}

std::vector<std::int32_t> VQPellucorViewController::tabTagsForSource(std::int32_t source)
{
    if (source == kSourceMusicLibrary) return {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    if (source == kSourceStreaming) return {20, 21, 22, 23, 24, 25, 26, 27};
    return {};
}

std::int32_t VQPellucorViewController::selectedTabTag() const
{
    const std::vector<std::int32_t> tabs = tabTagsForSource(_currentSource);
    if (tabs.empty()) return -1;
    const auto selected = _selectedTabs.find(_currentSource);
    return selected == _selectedTabs.end() ? tabs.front() : selected->second;
}

void VQPellucorViewController::setSelectedTabTag(std::int32_t tag)
{
    const std::vector<std::int32_t> tabs = tabTagsForSource(_currentSource);
    if (std::find(tabs.begin(), tabs.end(), tag) == tabs.end() || tag == selectedTabTag()) return;
    _selectedTabs[_currentSource] = tag;
    clearBrowsing();
}

void VQPellucorViewController::moveTab(int step)
{
    const std::vector<std::int32_t> tabs = tabTagsForSource(_currentSource);
    if (tabs.empty()) return;
    const long count = static_cast<long>(tabs.size());
    const long position = std::find(tabs.begin(), tabs.end(), selectedTabTag()) - tabs.begin();
    setSelectedTabTag(tabs[static_cast<std::size_t>(((position + step) % count + count) % count)]);
}

void VQPellucorViewController::clearBrowsing()
{
    _shownObjects.clear();
    _shownCollection = {};
    _shownGroupingType = 0;
    _selectedRow.reset();
    _previousLevels.clear();
}

void VQPellucorViewController::makeAnimationViews()
{
    // Stand-ins for the content in the old mode and the new: the cover fades once the library
    // is shown in its new place.
    const platform::Rect bounds = view()->bounds();
    const platform::Ref<VQTTheme>& theme = VQPellucorThemeManager::sharedManager().theme();
    const platform::Ref<platform::Color> cover = theme ? theme->barBackgroundColor() : nullptr;
    for (platform::Ref<platform::View>* snapshot : {&_animationView1, &_animationView2}) {
        *snapshot = platform::make<platform::View>(bounds);
        if (cover) (*snapshot)->setBackgroundColor(cover);
    }
}

void VQPellucorViewController::willBeginDisplayModeTransition()
{
    _inDisplayModeTransition = true;
}

void VQPellucorViewController::willAnimateDisplayModeTransition()
{
    if (_animationView2) _animationView2->setFrame(view()->bounds());
}

void VQPellucorViewController::didFinishDisplayModeTransition()
{
    _inDisplayModeTransition = false;
    if (_animationView1) _animationView1->removeFromSuperview();
    _animationView1 = nullptr;
}

void VQPellucorViewController::cancel()
{
    if (const platform::Ref<platform::PopoverController> popover = presentingPopoverController())
        if (popover->isPopoverVisible() && popover->contentViewController().get() == this) popover->dismiss(true);
    _presented = false;
    if (_delegate) _delegate->libraryDidClose(*this);
}

void VQPellucorViewController::showMediaObjects(platform::ValueArray objects, platform::Value collection,
                                                std::int32_t groupingType)
{
    if (!_shownObjects.empty()) _previousLevels.push_back({std::move(_shownObjects), std::move(_shownCollection), _shownGroupingType, _selectedRow});
    _shownObjects = std::move(objects);
    _shownCollection = std::move(collection);
    _shownGroupingType = groupingType;
    _selectedRow.reset();
}

platform::Value VQPellucorViewController::selectedMediaObject() const
{
    if (!_selectedRow || *_selectedRow >= _shownObjects.size()) return {};
    return _shownObjects[*_selectedRow];
}

void VQPellucorViewController::externalControlDown()
{
    if (_shownObjects.empty()) return;
    _selectedRow = _selectedRow ? std::min(*_selectedRow + 1, _shownObjects.size() - 1) : 0;
}

void VQPellucorViewController::externalControlUp()
{
    if (_shownObjects.empty()) return;
    _selectedRow = _selectedRow && *_selectedRow > 0 ? *_selectedRow - 1 : 0;
}

void VQPellucorViewController::externalControlSelect()
{
    const platform::Value object = selectedMediaObject();
    if (object.isNoneOrNull() || !_delegate) return;
    _delegate->libraryViewControllerDidSelectMediaObject(*this, object, *_selectedRow, _shownObjects, _shownCollection,
                                                         _shownGroupingType);
}

void VQPellucorViewController::externalControlTogglePreview()
{
    const platform::Ref<VQMediaAudioPlayer> player = VQMediaAudioPlayer::sharedPlayer();
    if (!player) return;
    if (player->state() == VQMediaAudioPlayer::kStatePlaying) {
        player->stop();
        return;
    }
    const platform::Value object = selectedMediaObject();
    if (object.isNoneOrNull()) return;
    player->playItem(platform::make<VQMediaAudioPlayerItem>(object, platform::URL(), 0.0, true));
}

void VQPellucorViewController::externalControlBack()
{
    if (_previousLevels.empty()) return;
    Level level = std::move(_previousLevels.back());
    _previousLevels.pop_back();
    _shownObjects = std::move(level.objects);
    _shownCollection = std::move(level.collection);
    _shownGroupingType = level.groupingType;
    _selectedRow = level.selectedRow;
}

void VQPellucorViewController::externalControlNextTab()
{
    moveTab(1);
}

void VQPellucorViewController::externalControlPreviousTab()
{
    moveTab(-1);
}
