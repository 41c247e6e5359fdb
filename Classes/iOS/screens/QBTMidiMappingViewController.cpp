/*
 * Shows the settings of one MIDI mapping as a table whose rows are closures: one fills the cell,
 * another, where present, handles the tap. updateTableView() rebuilds _sections from what the
 * mapping supports, and the table callbacks read nothing but _sections. Switches, sliders and
 * pickers write directly into the mapping; an edit that changes which rows exist is followed by a
 * rebuild. While the screen is visible an observer also rebuilds the table on edits made
 * elsewhere, and _applyingEdit keeps switch and slider edits from setting it off. Leaving the
 * screen stops the observer, cancels an open picker and saves.
 */
#include "Classes/iOS/screens/QBTMidiMappingViewController.h"

#include "Classes/iOS/screens/DJTPanelLook.h"
#include "Classes/iOS/screens/QBTMidiConfigurationController.h"
#include "Classes/iOS/screens/QBTMidiMappingActionViewController.h"
#include "Classes/iOS/screens/QBTMidiTableViewSliderCell.h"
#include "Classes/midi/QBMidiControlMapping.h"
#include "Classes/midi/QBMidiDevice.h"
#include "Classes/midi/QBMidiOutputMapping.h"
#include "Classes/midi/QBMidiPacketProcessor.h"

#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Value.h"
#include "Platform/UI/ActionSheetStringPicker.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/Slider.h"
#include "Platform/UI/Switch.h"

#include <algorithm>
#include <array>
#include <limits>

using platform::Ref;

namespace {

// The control types the picker offers, in its order, and the button modes (by tag).
constexpr std::array<const char*, 5> kControlTypes = {"button", "control", "rotary", "rotary-64", "rotary-absolute"};
// Shares its index with kButtonModeNames, so both must be reordered together: position 1 is
// "toggle" here and "midiButtonMode-toggle" there. The picker offers the first three entries,
// which therefore have to stay in front.
constexpr std::array<const char*, 5> kButtonModes = {"", "toggle", "hold", "on", "off"};
constexpr std::array<const char*, 5> kButtonModeNames = {"midiButtonMode-default", "midiButtonMode-toggle", "midiButtonMode-hold",
                                                         "midiButtonMode-on", "midiButtonMode-off"};

// The search starts at the second entry because position 0 is the answer for whatever is not
// found: "hold" gives 2, "off" gives 4, an unknown mode gives 0. The result is thus a valid index
// into both mode tables.
std::int64_t buttonModeTag(const std::string& mode)
{
    const auto found = std::find(kButtonModes.begin() + 1, kButtonModes.end(), mode);
    return found == kButtonModes.end() ? 0 : found - kButtonModes.begin();
}

std::int64_t controlTypeRow(const std::string& type)
{
    // This type has no row of its own in the picker and is shown as "button". An unknown type also
    // falls back to row 0, while "rotary-64" gives 3.
    if (type == "button-blinking") return 0;
    const auto found = std::find(kControlTypes.begin(), kControlTypes.end(), type);
    return found == kControlTypes.end() ? 0 : found - kControlTypes.begin();
}

// Marks the editor's own edit for its length.
class OwnEdit {
public:
    // The destructor clears the flag on each way out of the scope, early returns included. It sets
    // false rather than the earlier value, so two guards on one flag must not overlap: the inner
    // one would end the mark too soon.
    explicit OwnEdit(bool& flag) : m_flag(flag) { m_flag = true; }
    ~OwnEdit() { m_flag = false; }
    // A copy would clear the flag as soon as the first of the two guards died.
    OwnEdit(const OwnEdit&) = delete;
    OwnEdit& operator=(const OwnEdit&) = delete;

private:
    // Held by reference, so the flag must outlive the guard.
    bool& m_flag;
};

// Style and background are set only when a cell is created, so one identifier must go with one
// style. Whatever differs between rows has to be set by the caller on each fill, since a reused
// cell keeps its old content.
Ref<platform::TableViewCell> reusableCell(platform::TableView& table, const char* identifier, platform::CellStyle style)
{
    Ref<platform::TableViewCell> cell = table.dequeueReusableCellWithIdentifier(identifier);
    if (!cell) {
        cell = platform::make<platform::TableViewCell>(style, identifier);
        cell->setBackgroundColor(platform::Color::whiteColor());
    }
    return cell;
}

}  // namespace

const platform::ClassInfo& QBTMidiMappingViewController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<QBTMidiMappingViewController>(
        "QBTMidiMappingViewController", platform::TableViewController::staticClassInfo());
    return info;
}

