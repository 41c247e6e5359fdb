/*
 * Shows the effects that a slot can play, grouped by pack or taken from the favourites, and writes
 * the user's choice to the slot. presentForSlot wraps a new panel in a navigation controller and
 * hands it to the popover presenter. _selectedSection decides what fxPacks, typeAt and the row
 * counts return, so the table must be reloaded when it changes. Slider actions write to m_fx, and
 * observations of m_fx set the sliders and reload the table, so changes made elsewhere show up
 * too. viewDidLoad connects the table after checking the outlets.
 */
#include "Classes/iOS/screens/DJTEffectsPanelController.h"

#include "Classes/core/QBPlatformResources.h"
#include "Classes/core/QBTLocalizer.h"
#include "Classes/core/QBTPopoverPresenter.h"
#include "Classes/decks/Turntable.h"
#include "Classes/effects/FX.h"
#include "Classes/effects/FXNameTransformer.h"
#include "Classes/effects/FXPack.h"
#include "Classes/effects/FXPackManager.h"
#include "Classes/iOS/kit/DJTSlider.h"
#include "Classes/iOS/kit/DJTSliderConfiguration.h"
#include "Classes/iOS/screens/DJTEffectTableViewCell.h"
#include "Classes/iOS/screens/DJTEffectsPanelBuiltInSectionHeaderView.h"
#include "Classes/model/DJModel.h"
#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/Foundation/Log.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/NavigationItem.h"
#include "Platform/UI/PopoverController.h"
#include "Platform/UI/SegmentedControl.h"
#include "Platform/UI/Slider.h"

#include <algorithm>

namespace {

// Used both to ask the table for a spare cell and to make a new one; with two different
// identifiers no cell would be found again.
const std::string kCellIdentifier = "Cell";

// Looks a text up once and keeps it for the life of the process. The returned reference stays
// valid as the cache grows, because a map does not move its entries. There is no lock, so calls
// belong on the main thread.
const std::string& text(std::string_view key)
{
    static std::map<std::string, std::string, std::less<>> cache;
    auto it = cache.find(key);
    if (it == cache.end()) it = cache.emplace(std::string(key), platform::LocalizedStrings::main().localizedString(key)).first;
    return it->second;
}

}  // namespace

const platform::ClassInfo& DJTEffectsPanelController::staticClassInfo()
{
    // Outlets and actions are connected through these strings, so they must match the names in the
    // interface file. An outlet left unset is caught in viewDidLoad.
    static const auto info =
        platform::ClassInfo::describe<DJTEffectsPanelController>("DJTEffectsPanelController", platform::ViewController::staticClassInfo())
            .property(platform::Key("tableView"), &DJTEffectsPanelController::tableView, &DJTEffectsPanelController::setTableView)
            .property(platform::Key("footerView"), &DJTEffectsPanelController::footerView, &DJTEffectsPanelController::setFooterView)
            .property(platform::Key("favoritesPlaceholderView"), &DJTEffectsPanelController::favoritesPlaceholderView,
                      &DJTEffectsPanelController::setFavoritesPlaceholderView)
            .property(platform::Key("parameterSlider"), &DJTEffectsPanelController::parameterSlider, &DJTEffectsPanelController::setParameterSlider)
            .property(platform::Key("wetDrySlider"), &DJTEffectsPanelController::wetDrySlider, &DJTEffectsPanelController::setWetDrySlider)
            .property(platform::Key("fxSectionSegmentedControl"), &DJTEffectsPanelController::fxSectionSegmentedControl,
                      &DJTEffectsPanelController::setFxSectionSegmentedControl)
            .action("a_sectionDidChange", &DJTEffectsPanelController::a_sectionDidChange)
            .action("a_fxParameterValueChanged", &DJTEffectsPanelController::a_fxParameterValueChanged)
            .action("a_fxWetDryValueChanged", &DJTEffectsPanelController::a_fxWetDryValueChanged);
    return info;
}

