/*
 * Shows one MIDI device's control mappings and the configurations it can switch to, and keeps the
 * table in step with the device while it learns. Rows come from two caches, filled on demand and
 * emptied when the device reports a change, so the next reload reads fresh data. Appearing turns
 * learning on and attaches a handler and observers; disappearing detaches them, saves and turns
 * learning off. Picking a configuration saves before switching, and picking a mapping saves before
 * its editor is pushed.
 */
#include "Classes/iOS/screens/QBTMidiConfigurationController.h"

#include "Classes/iOS/screens/DJTPanelLook.h"
#include "Classes/iOS/screens/QBTMidiMappingViewController.h"
#include "Classes/midi/QBMidiConfiguration.h"
#include "Classes/midi/QBMidiControlMapping.h"
#include "Classes/midi/QBMidiController.h"
#include "Classes/midi/QBMidiDevice.h"
#include "Classes/midi/QBMidiPacketProcessor.h"

#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/NavigationController.h"

#include <algorithm>

using platform::Ref;

namespace {

// The registry makes this screen when the user agrees to configure a newly found device.
[[maybe_unused]] const bool registeredFactory = [] {
    // Runs during static initialization, before main. The order between source files is
    // unspecified there, so the setter must not rely on another file's static object being
    // constructed already.
    QBMidiController::setConfigurationControllerFactory(
        [](QBMidiDevice& device) -> Ref<platform::Object> { return QBTMidiConfigurationController::initWithMidiDevice(&device); });
    return true;
}();

}  // namespace

const platform::ClassInfo& QBTMidiConfigurationController::staticClassInfo()
{
    // Built on the first call and then shared; C++ makes the initialization of a local static
    // thread-safe.
    static const auto info = platform::ClassInfo::describe<QBTMidiConfigurationController>(
        "QBTMidiConfigurationController", platform::TableViewController::staticClassInfo());
    return info;
}

// A null device gives a null screen. The other methods dereference _device without a check, so a
// caller that uses the public constructor directly must pass a device itself.
Ref<QBTMidiConfigurationController> QBTMidiConfigurationController::initWithMidiDevice(QBMidiDevice* device)
{
    return device ? platform::make<QBTMidiConfigurationController>(platform::retained(device)) : nullptr;
}

QBTMidiConfigurationController::QBTMidiConfigurationController(Ref<QBMidiDevice> device)
    : platform::TableViewController(platform::TableViewStyle::grouped), _device(std::move(device))
{
}

QBTMidiConfigurationController::~QBTMidiConfigurationController() = default;

void QBTMidiConfigurationController::showWindow()
{
    platform::NotificationCenter::defaultCenter().post(kShowNotification, this);
}

void QBTMidiConfigurationController::a_save()
{
    if (_device->isEdited()) _device->midiLearnSave();
}

// Also reached through revertAndClose(). With nothing edited it leaves the device alone, so
// calling it twice does no harm.
void QBTMidiConfigurationController::a_revert()
{
    if (_device->isEdited()) _device->midiLearnRevert();
}

void QBTMidiConfigurationController::a_saveAndClose()
{
    a_save();
    // Without a navigation controller the save above still counts and just the pop is skipped.
    if (const Ref<platform::NavigationController> navigation = navigationController()) navigation->popToRootViewController(true);
}

void QBTMidiConfigurationController::a_revertAndClose()
{
    // The revert has to come before the pop: leaving the screen runs viewWillDisappear, which
    // saves whatever is still edited at that point.
    a_revert();
    if (const Ref<platform::NavigationController> navigation = navigationController()) navigation->popToRootViewController(true);
}

// An unset optional means "not read yet", while an empty list is a valid cached answer, as for a
// device without a packet processor. The returned reference points into the cache, so don't hold
// it across a call that resets _controlMappings.
const std::vector<std::shared_ptr<QBMidiControlMapping>>& QBTMidiConfigurationController::controlMappings()
{
    if (!_controlMappings) {
        _controlMappings.emplace();
        if (QBMidiPacketProcessor* processor = _device->packetProcessor()) *_controlMappings = processor->controlMappings();
    }
    return *_controlMappings;
}