QBTMidiMappingViewController::QBTMidiMappingViewController(Ref<QBMidiDevice> device, std::shared_ptr<QBMidiControlMapping> mapping)
    : platform::TableViewController(platform::TableViewStyle::grouped), _device(std::move(device)), _mapping(std::move(mapping))
{
    // Marks that no position is known yet; currentMapping() sets it once it finds the mapping in
    // the list.
    _index = std::numeric_limits<std::size_t>::max();
    _mapping = currentMapping(*_device, _mapping, _index);
}

QBTMidiMappingViewController::~QBTMidiMappingViewController() = default;

// Looks the mapping up by object identity and notes its position in index. If the list has since
// been filled with new objects, the one at the noted position takes over: a mapping last seen at 4
// becomes the new element 4. If the list now has only 3 entries, the old object is kept. This
// relies on the order staying the same, and the caller must pass the same index variable each
// time, as it is written only on a hit.
std::shared_ptr<QBMidiControlMapping> QBTMidiMappingViewController::currentMapping(const QBMidiDevice& device,
                                                                                   const std::shared_ptr<QBMidiControlMapping>& mapping,
                                                                                   std::size_t& index)
{
    const QBMidiPacketProcessor* processor = device.packetProcessor();
    // With no processor there is no list to compare with, so mapping and index stay as they are.
    if (!processor) return mapping;
    const auto& list = processor->controlMappings();
    const auto found = std::find(list.begin(), list.end(), mapping);
    if (found != list.end()) {
        index = static_cast<std::size_t>(found - list.begin());
        return mapping;
    }
    return index < list.size() ? list[index] : mapping;
}

void QBTMidiMappingViewController::refreshMapping()
{
    _mapping = currentMapping(*_device, _mapping, _index);
}

// Makes a row with a title, a current value and a tap action. detail is a function rather than a
// string so that it is asked again on each fill; a plain reloadData() then shows a changed value
// without rebuilding the sections. The closures hold this as a bare pointer, which works because
// they are stored in the controller's own _sections.
QBTMidiMappingViewController::Row QBTMidiMappingViewController::valueRow(std::string title, std::function<std::string()> detail,
                                                                         std::function<void()> choose)
{
    return {[this, title = std::move(title), detail = std::move(detail)] {
                auto cell = reusableCell(*tableView(), "ValueCell", platform::CellStyle::value1);
                cell->setAccessoryType(platform::CellAccessory::disclosureIndicator);
                cell->textLabel()->setText(title);
                cell->detailTextLabel()->setText(detail());
                return cell;
            },
            [choose = std::move(choose)](const platform::IndexPath&) { choose(); }};
}

// Makes a row that is operated through its switch alone, so it has no tap handler and shows no
// selection. The tag is what toggleSwitch() later uses to tell which setting was changed, so it
// must be one of the tags handled there.
QBTMidiMappingViewController::Row QBTMidiMappingViewController::switchRow(std::string title, std::int64_t tag, std::function<bool()> on)
{
    return {[this, title = std::move(title), tag, on = std::move(on)] {
                auto cell = reusableCell(*tableView(), "OptionsCell", platform::CellStyle::defaultStyle);
                cell->setSelectionStyle(platform::CellSelectionStyle::none);
                cell->textLabel()->setText(title);
                // A new switch on each fill replaces the one a reused cell brings along, and with
                // it that row's tag and state.
                auto control = platform::make<platform::Switch>();
                control->setTag(tag);
                control->setOn(on());
                // With two kinds of event registered, the handler can be called again for a state
                // it has already applied.
                control->addTarget(*this, &QBTMidiMappingViewController::toggleSwitch,
                                   platform::ControlEvent::valueChanged | platform::ControlEvent::touchDragInside);
                cell->setAccessoryView(control);
                return cell;
            },
            nullptr};
}

