#pragma once
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Object.h"
#include "Platform/UI/AlertView.h"

#include <functional>
#include <memory>
#include <vector>

namespace platform {
class MidiEndpoint;
class Timer;
}  // namespace platform
class DJModel;
class QBMidiClockController;
class QBMidiConfigurationController;
class QBMidiConfiguration;
class QBMidiDevice;

/// The MIDI devices' registry: made at launch by the object factory and shared. It gives
/// every online source endpoint the program may drive a `QBMidiDevice` (paired with the
/// destination of the same hardware), picks its mapping file (the one the device last used,
/// else the first whose USB IDs or endpoint names fit, else a new one), scans again after each
/// MIDI set-up change, removes the devices of sources that went offline, and runs the beat
/// clock. `midiActive` is what the display sleep and the controllers ask. Main thread.
class QBMidiController : public platform::Object, public platform::AlertViewDelegate {
    QB_OBJECT(QBMidiController)
public:
    static inline const platform::Key kMidiActive{"midiActive"};
    static inline const platform::Key kDevices{"devices"};
    /// The first scan's delay after launch.
    static constexpr platform::Duration kStartupScanDelay = std::chrono::milliseconds(200);

    /// The one made by the object factory (made now when it has not run).
    static QBMidiController& sharedMidiController();

    QBMidiController();
    ~QBMidiController() override;

    /// The shared model the devices act on (the program's unless a harness gives its own,
    /// which must outlive the registry's devices).
    DJModel& djModel() const;
    void setDJModel(DJModel* model) { m_model = model; }

    /// Arranges the first scan once launching has finished, and from then on one after every
    /// set-up change; makes the beat clock. Only the first call acts.
    void handleApplicationDidFinishLaunching();
    /// Scans the endpoint manager's sources (Part of every set-up change).
    void midiSetupChanged();
    /// Makes every connection of the MIDI service again; the set-up change scans.
    void rescanDevices();

    const std::vector<platform::Ref<QBMidiDevice>>& devices() const noexcept { return m_devices; }
    void addMidiDevice(platform::Ref<QBMidiDevice> device);
    void removeMidiDevice(QBMidiDevice& device);
    QBMidiDevice* deviceForEndpoint(const platform::MidiEndpoint& endpoint) const;
    /// Destroys every device (at termination).
    void destroyAllDevices();

    /// Every mapping file: the built-in ones, then the user's; loaded on first use.
    const std::vector<std::shared_ptr<QBMidiConfiguration>>& configurations();
    /// Rebuilds the list, keeping the objects of unchanged files.
    void loadConfigurations();
    std::vector<std::shared_ptr<QBMidiConfiguration>> compatibleConfigurationsForDevice(const QBMidiDevice& device);
    std::shared_ptr<QBMidiConfiguration> preferredConfigurationForDevice(const QBMidiDevice& device);
    /// A built-in mapping newer than the device's own (by uuid, else by identity and name) that
    /// was not offered for the device yet; null when there is none.
    std::shared_ptr<QBMidiConfiguration> newerConfigurationForDevice(const QBMidiDevice& device);
    /// Offers a newer built-in mapping in an alert: either answer records the offer, "OK" also
    /// switches the device to it.
    void checkNewerConfigurationForDevice(QBMidiDevice& device);
    void alertViewClickedButtonAtIndex(platform::AlertView& alert, std::int64_t index) override;
    /// The device whose offer is on screen, until it is answered.
    QBMidiDevice* deviceShowingSheet() const noexcept { return m_deviceShowingSheet.get(); }
    /// Offers to configure a device found without a mapping made for it (not for an ignored
    /// one): "OK" opens its configuration screen, "Cancel" marks it ignored. The scan asks.
    void askConfigureNewDevice(QBMidiDevice& device);

    /// Makes the configuration screen of a device (the interface registers its screen class).
    using ConfigurationControllerFactory = std::function<platform::Ref<platform::Object>(QBMidiDevice& device)>;
    static void setConfigurationControllerFactory(ConfigurationControllerFactory factory);
    /// Brings the configuration screen of a registered device on: the one made before for it,
    /// else a new one, kept until the device goes. Nothing for another device.
    void showConfigurationWindowForDevice(QBMidiDevice* device);
    /// Reverts and closes the device's screen, if one was made, and forgets it.
    void closeConfigurationWindowForDevice(QBMidiDevice& device);
    QBMidiConfigurationController* configurationControllerForDevice(const QBMidiDevice& device) const;

    /// Whether a connected device is active.
    bool midiActive() const noexcept { return m_midiActive; }
    /// Set by the device layer when a device becomes active or the last one goes.
    void setMidiActive(bool active);
    QBMidiClockController* clockController() const noexcept { return m_clock.get(); }

private:
    platform::Ref<QBMidiDevice> createDeviceForSourceEndpoint(const platform::Ref<platform::MidiEndpoint>& source);
    void updateMidiActive();

    DJModel* m_model = nullptr;
    std::vector<platform::Ref<QBMidiDevice>> m_devices;
    std::vector<std::shared_ptr<QBMidiConfiguration>> m_configurations;
    bool m_configurationsLoaded = false;
    platform::Ref<QBMidiDevice> m_deviceShowingSheet;
    std::shared_ptr<QBMidiConfiguration> m_offeredConfiguration;
    bool m_didTriggerStartup = false;
    bool m_midiActive = false;
    std::shared_ptr<platform::Timer> m_startupScan;
    platform::Ref<QBMidiClockController> m_clock;
    std::vector<platform::Ref<platform::Object>> m_configurationControllers;
    std::vector<platform::NotificationCenter::Token> m_notifications;
};
