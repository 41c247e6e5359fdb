/*
 * Follows the MIDI devices and puts a matching bar on the landscape screen. A configuration
 * notification makes midiDeviceConfigurationChanged choose a device, and setActiveDevice acts only
 * on a change: it saves or restores the mixer's crossfade style, turns the USB ID into a class
 * name, creates that class through the registry and hands the result to the landscape screen. The
 * saved style is a single value, so each save replaces the last.
 */
#include "Classes/iOS/screens/DJTMidiBarController.h"

#include "Classes/core/Mixer.h"
#include "Classes/core/QBSingletonController.h"
#include "Classes/iOS/app/QBTAppDelegate.h"
#include "Classes/iOS/screens/DJTLandscapeViewController.h"
#include "Classes/iOS/screens/DJTMidiBarViewController.h"
#include "Classes/iOS/screens/QBTMainViewController.h"
#include "Classes/midi/QBMidiConfiguration.h"
#include "Classes/midi/QBMidiController.h"
#include "Classes/midi/QBMidiDevice.h"
#include "Classes/model/DJModel.h"
#include "Platform/Foundation/ClassRegistry.h"

#include <array>
#include <utility>

namespace {

/// The controllers that have a bar of their own, by USB ID.
constexpr std::array<std::pair<std::uint32_t, const char*>, 5> kBarClasses{{
    {0x08E401A0, "DJTMidiBar3FXViewController"},
    {0x2B730010, "DJTMidiBar3FXViewController"},
    {0x26AD8EB6, "DJTMidiBar3FXViewController"},
    {0x26AD8893, "DJTMidiBar2FXViewController"},
    {0x26AD65A2, "DJTMidiBar1FXViewController"},
}};

platform::Ref<DJTMidiBarViewController> makeBar(const std::string& className, const platform::Ref<QBMidiDevice>& device)
{
    const platform::ClassInfo* info = platform::ClassRegistry::shared().lookup(className);
    // The subclass check must come before the static_cast below, which does no check of its own.
    // An unknown name or a class of another kind gives null, and so no bar.
    if (!info || !info->isSubclassOf(DJTMidiBarViewController::staticClassInfo())) return nullptr;
    const platform::Ref<platform::Object> made = info->create();
    if (!made) return nullptr;
    platform::Ref<DJTMidiBarViewController> bar(static_cast<DJTMidiBarViewController*>(made.get()));
    // Must precede the loading of the bar's view, because its viewDidLoad reads the device for the
    // name and logo.
    bar->initForDevice(device);
    return bar;
}

}  // namespace

const platform::ClassInfo& DJTMidiBarController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJTMidiBarController>("DJTMidiBarController", platform::Object::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(DJTMidiBarController);

DJTMidiBarController::DJTMidiBarController()
{
    // The weak reference lets a late notification find nothing once this object is gone;
    // m_configurationChanged holds the subscription's token.
    m_configurationChanged = platform::NotificationCenter::defaultCenter().addObserver(
        QBMidiDevice::kConfigurationChangedNotification, nullptr,
        [weak = platform::Weak<DJTMidiBarController>(this)](const platform::Notification&) {
            if (const auto controller = weak.lock()) controller->midiDeviceConfigurationChanged();
        });
}

DJTMidiBarController::~DJTMidiBarController() = default;

std::string DJTMidiBarController::barClassNameForUSBID(std::uint32_t usbID)
{
    // The whole 32-bit ID has to match: 0x26AD8893 and 0x26AD65A2 share their upper half yet lead
    // to the 2FX and the 1FX bar.
    for (const auto& [id, name] : kBarClasses)
        if (id == usbID) return name;
    return {};
}

void DJTMidiBarController::midiDeviceConfigurationChanged()
{
    for (const platform::Ref<QBMidiDevice>& device : QBMidiController::sharedMidiController().devices()) {
        // The first match in the registry's order wins and ends the search. The configuration may
        // be null, so it is tested before isBuiltIn.
        if (device->isActive() && device->configuration() && device->configuration()->isBuiltIn()) {
            setActiveDevice(device);
            return;
        }
    }
    setActiveDevice(nullptr);
}

void DJTMidiBarController::setActiveDevice(platform::Ref<QBMidiDevice> device)
{
    // Stops repeated notifications from rebuilding the bar or saving the style again; at the start
    // it also ignores null, as no device is set yet.
    if (device == m_activeDevice) return;
    m_activeDevice = std::move(device);
    platform::Ref<DJTMidiBarViewController> bar;
    if (m_activeDevice && m_activeDevice->usbID() != 0) {
        saveAppConfiguration();
        const std::string className = barClassNameForUSBID(m_activeDevice->usbID());
        if (!className.empty()) bar = makeBar(className, m_activeDevice);
    } else {
        resetAppConfiguration();
    }
    // Sent even when bar is null, because a bar from the previous device may still be on the
    // screen.
    if (const auto screen = landscapeScreen()) screen->setBottomBarViewController(bar);
}

void DJTMidiBarController::saveAppConfiguration()
{
    if (const auto mixer = DJModel::sharedDJModel().mixer()) m_originalCrossfadeStyle = mixer->masterCrossfadeStyle();
}

void DJTMidiBarController::resetAppConfiguration()
{
    if (const auto mixer = DJModel::sharedDJModel().mixer()) mixer->setMasterCrossfadeStyle(m_originalCrossfadeStyle);
}

platform::Ref<DJTLandscapeViewController> DJTMidiBarController::landscapeScreen()
{
    platform::Ref<QBTMainViewController> root;
    if (const QBTAppDelegate* application = QBTAppDelegate::sharedAppDelegate())
        root = platform::dynamicRefCast<QBTMainViewController>(application->mainViewController());
    // Without an application delegate (a harness), the root that registered itself.
    if (!root)
        for (const auto& [name, instance] : QBSingletonController::sharedInstances())
            if (auto candidate = platform::dynamicRefCast<QBTMainViewController>(instance)) root = std::move(candidate);
    // A DJTMainViewController root makes its landscape layout here if it does not exist yet.
    return root ? root->landscapeViewController() : nullptr;
}
