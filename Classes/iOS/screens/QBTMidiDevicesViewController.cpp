/*
 * Lists the MIDI devices, one section per device in order of display name, followed by a section
 * of switches for the online software ports when there are some. Section numbers are worked out
 * from the cached device list and from the port list taken when the table asks for its section
 * count, so the two must stay as they are between reloads. While the screen is on top, a device
 * configuration notice empties the device cache and reloads. Tapping a device pushes its
 * configuration screen or opens its support website, and a port switch stores the setting and then
 * updates the registry.
 */
#include "Classes/iOS/screens/QBTMidiDevicesViewController.h"

#include "Classes/iOS/screens/DJTPanelLook.h"
#include "Classes/iOS/screens/QBTMidiConfigurationController.h"
#include "Classes/midi/QBMidiController.h"
#include "Classes/midi/QBMidiDevice.h"
#include "Classes/midi/QBMidiSoftwarePortSettings.h"

#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/MIDI/MidiEndpointManager.h"
#include "Platform/Net/URLOpener.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/Switch.h"

#include <algorithm>

using platform::Ref;

const platform::ClassInfo& QBTMidiDevicesViewController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<QBTMidiDevicesViewController>(
        "QBTMidiDevicesViewController", platform::TableViewController::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(QBTMidiDevicesViewController);

QBTMidiDevicesViewController::QBTMidiDevicesViewController() : platform::TableViewController(platform::TableViewStyle::grouped) {}

QBTMidiDevicesViewController::~QBTMidiDevicesViewController() = default;

// Sorts a list of its own, so the registry's order isn't affected. A device's index here is also
// its section number, which is why the order has to hold until the next reload.
const std::vector<Ref<QBMidiDevice>>& QBTMidiDevicesViewController::devices()
{
    if (!_devices) {
        _devices.emplace(QBMidiController::sharedMidiController().devices());
        std::sort(_devices->begin(), _devices->end(), [](const auto& a, const auto& b) { return a->displayName() < b->displayName(); });
    }
    return *_devices;
}

std::vector<Ref<platform::MidiEndpoint>> QBTMidiDevicesViewController::softwarePorts() const
{
    std::vector<Ref<platform::MidiEndpoint>> ports;
    for (const auto& source : platform::MidiEndpointManager::sharedManager().sources())
        if (source->isOnline() && source->isSoftwarePort()) ports.push_back(source);
    return ports;
}

// The cache is dropped before the view check, so a notice that comes before the view is loaded
// still leads to a fresh list later.
void QBTMidiDevicesViewController::midiDeviceConfigurationChanged()
{
    _devices.reset();
    if (!isViewLoaded()) return;
    tableView()->reloadData();
    updateContentSize();
}

void QBTMidiDevicesViewController::toggleSoftwarePort(platform::Control& sender)
{
    // The tag holds the row given in cellForRowAtIndexPath. A negative tag would turn into a huge
    // unsigned value and fail the bounds check below.
    const auto row = static_cast<std::size_t>(sender.tag());
    if (row >= _ports.size()) return;
    // Holds its own reference, because the registry calls below may trigger a reload that replaces
    // _ports.
    const Ref<platform::MidiEndpoint> port = _ports[row];
    const bool on = static_cast<platform::Switch&>(sender).isOn();
    // Stored before the registry is told, so the new value is in place when it acts. The key is
    // the display name, so ports with equal names share one setting.
    QBMidiSoftwarePortSettings().setSoftwarePortEnabled(port->displayName(), on);
    QBMidiController& registry = QBMidiController::sharedMidiController();
    if (on) {
        // Switching on goes through the registry's general setup handling; switching off removes
        // the one device directly, and does nothing more when the port has none.
        registry.midiSetupChanged();
    } else if (QBMidiDevice* device = registry.deviceForEndpoint(*port)) {
        // The configuration window is closed while the device is still registered, and the removal
        // follows.
        registry.closeConfigurationWindowForDevice(*device);
        registry.removeMidiDevice(*device);
    }
}

void QBTMidiDevicesViewController::viewDidLoad()
{
    setTitle(platform::LocalizedStrings::main().localizedString("MIDI Devices"));
    tableView()->setBackgroundColor(DJTPanelLook::backgroundColor());
}

void QBTMidiDevicesViewController::viewWillAppear(bool /*animated*/)
{
    tableView()->reloadData();
    updateContentSize();
}

void QBTMidiDevicesViewController::viewDidAppear(bool /*animated*/)
{
    // Observing starts when the screen is on top and ends in viewWillDisappear; the refresh below
    // makes up for notices missed in between. The weak capture keeps the observer from holding the
    // screen alive.
    _configurationChanged = platform::NotificationCenter::defaultCenter().addObserver(
        QBMidiDevice::kConfigurationChangedNotification, nullptr, [weak = platform::Weak<QBTMidiDevicesViewController>(this)](const auto&) {
            if (const auto self = weak.lock()) self->midiDeviceConfigurationChanged();
        });
    // What changed while another screen was on top.
    midiDeviceConfigurationChanged();
}

void QBTMidiDevicesViewController::viewWillDisappear(bool /*animated*/)
{
    _configurationChanged = {};
}

// Has a lower limit but no upper one: content of 100 gives 176, and 900 stays 900. Call it after a
// reload, since it measures the content.
void QBTMidiDevicesViewController::updateContentSize()
{
    DJTPanelLook::setPopoverContentSize(*this, {400.0, std::max(176.0, tableView()->contentHeight())});
}

// At least 1, so that with no devices there is still a section 0 to carry the "no devices" footer.
std::int64_t QBTMidiDevicesViewController::deviceSectionCount()
{
    return std::max<std::int64_t>(1, static_cast<std::int64_t>(devices().size()));
}

// The ports follow the device sections: with three devices they are section 3, with none they are
// section 1, after the placeholder.
bool QBTMidiDevicesViewController::isPortSection(std::int64_t section)
{
    return !_ports.empty() && section == deviceSectionCount();
}

std::int64_t QBTMidiDevicesViewController::numberOfSectionsInTableView(platform::TableView& /*table*/)
{
    // Taken once per section count, so the later row, cell and switch calls work on the same list
    // even if ports come or go meanwhile.
    _ports = softwarePorts();
    return deviceSectionCount() + (_ports.empty() ? 0 : 1);
}

// The placeholder section has no rows. A device has one row, or two when it has a support website.
std::int64_t QBTMidiDevicesViewController::numberOfRowsInSection(platform::TableView& /*table*/, std::int64_t section)
{
    if (isPortSection(section)) return static_cast<std::int64_t>(_ports.size());
    const auto& list = devices();
    if (list.empty() || section >= static_cast<std::int64_t>(list.size())) return 0;
    return list[static_cast<std::size_t>(section)]->supportWebsite().empty() ? 1 : 2;
}

Ref<platform::TableViewCell> QBTMidiDevicesViewController::cellForRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath)
{
    if (isPortSection(indexPath.section)) {
        Ref<platform::TableViewCell> cell = table.dequeueReusableCellWithIdentifier(kPortCellIdentifier);
        if (!cell) {
            cell = platform::make<platform::TableViewCell>(kPortCellIdentifier);
            cell->setBackgroundColor(platform::Color::whiteColor());
            cell->setSelectionStyle(platform::CellSelectionStyle::none);
        }
        const auto& port = _ports[static_cast<std::size_t>(indexPath.row)];
        cell->textLabel()->setText(port->displayName());
        // A new switch is made for each port row, even on a reused cell, so its state and tag
        // belong to the present row and no earlier target remains attached.
        auto control = platform::make<platform::Switch>();
        control->setOn(QBMidiSoftwarePortSettings().isSoftwarePortEnabled(port->displayName()));
        control->setTag(indexPath.row);
        control->addTarget(*this, &QBTMidiDevicesViewController::toggleSoftwarePort, platform::ControlEvent::valueChanged);
        cell->setAccessoryView(control);
        return cell;
    }
    Ref<platform::TableViewCell> cell = table.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell) {
        cell = platform::make<platform::TableViewCell>(kCellIdentifier);
        cell->setBackgroundColor(platform::Color::whiteColor());
        cell->setAccessoryType(platform::CellAccessory::disclosureIndicator);
    }
    const auto& device = devices()[static_cast<std::size_t>(indexPath.section)];
    // Row 0 is the device itself; the other possible row is the support link.
    cell->textLabel()->setText(indexPath.row == 0 ? device->displayName() : QBTMidiConfigurationController::text("midiDeviceSupportMenuItemTitle"));
    return cell;
}

