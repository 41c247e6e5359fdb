/*
 * Feeds the table from one media group without keeping a copy of its list. setMediaGroup observes
 * the list and reloads a loaded table on change, while the row count and the cells read the group
 * afresh each time they are asked.
 */
#include "Pellucor/screens/VQTMediaObjectsViewController.h"

#include "Pellucor/look/VQTMediaObjectCell.h"

using platform::Ref;

const platform::ClassInfo& VQTMediaObjectsViewController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VQTMediaObjectsViewController>("VQTMediaObjectsViewController",
                                                                                         VQTMediaObjectTableViewController::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(VQTMediaObjectsViewController);

VQTMediaObjectsViewController::VQTMediaObjectsViewController() = default;

VQTMediaObjectsViewController::VQTMediaObjectsViewController(Ref<KWCMediaGroup> group) { setMediaGroup(std::move(group)); }

void VQTMediaObjectsViewController::setMediaGroup(Ref<KWCMediaGroup> group)
{
    // The old group is let go before the new one is stored, so its changes no longer reload this
    // table.
    _objectsObservation = {};
    _group = std::move(group);
    if (!_group) return;
    _objectsObservation = _group->observe(platform::KeyPath(KWCMediaGroup::kMediaObjects.name()), platform::Observe::initial, [this](const platform::Change&) {
        // The initial notice can come from the constructor, before there is a table.
        if (isViewLoaded()) tableView()->reloadData();
    });
}

void VQTMediaObjectsViewController::viewWillAppear(bool animated)
{
    VQTMediaObjectTableViewController::viewWillAppear(animated);
    if (_group) setTitle(_group->name());
}

std::int64_t VQTMediaObjectsViewController::numberOfRowsInSection(platform::TableView&, std::int64_t section)
{
    // The conditional yields a temporary optional, which the reference keeps alive to the end of
    // the function.
    const auto& objects = _group && section == 0 ? _group->mediaObjects() : std::nullopt;
    return objects ? static_cast<std::int64_t>(objects->size()) : 0;
}

Ref<platform::TableViewCell> VQTMediaObjectsViewController::cellForRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath)
{
    // A missing cell or one of another type gives null, and a new cell is made.
    Ref<VQTMediaObjectCell> cell = platform::dynamicRefCast<VQTMediaObjectCell>(table.dequeueReusableCellWithIdentifier(kMediaObjectCellIdentifier));
    if (!cell) cell = platform::make<VQTMediaObjectCell>(kMediaObjectCellIdentifier);
    const auto& objects = _group ? _group->mediaObjects() : std::nullopt;
    const auto row = static_cast<std::size_t>(indexPath.row);
    cell->setIndexPath(indexPath);
    // With three objects, row 3 gets null instead of reading past the end. Null is set as well, so
    // a reused cell does not keep its former object.
    cell->setMediaObject(objects && row < objects->size() ? Ref<platform::Object>((*objects)[row]) : nullptr);
    willDisplayCell(*cell, indexPath);
    return cell;
}
