#include "Pellucor/screens/VQPellucorViewController.h"

#include "Pellucor/screens/VQMediaAudioPlayer.h"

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

void VQPellucorViewController::initiateRestoreState()
{
    const platform::Value stored = platform::Defaults::standard().objectForKey(kCurrentSourceSetting);
    if (stored.isNumber()) setCurrentSource(stored.toInt(), false, false);
}

void VQPellucorViewController::cancel()
{
    _presented = false;
    if (_delegate) _delegate->libraryDidClose(*this);
}

void VQPellucorViewController::showMediaObjects(platform::ValueArray objects, platform::Value collection,
                                                std::int32_t groupingType)
{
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
