/*
 * Builds a grouped list from the keys a MIDI mapping offers for its target or its action, and
 * writes the tapped key straight into that mapping. One class serves both steps, told apart by
 * _mode: a tap in target mode pushes a second instance in action mode, and a tap there cuts the
 * navigation stack back to the editor. The sections are parsed on first use and then kept, while
 * the mapping is looked up again whenever the screen appears, as the device's list may hold a new
 * object by then.
 */
#include "Classes/iOS/screens/QBTMidiMappingActionViewController.h"

#include "Classes/iOS/screens/DJTPanelLook.h"
#include "Classes/iOS/screens/QBTMidiMappingViewController.h"
#include "Classes/midi/QBMidiControlMapping.h"
#include "Classes/midi/QBMidiDevice.h"

#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/NavigationController.h"

#include <algorithm>
#include <limits>

using platform::Ref;

namespace {

// Inner blanks stay: " Deck A " gives "Deck A". Text of blanks alone gives an empty string.
std::string trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

}  // namespace

const platform::ClassInfo& QBTMidiMappingActionViewController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<QBTMidiMappingActionViewController>(
        "QBTMidiMappingActionViewController", platform::TableViewController::staticClassInfo());
    return info;
}

QBTMidiMappingActionViewController::QBTMidiMappingActionViewController(Ref<QBMidiDevice> device, std::shared_ptr<QBMidiControlMapping> mapping,
                                                                       std::int32_t mode)
    : platform::TableViewController(platform::TableViewStyle::grouped), _device(std::move(device)), _mapping(std::move(mapping)), _mode(mode)
{
    // A position beyond the end of the list, so a mapping that is not in the list is kept as it
    // is. Zero would make the lookup take the first mapping instead.
    _index = std::numeric_limits<std::size_t>::max();
    _mapping = QBTMidiMappingViewController::currentMapping(*_device, _mapping, _index);
}

QBTMidiMappingActionViewController::~QBTMidiMappingActionViewController() = default;

// Splits the flat key list: "-..." opens a new section, "#..." names the current one, and other
// strings become rows. The keys "a", "-", "# Mixer", "b" give the sections {a} and {b}, the first
// untitled and the second titled with the localized "Mixer". Entries that are not strings are
// skipped.
void QBTMidiMappingActionViewController::buildSections()
{
    // The first section exists before any key is read, so back() is valid even when the list does
    // not open with a separator. Both vectors must grow together, since a section and its title
    // share an index.
    _sections.emplace(1);
    _sectionTitles.assign(1, std::nullopt);
    const auto keys = _mapping->availableKeysForIdentifier(_mode == kTargetMode ? "target" : "action");
    if (!keys) return;
    for (const platform::Value& entry : *keys) {
        if (!entry.isString()) continue;
        const std::string& key = entry.asString();
        if (key.starts_with('-')) {
            _sections->emplace_back();
            _sectionTitles.emplace_back(std::nullopt);
        } else if (key.starts_with('#')) {
            // A second "#" key in the same section replaces the first title.
            _sectionTitles.back() = platform::LocalizedStrings::main().localizedString(trimmed(std::string_view(key).substr(1)));
        } else {
            _sections->back().push_back(key);
        }
    }
}

const std::vector<std::vector<std::string>>& QBTMidiMappingActionViewController::sections()
{
    // _sections is the built flag for both vectors, so either accessor may be called first.
    if (!_sections) buildSections();
    return *_sections;
}

const std::vector<std::optional<std::string>>& QBTMidiMappingActionViewController::sectionTitles()
{
    if (!_sections) buildSections();
    return _sectionTitles;
}

void QBTMidiMappingActionViewController::viewDidLoad()
{
    const auto& strings = platform::LocalizedStrings::main();
    if (_mode == kTargetMode) setTitle(strings.localizedString("Target"));
    else if (_mode == kActionMode) setTitle(strings.localizedString("Action"));
    tableView()->setBackgroundColor(DJTPanelLook::backgroundColor());
}

