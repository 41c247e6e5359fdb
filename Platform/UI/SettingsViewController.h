#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UI/SettingsReader.h"
#include "Platform/UI/SettingsStore.h"
#include "Platform/UI/SettingsViewControllerDelegate.h"
#include "Platform/UI/TableViewController.h"

#include <set>
#include <string>

namespace platform {

class Control;
class Slider;
class Switch;

/// The screen of one settings page, drawn from the page's entries: a grouped table with a
/// section per group (its title above, its footer text below), a switch row per switch
/// setting, a slider row per slider, a row per multi-value setting that shows the chosen
/// value's title and opens the list of choices, a row per child pane that opens the child page
/// (or the screen of the class it names), and the delegate's rows for custom entries. Every
/// change goes through the settings store, which checks it. Optional: a Done button that
/// closes the screen, and a credits footer under the last section. Main thread.
class PLATFORM_API SettingsViewController : public TableViewController {
    QB_OBJECT(SettingsViewController)
public:
    static inline const std::string kSwitchCell = "SettingsSwitchCell";
    static inline const std::string kSliderCell = "SettingsSliderCell";
    static inline const std::string kMultiValueCell = "SettingsMultiValueCell";
    static inline const std::string kChildPaneCell = "SettingsChildPaneCell";
    static inline const std::string kCustomCell = "SettingsCustomCell";
    /// The tag of the switch or slider of a setting's row.
    static constexpr std::int64_t kControlTag = 1;

    SettingsViewController();
    ~SettingsViewController() override;

    /// The page shown; setting it reads the page anew.
    const std::string& file() const noexcept { return _file; }
    void setFile(std::string file);
    /// The folder the pages are read from (the program's settings bundle by default).
    void setBundlePath(std::string path);
    /// The reader of the page, made when the file is set.
    const Ref<SettingsReader>& settingsReader() const noexcept { return _reader; }
    SettingsStore& settingsStore() const noexcept { return *_store; }
    void setSettingsStore(SettingsStore& store) { _store = &store; }
    SettingsViewControllerDelegate* delegate() const noexcept { return _delegate; }
    void setDelegate(SettingsViewControllerDelegate* delegate) { _delegate = delegate; }
    bool showDoneButton() const noexcept { return _showDoneButton; }
    void setShowDoneButton(bool show);
    bool showCreditsFooter() const noexcept { return _showCreditsFooter; }
    void setShowCreditsFooter(bool show) { _showCreditsFooter = show; }
    /// Entries with these keys are not listed; the table follows at once.
    void setHiddenKeys(std::set<std::string> keys, bool animated);
    const std::set<std::string>& hiddenKeys() const;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    bool canPerformAction(std::string_view action, Object* sender) const override;
    void performAction(std::string_view action, Object* sender) override;

    std::int64_t numberOfSectionsInTableView(TableView& table) override;
    std::int64_t numberOfRowsInSection(TableView& table, std::int64_t section) override;
    Ref<TableViewCell> cellForRowAtIndexPath(TableView& table, const IndexPath& indexPath) override;
    std::optional<std::string> titleForHeaderInSection(TableView& table, std::int64_t section) override;
    std::optional<std::string> titleForFooterInSection(TableView& table, std::int64_t section) override;
    void didSelectRowAtIndexPath(TableView& table, const IndexPath& indexPath) override;

protected:
    /// The screen a child pane naming a page opens; the base makes one of its own class.
    virtual Ref<SettingsViewController> makeChildScreen(const SettingsSpecifier& entry);
    /// The list of choices a multi-value row opens.
    virtual Ref<ViewController> makeValuesScreen(const SettingsSpecifier& entry);
    /// The screen's own footer of `section`: the page's footer text, plus the credits under
    /// the last section when they are shown.
    std::optional<std::string> pageFooterForSection(std::int64_t section) const;

private:
    Ref<TableViewCell> settingCell(TableView& table, const SettingsSpecifier& entry);
    void switchChanged(Control& sender);
    void sliderChanged(Control& sender);
    Ref<SettingsSpecifier> entryOfControl(const Control& control) const;

    std::string _file;
    std::string _bundlePath = SettingsReader::defaultBundlePath();
    Ref<SettingsReader> _reader;
    SettingsStore* _store = &SettingsStore::standard();
    SettingsViewControllerDelegate* _delegate = nullptr;
    bool _showDoneButton = true;
    bool _showCreditsFooter = true;
};

}  // namespace platform
