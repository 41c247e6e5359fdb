#pragma once
#include "Classes/iOS/app/QBTAppSettingsViewControllerDelegate.h"
#include "Platform/UI/SettingsViewController.h"

/// The program's screen of one settings page: the platform's settings screen that tells its
/// delegate before it appears, asks the delegate for a section's footer before using its own,
/// opens the program's own list of choices for a multi-value row and gives its child pages the
/// same delegate. Main thread.
class QBTAppSettingsViewController : public platform::SettingsViewController {
    QB_OBJECT(QBTAppSettingsViewController)
public:
    QBTAppSettingsViewController() = default;

    QBTAppSettingsViewControllerDelegate* appDelegate() const noexcept { return _appDelegate; }
    /// The delegate of the screen (it hears the custom rows too).
    void setAppDelegate(QBTAppSettingsViewControllerDelegate* delegate);

    void viewWillAppear(bool animated) override;
    std::optional<std::string> titleForFooterInSection(platform::TableView& table, std::int64_t section) override;

protected:
    platform::Ref<platform::SettingsViewController> makeChildScreen(const platform::SettingsSpecifier& entry) override;
    platform::Ref<platform::ViewController> makeValuesScreen(const platform::SettingsSpecifier& entry) override;

private:
    QBTAppSettingsViewControllerDelegate* _appDelegate = nullptr;
};
