/*
 * Lets the user choose which pair of output channels carries the master and which the monitor
 * signal. Section 0 stands for the master and the other section for the monitor, and both list the
 * same channel pairs, taken from the shared audio controller. That controller holds the choice as
 * a port UID plus a channel offset within the port; a tap writes both and then updates the channel
 * map. While the panel is on screen it observes the controller and reloads the table when the
 * route or the choice changes.
 */
#include "Classes/iOS/screens/DJTAudioDevicesPanelViewController.h"

#include "Classes/model/DJTAudioController.h"
#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/TableView.h"

namespace {

// The cast gives null when the shared instance is not a DJTAudioController, so callers check the
// result before using it.
platform::Ref<DJTAudioController> devicesAudioController()
{
    return platform::dynamicRefCast<DJTAudioController>(DJTAudioController::sharedInstance());
}

std::string devicesText(std::string_view key)
{
    return platform::LocalizedStrings::main().localizedString(key);
}

}  // namespace

const platform::ClassInfo& DJTAudioDevicesPanelViewController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJTAudioDevicesPanelViewController>(
        "DJTAudioDevicesPanelViewController", platform::TableViewController::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(DJTAudioDevicesPanelViewController);

// Builds a header with a grey title inset by 15 points on both sides: for a width of 320 the label
// is 290 wide.
platform::Ref<platform::View> DJTAudioDevicesPanelViewController::sectionHeaderWithTitle(const std::string& title, double width)
{
    auto header = platform::make<platform::View>(platform::Rect{0.0, 0.0, width, platform::TableView::kGroupedTitleHeight});
    header->setOpaque(false);
    auto label = platform::make<platform::Label>(platform::Rect{15.0, 14.0, width - 30.0, 22.0});
    label->setFont(platform::Font::systemFont(14.0));
    label->setTextColor(platform::Color::white(0.4));
    label->setText(title);
    header->addSubview(label);
    return header;
}

DJTAudioDevicesPanelViewController::DJTAudioDevicesPanelViewController()
    : platform::TableViewController(platform::TableViewStyle::grouped)
{
    // The headers are made once and handed out again on every reload, so viewForHeaderInSection
    // creates no views.
    _masterSectionHeader = sectionHeaderWithTitle(devicesText("Master Output"));
    _monitorSectionHeader = sectionHeaderWithTitle(devicesText("Monitor Output"));
}

DJTAudioDevicesPanelViewController::~DJTAudioDevicesPanelViewController() = default;

void DJTAudioDevicesPanelViewController::viewDidLoad()
{
    platform::TableViewController::viewDidLoad();
    setTitle(devicesText("Audio Device Setup"));
    view()->setBackgroundColor(platform::Color::hsb(2.0 / 3.0, 0.02, 0.96, 1.0));
}

void DJTAudioDevicesPanelViewController::viewDidAppear(bool animated)
{
    platform::TableViewController::viewDidAppear(animated);
    // Dropping earlier observations first keeps a repeated appearance from registering the
    // callbacks twice.
    _observations.clear();
    const platform::Ref<DJTAudioController> controller = devicesAudioController();
    if (!controller) return;
    // A choice is spread over a UID and a channel for each of the two outputs, so all four keys
    // are watched, together with the list of ports and the multi-route switch.
    for (const platform::Key& key : std::initializer_list<platform::Key>{DJTAudioController::kOutputPorts, DJTAudioController::kChannelMapMasterPortUID,
                                     DJTAudioController::kChannelMapMasterPortChannel, DJTAudioController::kChannelMapMonitorPortUID,
                                     DJTAudioController::kChannelMapMonitorPortChannel, DJTAudioController::kMultiRouteAudioEnabled})
        _observations.push_back(controller->observe(key.name(), platform::Observe::none, [this](const platform::Change&) {
            if (isViewLoaded()) tableView()->reloadData();
        }));
    // Catches up with changes made before the observations began, since they are registered
    // without asking for an initial call.
    tableView()->reloadData();
}

void DJTAudioDevicesPanelViewController::viewWillDisappear(bool animated)
{
    _observations.clear();
    platform::TableViewController::viewWillDisappear(animated);
}

// The section is ignored because both outputs choose from the same pairs; without a controller the
// table is empty.
std::int64_t DJTAudioDevicesPanelViewController::numberOfRowsInSection(platform::TableView&, std::int64_t)
{
    const platform::Ref<DJTAudioController> controller = devicesAudioController();
    return controller ? static_cast<std::int64_t>(controller->outputChannelPairCount()) : 0;
}

platform::Ref<platform::View> DJTAudioDevicesPanelViewController::viewForHeaderInSection(platform::TableView&, std::int64_t section)
{
    return section == 0 ? _masterSectionHeader : section == 1 ? _monitorSectionHeader : nullptr;
}

std::optional<double> DJTAudioDevicesPanelViewController::heightForHeaderInSection(platform::TableView& table, std::int64_t section)
{
    // Asks the same method that supplies the view, so the height cannot disagree with the header
    // shown; a section without one gets the table's default.
    const platform::Ref<platform::View> header = viewForHeaderInSection(table, section);
    if (!header) return table.sectionHeaderHeight();
    return header->frame().height;
}

platform::Ref<platform::TableViewCell> DJTAudioDevicesPanelViewController::cellForRowAtIndexPath(platform::TableView& table,
                                                                                                  const platform::IndexPath& indexPath)
{
    platform::Ref<platform::TableViewCell> cell = table.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell) {
        cell = platform::make<platform::TableViewCell>(platform::CellStyle::subtitle, kCellIdentifier);
        cell->setBackgroundColor(platform::Color::whiteColor());
    }
    // A reused cell may come from a greyed-out or ticked row, so everything changed further down
    // is put back to its plain state first.
    cell->detailTextLabel()->setText({});
    cell->setUserInteractionEnabled(true);
    cell->textLabel()->setAlpha(1.0);
    cell->detailTextLabel()->setAlpha(1.0);
    cell->setAccessoryView(nullptr);
    cell->setAccessoryType(platform::CellAccessory::none);
    cell->setSelectionStyle(platform::CellSelectionStyle::highlight);

    const platform::Ref<DJTAudioController> controller = devicesAudioController();
    std::uint64_t channel = 0;
    // Rows count channel pairs across all ports. The lookup turns the row number into the port
    // that holds the pair and, through channel, the pair's zero-based offset in that port.
    const platform::Ref<platform::AudioSessionPortDescription> port =
        controller && indexPath.row >= 0 ? controller->outputPortForChannelPairIndex(static_cast<std::uint32_t>(indexPath.row), &channel)
                                         : nullptr;
    // The row can outlive its port when the route changes before the table reloads; it is then
    // left blank.
    if (!port) {
        cell->textLabel()->setText({});
        return cell;
    }
    cell->textLabel()->setText(port->portName());
    // With one or two channels the port name alone identifies the pair. On a larger port the
    // offset is shown counted from 1, so channel 2 reads as channels 3 and 4.
    if (port->channelCount() >= 3)
        cell->detailTextLabel()->setText(platform::format(devicesText("ch %lu-%lu"), channel + 1, channel + 2));
    const bool master = indexPath.section == 0;
    const std::string& uid = master ? controller->channelMapMasterPortUID() : controller->channelMapMonitorPortUID();
    const std::uint64_t used = master ? controller->channelMapMasterPortChannel() : controller->channelMapMonitorPortChannel();
    // UID and channel must both match, as several rows can belong to the same port. This test
    // comes first, so a monitor row that is the current choice gets its tick even if the master
    // uses the same pair.
    if (uid == port->UID() && used == channel) {
        cell->setAccessoryType(platform::CellAccessory::checkmark);
    } else if (!master && controller->channelMapMasterPortUID() == port->UID() && controller->channelMapMasterPortChannel() == channel) {
        // The master's pair cannot be the monitor.
        cell->setUserInteractionEnabled(false);
        cell->textLabel()->setAlpha(kUnavailableAlpha);
        cell->detailTextLabel()->setAlpha(kUnavailableAlpha);
    }
    return cell;
}

