/*
 * Builds the list of library songs: loading the view sets up one cell template, a title query as
 * the data source over it, and the change notifications of the media library. The navigation bar
 * is put together from a left and a right button list, whose contents depend on the width class,
 * the display mode and the pre-cueing setting. The library asked for notifications is kept, so
 * that the destructor ends that same request.
 */
#include "Pellucor/screens/VQMediaSongsViewController.h"

#include "Pellucor/look/VQMediaItemCell.h"
#include "Pellucor/screens/VQMediaLibraryBarItems.h"
#include "Pellucor/screens/VQPellucorViewController.h"
#include "Pellucor/sources/VQMediaQueryDataSource.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/Media/MediaLibrary.h"
#include "Platform/Media/MediaQuery.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/UserInterfaceSizeClass.h"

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
    // Null when the view was not loaded, so nothing is ended that was not begun.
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
    // The library found here, given or default, is stored because the destructor has to balance
    // the begin call on the same object.
    _notifying = _library ? _library : platform::MediaLibrary::defaultMediaLibrary();
    if (_notifying) _notifying->beginGeneratingLibraryChangeNotifications();
    setGroupingType(0);
    // Loads last, once the source has its library and the list its grouping type.
    source->load();
}

void VQMediaSongsViewController::updateNavigationButtons()
{
    platform::NavigationItem::Items left;
    platform::NavigationItem::Items right;
    appendSearchItem(right);
    VQMediaLibraryBarItems::appendLeadingItems(*this, sourceSwitcher(), left);
    const bool compact = horizontalSizeClass() == platform::UserInterfaceSizeClass::compact;
    const bool previewMode = platform::Defaults::standard().boolForKey(VQPellucorViewController::kPreCueingEnabledKey);
    // The condition picks one of the two lists by reference; under the More list the theme button
    // is left out altogether.
    if (!isInTabBarMoreViewController())
        (VQMediaLibraryBarItems::themeItemGoesRight(compact, previewMode) ? right : left).push_back(VQMediaLibraryBarItems::themeItem(*this));
    if (!compact || VQMediaLibraryBarItems::isCompactLandscape(*this)) appendContentLayoutItems(right, !compact);
    // The item can come back null, and then no button is added.
    if (previewMode)
        if (Ref<platform::BarButtonItem> mode = VQMediaLibraryBarItems::previewModeItem(*this, !compact, displayMode() == 1, barRedraw()))
            right.push_back(std::move(mode));
    setBarItems(std::move(left), std::move(right));
}
