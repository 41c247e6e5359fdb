#include "Pellucor/screens/VQMediaSongsViewController.h"

#include "Pellucor/look/VQMediaItemCell.h"
#include "Pellucor/sources/VQMediaQueryDataSource.h"
#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/Media/MediaLibrary.h"
#include "Platform/Media/MediaQuery.h"

using platform::Ref;

const platform::ClassInfo& VQMediaSongsViewController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VQMediaSongsViewController>("VQMediaSongsViewController", VQMediaItemsViewController::staticClassInfo());
    return info;
}

VQMediaSongsViewController::VQMediaSongsViewController(Ref<platform::MediaLibrary> library) : _library(std::move(library))
{
    setTitle(platform::LocalizedStrings::main().localizedString("Songs"));
}

VQMediaSongsViewController::~VQMediaSongsViewController()
{
    if (_notifying) _notifying->endGeneratingLibraryChangeNotifications();
}

void VQMediaSongsViewController::loadView()
{
    VQMediaItemsViewController::loadView();
    auto cell = platform::make<VQMediaItemCell>(VQMediaItemCell::kReuseIdentifier);
    cell->setTitlePropertyName("title");
    cell->setArtistPropertyName("artist");
    cell->setArtworkPropertyName("artwork");
    cell->setThemeStylePrefix("itunes");
    cell->setDelegate(platform::WeakInterface<VQMediaObjectCellDelegate>(this));
    cell->setShowInQueueImage(true);
    cell->setShowInHistoryImage(true);
    auto source = platform::make<VQMediaQueryDataSource>(cell, platform::MediaQuery::title, std::nullopt);
    source->setMediaLibrary(_library);
    setDataSource(source);
    source->registerForPellucorChanges();
    _notifying = _library ? _library : platform::MediaLibrary::defaultMediaLibrary();
    if (_notifying) _notifying->beginGeneratingLibraryChangeNotifications();
    setGroupingType(0);
    source->load();
}