// Makes a slider row from a range, a reader and a writer. Sensitivity, acceleration and MIDI data
// share one cell identifier, so everything that differs between them, the change handler included,
// is set again on each fill.
QBTMidiMappingViewController::Row QBTMidiMappingViewController::sliderRow(float minimum, float maximum, std::string suffix,
                                                                          std::function<float()> value,
                                                                          std::function<void(std::int32_t)> change)
{
    return {[this, minimum, maximum, suffix = std::move(suffix), value = std::move(value), change = std::move(change)] {
                // The cast gives null both when there is no cell to reuse and when the cell is of
                // another type; a new one is made in either case.
                Ref<QBTMidiTableViewSliderCell> cell =
                    platform::dynamicRefCast<QBTMidiTableViewSliderCell>(tableView()->dequeueReusableCellWithIdentifier("SliderCell"));
                if (!cell) {
                    cell = platform::make<QBTMidiTableViewSliderCell>("SliderCell");
                    cell->setBackgroundColor(platform::Color::whiteColor());
                }
                // The range comes before the value, so that the value meets this row's limits and
                // not those left by the last one: a sensitivity of 250 would not fit a slider
                // still set to 0 to 127.
                cell->slider()->setMinimumValue(minimum);
                cell->slider()->setMaximumValue(maximum);
                cell->setValueSuffix(suffix);
                cell->setValue(value());
                // The handler takes its own copy of change, so it stays valid in the cell after
                // _sections is cleared and the row closure is gone.
                cell->setOnChange([this, change](std::int32_t changed) {
                    // Without this mark the observer could rebuild and reload the table while the
                    // user is still dragging the slider.
                    const OwnEdit own(_applyingEdit);
                    change(changed);
                });
                return platform::Ref<platform::TableViewCell>(cell);
            },
            nullptr};
}