DJTEffectsPanelController::DJTEffectsPanelController(platform::Ref<FX> fx, platform::Ref<Turntable> turntable)
    : m_fx(std::move(fx)), m_turntable(std::move(turntable))
{
    initWithPlatformNibName("DJTEffectsPanelController");
    // Without a slot there is nothing to observe; the list can still be shown, but choosing a row
    // then just closes the panel.
    if (!m_fx) return;
    // The panel owns the observations, so a strong reference in their handlers would form a cycle
    // and keep the panel alive for ever.
    const platform::Weak<DJTEffectsPanelController> weak(this);
    // A reload is enough to move the checkmark, since cellForRowAtIndexPath compares each row with
    // the slot's current type.
    m_typeObservation = m_fx->observe(platform::KeyPath(FX::kType.name()), platform::Observe::newValue, [weak](const platform::Change&) {
        if (const auto panel = weak.lock(); panel && panel->m_tableView) panel->m_tableView->reloadData();
    });
    // Makes the handler for either slider: true picks the parameter, false wet/dry.
    const auto follow = [weak](bool parameter) {
        return [weak, parameter](const platform::Change& change) {
            const auto panel = weak.lock();
            if (!panel) return;
            // Asking for the view loads the interface; before that the slider outlets are null and
            // the value would be lost.
            panel->view();
            const auto& slider = parameter ? panel->m_parameterSlider : panel->m_wetDrySlider;
            if (slider) slider->setValue(change.newValue.toFloat());
        };
    };
    // The initial option also delivers the present value, not just later changes.
    m_parameterObservation = m_fx->observe(platform::KeyPath(FX::kParameterValue.name()), platform::Observe::newValue | platform::Observe::initial, follow(true));
    m_wetDryObservation = m_fx->observe(platform::KeyPath(FX::kWetDryValue.name()), platform::Observe::newValue | platform::Observe::initial, follow(false));
}

DJTEffectsPanelController::~DJTEffectsPanelController()
{
    // The table was given plain pointers to this panel, so they are cleared in case something else
    // keeps the table alive longer.
    if (m_tableView) {
        m_tableView->setDataSource(nullptr);
        m_tableView->setDelegate(nullptr);
    }
}

// Takes a name of exactly three characters: "fx2" gives '2' - '0' = 2 and so the deck's slot 2,
// while "fx10" is refused for its length. The length check also makes reading the third character
// valid. Null for an unknown deck or a name of another form.
platform::Ref<FX> DJTEffectsPanelController::slotOfDeck(std::int32_t turntableNumber, const std::string& fxName)
{
    const auto deck = DJModel::sharedDJModel().turntableNumber(turntableNumber);
    if (!deck || fxName.size() != 3 || !fxName.starts_with("fx")) return nullptr;
    return deck->fxNumber(fxName[2] - '0');
}

void DJTEffectsPanelController::presentForSlot(const platform::Ref<FX>& fx, std::int32_t turntableNumber, platform::View& anchor,
                                               std::uint64_t permittedArrowDirections)
{
    const auto presenter = QBTPopoverPresenter::applicationPresenter().lock();
    const auto deck = DJModel::sharedDJModel().turntableNumber(turntableNumber);
    if (!presenter || !fx || !deck) return;
    // The function captures strong references to the slot and the deck, so both are still there
    // whenever the presenter calls it to make the panel.
    presenter->presentPopoverFromRectInViewPermittedArrowDirectionsCustomPopover(
        [fx, deck]() -> platform::Ref<platform::ViewController> {
            auto navigation = platform::make<platform::NavigationController>(platform::make<DJTEffectsPanelController>(fx, deck));
            // The popover takes its size from the panel's, with the bar above it.
            navigation->setPreferredContentSize({kPreferredContentSize.width, kPreferredContentSize.height + platform::NavigationController::kBarHeight});
            return navigation;
        },
        anchor.bounds().insetBy(0, 6), anchor, permittedArrowDirections, false);
}

void DJTEffectsPanelController::setTableView(platform::Ref<platform::TableView> view)
{
    m_tableView = std::move(view);
}

void DJTEffectsPanelController::setFooterView(platform::Ref<platform::View> view)
{
    m_footerView = std::move(view);
}

void DJTEffectsPanelController::setFavoritesPlaceholderView(platform::Ref<platform::View> view)
{
    m_favoritesPlaceholderView = std::move(view);
}

void DJTEffectsPanelController::setParameterSlider(platform::Ref<platform::Slider> slider)
{
    m_parameterSlider = std::move(slider);
}

void DJTEffectsPanelController::setWetDrySlider(platform::Ref<platform::Slider> slider)
{
    m_wetDrySlider = std::move(slider);
}

void DJTEffectsPanelController::setFxSectionSegmentedControl(platform::Ref<platform::SegmentedControl> control)
{
    m_fxSectionSegmentedControl = std::move(control);
}

