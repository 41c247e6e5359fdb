/*
 * Turns the entries a SettingsReader supplies into table rows and carries the user's changes back
 * to the settings store. The table callbacks ask the reader for the entry at an index path and
 * build a cell by its kind. A switch or slider carries its setting's key, by which the change
 * handlers find the entry again, write through the store and bring the control in line with what
 * was stored. Selecting a row pushes a further screen or calls the delegate. The reader is
 * replaced whenever the file changes, and the callbacks answer with empty results while there is
 * none.
 */
#include "Platform/UI/SettingsViewController.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/ClassRegistry.h"
#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/Foundation/Log.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/Slider.h"
#include "Platform/UI/SpecifierValuesViewController.h"
#include "Platform/UI/Switch.h"

namespace platform {

namespace {

// Name under which a switch or slider carries its setting's key; settingCell writes it and
// entryOfControl reads it.
constexpr std::string_view kEntryKey = "settingsEntryKey";
// The Done button sends this name, and canPerformAction and performAction compare against it, so
// all three must use the same constant.
constexpr std::string_view kDoneAction = "settingsDone:";
constexpr double kSliderWidth = 190.0;

}  // namespace

const ClassInfo& SettingsViewController::staticClassInfo()
{
    static const auto info = ClassInfo::describe<SettingsViewController>("SettingsViewController",
                                                                         TableViewController::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(SettingsViewController);

SettingsViewController::SettingsViewController() : TableViewController(TableViewStyle::grouped) {}

SettingsViewController::~SettingsViewController() = default;

void SettingsViewController::setFile(std::string file)
{
    _file = std::move(file);
    // The hidden keys live in the reader, so they are saved before it is replaced and given to the
    // new one; otherwise a change of page would show the hidden rows again.
    const std::set<std::string> hidden = _reader ? _reader->hiddenKeys() : std::set<std::string>{};
    _reader = make<SettingsReader>(_file, _bundlePath);
    _reader->setHiddenKeys(hidden);
    if (isViewLoaded()) tableView()->reloadData();
}

void SettingsViewController::setBundlePath(std::string path)
{
    _bundlePath = std::move(path);
    // The path is fixed when a reader is made, so a page already chosen needs a new reader. With
    // no file yet, the path just waits for setFile.
    if (!_file.empty()) setFile(_file);
}

void SettingsViewController::setShowDoneButton(bool show)
{
    _showDoneButton = show;
    navigationItem()->setRightBarButtonItem(
        show ? make<BarButtonItem>(LocalizedStrings::main().localizedString("Done"), BarButtonItem::Style::done, this,
                                   std::string(kDoneAction))
             : nullptr);
}

void SettingsViewController::setHiddenKeys(std::set<std::string> keys, bool)
{
    // A reader is made even before a file is set, so the keys have somewhere to stay; setFile
    // later copies them to its own reader.
    if (!_reader) _reader = make<SettingsReader>(_file, _bundlePath);
    if (keys == _reader->hiddenKeys()) return;
    _reader->setHiddenKeys(std::move(keys));
    // The table takes the new rows at once; it has no row animations to show them with.
    if (isViewLoaded()) tableView()->reloadData();
}

const std::set<std::string>& SettingsViewController::hiddenKeys() const
{
    // The method returns a reference, so the empty set for the case without a reader must outlive
    // the call.
    static const std::set<std::string> none;
    return _reader ? _reader->hiddenKeys() : none;
}

void SettingsViewController::viewDidLoad()
{
    TableViewController::viewDidLoad();
    if (!_reader) _reader = make<SettingsReader>(_file, _bundlePath);
    // The flag starts as true without the setter having run, so the button is installed here from
    // whatever the flag now says.
    setShowDoneButton(_showDoneButton);
}

void SettingsViewController::viewWillAppear(bool animated)
{
    TableViewController::viewWillAppear(animated);
    // A value chosen on a pushed list of choices shows when the page comes back.
    tableView()->reloadData();
}

bool SettingsViewController::canPerformAction(std::string_view action, Object* sender) const
{
    return action == kDoneAction || TableViewController::canPerformAction(action, sender);
}

void SettingsViewController::performAction(std::string_view action, Object* sender)
{
    if (action != kDoneAction) return TableViewController::performAction(action, sender);
    // Inside a navigation controller the whole stack is dismissed, not just this page; a screen
    // shown on its own dismisses itself. The local reference keeps the controller alive during the
    // call.
    const Ref<ViewController> shown = navigationController() ? Ref<ViewController>(navigationController()) : retained(this);
    shown->dismissViewControllerAnimated(true);
}

std::int64_t SettingsViewController::numberOfSectionsInTableView(TableView&)
{
    return _reader ? _reader->numberOfSections() : 0;
}

std::int64_t SettingsViewController::numberOfRowsInSection(TableView&, std::int64_t section)
{
    return _reader ? _reader->numberOfRowsForSection(section) : 0;
}

std::optional<std::string> SettingsViewController::titleForHeaderInSection(TableView&, std::int64_t section)
{
    return _reader ? _reader->titleForSection(section) : std::nullopt;
}

std::optional<std::string> SettingsViewController::pageFooterForSection(std::int64_t section) const
{
    if (!_reader) return std::nullopt;
    std::optional<std::string> footer = _reader->footerTextForSection(section);
    // Sections count from 0, so with three sections the credits go under section 2. A page without
    // sections gives -1 here, which matches no section.
    if (_showCreditsFooter && section == _reader->numberOfSections() - 1) {
        const Result<ValueDictionary> info = Bundle::main().infoDictionary();
        std::string credits;
        if (info) {
            const auto name = info.value().find("CFBundleDisplayName");
            const auto version = info.value().find("CFBundleShortVersionString");
            if (name != info.value().end()) credits = name->second.toString();
            if (version != info.value().end()) credits += " " + version->second.toString();
        }
        // With the name "Demo" and version "1.2" the credits read "Demo 1.2"; they follow the
        // page's own footer after a blank line, or stand alone if it has none. When neither entry
        // is found, the footer stays as the page gave it.
        if (!credits.empty()) footer = footer ? *footer + "\n\n" + credits : credits;
    }
    return footer;
}

std::optional<std::string> SettingsViewController::titleForFooterInSection(TableView&, std::int64_t section)
{
    return pageFooterForSection(section);
}

// Picks the cell in order: an empty one when no entry fits the path, the delegate's for a custom
// entry, a setting's cell, and last a plain title row. A custom entry for which the delegate gives
// no cell falls through to that plain row, as do child panes and unknown kinds.
Ref<TableViewCell> SettingsViewController::cellForRowAtIndexPath(TableView& table, const IndexPath& indexPath)
{
    const Ref<SettingsSpecifier> entry = _reader ? _reader->specifierForIndexPath(indexPath) : nullptr;
    if (!entry) return make<TableViewCell>();
    if (entry->kind() == SettingsSpecifier::Kind::customView && _delegate != nullptr) {
        if (Ref<TableViewCell> cell = _delegate->cellForCustomSpecifier(table, *entry)) return cell;
    }
    if (entry->isSetting()) return settingCell(table, *entry);
    Ref<TableViewCell> cell = table.dequeueReusableCellWithIdentifier(kChildPaneCell);
    if (!cell) cell = make<TableViewCell>(CellStyle::defaultStyle, kChildPaneCell);
    cell->textLabel()->setText(_reader->localizedStringForKey(entry->title()));
    const std::string image = entry->cellImageName();
    // Image and accessory are set in both cases, since a reused cell may still show those of
    // another row.
    cell->imageView()->setImage(image.empty() ? nullptr : Image::named(image));
    cell->setAccessoryType(entry->kind() == SettingsSpecifier::Kind::childPane ? CellAccessory::disclosureIndicator
                                                                                 : CellAccessory::none);
    return cell;
}

// Builds the row of a switch, slider or multi-value entry from the stored value. Whatever is the
// same for each row of a kind is set once when the cell is made; title, key, range and value are
// set on each call, because a reused cell still holds those of its former row. It reads _reader
// unchecked, so the caller must have one.
Ref<TableViewCell> SettingsViewController::settingCell(TableView& table, const SettingsSpecifier& entry)
{
    const Value value = _store->objectForKey(entry.key());
    const std::string title = _reader->localizedStringForKey(entry.title());
    switch (entry.kind()) {
    case SettingsSpecifier::Kind::toggleSwitch: {
        Ref<TableViewCell> cell = table.dequeueReusableCellWithIdentifier(kSwitchCell);
        if (!cell) {
            cell = make<TableViewCell>(CellStyle::defaultStyle, kSwitchCell);
            cell->setSelectionStyle(CellSelectionStyle::none);
            auto control = make<Switch>();
            control->setTag(kControlTag);
            // Registered only on a new control; doing it on reuse as well would add the target
            // again each time the cell comes back.
            control->addTarget(*this, &SettingsViewController::switchChanged, ControlEvent::valueChanged);
            cell->setAccessoryView(control);
        }
        cell->textLabel()->setText(title);
        const Ref<Switch> control = dynamicRefCast<Switch>(cell->accessoryView());
        // Must be renewed on reuse, or a tap would change the setting the cell showed before.
        control->setAssociatedValue(kEntryKey, Value(entry.key()));
        control->setOn(value.toBool());
        return cell;
    }
    case SettingsSpecifier::Kind::slider: {
        Ref<TableViewCell> cell = table.dequeueReusableCellWithIdentifier(kSliderCell);
        if (!cell) {
            cell = make<TableViewCell>(CellStyle::defaultStyle, kSliderCell);
            cell->setSelectionStyle(CellSelectionStyle::none);
            auto control = make<Slider>(Rect{0.0, 0.0, kSliderWidth, 31.0});
            control->setTag(kControlTag);
            control->setContinuous(false);
            control->addTarget(*this, &SettingsViewController::sliderChanged, ControlEvent::valueChanged);
            cell->setAccessoryView(control);
        }
        cell->textLabel()->setText(title);
        const Ref<Slider> control = dynamicRefCast<Slider>(cell->accessoryView());
        control->setAssociatedValue(kEntryKey, Value(entry.key()));
        // The range goes in before the value, so the value is set against this row's bounds and
        // not those left by a former row.
        control->setMinimumValue(entry.minimumValue());
        control->setMaximumValue(entry.maximumValue());
        control->setValue(value.toFloat());
        return cell;
    }
    // Only multi-value entries get here, as the caller passes nothing but settings and the other
    // two kinds are handled above.
    default: {
        Ref<TableViewCell> cell = table.dequeueReusableCellWithIdentifier(kMultiValueCell);
        if (!cell) cell = make<TableViewCell>(CellStyle::value1, kMultiValueCell);
        cell->textLabel()->setText(title);
        cell->detailTextLabel()->setText(_reader->localizedStringForKey(entry.titleForValue(value)));
        cell->setAccessoryType(CellAccessory::disclosureIndicator);
        return cell;
    }
    }
}

// Finds the entry by the key stored on the control, not by row position, so the result does not
// depend on where the cell now sits. The first setting with that key wins; null means no reader,
// no key on the control or no such entry on the page.
Ref<SettingsSpecifier> SettingsViewController::entryOfControl(const Control& control) const
{
    const Value key = control.associatedValue(kEntryKey);
    if (!_reader || !key.isString()) return nullptr;
    for (const Ref<SettingsSpecifier>& entry : _reader->allSpecifiers())
        if (entry->isSetting() && entry->key() == key.asString()) return entry;
    return nullptr;
}

void SettingsViewController::switchChanged(Control& sender)
{
    auto& control = static_cast<Switch&>(sender);
    const Ref<SettingsSpecifier> entry = entryOfControl(control);
    // The control has already flipped when this runs. If the store refuses the value, the switch
    // returns to the stored one; with no entry to look up, it is simply flipped back.
    if (!entry || !_store->setValueForSpecifier(Value(control.isOn()), *entry))
        control.setOn(entry ? _store->objectForKey(entry->key()).toBool() : !control.isOn());
}

void SettingsViewController::sliderChanged(Control& sender)
{
    auto& control = static_cast<Slider&>(sender);
    const Ref<SettingsSpecifier> entry = entryOfControl(control);
    if (!entry) return;
    _store->setValueForSpecifier(Value(static_cast<double>(control.value())), *entry);
    // The store may have clamped, rounded or refused the value, so the slider is set to what is
    // really held: dragged to 2.6 on a whole-number setting, it moves to 3.
    control.setValue(_store->objectForKey(entry->key()).toFloat());
}

void SettingsViewController::didSelectRowAtIndexPath(TableView& table, const IndexPath& indexPath)
{
    const Ref<SettingsSpecifier> entry = _reader ? _reader->specifierForIndexPath(indexPath) : nullptr;
    if (!entry) return;
    switch (entry->kind()) {
    case SettingsSpecifier::Kind::customView:
        // The row is not deselected here, unlike in the other cases; the delegate gets the table
        // and can do so itself.
        if (_delegate != nullptr) _delegate->didSelectCustomSpecifier(*this, table, *entry);
        return;
    case SettingsSpecifier::Kind::multiValue:
        table.deselectRowAtIndexPath(indexPath, true);
        // Without a navigation controller there is nothing to push onto, so the tap only deselects
        // the row.
        if (const Ref<NavigationController> navigation = navigationController())
            navigation->pushViewController(makeValuesScreen(*entry), true);
        return;
    case SettingsSpecifier::Kind::childPane: {
        table.deselectRowAtIndexPath(indexPath, true);
        const Ref<NavigationController> navigation = navigationController();
        if (!navigation) return;
        Ref<ViewController> child;
        // A class name takes precedence over a page file. If the class is not registered, or what
        // it creates is no view controller, the warning is logged and the file is not tried
        // instead.
        if (!entry->viewControllerClass().empty()) {
            if (const ClassInfo* type = ClassRegistry::shared().lookup(entry->viewControllerClass()))
                child = dynamicRefCast<ViewController>(type->create());
            if (!child) log("Warning: the settings entry \"%@\" names no screen class", entry->title());
        } else if (!entry->file().empty()) {
            child = makeChildScreen(*entry);
        }
        if (child) navigation->pushViewController(child, true);
        return;
    }
    default:
        table.deselectRowAtIndexPath(indexPath, true);
        return;
    }
}

// Creates the child from this object's class info, so a subclass opens its child pages in its own
// class, and falls back to the base class when that yields no settings screen. The child shares
// the store and delegate but not the hidden keys, and shows neither Done button nor credits.
Ref<SettingsViewController> SettingsViewController::makeChildScreen(const SettingsSpecifier& entry)
{
    const ClassInfo& type = classInfo();
    Ref<SettingsViewController> child = dynamicRefCast<SettingsViewController>(type.create());
    if (!child) child = make<SettingsViewController>();
    // Set before the file, so that setFile makes the child's reader once, with the right folder.
    child->setBundlePath(_bundlePath);
    child->setSettingsStore(*_store);
    child->setDelegate(_delegate);
    child->setShowDoneButton(false);
    child->setShowCreditsFooter(false);
    child->setFile(entry.file());
    child->setTitle(_reader->localizedStringForKey(entry.title()));
    return child;
}

Ref<ViewController> SettingsViewController::makeValuesScreen(const SettingsSpecifier& entry)
{
    // The new screen shares ownership of the entry, so the entry stays alive even if this page
    // replaces its reader. Ref needs a non-const pointer, hence the cast; entries are immutable.
    return make<SpecifierValuesViewController>(retained(const_cast<SettingsSpecifier*>(&entry)), _reader, *_store);
}

}  // namespace platform