void QBTMidiMappingActionViewController::viewWillAppear(bool /*animated*/)
{
    _mapping = QBTMidiMappingViewController::currentMapping(*_device, _mapping, _index);
    tableView()->reloadData();
    // Measured after the reload so the height counts the current rows: 100 becomes 220 and 900
    // becomes 560.
    DJTPanelLook::setPopoverContentSize(*this, {400.0, std::clamp(tableView()->contentHeight(), 220.0, 560.0)});
}

void QBTMidiMappingActionViewController::viewWillDisappear(bool /*animated*/)
{
    // Covers leaving by the back button as well as by a choice. The target step does not save
    // here, since a chosen target leads on to the action step.
    if (_mode == kActionMode) _device->midiLearnSave();
}

std::int64_t QBTMidiMappingActionViewController::numberOfSectionsInTableView(platform::TableView& /*table*/)
{
    return static_cast<std::int64_t>(sections().size());
}

std::int64_t QBTMidiMappingActionViewController::numberOfRowsInSection(platform::TableView& /*table*/, std::int64_t section)
{
    return static_cast<std::int64_t>(sections()[static_cast<std::size_t>(section)].size());
}

Ref<platform::TableViewCell> QBTMidiMappingActionViewController::cellForRowAtIndexPath(platform::TableView& table,
                                                                                       const platform::IndexPath& indexPath)
{
    Ref<platform::TableViewCell> cell = table.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell) {
        cell = platform::make<platform::TableViewCell>(kCellIdentifier);
        cell->setBackgroundColor(platform::Color::whiteColor());
        // The same for each target row, so setting it once at creation is enough.
        if (_mode == kTargetMode) cell->setAccessoryType(platform::CellAccessory::disclosureIndicator);
    }
    const std::string& key = sections()[static_cast<std::size_t>(indexPath.section)][static_cast<std::size_t>(indexPath.row)];
    cell->textLabel()->setText(QBMidiControlMapping::titleForMidiModelKeyPath(key));
    // Set on each fill, because a reused cell still carries the mark of the row it showed before.
    if (_mode == kActionMode)
        cell->setAccessoryType(key == _mapping->actionKey() ? platform::CellAccessory::checkmark : platform::CellAccessory::none);
    return cell;
}

std::optional<std::string> QBTMidiMappingActionViewController::titleForHeaderInSection(platform::TableView& /*table*/, std::int64_t section)
{
    return sectionTitles()[static_cast<std::size_t>(section)];
}

void QBTMidiMappingActionViewController::didSelectRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath)
{
    table.deselectRowAtIndexPath(indexPath, true);
    // A copy, so the key does not depend on _sections while the mapping and the navigation stack
    // change.
    const std::string key = sections()[static_cast<std::size_t>(indexPath.section)][static_cast<std::size_t>(indexPath.row)];
    const Ref<platform::NavigationController> navigation = navigationController();
    if (_mode == kTargetMode) {
        // Set before the push: the next screen shares this mapping and asks it for its action
        // keys.
        _mapping->setTargetKey(key);
        if (navigation) navigation->pushViewController(platform::make<QBTMidiMappingActionViewController>(_device, _mapping, kActionMode), true);
        return;
    }
    _mapping->setActionKey(key);
    if (!navigation) return;
    // Back to the first editor on the stack.
    const auto& stack = navigation->viewControllers();
    const auto editor = std::find_if(stack.begin(), stack.end(), [](const auto& controller) {
        return platform::dynamicRefCast<QBTMidiMappingViewController>(controller) != nullptr;
    });
    // Without an editor on the stack the action is still set, but the screen stays.
    if (editor == stack.end()) return;
    // The end of the range is exclusive, hence the + 1: a stack of list, editor, target, action
    // keeps list and editor, and both choice screens go in one transition.
    std::vector<Ref<platform::ViewController>> kept(stack.begin(), editor + 1);
    navigation->setViewControllers(std::move(kept), true);
}
