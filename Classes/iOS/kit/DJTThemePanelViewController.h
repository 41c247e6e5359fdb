#pragma once

#include "Platform/UI/TableViewController.h"

/// The skin panel: one row per registered skin (its display name and icon), a checkmark on
/// the current one; a tap moves the checkmark and makes that skin current on the next turn
/// of the main loop, after the table has updated (not at all when the panel is gone by then).
/// Reads the shared skin manager on every call; main thread.
class DJTThemePanelViewController : public platform::TableViewController {
    QB_OBJECT(DJTThemePanelViewController)
public:
    static inline const std::string kCellIdentifier = "DJTThemeCell";

    DJTThemePanelViewController();

    std::int64_t numberOfRowsInSection(platform::TableView& table, std::int64_t section) override;
    platform::Ref<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table,
                                                                const platform::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath) override;
};
