#pragma once
#include "Pellucor/screens/VQPellucorSourceSwitchItem.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UI/TableViewController.h"

#include <vector>

class VQPellucorSourceSwitchViewController;

/// Told which source the user picked; the chooser does not close itself.
class VQPellucorSourceSwitchViewControllerDelegate {
public:
    virtual ~VQPellucorSourceSwitchViewControllerDelegate() = default;
    virtual void librarySourceSwitchViewControllerItemWasSelected(VQPellucorSourceSwitchViewController& chooser,
                                                                  const platform::Ref<VQPellucorSourceSwitchItem>& item) = 0;
};

/// "Choose Library": one 60-point row per source, the current one with a checkmark, in a
/// popover 250 points wide and as high as its rows less one point. Main thread.
class VQPellucorSourceSwitchViewController : public platform::TableViewController {
    QB_OBJECT(VQPellucorSourceSwitchViewController)
public:
    static constexpr double kRowHeight = 60.0;
    static constexpr double kWidth = 250.0;

    VQPellucorSourceSwitchViewController() = default;
    VQPellucorSourceSwitchViewControllerDelegate* delegate() const noexcept { return _delegate; }
    void setDelegate(VQPellucorSourceSwitchViewControllerDelegate* delegate) { _delegate = delegate; }
    const std::vector<platform::Ref<VQPellucorSourceSwitchItem>>& items() const noexcept { return _items; }
    void setItems(std::vector<platform::Ref<VQPellucorSourceSwitchItem>> items);

    void viewDidLoad() override;
    std::int64_t numberOfRowsInSection(platform::TableView& table, std::int64_t section) override;
    platform::Ref<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath) override;
    /// The presenter takes the chooser away.
    void cancel();
    /// The ground in the theme's popover colour and the rows drawn again in its colours; run
    /// again on each new theme.
    void applyTheme();

private:
    platform::NotificationCenter::Token _themeChanges;
    VQPellucorSourceSwitchViewControllerDelegate* _delegate = nullptr;
    std::vector<platform::Ref<VQPellucorSourceSwitchItem>> _items;
};
