#pragma once
#include "Platform/Foundation/Observation.h"
#include "Platform/UI/TableViewController.h"

#include <vector>

/// The audio device setup: where the mix (master, section 0) and the headphone cue (monitor,
/// section 1) play when several outputs or an output of more than two channels are there. Each
/// section lists every stereo channel pair of every output port of the audio session's route
/// (a port of three or more channels names its pair, "ch 3-4"); the pair in use is checked; in
/// the monitor section the master's pair is greyed out and cannot be chosen. A choice is set on
/// the audio controller, whose map then decides (it moves a monitor that met the master, and
/// clears it while split output is on); the table follows the controller's values while on
/// screen. Main thread.
class DJTAudioDevicesPanelViewController : public platform::TableViewController {
    QB_OBJECT(DJTAudioDevicesPanelViewController)
public:
    static inline const std::string kCellIdentifier = "Cell";
    /// The alpha of the row the monitor cannot take.
    static constexpr double kUnavailableAlpha = 0.44;

    DJTAudioDevicesPanelViewController();
    ~DJTAudioDevicesPanelViewController() override;

    /// A header of the panels' grouped tables: `title` in small grey letters, 40 points high.
    static platform::Ref<platform::View> sectionHeaderWithTitle(const std::string& title, double width = 400.0);

    const platform::Ref<platform::View>& masterSectionHeader() const noexcept { return _masterSectionHeader; }
    const platform::Ref<platform::View>& monitorSectionHeader() const noexcept { return _monitorSectionHeader; }

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    std::int64_t numberOfSectionsInTableView(platform::TableView& table) override { return 2; }
    std::int64_t numberOfRowsInSection(platform::TableView& table, std::int64_t section) override;
    platform::Ref<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath) override;
    platform::Ref<platform::View> viewForHeaderInSection(platform::TableView& table, std::int64_t section) override;
    std::optional<double> heightForHeaderInSection(platform::TableView& table, std::int64_t section) override;

private:
    platform::Ref<platform::View> _masterSectionHeader;
    platform::Ref<platform::View> _monitorSectionHeader;
    std::vector<platform::Observation> _observations;
};