// Joins three sources in order: configurations compatible with the device, built-in ones tied to
// no endpoint name or USB ID, and the current one. Duplicates by isEqual are dropped and the first
// kept, so compatible A, B, general B, C and current A give A, B, C. The current one is added last
// so that it is listed even when neither other source has it.
std::vector<std::shared_ptr<QBMidiConfiguration>> QBTMidiConfigurationController::availableConfigurations()
{
    QBMidiController& registry = QBMidiController::sharedMidiController();
    std::vector<std::shared_ptr<QBMidiConfiguration>> list = registry.compatibleConfigurationsForDevice(*_device);
    for (const auto& configuration : registry.configurations())
        if (configuration->isBuiltIn() && configuration->endpointNames().empty() && configuration->usbIDs().empty()) list.push_back(configuration);
    if (const auto& current = _device->configuration()) list.push_back(current);
    std::vector<std::shared_ptr<QBMidiConfiguration>> unique;
    for (const auto& configuration : list)
        if (std::none_of(unique.begin(), unique.end(), [&](const auto& kept) { return kept->isEqual(*configuration); }))
            unique.push_back(configuration);
    return unique;
}

// A null choice leaves the device as it is. The configuration cache is dropped after the switch
// because its content depends on which configuration is current.
void QBTMidiConfigurationController::chooseConfiguration(const std::shared_ptr<QBMidiConfiguration>& configuration)
{
    if (!configuration) return;
    a_save();
    _device->setConfiguration(configuration);
    _configurations.reset();
    controlMappingsDidChange();
}

// A mapping that suppresses auto-selection leaves the present selection untouched. Otherwise the
// old row is deselected before the search, so a mapping that isn't in the list ends with no row
// selected.
void QBTMidiConfigurationController::midiMappingActivated(QBMidiControlMapping& mapping)
{
    if (mapping.suppressAutoSelect()) return;
    const Ref<platform::EditableTableView> table = editableTableView();
    if (const auto selected = table->indexPathForSelectedRow()) table->deselectRowAtIndexPath(*selected, true);
    const auto& list = controlMappings();
    // Identity is tried first so that, among equal mappings, the row of this very object wins. The
    // isEqual pass is the fallback for a cached list that holds a different but equal object.
    auto found = std::find_if(list.begin(), list.end(), [&](const auto& entry) { return entry.get() == &mapping; });
    if (found == list.end()) found = std::find_if(list.begin(), list.end(), [&](const auto& entry) { return entry->isEqual(mapping); });
    if (found == list.end()) return;
    // The offset from the start of the list is the row number: a match at the fourth entry selects
    // row 3 of the mappings section.
    table->selectRowAtIndexPath({kMappingsSection, static_cast<std::int64_t>(found - list.begin())}, true,
                                platform::TableViewScrollPosition::middle);
}

void QBTMidiConfigurationController::controlMappingsDidChange()
{
    // The cache is dropped even when the view isn't loaded, so a later read can't return the old
    // list.
    _controlMappings.reset();
    if (!isViewLoaded()) return;
    tableView()->reloadSections({kMappingsSection}, false);
    updateContentSize();
}

// Call it after a reload, since it measures the table's content. The width is fixed and the height
// is held between 220 and 560: content of 150 gives 220, 400 stays 400, and 900 gives 560.
void QBTMidiConfigurationController::updateContentSize()
{
    DJTPanelLook::setPopoverContentSize(*this, {400.0, std::clamp(tableView()->contentHeight(), 220.0, 560.0)});
}

// The cast relies on loadView having installed an EditableTableView as the view; another kind of
// view would give null here.
Ref<platform::EditableTableView> QBTMidiConfigurationController::editableTableView()
{
    return platform::dynamicRefCast<platform::EditableTableView>(view());
}

void QBTMidiConfigurationController::loadView()
{
    auto table = platform::make<platform::EditableTableView>(platform::Rect{}, tableViewStyle());
    table->setDelegate(this);
    // The editing data source is a private base, so this conversion compiles inside the class but
    // not for outside callers.
    table->setEditingDataSource(this);
    setView(table);
    table->setDataSource(this);
}

void QBTMidiConfigurationController::viewDidLoad()
{
    setTitle(_device->displayName());
    tableView()->setBackgroundColor(DJTPanelLook::backgroundColor());
}

// Both caches are dropped because the mapping editor may have changed the device while it covered
// this screen.
void QBTMidiConfigurationController::viewWillAppear(bool /*animated*/)
{
    _controlMappings.reset();
    _configurations.reset();
    tableView()->reloadData();
    updateContentSize();
}

