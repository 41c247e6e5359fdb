#pragma once
#include "Classes/iOS/app/QBTAppSettingsViewControllerDelegate.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Observation.h"
#include "Platform/UI/SettingsReader.h"
#include "Platform/UI/TableViewController.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

class QBTAppSettingsViewController;

namespace platform {
class Control;
class Label;
class Slider;
class SystemVolume;
}  // namespace platform

/// The settings panel: a grouped table of the output volume (the desktop's volume where it can
/// be reached, else the program's master level; and the "Hardware Audio" switch while a
/// controller with its own audio interface is connected), the headphones (the "Split Output"
/// switch with the pre-cue level and cue mix, or with a multichannel output the two sliders and
/// "Audio Device Setup"), and the entries of the first section of the settings page "Root",
/// each opening its settings page. It is the delegate of every settings screen it opens: it
/// hides entries by the rules of the moment, draws and answers the pages' buttons (MIDI web
/// page, MIDI restart, streaming logout) and writes the number of connected MIDI devices into
/// the MIDI restart footer. Main thread.
class DJTSettingsPanelController : public platform::TableViewController, public QBTAppSettingsViewControllerDelegate {
    QB_OBJECT(DJTSettingsPanelController)
public:
    /// The kinds of the panel's sections.
    static constexpr std::int64_t kVolumeSection = 0;
    static constexpr std::int64_t kSplitOutputSection = 1;
    static constexpr std::int64_t kSettingsSection = 6;
    static constexpr std::int64_t kSliderTag = 1;
    static inline const std::string kSplitOutputSetting = "DJTSplitOutput";
    static inline const std::string kKeyDetectorSetting = "DJKeyDetectorEnabled";
    static inline const std::string kHardwareAudioShowSwitch = "QBTMidiHardwareAudioShowSwitch";
    static inline const std::string kHardwareAudioDisabled = "QBTMidiHardwareAudioDisabled";
    /// The page of the panel's "Settings" section.
    static inline const std::string kRootPage = "Root";

    DJTSettingsPanelController();
    ~DJTSettingsPanelController() override;

    const platform::Ref<platform::TableViewCell>& systemVolumeCell() const noexcept { return _systemVolumeCell; }
    const platform::Ref<platform::TableViewCell>& masterVolumeCell() const noexcept { return _masterVolumeCell; }
    const platform::Ref<platform::TableViewCell>& preCueingVolumeCell() const noexcept { return _preCueingVolumeCell; }
    const platform::Ref<platform::TableViewCell>& cueMixCell() const noexcept { return _cueMixCell; }
    const platform::Ref<platform::Label>& versionLabel() const noexcept { return _versionLabel; }
    const std::vector<std::int64_t>& settingsSections() const noexcept { return _settingsSections; }
    /// The reader of "Root", made on first use with the hidden keys of that moment.
    const platform::Ref<platform::SettingsReader>& settingsReader();
    /// Whether the desktop's volume is shown (it can be reached and the output is not multichannel).
    bool showsSystemVolume() const;

    /// The rule properties that hide entries now.
    std::set<std::string> keysToHideInSettings() const;
    static std::set<std::string> keysOfSpecifiersWithPropertiesInSettingsReader(const std::set<std::string>& properties,
                                                                                 const platform::SettingsReader& reader);
    void updateHiddenKeysForSettingsViewController(QBTAppSettingsViewController& screen, bool animated);

    bool splitOutputEnabled() const;
    bool hardwareAudioEnabled() const;
    void a_toggleSplitOutput(platform::Control& sender);
    void a_toggleHardwareAudio(platform::Control& sender);

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    /// The preferred size: the panel's width and the bottom of its last section.
    void updatePopoverContentSize();

    std::int64_t numberOfSectionsInTableView(platform::TableView& table) override;
    std::int64_t numberOfRowsInSection(platform::TableView& table, std::int64_t section) override;
    platform::Ref<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath) override;
    std::optional<std::string> titleForHeaderInSection(platform::TableView& table, std::int64_t section) override;
    void didSelectRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath) override;
    platform::Ref<platform::View> viewForHeaderInSection(platform::TableView& table, std::int64_t section) override;
    std::optional<double> heightForHeaderInSection(platform::TableView& table, std::int64_t section) override;
    platform::Ref<platform::View> viewForFooterInSection(platform::TableView& table, std::int64_t section) override;

    // The settings screens' delegate.
    void settingsViewControllerWillShow(QBTAppSettingsViewController& screen) override;
    std::optional<std::string> settingsViewControllerTitleForFooterInSection(QBTAppSettingsViewController& screen,
                                                                             platform::TableView& table,
                                                                             std::int64_t section) override;
    std::optional<double> heightForCustomSpecifier(platform::TableView& table, const platform::SettingsSpecifier& entry) override;
    platform::Ref<platform::TableViewCell> cellForCustomSpecifier(platform::TableView& table,
                                                                  const platform::SettingsSpecifier& entry) override;
    void didSelectCustomSpecifier(platform::SettingsViewController& screen, platform::TableView& table,
                                  const platform::SettingsSpecifier& entry) override;

private:
    std::int64_t sectionKind(std::int64_t section) const;
    std::int64_t sectionOfKind(std::int64_t kind) const;
    platform::Ref<platform::TableViewCell> switchCell(platform::TableView& table, const std::string& title,
                                                      void (DJTSettingsPanelController::*action)(platform::Control&), bool on,
                                                      const std::string& reuseIdentifier);
    platform::Ref<platform::TableViewCell> plainCell(platform::TableView& table, const std::string& title,
                                                     platform::CellAccessory accessory);
    platform::Ref<platform::View> footerViewWithText(const std::string& text, const std::optional<std::string>& learnMoreLink,
                                                     bool warning);
    platform::Ref<platform::TableViewCell> sliderCell(const std::string& title);
    QBTAppSettingsViewController* topSettingsScreen() const;
    void reloadSections(std::initializer_list<std::int64_t> kinds);
    void systemVolumeChanged(platform::Control& sender);

    platform::Ref<platform::TableViewCell> _systemVolumeCell;
    platform::Ref<platform::TableViewCell> _masterVolumeCell;
    platform::Ref<platform::TableViewCell> _preCueingVolumeCell;
    platform::Ref<platform::TableViewCell> _cueMixCell;
    platform::Ref<platform::View> _masterVolumeSectionHeader;
    platform::Ref<platform::View> _splitOutputSectionHeader;
    platform::Ref<platform::Label> _versionLabel;
    platform::Ref<platform::Label> _copyrightLabel;
    platform::Ref<platform::SystemVolume> _systemVolume;
    std::vector<std::int64_t> _settingsSections;
    platform::Ref<platform::SettingsReader> _settingsReader;
    std::map<std::string, platform::Ref<platform::View>> _footerViews;
    std::vector<platform::Observation> _visibleObservations;
    std::vector<platform::Observation> _lifeObservations;
    platform::NotificationCenter::Token _settingChanged;
};