// True for a deck other than 1 or 2, and for slot fx3 of those two. Without a turntable the number
// is 0, which also gives true. So fx1 on deck 1 offers visual effects, while fx3 on deck 1 and fx1
// on deck 3 do not.
bool DJTEffectsPanelController::hideVisualEffects() const
{
    const std::int32_t number = m_turntable ? m_turntable->turntableNumber() : 0;
    return (number != 1 && number != 2) || (m_turntable && m_fx == m_turntable->fx3());
}

// Collects the packs whose kind equals the selected section, in the manager's order. A pack's
// position in the result is its section number in the table, so the table methods and
// showCurrentFX must all use this same list.
std::vector<platform::Ref<FXPack>> DJTEffectsPanelController::fxPacks() const
{
    std::vector<platform::Ref<FXPack>> packs;
    for (const auto& pack : FXPackManager::sharedInstance().availablePacks())
        if (pack->kind() == _selectedSection) packs.push_back(pack);
    return packs;
}

// The segments are not in the order of the section numbers: segment 1 stands for section 2 and
// segment 2 for section 1. When visual effects are hidden two segments remain, and the second is
// the favourites. An index that matches no case, such as -1 for no selection, gives section 0.
std::int64_t DJTEffectsPanelController::sectionForSegmentedControlIndex(std::int64_t index) const
{
    if (hideVisualEffects()) return index == 1 ? kFavoritesSection : 0;
    switch (index) {
    case 1: return 2;
    case 2: return 1;
    case 3: return kFavoritesSection;
    default: return 0;
    }
}

// The reverse of sectionForSegmentedControlIndex, so the two must be changed together: segment 1
// gives section 2, and section 2 gives segment 1 again. With visual effects hidden, a section
// other than the favourites falls back to the first segment.
std::int64_t DJTEffectsPanelController::sectionSegmentedControlIndexForSection(std::int64_t section) const
{
    if (hideVisualEffects()) return section == kFavoritesSection ? 1 : 0;
    switch (section) {
    case 1: return 2;
    case 2: return 1;
    case 3: return 3;
    default: return 0;
    }
}

void DJTEffectsPanelController::viewDidLoad()
{
    platform::ViewController::viewDidLoad();
    // A broken bundle leaves an empty view: the panel then shows nothing and does nothing.
    if (!m_tableView || !m_footerView || !m_favoritesPlaceholderView || !m_parameterSlider || !m_wetDrySlider ||
        !m_fxSectionSegmentedControl) {
        platform::log("Error: the effects panel's interface file lacks an outlet");
        return;
    }
    setPreferredContentSize(kPreferredContentSize);
    m_editButton = platform::make<platform::Button>(platform::Rect{0, 0, 56, 30});
    m_editButton->setTitle(text("Edit"), platform::ControlState::normal);
    m_editButton->setTitleColor(platform::Color::rgb(0.0, 0.48, 1.0), platform::ControlState::normal);
    m_editButton->setTitleColor(platform::Color::white(0.7), platform::ControlState::disabled);
    m_editButton->addTarget(*this, &DJTEffectsPanelController::a_toggleEditing, platform::ControlEvent::touchUpInside);
    setTitle(text("Effects"));
    navigationItem()->setTitle(text("Effects"));
    navigationItem()->setRightBarButtonItems({platform::make<platform::BarButtonItem>(m_editButton)});
    // Kept ready for sections of built-in effects; the chooser's sections show no header.
    m_tableView->registerInterfaceForHeaderFooterViewReuseIdentifier(std::string(DJTEffectsPanelBuiltInSectionHeaderView::kIdentifier),
                                                                     std::string(DJTEffectsPanelBuiltInSectionHeaderView::kIdentifier));
    const auto knob = QBPlatformResources::platformImageNamed("fx-knob-light.png");
    for (const auto& slider : {m_parameterSlider, m_wetDrySlider}) DJTSliderConfiguration::configureWithKnobImages(*slider, knob, nullptr, true);
    if (m_fx) {
        m_parameterSlider->setValue(m_fx->parameterValue());
        m_wetDrySlider->setValue(m_fx->wetDryValue());
    }
    // Set after the outlet check, so a table from an incomplete interface file gets no rows from
    // this panel.
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    // The panel opens with the footer and its sliders hidden, and the table reaches down to the
    // bottom edge.
    setShowParameters(false);
    // Has to come before the selection: it may cut the control to two segments, and the
    // favourites' index, 1 or 3, fits one form of the control but not the other.
    prepareTexts();
    m_fxSectionSegmentedControl->setSelectedSegmentIndex(sectionSegmentedControlIndexForSection(_selectedSection));
    QBTLocalizer::localizeContentView(*m_favoritesPlaceholderView);
    // Chooses between the list and the placeholder and, if the list is shown, fills it and scrolls
    // to the slot's effect.
    updatePlaceholderState();
}

