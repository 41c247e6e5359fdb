#pragma once
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Object.h"

#include <cstdint>
#include <string>

class QBMidiDevice;
class DJTLandscapeViewController;
class DJTMidiBarViewController;

/// Decides which connected controller gets the landscape screen's controller bar: the first
/// active device driven by a built-in mapping. A device with a USB ID the bar table knows gets
/// the bar of its class in place of the normal bottom bar; the mixer's crossfade style is kept
/// while such a device is the bar's and put back when none is. Made by the object factory and
/// kept for the life of the process. Main thread.
class DJTMidiBarController : public platform::Object {
    QB_OBJECT(DJTMidiBarController)
public:
    DJTMidiBarController();
    ~DJTMidiBarController() override;

    /// The bar class for a device's USB ID (vendor in the upper 16 bits), or empty.
    static std::string barClassNameForUSBID(std::uint32_t usbID);

    /// Chooses the bar's device again from the registry's devices.
    void midiDeviceConfigurationChanged();
    const platform::Ref<QBMidiDevice>& activeDevice() const noexcept { return m_activeDevice; }
    void setActiveDevice(platform::Ref<QBMidiDevice> device);
    std::int32_t originalCrossfadeStyle() const noexcept { return m_originalCrossfadeStyle; }
    void saveAppConfiguration();
    void resetAppConfiguration();

private:
    /// The landscape screen of the main window's root, or null.
    static platform::Ref<DJTLandscapeViewController> landscapeScreen();

    platform::Ref<QBMidiDevice> m_activeDevice;
    std::int32_t m_originalCrossfadeStyle = 0;
    platform::NotificationCenter::Token m_configurationChanged;
};
