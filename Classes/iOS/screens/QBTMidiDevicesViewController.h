#pragma once
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UI/TableViewController.h"

#include <optional>
#include <string>
#include <vector>

namespace platform {
class Control;
class MidiEndpoint;
}  // namespace platform
class QBMidiDevice;

/// "MIDI Devices": one section per connected controller, by name, with its name (which opens
/// its configuration screen) and, when its mapping names one, a row that opens its support
/// page; the footer says when none is connected. Below them, the other programs' MIDI ports:
/// a port is driven only once the user switches it on here. Pushed from the settings' MIDI
/// page; follows the devices while on screen. Main thread.
class QBTMidiDevicesViewController : public platform::TableViewController {
    QB_OBJECT(QBTMidiDevicesViewController)
public:
    static constexpr const char* kCellIdentifier = "Cell";
    static constexpr const char* kPortCellIdentifier = "PortCell";

    QBTMidiDevicesViewController();
    ~QBTMidiDevicesViewController() override;

    /// The registry's devices sorted by display name, kept until a device change is heard.
    const std::vector<platform::Ref<QBMidiDevice>>& devices();
    /// The online software ports (other programs' ports), by name.
    std::vector<platform::Ref<platform::MidiEndpoint>> softwarePorts() const;
    /// Drops the cached devices and reloads the rows.
    void midiDeviceConfigurationChanged();
    /// Enables or disables the software port of the switch's row (its tag), then scans.
    void toggleSoftwarePort(platform::Control& sender);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    std::int64_t numberOfSectionsInTableView(platform::TableView& table) override;
    std::int64_t numberOfRowsInSection(platform::TableView& table, std::int64_t section) override;
    platform::Ref<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath) override;
    std::optional<std::string> titleForHeaderInSection(platform::TableView& table, std::int64_t section) override;
    std::optional<std::string> titleForFooterInSection(platform::TableView& table, std::int64_t section) override;
    void didSelectRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath) override;

private:
    /// The sections of the devices: one per device, one when there is none.
    std::int64_t deviceSectionCount();
    bool isPortSection(std::int64_t section);
    void updateContentSize();

    std::optional<std::vector<platform::Ref<QBMidiDevice>>> _devices;
    std::vector<platform::Ref<platform::MidiEndpoint>> _ports;
    platform::NotificationCenter::Token _configurationChanged;
};
