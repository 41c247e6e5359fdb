#pragma once
#include "Pellucor/model/KWCMediaGroup.h"
#include "Pellucor/screens/VQTMediaObjectTableViewController.h"

#include "Platform/Foundation/Observation.h"

/// The plain list of one group's media objects, one row each, following the group's list and
/// titled with its name. Main thread.
class VQTMediaObjectsViewController : public VQTMediaObjectTableViewController {
    QB_OBJECT(VQTMediaObjectsViewController)
public:
    VQTMediaObjectsViewController();
    explicit VQTMediaObjectsViewController(platform::Ref<KWCMediaGroup> group);

    const platform::Ref<KWCMediaGroup>& mediaGroup() const noexcept { return _group; }
    void setMediaGroup(platform::Ref<KWCMediaGroup> group);

    void viewWillAppear(bool animated) override;
    std::int64_t numberOfRowsInSection(platform::TableView& table, std::int64_t section) override;
    platform::Ref<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath) override;

private:
    platform::Ref<KWCMediaGroup> _group;
    platform::Observation _objectsObservation;
};
