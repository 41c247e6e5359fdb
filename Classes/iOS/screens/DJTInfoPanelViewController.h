#pragma once
#include "Platform/UI/TableViewController.h"

namespace platform {
class Label;
}

/// The help and about panel: the introduction videos, tips and tricks, the DJ guide, online
/// help, a mail to support, the accessories that work with the program, the maker's social
/// channels, related programs and the about page, with the version and the copyright under
/// the list. Pages of the program's own open inside the panel; web pages in the browser.
/// Main thread.
class DJTInfoPanelViewController : public platform::TableViewController {
    QB_OBJECT(DJTInfoPanelViewController)
public:
    static inline const std::string kCellIdentifier = "Cell";

    DJTInfoPanelViewController() : platform::TableViewController(platform::TableViewStyle::grouped) {}

    const platform::Ref<platform::Label>& versionLabel() const noexcept { return _versionLabel; }
    /// Replaces the related programs (each "name", "image", "url"); none by default.
    void setRelatedApps(platform::ValueArray apps) { _relatedApps = std::move(apps); }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    std::int64_t numberOfSectionsInTableView(platform::TableView& table) override { return 6; }
    std::int64_t numberOfRowsInSection(platform::TableView& table, std::int64_t section) override;
    platform::Ref<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath) override;
    std::optional<std::string> titleForHeaderInSection(platform::TableView& table, std::int64_t section) override;
    platform::Ref<platform::View> viewForFooterInSection(platform::TableView& table, std::int64_t section) override;
    void didSelectRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath) override;

private:
    void updatePopoverContentSize();

    platform::Ref<platform::Label> _versionLabel;
    platform::Ref<platform::Label> _copyrightLabel;
    platform::ValueArray _socialChannels;
    platform::ValueArray _relatedApps;
};
