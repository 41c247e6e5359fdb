#pragma once
#include "Platform/UI/SettingsViewControllerDelegate.h"

#include <cstdint>
#include <optional>
#include <string>

class QBTAppSettingsViewController;

/// What the program's settings screen asks its delegate (the settings panel) besides the
/// custom rows: before each appearance, and a section's footer before its own. Main thread.
class QBTAppSettingsViewControllerDelegate : public platform::SettingsViewControllerDelegate {
public:
    /// The screen is about to appear.
    virtual void settingsViewControllerWillShow(QBTAppSettingsViewController& screen) {}
    /// The footer text of `section`; none: the screen's own.
    virtual std::optional<std::string> settingsViewControllerTitleForFooterInSection(QBTAppSettingsViewController& screen,
                                                                                     platform::TableView& table,
                                                                                     std::int64_t section)
    {
        return std::nullopt;
    }
};
