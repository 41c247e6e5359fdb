#pragma once
#include "Classes/midi/QBMidiConfigurationController.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Observation.h"
#include "Platform/UI/EditableTableView.h"
#include "Platform/UI/TableViewController.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QBMidiConfiguration;
class QBMidiControlMapping;
class QBMidiDevice;

/// The configuration screen of one controller, titled with its name: its control mappings
/// (the control, and what it does or "Unconfigured"), then the mappings the device can play
/// with a check mark on the one it plays. While the screen is on top the device learns: a
/// control moved on the hardware selects its row, and one without a mapping gets a new row at
/// the end. A row opens the mapping editor; a swipe deletes the mapping. Whatever was learned
/// is saved whenever the screen stops being on top. Main thread.
class QBTMidiConfigurationController : public platform::TableViewController,
                                       public QBMidiConfigurationController,
                                       private platform::TableViewEditingDataSource {
    QB_OBJECT(QBTMidiConfigurationController)
public:
    static constexpr const char* kCellIdentifier = "MappingsCell";
    static constexpr const char* kConfigurationCellIdentifier = "ConfigurationCell";
    static constexpr std::int64_t kMappingsSection = 0;
    static constexpr std::int64_t kConfigurationsSection = 1;

    /// The screen of `device`; null for none.
    static platform::Ref<QBTMidiConfigurationController> initWithMidiDevice(QBMidiDevice* device);
    /// A text of the MIDI screens, from their own "MidiConfiguration" strings table.
    static std::string text(std::string_view key);
    explicit QBTMidiConfigurationController(platform::Ref<QBMidiDevice> device);
    ~QBTMidiConfigurationController() override;

    QBMidiDevice& device() const override { return *_device; }
    /// Posts the show notification with the screen; nothing else.
    void showWindow() override;
    void revertAndClose() override { a_revertAndClose(); }

    /// Saves or reverts what was learned, when anything was.
    void a_save();
    void a_revert();
    /// The same, then back to the root of the navigation stack.
    void a_saveAndClose();
    void a_revertAndClose();
    /// Selects the row of the mapping the controller's last touch reached, scrolled to the middle.
    void midiMappingActivated(QBMidiControlMapping& mapping);

    /// The processor's mappings as they were last read (the working copy while learning).
    const std::vector<std::shared_ptr<QBMidiControlMapping>>& controlMappings();
    /// The mappings the device can be switched to: those made for it, the general ones, and
    /// the one it plays.
    std::vector<std::shared_ptr<QBMidiConfiguration>> availableConfigurations();
    /// Switches the device to a mapping, keeping what was learned on the old one first.
    void chooseConfiguration(const std::shared_ptr<QBMidiConfiguration>& configuration);

    /// The table, whose rows a swipe deletes.
    platform::Ref<platform::EditableTableView> editableTableView();

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    std::int64_t numberOfSectionsInTableView(platform::TableView& table) override { return 2; }
    std::int64_t numberOfRowsInSection(platform::TableView& table, std::int64_t section) override;
    platform::Ref<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath) override;
    std::optional<std::string> titleForHeaderInSection(platform::TableView& table, std::int64_t section) override;
    std::optional<std::string> titleForFooterInSection(platform::TableView& table, std::int64_t section) override;
    bool canEditRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath) override;
    void commitDeleteForRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath) override;

private:
    void controlMappingsDidChange();
    void updateContentSize();

    platform::Ref<QBMidiDevice> _device;
    std::optional<std::vector<std::shared_ptr<QBMidiControlMapping>>> _controlMappings;
    std::optional<std::vector<std::shared_ptr<QBMidiConfiguration>>> _configurations;
    platform::Observation _mappingsObservation;
    platform::Observation _editObservation;
    platform::NotificationCenter::Token _configurationChanged;
};