// Rebuilds all sections from the mapping's present abilities and, once the view is loaded, reloads
// the table. It has to run after each change that adds or removes rows, such as a new control type
// or turning the output on.
void QBTMidiMappingViewController::updateTableView()
{
    // Comes first, so that the choice of rows below is made from the object now in the device's
    // list.
    refreshMapping();
    // Used only to decide on rows during this call. The closures read _mapping instead, so they
    // follow it when it is replaced later.
    QBMidiControlMapping& edited = *_mapping;
    _sections.clear();

    Section action;
    action.rows.push_back({[this] {
                               auto cell = reusableCell(*tableView(), "ActionsCell", platform::CellStyle::subtitle);
                               cell->setAccessoryType(platform::CellAccessory::disclosureIndicator);
                               cell->textLabel()->setText(QBTMidiConfigurationController::text("Action"));
                               // Without an action key the detail is cleared, as a reused cell may
                               // still show older text. Otherwise it reads target, colon, action.
                               cell->detailTextLabel()->setText(!_mapping->actionKey().empty()
                                                                    ? _mapping->targetTitle() + ": " + _mapping->actionTitle()
                                                                    : std::string());
                               return cell;
                           },
                           [this](const platform::IndexPath&) {
                               if (const Ref<platform::NavigationController> navigation = navigationController())
                                   navigation->pushViewController(platform::make<QBTMidiMappingActionViewController>(_device, _mapping, 0), true);
                           }});
    _sections.push_back(std::move(action));

    // The slider starts at 1, so a sensitivity of 0 percent cannot be chosen here.
    if (edited.isRotary()) {
        Section sensitivity{{sliderRow(1.0f, 300.0f, "%", [this] { return _mapping->rotarySensitivity(); },
                                       [this](std::int32_t value) { _mapping->setRotarySensitivity(static_cast<float>(value)); })},
                            QBTMidiConfigurationController::text("Sensitivity"), std::nullopt};
        _sections.push_back(std::move(sensitivity));
    }
    // Tested apart from isRotary(), so this section can appear with or without the sensitivity
    // one. Unlike sensitivity, acceleration can go down to 0.
    if (edited.isUsingScratchingController()) {
        Section acceleration{{sliderRow(0.0f, 150.0f, "%", [this] { return static_cast<float>(_mapping->rotaryAcceleration()); },
                                        [this](std::int32_t value) { _mapping->setRotaryAcceleration(value); })},
                             QBTMidiConfigurationController::text("Acceleration"), std::nullopt};
        _sections.push_back(std::move(acceleration));
    }

    Section advanced;
    advanced.header = QBTMidiConfigurationController::text("Advanced Configuration");
    // The text key is put together from the type: "rotary-64" is looked up as
    // "midiControlType-rotary-64". A new type needs a matching string entry.
    advanced.rows.push_back(valueRow(QBTMidiConfigurationController::text("Control Type"), [this] { return QBTMidiConfigurationController::text("midiControlType-" + _mapping->controlType()); },
                                     [this] { showControlTypePicker(); }));
    if (edited.isButton()) {
        // The tag is captured by value, so this row's text is fixed until the next rebuild. That
        // is why the mode picker ends in updateTableView() and not just reloadData().
        const std::int64_t tag = buttonModeTag(edited.buttonMode());
        advanced.rows.push_back(valueRow(QBTMidiConfigurationController::text("Button Mode"), [tag] { return QBTMidiConfigurationController::text(kButtonModeNames[static_cast<std::size_t>(tag)]); },
                                         [this] { showButtonModePicker(); }));
    }
    // Shown only if the mapping supports it, as is the pickup switch below.
    if (edited.canBeFlipped()) advanced.rows.push_back(switchRow(QBTMidiConfigurationController::text("Invert"), kInvertTag, [this] { return _mapping->isFlipped(); }));
    if (edited.canSupportPickupMode())
        advanced.rows.push_back(switchRow(QBTMidiConfigurationController::text("Pickup Mode"), kPickupTag, [this] { return _mapping->pickupMode(); }));
    _sections.push_back(std::move(advanced));

    // Needs both sides: a device that can receive and a mapping that can send.
    if (_device->hasOutput() && edited.canHaveOutput()) {
        Section output;
        output.header = QBTMidiConfigurationController::text("MIDI Out");
        // The footer is one line of text: the description's lines side by side.
        std::string description = edited.longDescription();
        // The search goes on from the replaced spot; the inserted text holds no line break, so the
        // loop ends. "Play\nCue" becomes "Play · Cue".
        for (std::size_t at = description.find('\n'); at != std::string::npos; at = description.find('\n', at))
            description.replace(at, 1, " · ");
        output.footer = description;
        output.rows.push_back(switchRow(QBTMidiConfigurationController::text("MIDI Out"), kOutputTag, [this] { return _mapping->hasOutput(); }));
        // The row closures below use output() without a check, so these rows may exist only while
        // the mapping has an output.
        if (edited.hasOutput()) {
            // Channels are stored from 0 and shown from 1: 0 reads "1" and 15 reads "16".
            output.rows.push_back(valueRow(QBTMidiConfigurationController::text("Channel"), [this] { return std::to_string(_mapping->output()->midiChannel() + 1); },
                                           [this] { showChannelPicker(); }));
            output.rows.push_back(valueRow(QBTMidiConfigurationController::text("Type"),
                                           [this] {
                                               // Types other than 1 and 3 give an empty detail
                                               // text.
                                               const int type = _mapping->output()->midiMessageType();
                                               return type == 1 ? QBTMidiConfigurationController::text("midiMessageTypeNoteOnOff")
                                                                : type == 3 ? QBTMidiConfigurationController::text("midiMessageTypeCC") : std::string();
                                           },
                                           [this] { showMessageTypePicker(); }));
            // 0 to 127 is the range of a 7-bit MIDI data byte.
            output.rows.push_back(sliderRow(0.0f, 127.0f, "", [this] { return static_cast<float>(_mapping->output()->midiData()); },
                                            [this](std::int32_t value) { _mapping->output()->setMidiData(value); }));
            output.rows.push_back(switchRow(QBTMidiConfigurationController::text("Blend"), kBlendTag, [this] { return _mapping->output()->blend(); }));
            // Has the same label as the switch for the control but its own tag: this one flips
            // what is sent, the other what is received.
            output.rows.push_back(switchRow(QBTMidiConfigurationController::text("Invert"), kOutputInvertTag, [this] { return _mapping->output()->isFlipped(); }));
        }
        _sections.push_back(std::move(output));
    }
    // Before the view is loaded only the sections are prepared. Afterwards the reload comes before
    // the sizing, so the popover is fitted to the new rows.
    if (isViewLoaded()) {
        tableView()->reloadData();
        updateContentSize();
    }
}

// One handler for the switches of all switch rows, told apart by tag. The cast is unchecked, so
// only a Switch may be wired to it. The mark set here covers the whole handler, which keeps the
// observer from rebuilding the table during the user's own change.
void QBTMidiMappingViewController::toggleSwitch(platform::Control& sender)
{
    const bool on = static_cast<platform::Switch&>(sender).isOn();
    const OwnEdit own(_applyingEdit);
    switch (sender.tag()) {
    case kInvertTag: _mapping->setFlipped(on); break;
    case kPickupTag: _mapping->setPickupMode(on); break;
    case kOutputTag:
        // Skips a repeated event for the same state, which would otherwise reload the table for
        // nothing.
        if (on != _mapping->hasOutput()) {
            _mapping->setHasOutput(on);
            // Called by hand because the observer is muted during this edit, and the channel,
            // type, data, blend and invert rows have to appear or go.
            updateTableView();
        }
        break;
    case kBlendTag:
        // Checked because the output may be gone by the time the event arrives; the change is then
        // dropped.
        if (_mapping->output()) _mapping->output()->setBlend(on);
        break;
    case kOutputInvertTag:
        if (_mapping->output()) _mapping->output()->setFlipped(on);
        break;
    default: break;
    }
}