void DJTEffectsPanelController::prepareTexts()
{
    if (hideVisualEffects()) {
        const std::vector<std::string> titles = m_fxSectionSegmentedControl->titles();
        // Keeps the first title and the last, for example two out of four. They then stand at
        // indexes 0 and 1, as sectionForSegmentedControlIndex expects when visual effects are
        // hidden.
        if (titles.size() > 2) m_fxSectionSegmentedControl->setTitles({titles.front(), titles.back()});
    }
    const auto localizer = QBTLocalizer::localizerForTableName(std::nullopt, nullptr);
    // Comes after the cut, so the control is localized with the segments it will really show.
    localizer->localizeSegmentedControl(*m_fxSectionSegmentedControl);
    localizer->localizeView(*m_footerView);
}

void DJTEffectsPanelController::viewWillAppear(bool animated)
{
    platform::ViewController::viewWillAppear(animated);
    // Repeated at each appearance, because a type changed while the panel was off screen reloads
    // the table but does not scroll it.
    showCurrentFX();
}

// Read from the footer itself, so there is no separate flag to keep in step. False while no footer
// is loaded.
bool DJTEffectsPanelController::showParameters() const
{
    return m_footerView && !m_footerView->isHidden();
}

void DJTEffectsPanelController::setShowParameters(bool show)
{
    // Loads the interface if needed, as the footer outlet is null before that.
    view();
    if (!m_footerView) return;
    m_footerView->setHidden(!show);
    setTableViewBottomConstant(show ? m_footerView->frame().height : 0.0);
}

// Ends the table and the placeholder at the given distance above the view's bottom, keeping their
// top edges. In a view 400 high, a constant of 100 puts the bottom at 300, so a table starting at
// 44 becomes 256 high. Both are resized because they take turns in the same place.
void DJTEffectsPanelController::setTableViewBottomConstant(double constant)
{
    m_tableViewBottomConstant = constant;
    const double bottom = view()->bounds().height - constant;
    for (const platform::Ref<platform::View>& shown : {platform::Ref<platform::View>(m_tableView), m_favoritesPlaceholderView}) {
        platform::Rect frame = shown->frame();
        // A view that starts below the new bottom gets height 0 instead of a negative one.
        frame.height = std::max(0.0, bottom - frame.y);
        shown->setFrame(frame);
    }
}

// Stores the section first, because the update that follows reads it, and leaves editing so that
// the new list opens in its normal state. Before the view is loaded the number is just kept, and
// viewDidLoad selects the matching segment later.
void DJTEffectsPanelController::setSelectedSection(std::int64_t section)
{
    _selectedSection = section;
    setEditing(false, false);
    if (isViewLoaded()) updatePlaceholderState();
}

// Changes the cells on screen directly, without a reload. Rows that scroll in later take their
// state from m_editing in cellForRowAtIndexPath, so the flag is set before anything else.
void DJTEffectsPanelController::setEditing(bool editing, bool animated)
{
    m_editing = editing;
    if (m_editButton) m_editButton->setTitle(text(editing ? "Done" : "Edit"), platform::ControlState::normal);
    if (m_tableView)
        for (const auto& row : m_tableView->indexPathsForVisibleRows())
            if (auto* cell = dynamic_cast<DJTEffectTableViewCell*>(m_tableView->cellForRowAtIndexPath(row).get())) cell->setEditing(editing);
}

void DJTEffectsPanelController::updatePlaceholderState()
{
    if (!m_tableView || !m_favoritesPlaceholderView) return;
    // The placeholder is for the favourites section with no favourites; a pack section shows its
    // list even when that is empty.
    const bool showList = _selectedSection != kFavoritesSection || !FXPackManager::sharedInstance().favoriteTypes().empty();
    m_favoritesPlaceholderView->setHidden(showList);
    m_tableView->setHidden(!showList);
    m_editButton->setEnabled(showList);
    // A hidden table keeps its old rows; the next call that shows it reloads them.
    if (!showList) return;
    m_tableView->reloadData();
    // Must follow the reload, since the row it looks for belongs to the new section's list.
    showCurrentFX();
}

