#pragma once
#include "Platform/Foundation/Observation.h"
#include "Platform/UI/TableViewController.h"

#include <cstdint>
#include <optional>
#include <string>

namespace platform {
class Switch;
}  // namespace platform

/// The controller bar's settings: a switch that reverses the controllers' crossfader, and the
/// mixer's four crossfade curves with a check mark at the one in force. Follows the mixer's
/// curve for as long as it lives. Main thread.
class DJTMidiBarSettingsPanelController : public platform::TableViewController {
    QB_OBJECT(DJTMidiBarSettingsPanelController)
public:
    static constexpr double kWidth = 320.0;
    /// The crossfade style of each row of the curves' section.
    static std::int32_t crossfadeStyleForRow(std::int64_t row);

    DJTMidiBarSettingsPanelController();
    ~DJTMidiBarSettingsPanelController() override;

    void viewDidLoad() override;
    /// Stores the switch's state under its setting at once.
    void toggleSwitch(platform::Switch& sender);
    /// Reloads the rows and sizes the panel: 320 points wide, as tall as the table.
    void reload();

    std::int64_t numberOfSectionsInTableView(platform::TableView& table) override { return 2; }
    std::int64_t numberOfRowsInSection(platform::TableView& table, std::int64_t section) override;
    std::optional<std::string> titleForHeaderInSection(platform::TableView& table, std::int64_t section) override;
    platform::Ref<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath) override;

private:
    platform::Observation m_crossfadeStyle;
};