void QBTMidiMappingViewController::showControlTypePicker()
{
    std::vector<std::string> rows;
    for (const char* type : kControlTypes) rows.push_back(QBTMidiConfigurationController::text(std::string("midiControlType-") + type));
    // The picker holds the callback and may outlast this screen; a weak reference neither keeps
    // the screen alive nor leaves a dangling pointer.
    const platform::Weak<QBTMidiMappingViewController> weak(this);
    platform::ActionSheetStringPicker::showPickerWithTitle(QBTMidiConfigurationController::text("Control Type"), std::move(rows), controlTypeRow(_mapping->controlType()),
                                                           [weak](std::int64_t row) {
                                                               const auto self = weak.lock();
                                                               if (!self) return;
                                                               // The rows were filled from kControlTypes in order,
                                                               // so the row number is the index: row 2 sets
                                                               // "rotary".
                                                               self->_mapping->setControlType(kControlTypes[static_cast<std::size_t>(row)]);
                                                               // The type decides which rows exist, for example
                                                               // sensitivity for rotary controls and button mode
                                                               // for buttons, so a plain reload would not do.
                                                               self->updateTableView();
                                                           },
                                                           *view());
}

void QBTMidiMappingViewController::showButtonModePicker()
{
    std::vector<std::string> rows;
    // Only the first three modes are offered. A mapping may still hold "on" or "off", and the
    // editor's row shows it, but the picker then starts at row 0: "on" has tag 3, which is above
    // 2.
    for (std::size_t tag = 0; tag < 3; ++tag) rows.push_back(QBTMidiConfigurationController::text(kButtonModeNames[tag]));
    const std::int64_t tag = buttonModeTag(_mapping->buttonMode());
    const platform::Weak<QBTMidiMappingViewController> weak(this);
    platform::ActionSheetStringPicker::showPickerWithTitle(QBTMidiConfigurationController::text("Button Mode"), std::move(rows), tag <= 2 ? tag : 0,
                                                           [weak](std::int64_t row) {
                                                               const auto self = weak.lock();
                                                               if (!self) return;
                                                               self->_mapping->setButtonMode(kButtonModes[static_cast<std::size_t>(row)]);
                                                               self->updateTableView();
                                                           },
                                                           *view());
}

void QBTMidiMappingViewController::showChannelPicker()
{
    if (!_mapping->output()) return;
    std::vector<std::string> rows;
    // Labels run from 1 to 16 while the row number is the stored channel: the row labelled 10 is
    // row 9 and sets channel 9. The preselected row can therefore be the channel itself.
    for (int channel = 1; channel <= 16; ++channel)
        rows.push_back(platform::formatString(QBTMidiConfigurationController::text("midiLearnChannelMenuLabel"), {platform::FormatArgument(std::int64_t(channel))}));
    const platform::Weak<QBTMidiMappingViewController> weak(this);
    platform::ActionSheetStringPicker::showPickerWithTitle(QBTMidiConfigurationController::text("MIDI Channel"), std::move(rows), _mapping->output()->midiChannel(),
                                                           [weak](std::int64_t row) {
                                                               const auto self = weak.lock();
                                                               // Checked again, as the output may have been removed
                                                               // while the picker was open.
                                                               if (!self || !self->_mapping->output()) return;
                                                               self->_mapping->output()->setMidiChannel(static_cast<int>(row));
                                                               // A reload is enough: the set of rows stays the same
                                                               // and the detail closure reads the new channel.
                                                               self->tableView()->reloadData();
                                                           },
                                                           *view());
}

void QBTMidiMappingViewController::showMessageTypePicker()
{
    if (!_mapping->output()) return;
    const platform::Weak<QBTMidiMappingViewController> weak(this);
    // Row 0 stands for type 1 and row 1 for type 3, and the callback maps them back the same way.
    // Any other stored type preselects row 0, but is changed only if the user confirms a row.
    platform::ActionSheetStringPicker::showPickerWithTitle(
        QBTMidiConfigurationController::text("MIDI Message Type"), {QBTMidiConfigurationController::text("midiMessageTypeNoteOnOff"), QBTMidiConfigurationController::text("midiMessageTypeCC")},
        _mapping->output()->midiMessageType() == 3 ? 1 : 0,
        [weak](std::int64_t row) {
            const auto self = weak.lock();
            if (!self || !self->_mapping->output()) return;
            self->_mapping->output()->setMidiMessageType(row == 0 ? 1 : 3);
            self->tableView()->reloadData();
        },
        *view());
}

