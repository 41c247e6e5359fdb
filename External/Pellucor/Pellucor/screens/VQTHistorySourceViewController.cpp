/*
 * Joins the list of played sets and the play queue as two tabs of one source. Both child screens
 * are made in the constructor, so state calls can reach them before the tabs are built; makeTabs
 * then ties them to the library and its data sources. State calls and display mode changes go to
 * the base class first and to the Sessions list after it.
 */
#include "Pellucor/screens/VQTHistorySourceViewController.h"

#include "Pellucor/screens/VQMediaQueueViewController.h"
#include "Pellucor/screens/VQPellucorViewController.h"
#include "Pellucor/screens/VQTHistoryViewController.h"

const platform::ClassInfo& VQTHistorySourceViewController::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<VQTHistorySourceViewController>("VQTHistorySourceViewController", VQMediaSourceViewController::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(VQTHistorySourceViewController);

VQTHistorySourceViewController::VQTHistorySourceViewController()
    : _historyViewController(platform::make<VQTHistoryViewController>()), _queueViewController(platform::make<VQMediaQueueViewController>())
{
}

VQTHistorySourceViewController::~VQTHistorySourceViewController() = default;

std::vector<VQMediaSourceViewController::Tab> VQTHistorySourceViewController::makeTabs()
{
    const platform::Ref<VQPellucorViewController> library = libraryViewController();
    VQPellucorViewController* const owner = library.get();
    _historyViewController->setLibraryViewController(owner);
    _historyViewController->setSourceViewController(this);
    // Without a library both screens get a null source, which the Sessions list treats as having
    // no rows.
    _historyViewController->setDataSource(library ? library->historyDataSource() : nullptr);
    _queueViewController->setLibraryViewController(owner);
    _queueViewController->setSourceViewController(this);
    _queueViewController->setDataSource(library ? library->queueDataSource() : nullptr);
    return {{kSessionsTag, "Sessions", _historyViewController, "history", "history-active"},
            {kQueueTag, "Queue", _queueViewController, "queue", "queue"}};
}

void VQTHistorySourceViewController::setDisplayMode(std::int32_t mode)
{
    // An unchanged mode stops here, so the list's selection is left alone.
    if (mode == displayMode()) return;
    VQMediaSourceViewController::setDisplayMode(mode);
    _historyViewController->restoreDefaultSelection();
}

bool VQTHistorySourceViewController::saveState(platform::StateArchive& archive)
{
    const bool kept = VQMediaSourceViewController::saveState(archive);
    // The list's call stands first because || short-circuits: the other way round, a base class
    // that kept something would stop the opened set from being saved.
    return _historyViewController->saveState(archive) || kept;
}

void VQTHistorySourceViewController::restoreState(const platform::StateArchive& archive)
{
    VQMediaSourceViewController::restoreState(archive);
    _historyViewController->restoreState(archive);
}
