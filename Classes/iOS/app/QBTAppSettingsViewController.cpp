/*
 * Puts the program's own delegate between the platform's settings screen and its pages. The
 * delegate is told before the base class handles an appearance, and its footer text wins over the
 * base class's. Child pages made here receive the same delegate, so these hooks work at each level
 * whose screen is of this class.
 */
#include "Classes/iOS/app/QBTAppSettingsViewController.h"

#include "Classes/iOS/app/QBSpecifierValuesViewController.h"

const platform::ClassInfo& QBTAppSettingsViewController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<QBTAppSettingsViewController>(
        "QBTAppSettingsViewController", platform::SettingsViewController::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(QBTAppSettingsViewController);

void QBTAppSettingsViewController::setAppDelegate(QBTAppSettingsViewControllerDelegate* delegate)
{
    // Two pointers to one object: the typed one serves the hooks here, the base class's serves the
    // custom rows. Setting only the base one would leave the hooks silent.
    _appDelegate = delegate;
    setDelegate(delegate);
}

void QBTAppSettingsViewController::viewWillAppear(bool animated)
{
    if (_appDelegate != nullptr) _appDelegate->settingsViewControllerWillShow(*this);
    platform::SettingsViewController::viewWillAppear(animated);
}

std::optional<std::string> QBTAppSettingsViewController::titleForFooterInSection(platform::TableView& table, std::int64_t section)
{
    if (_appDelegate != nullptr) {
        // Only nullopt falls through to the base class; an empty string counts as an answer.
        if (std::optional<std::string> footer = _appDelegate->settingsViewControllerTitleForFooterInSection(*this, table, section))
            return footer;
    }
    return platform::SettingsViewController::titleForFooterInSection(table, section);
}

platform::Ref<platform::SettingsViewController> QBTAppSettingsViewController::makeChildScreen(const platform::SettingsSpecifier& entry)
{
    const platform::Ref<platform::SettingsViewController> child = platform::SettingsViewController::makeChildScreen(entry);
    // The delegate is copied once, so a later change on this screen does not reach children
    // already made.
    if (const auto screen = platform::dynamicRefCast<QBTAppSettingsViewController>(child)) screen->setAppDelegate(_appDelegate);
    return child;
}

platform::Ref<platform::ViewController> QBTAppSettingsViewController::makeValuesScreen(const platform::SettingsSpecifier& entry)
{
    return platform::make<QBSpecifierValuesViewController>(platform::retained(const_cast<platform::SettingsSpecifier*>(&entry)),
                                                           settingsReader(), settingsStore());
}