void QBTMidiMappingViewController::updateContentSize()
{
    // Keeps the popover between 220 and 560 high; a longer table scrolls. Call it after a reload,
    // since it reads the height of the table's content.
    DJTPanelLook::setPopoverContentSize(*this, {400.0, std::clamp(tableView()->contentHeight(), 220.0, 560.0)});
}

void QBTMidiMappingViewController::viewDidLoad()
{
    setTitle(_mapping->controlDescription());
    tableView()->setBackgroundColor(DJTPanelLook::backgroundColor());
}

void QBTMidiMappingViewController::viewWillAppear(bool /*animated*/)
{
    // Runs on each appearance, so a target or action chosen on the screens pushed from here shows
    // up on return.
    updateTableView();
    const platform::Weak<QBTMidiMappingViewController> weak(this);
    // The observation is a member of this controller, so a strong reference in its callback would
    // form a cycle and keep the controller alive.
    _editObservation = _device->observe(platform::KeyPath("packetProcessor.isEdited"), platform::Observe::none, [weak](const platform::Change&) {
        const auto self = weak.lock();
        // Switch and slider edits have already updated their own control; a rebuild would replace
        // it in the middle of the gesture.
        if (!self || self->_applyingEdit) return;
        self->updateTableView();
        // The rebuild may have put another object into _mapping, so the title is read again after
        // it.
        self->setTitle(self->_mapping->controlDescription());
    });
}

void QBTMidiMappingViewController::viewWillDisappear(bool /*animated*/)
{
    // Ended first, so that neither cancelling the picker nor saving can rebuild a table that is on
    // its way out.
    _editObservation.reset();
    // Otherwise an open picker would stay over the next screen.
    if (const Ref<platform::ActionSheetStringPicker> picker = platform::ActionSheetStringPicker::current()) picker->cancel();
    // Also runs when the target list is pushed over the editor, so edits made so far are saved at
    // that point and not only on closing.
    _device->midiLearnSave();
}

std::int64_t QBTMidiMappingViewController::numberOfSectionsInTableView(platform::TableView& /*table*/)
{
    return static_cast<std::int64_t>(_sections.size());
}

std::int64_t QBTMidiMappingViewController::numberOfRowsInSection(platform::TableView& /*table*/, std::int64_t section)
{
    // A section beyond the list counts as empty, which also covers calls made before the first
    // updateTableView().
    return section < static_cast<std::int64_t>(_sections.size()) ? static_cast<std::int64_t>(_sections[static_cast<std::size_t>(section)].rows.size())
                                                                  : 0;
}

Ref<platform::TableViewCell> QBTMidiMappingViewController::cellForRowAtIndexPath(platform::TableView& /*table*/,
                                                                                 const platform::IndexPath& indexPath)
{
    // The row's closure takes its cell from the controller's own table, so the table argument is
    // not needed. The index is not checked: it must come from the counts reported above.
    return _sections[static_cast<std::size_t>(indexPath.section)].rows[static_cast<std::size_t>(indexPath.row)].cell();
}

std::optional<std::string> QBTMidiMappingViewController::titleForHeaderInSection(platform::TableView& /*table*/, std::int64_t section)
{
    // Sections without a header, such as the action row's, give none, as does an index out of
    // range.
    return section < static_cast<std::int64_t>(_sections.size()) ? _sections[static_cast<std::size_t>(section)].header : std::nullopt;
}

std::optional<std::string> QBTMidiMappingViewController::titleForFooterInSection(platform::TableView& /*table*/, std::int64_t section)
{
    return section < static_cast<std::int64_t>(_sections.size()) ? _sections[static_cast<std::size_t>(section)].footer : std::nullopt;
}

void QBTMidiMappingViewController::didSelectRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath)
{
    // Kept: a choice may rebuild the sections.
    const auto choose = _sections[static_cast<std::size_t>(indexPath.section)].rows[static_cast<std::size_t>(indexPath.row)].didSelect;
    // Switch and slider rows carry no handler, so a tap on them only clears the selection.
    if (choose) choose(indexPath);
    table.deselectRowAtIndexPath(indexPath, true);
}