// Finds the row of the slot's effect in the selected section and scrolls it to the top. Favourites
// form a single section 0 with the row taken from their order; otherwise the pack's position is
// the section, so type 4 of the second pack is section 1, row 4. An effect that is not in the list
// leaves the scroll position alone.
void DJTEffectsPanelController::showCurrentFX()
{
    if (!m_fx || !m_tableView) return;
    std::optional<platform::IndexPath> row;
    if (_selectedSection == kFavoritesSection) {
        const auto favorites = FXPackManager::sharedInstance().favoriteTypes();
        if (const auto it = std::find(favorites.begin(), favorites.end(), m_fx->type()); it != favorites.end())
            row = platform::IndexPath{0, it - favorites.begin()};
    } else {
        const auto packs = fxPacks();
        const auto pack = m_fx->pack();
        const auto it = std::find(packs.begin(), packs.end(), pack);
        const std::uint64_t index = m_fx->typeIndexInPack();
        // kNotFound is tested before the cast, so it cannot turn into a row number.
        if (it != packs.end() && index != FX::kNotFound) row = platform::IndexPath{it - packs.begin(), static_cast<std::int64_t>(index)};
    }
    if (row) m_tableView->setContentOffset(m_tableView->rectForRowAtIndexPath(*row).y);
}

std::int64_t DJTEffectsPanelController::numberOfSectionsInTableView(platform::TableView&)
{
    return _selectedSection == kFavoritesSection ? 1 : static_cast<std::int64_t>(fxPacks().size());
}

// The pack list is built anew at each call, so a section number from an earlier state of the table
// may be out of range; it then has no rows.
std::int64_t DJTEffectsPanelController::numberOfRowsInSection(platform::TableView&, std::int64_t section)
{
    if (_selectedSection == kFavoritesSection) return static_cast<std::int64_t>(FXPackManager::sharedInstance().favoriteTypes().size());
    const auto packs = fxPacks();
    return section >= 0 && section < static_cast<std::int64_t>(packs.size()) ? static_cast<std::int64_t>(packs[section]->types().size()) : 0;
}

// Translates a table position into an effect type, and is shared by filling, choosing and starring
// so that they agree on what a row means. A position outside the current lists gives an empty
// string, which didSelectRowAtIndexPath takes as nothing to set.
std::string DJTEffectsPanelController::typeAt(const platform::IndexPath& indexPath) const
{
    if (_selectedSection == kFavoritesSection) {
        const auto favorites = FXPackManager::sharedInstance().favoriteTypes();
        return indexPath.row >= 0 && indexPath.row < static_cast<std::int64_t>(favorites.size()) ? favorites[indexPath.row] : std::string();
    }
    const auto packs = fxPacks();
    if (indexPath.section < 0 || indexPath.section >= static_cast<std::int64_t>(packs.size())) return {};
    const auto& types = packs[indexPath.section]->types();
    return indexPath.row >= 0 && indexPath.row < static_cast<std::int64_t>(types.size()) ? types[indexPath.row] : std::string();
}

platform::Ref<platform::TableViewCell> DJTEffectsPanelController::cellForRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath)
{
    auto cell = platform::dynamicRefCast<DJTEffectTableViewCell>(table.dequeueReusableCellWithIdentifier(kCellIdentifier));
    if (!cell) {
        cell = platform::make<DJTEffectTableViewCell>(kCellIdentifier);
        cell->setBackgroundColor(platform::Color::whiteColor());
        // Added when the cell is made and not when it is reused, because a reused cell still has
        // its target.
        cell->favouriteButton()->addTarget(*this, &DJTEffectsPanelController::a_favouriteFX, platform::ControlEvent::touchUpInside);
    }
    // From here on the name, checkmark, star and editing state are set whatever the cell showed
    // before; a value left out would remain from the row that used it last.
    const std::string type = typeAt(indexPath);
    static const FXNameTransformer names;
    cell->textLabel()->setText(names.transformedValue(platform::Value(type)).toString());
    cell->setAccessoryType(m_fx && type == m_fx->type() ? platform::CellAccessory::checkmark : platform::CellAccessory::none);
    const auto favorites = FXPackManager::sharedInstance().favoriteTypes();
    // A row in the favourites section is starred by definition; elsewhere the type is looked up
    // among the favourites.
    const bool starred = _selectedSection == kFavoritesSection || std::find(favorites.begin(), favorites.end(), type) != favorites.end();
    cell->favouriteButton()->setSelected(starred);
    cell->setEditing(m_editing);
    return cell;
}