void DJTAudioDevicesPanelViewController::didSelectRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath)
{
    if (const std::optional<platform::IndexPath> selected = table.indexPathForSelectedRow()) table.deselectRowAtIndexPath(*selected, true);
    const platform::Ref<DJTAudioController> controller = devicesAudioController();
    if (!controller) return;
    // A row of a route that changed meanwhile finds no port: the section's choice is cleared.
    std::uint64_t channel = 0;
    const platform::Ref<platform::AudioSessionPortDescription> port =
        indexPath.row >= 0 ? controller->outputPortForChannelPairIndex(static_cast<std::uint32_t>(indexPath.row), &channel) : nullptr;
    // The UID is copied into a local string, which stays unchanged while the setters below alter
    // the controller.
    const std::string uid = port ? port->UID() : std::string();
    // UID and channel are stored one after the other, and either change may reach the observers
    // above, so a reload in between can see the new port with the old channel. The reload at the
    // end shows the finished pair.
    if (indexPath.section == 0) {
        controller->setChannelMapMasterPortUID(uid);
        controller->setChannelMapMasterPortChannel(channel);
    } else {
        // The master's pair is greyed out; a tap there (the row takes no touches) changes nothing.
        if (port && controller->channelMapMasterPortUID() == uid && controller->channelMapMasterPortChannel() == channel) return;
        controller->setChannelMapMonitorPortUID(uid);
        controller->setChannelMapMonitorPortChannel(channel);
    }
    // Called after both halves of the choice are stored, so the map is built from a matching port
    // and channel.
    controller->updateChannelMap();
    table.reloadData();
}