void QBTMidiConfigurationController::viewDidAppear(bool /*animated*/)
{
    // Learning starts before the list is read again at the end of this method: while learning, the
    // processor's mappings are a working copy, and the rows loaded in viewWillAppear were read
    // before that.
    _device->setMidiLearn(true);
    // The device keeps this handler, so it captures the screen weakly; a strong capture would form
    // a cycle, as the screen owns the device.
    _device->setMappingActivatedHandler([weak = platform::Weak<QBTMidiConfigurationController>(this)](QBMidiControlMapping& mapping) {
        if (const auto self = weak.lock()) self->midiMappingActivated(mapping);
    });
    const platform::Weak<QBTMidiConfigurationController> weak(this);
    // The observation lives as long as this member holds it; resetting the member in
    // viewWillDisappear ends it.
    _mappingsObservation = _device->observe(platform::KeyPath("packetProcessor.controlMappings"), platform::Observe::none,
                                            [weak](const platform::Change&) {
                                                if (const auto self = weak.lock()) self->controlMappingsDidChange();
                                            });
    // A mapping edited in place (its editor, the control type learning found) shows its new row.
    _editObservation = _device->observe(platform::KeyPath("packetProcessor.isEdited"), platform::Observe::none, [weak](const platform::Change&) {
        if (const auto self = weak.lock()) self->controlMappingsDidChange();
    });
    // No sender is given, so notices about other devices arrive here too. The handler therefore
    // checks the registry for its own device instead of looking at the sender.
    _configurationChanged = platform::NotificationCenter::defaultCenter().addObserver(
        QBMidiDevice::kConfigurationChangedNotification, nullptr, [weak](const platform::Notification&) {
            if (const auto self = weak.lock()) {
                // The controller was unplugged: its screen goes back to the root.
                const auto& devices = QBMidiController::sharedMidiController().devices();
                if (std::find(devices.begin(), devices.end(), self->_device) == devices.end()) {
                    // Closing is put off to a later turn of the main queue, because the pop leads
                    // to viewWillDisappear, which clears the observer token this handler is
                    // running under. The weak reference covers a screen that is gone by then.
                    platform::DispatchQueue::main().async([weak] {
                        if (const auto screen = weak.lock()) screen->a_revertAndClose();
                    });
                    return;
                }
                self->_configurations.reset();
                self->controlMappingsDidChange();
                // The call above reloads just the mappings section; the full reload also refreshes
                // the configurations and their check mark.
                self->tableView()->reloadData();
            }
        });
    _controlMappings.reset();
    tableView()->reloadData();
    updateContentSize();
}

// Undoes viewDidAppear. The observers go first, so changes caused by the save don't reload a table
// that is leaving. The save comes before learning is turned off, the same order as when a
// mapping's editor is opened.
void QBTMidiConfigurationController::viewWillDisappear(bool /*animated*/)
{
    _mappingsObservation.reset();
    _editObservation.reset();
    _configurationChanged = {};
    a_save();
    _device->setMidiLearn(false);
    _device->setMappingActivatedHandler(nullptr);
}

// Also fills _configurations, which cellForRowAtIndexPath dereferences without a check. After the
// cache is reset, this count has to run before a configuration cell is built.
std::int64_t QBTMidiConfigurationController::numberOfRowsInSection(platform::TableView& /*table*/, std::int64_t section)
{
    if (section == kMappingsSection) return static_cast<std::int64_t>(controlMappings().size());
    if (!_configurations) _configurations = availableConfigurations();
    return static_cast<std::int64_t>(_configurations->size());
}