std::optional<std::string> QBTMidiDevicesViewController::titleForHeaderInSection(platform::TableView& /*table*/, std::int64_t section)
{
    if (isPortSection(section)) return QBTMidiConfigurationController::text("midiSoftwarePortsHeader");
    return std::nullopt;
}

// Ports are tested first, because with no devices both the placeholder and the port section exist
// and need different footers.
std::optional<std::string> QBTMidiDevicesViewController::titleForFooterInSection(platform::TableView& /*table*/, std::int64_t section)
{
    if (isPortSection(section)) return QBTMidiConfigurationController::text("midiSoftwarePortsFooter");
    if (devices().empty()) return QBTMidiConfigurationController::text("midiNoDevicesFound");
    return std::nullopt;
}

void QBTMidiDevicesViewController::didSelectRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath)
{
    table.deselectRowAtIndexPath(indexPath, true);
    // Port rows react through their switch, not through a tap. The second test keeps the
    // placeholder section from indexing an empty list.
    if (isPortSection(indexPath.section) || indexPath.section >= static_cast<std::int64_t>(devices().size())) return;
    // A reference of its own keeps the device alive even if the cached list is reset while the new
    // screen is being pushed.
    const Ref<QBMidiDevice> device = devices()[static_cast<std::size_t>(indexPath.section)];
    if (indexPath.row == 0) {
        const Ref<platform::NavigationController> navigation = navigationController();
        if (navigation) navigation->pushViewController(QBTMidiConfigurationController::initWithMidiDevice(device.get()), true);
    } else if (indexPath.row == 1) {
        platform::URLOpener::open(platform::URL::fromString(device->supportWebsite()), platform::URLOpener::LinkKind::web);
    }
}