void DJTEffectsPanelController::didSelectRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath)
{
    table.deselectRowAtIndexPath(indexPath, true);
    const std::string type = typeAt(indexPath);
    if (m_fx && !type.empty()) {
        // The source is set before the type, so an observer told about the new type already finds
        // the matching source.
        m_fx->setTypeSource(_selectedSection == kFavoritesSection ? FX::kTypeSourceFavorites : FX::kTypeSourcePack);
        m_fx->setType(type);
    }
    dismissAnimated();
}

void DJTEffectsPanelController::dismissAnimated()
{
    // Dismissing can release the last other reference to the panel, so this one keeps it alive
    // until the method returns.
    const platform::Ref<DJTEffectsPanelController> keep(this);
    const auto presenter = QBTPopoverPresenter::applicationPresenter().lock();
    if (presenter && presenter->currentPopoverController()) {
        presenter->dismissPopover(true);
        return;
    }
    // Without a current popover the panel may have been presented as a screen. What was presented
    // is then the navigation controller if there is one, so the dismissal goes through that
    // controller's presenter.
    const platform::Ref<platform::ViewController> shown = navigationController() ? platform::Ref<platform::ViewController>(navigationController()) : keep;
    if (const auto presenting = shown->presentingViewController()) presenting->dismissViewControllerAnimated(true);
}

void DJTEffectsPanelController::a_sectionDidChange(platform::Control& sender)
{
    // The cast is unchecked, so this action may be connected to a segmented control and nothing
    // else. The slider actions below rely on their sender in the same way.
    setSelectedSection(sectionForSegmentedControlIndex(static_cast<platform::SegmentedControl&>(sender).selectedSegmentIndex()));
}

void DJTEffectsPanelController::a_fxParameterValueChanged(platform::Control& sender)
{
    // The write comes back through m_parameterObservation, so the slider ends up showing the value
    // that the slot reports.
    if (m_fx) m_fx->setParameterValue(static_cast<platform::Slider&>(sender).value());
}

void DJTEffectsPanelController::a_fxWetDryValueChanged(platform::Control& sender)
{
    if (m_fx) m_fx->setWetDryValue(static_cast<platform::Slider&>(sender).value());
}

void DJTEffectsPanelController::a_toggleEditing(platform::Control&)
{
    setEditing(!m_editing, true);
}

// The button does not know its row, so the visible cells are searched for the one that owns it. In
// a pack section a press adds or removes the favourite; in the favourites section it removes the
// entry and the list gets shorter.
void DJTEffectsPanelController::a_favouriteFX(platform::Control& sender)
{
    std::optional<platform::IndexPath> row;
    for (const auto& visible : m_tableView->indexPathsForVisibleRows())
        if (const auto cell = platform::dynamicRefCast<DJTEffectTableViewCell>(m_tableView->cellForRowAtIndexPath(visible));
            cell && cell->favouriteButton().get() == &sender)
            row = visible;
    // No visible cell owns the button any more, for instance after a reload, so there is no type
    // to act on.
    if (!row) return;
    FXPackManager& manager = FXPackManager::sharedInstance();
    // Read before the favourites change, since afterwards the same row would stand for the next
    // entry.
    const std::string type = typeAt(*row);
    if (_selectedSection != kFavoritesSection) {
        const auto favorites = manager.favoriteTypes();
        const bool starred = std::find(favorites.begin(), favorites.end(), type) != favorites.end();
        if (starred) manager.removeFavoriteType(type);
        else manager.addFavoriteType(type);
        // The rows of a pack stay the same, so updating the pressed star is enough and the table
        // is not reloaded.
        sender.setSelected(!starred);
        return;
    }
    manager.removeFavoriteType(type);
    // Needed here because updatePlaceholderState returns before its own reload when the last
    // favourite has gone, and the table would keep the removed row.
    m_tableView->reloadData();
    updatePlaceholderState();
    // With no favourites left the edit button is disabled, so the user could not end editing by
    // hand.
    if (manager.favoriteTypes().empty()) setEditing(false, true);
}