Ref<platform::TableViewCell> QBTMidiConfigurationController::cellForRowAtIndexPath(platform::TableView& table,
                                                                                   const platform::IndexPath& indexPath)
{
    if (indexPath.section == kConfigurationsSection) {
        // The two sections use separate reuse identifiers because their cells have different
        // styles and a style is fixed at creation.
        Ref<platform::TableViewCell> cell = table.dequeueReusableCellWithIdentifier(kConfigurationCellIdentifier);
        if (!cell) {
            cell = platform::make<platform::TableViewCell>(platform::CellStyle::value1, kConfigurationCellIdentifier);
            cell->setBackgroundColor(platform::Color::whiteColor());
        }
        const auto& configuration = (*_configurations)[static_cast<std::size_t>(indexPath.row)];
        cell->textLabel()->setText(configuration->name());
        // The empty text matters for a reused cell, which could otherwise still show the built-in
        // label of its former row.
        cell->detailTextLabel()->setText(configuration->isBuiltIn() ? QBTMidiConfigurationController::text("midiConfigurationBuiltIn") : std::string());
        const auto& current = _device->configuration();
        // Set both ways for the same reason. The comparison is by isEqual, so an equal copy of the
        // current configuration gets the mark as well.
        cell->setAccessoryType(current && current->isEqual(*configuration) ? platform::CellAccessory::checkmark : platform::CellAccessory::none);
        return cell;
    }
    Ref<platform::TableViewCell> cell = table.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell) {
        cell = platform::make<platform::TableViewCell>(platform::CellStyle::subtitle, kCellIdentifier);
        cell->setBackgroundColor(platform::Color::whiteColor());
        cell->setAccessoryType(platform::CellAccessory::disclosureIndicator);
    }
    const QBMidiControlMapping& mapping = *controlMappings()[static_cast<std::size_t>(indexPath.row)];
    cell->textLabel()->setText(mapping.controlDescription());
    // An empty action key decides that a control counts as unconfigured. With a target titled
    // "Deck" and an action titled "Play" the row reads "Deck: Play".
    cell->detailTextLabel()->setText(!mapping.actionKey().empty() ? mapping.targetTitle() + ": " + mapping.actionTitle() : QBTMidiConfigurationController::text("Unconfigured"));
    cell->imageView()->setImage(mapping.controlTypeIcon());
    return cell;
}

// An empty mappings section gets no header, though its footer stays, so the learning explanation
// is still visible when there is nothing to list.
std::optional<std::string> QBTMidiConfigurationController::titleForHeaderInSection(platform::TableView& /*table*/, std::int64_t section)
{
    if (section == kConfigurationsSection) return QBTMidiConfigurationController::text("midiConfigurationsHeader");
    if (controlMappings().empty()) return std::nullopt;
    return QBTMidiConfigurationController::text("Control Mappings");
}

std::optional<std::string> QBTMidiConfigurationController::titleForFooterInSection(platform::TableView& /*table*/, std::int64_t section)
{
    return section == kMappingsSection ? std::optional<std::string>(QBTMidiConfigurationController::text("midiLearnExplanation")) : std::nullopt;
}

bool QBTMidiConfigurationController::canEditRowAtIndexPath(platform::TableView& /*table*/, const platform::IndexPath& indexPath)
{
    return indexPath.section == kMappingsSection;
}

// The row is used directly as an index into the processor's list, so the cached list must keep the
// processor's order.
void QBTMidiConfigurationController::commitDeleteForRowAtIndexPath(platform::TableView& /*table*/, const platform::IndexPath& indexPath)
{
    // The list's change notice refreshes the rows.
    if (indexPath.section == kMappingsSection && _device->packetProcessor())
        _device->packetProcessor()->removeControlMappingAtIndex(static_cast<std::size_t>(indexPath.row));
}

void QBTMidiConfigurationController::didSelectRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath)
{
    table.deselectRowAtIndexPath(indexPath, true);
    if (indexPath.section == kConfigurationsSection) {
        // The bounds check covers a tap that arrives after the cached list was reset or became
        // shorter.
        if (_configurations && indexPath.row < static_cast<std::int64_t>(_configurations->size()))
            chooseConfiguration((*_configurations)[static_cast<std::size_t>(indexPath.row)]);
        return;
    }
    const Ref<platform::NavigationController> navigation = navigationController();
    if (!navigation || indexPath.row >= static_cast<std::int64_t>(controlMappings().size())) return;
    // The editor works on the device's saved mappings: what was learned is kept first (a
    // built-in mapping gets the device's copy), in the same order.
    a_save();
    _device->setMidiLearn(false);
    // Read again after the save, which may have replaced the mappings. The row is checked a second
    // time against this list, because the first check was made against the cached one.
    const QBMidiPacketProcessor* processor = _device->packetProcessor();
    if (!processor || indexPath.row >= static_cast<std::int64_t>(processor->controlMappings().size())) return;
    navigation->pushViewController(
        platform::make<QBTMidiMappingViewController>(_device, processor->controlMappings()[static_cast<std::size_t>(indexPath.row)]), true);
}

// Static and public because the devices screen takes its texts from the same table.
std::string QBTMidiConfigurationController::text(std::string_view key)
{
    return platform::LocalizedStrings::main().localizedString(key, "MidiConfiguration");
}
