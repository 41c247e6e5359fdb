/*
 * Shows and changes the automix settings in a two-section table under a start/stop button. The
 * Match setting in the defaults decides which rows exist, and the row count, the cells and the
 * selection all derive from it, so a change of it must be followed by a table reload. While the
 * panel is on screen, observations of the model, the queue and the automix controller refresh the
 * button and the rows. A collection picker pushed from the source row reports back here, and its
 * choice is written to the automix controller.
 */
#include "Classes/iOS/screens/DJTAutomixPanelController.h"

#include "Classes/decks/automix/QBAutomixController.h"
#include "Classes/decks/queue/QBQueueController.h"
#include "Classes/iOS/screens/DJTAutomixQueueViewController.h"
#include "Classes/iOS/screens/DJTPanelDetailCell.h"
#include "Classes/iOS/screens/DJTPanelLook.h"
#include "Classes/iOS/screens/DJTPanelSwitch.h"
#include "Classes/iOS/screens/DJTSpotifyCollectionPickerController.h"
#include "Classes/iOS/screens/DJTiTunesCollectionPickerController.h"
#include "Classes/model/DJModel.h"

#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/Log.h"
#include "Platform/UI/ActivityIndicatorView.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/TableFooterLabel.h"
#include "Platform/UI/TableView.h"

#include <cstdio>

using platform::Ref;

namespace {

constexpr double kAutomixButtonAreaHeight = 64.0;
// The value of the current source setting for which the source row opens the streaming picker;
// other values open the iTunes one.
constexpr std::int64_t kStreamingSource = 2;

/// A number of seconds as the user's locale writes it: no decimals for whole seconds.
std::string secondsText(double seconds)
{
    // The cast drops the fraction, so a value equal to its cast is whole: 8.0 gives "8" and 7.5
    // gives "7.5". A value such as 7.96 is not whole and rounds to "8.0".
    char text[32];
    std::snprintf(text, sizeof text, seconds == static_cast<double>(static_cast<long long>(seconds)) ? "%.0f" : "%.1f", seconds);
    return text;
}

}  // namespace

const platform::ClassInfo& DJTAutomixPanelController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJTAutomixPanelController>(
        "DJTAutomixPanelController", platform::TableViewController::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(DJTAutomixPanelController);

DJTAutomixPanelController::~DJTAutomixPanelController() = default;

// The shared controller is fetched anew for each use and can be null, so callers check it.
Ref<QBAutomixController> DJTAutomixPanelController::automixController()
{
    return QBAutomixController::sharedInstance();
}

bool DJTAutomixPanelController::isMatchEnabled()
{
    return platform::Defaults::standard().boolForKey(kMatchSetting);
}

// Maps a position to its meaning and must agree with numberOfRowsInSection. In section 1, row 0 is
// the transition with Match on, but shuffle with Match off, where the transition moves to row 1.
DJTAutomixPanelController::Row DJTAutomixPanelController::rowKind(const platform::IndexPath& indexPath, bool matchEnabled)
{
    if (indexPath.section == 0) return indexPath.row == 0 ? Row::match : indexPath.row == 1 ? Row::queue : Row::source;
    return matchEnabled || indexPath.row == 1 ? Row::transition : Row::shuffle;
}

// Only a count of exactly 1 takes the singular, so an empty queue reads "0 Songs".
std::string DJTAutomixPanelController::songCountText(std::size_t count)
{
    return platform::format(DJTPanelLook::localized(count == 1 ? "%d Song" : "%d Songs"), static_cast<long long>(count));
}

std::string DJTAutomixPanelController::transitionDetailText()
{
    const platform::Defaults& defaults = platform::Defaults::standard();
    // The stored transition name serves as a localization key, so the setting does not depend on
    // the user's language.
    const std::string name = DJTPanelLook::localized(defaults.stringForKey(kTransitionNameSetting));
    const std::string time = platform::format(DJTPanelLook::localized("%@ sec"), secondsText(defaults.doubleForKey(kCrossfadeDurationSetting)));
    // With a transition named "Fade", 8 seconds and auto-sync on, the English text becomes "Fade •
    // 8 sec • Auto-Sync BPM".
    std::string detail = platform::format("%@ • %@", name, time);
    if (defaults.boolForKey(kAutoSyncSetting)) detail += platform::format(" • %@", DJTPanelLook::localized("Auto-Sync BPM"));
    return detail;
}

void DJTAutomixPanelController::viewDidLoad()
{
    setTitle(DJTPanelLook::localized("Automix"));
    const Ref<platform::TableView> table = tableView();
    table->setBackgroundColor(DJTPanelLook::backgroundColor());
    table->setSectionHeaderHeight(26.0);
    _startAutomixButton = platform::make<platform::Button>();
    _startAutomixButton->setTitle(DJTPanelLook::localized("Start Automix"), platform::ControlState::normal);
    _startAutomixButton->setTitle(DJTPanelLook::localized("Stop Automix"), platform::ControlState::selected);
    _startAutomixButton->setTitle(DJTPanelLook::localized("Stop Automix"), platform::ControlState::selected | platform::ControlState::highlighted);
    DJTPanelLook::styleMainButton(*_startAutomixButton, DJTPanelLook::tintColor());
    _startAutomixButton->addTarget(*this, [](platform::Object& target, platform::Control&, platform::Event*) {
        static_cast<DJTAutomixPanelController&>(target).a_toggleAutomix();
    }, platform::ControlEvent::touchUpInside);
    table->setTableHeaderView(DJTPanelLook::buttonArea(_startAutomixButton, kAutomixButtonAreaHeight));
    // Must exist before the reloadTable call below, which places it without a null check.
    _matchFooter = platform::make<platform::TableFooterLabel>(56.0);
    reloadTable();
    updatePopoverSize();
}

// Starts the observations that viewDidDisappear ends. Those callbacks capture the panel as a plain
// pointer, so their tokens are members and must not outlive it; the notification block uses a weak
// reference instead.
void DJTAutomixPanelController::viewWillAppear(bool /*animated*/)
{
    using platform::Observe;
    const platform::Weak<DJTAutomixPanelController> weak(this);
    // The initial option runs the callback at once, which sets the button without a separate call.
    _automix = DJModel::sharedDJModel().observe(DJModel::kAutomix.name(), Observe::initial | Observe::newValue,
                                                [this](const platform::Change&) { updateStartAutomixButton(); });
    if (const Ref<QBQueueController> queue = QBQueueController::sharedInstance())
        _queueTracks = queue->observe(QBQueueController::kTracks.name(), Observe::none, [this](const platform::Change&) { reloadTable(); });
    if (const Ref<QBAutomixController> automix = automixController()) {
        // Both values affect the Match row's accessory, and loading also counts as running for the
        // button, so each change refreshes the two together.
        const auto matchChanged = [this](const platform::Change&) {
            reloadTable();
            updateStartAutomixButton();
        };
        _matchIsLoading = automix->observe(QBAutomixController::kMatchIsLoading.name(), Observe::none, matchChanged);
        _matchEnabled = automix->observe("matchEnabled", Observe::none, matchChanged);
    }
    // A null sender accepts the notification from any object. Once the match has loaded, the panel
    // closes itself.
    _matchDidFinishLoading = platform::NotificationCenter::defaultCenter().addObserver(
        QBAutomixController::kMatchDidFinishLoadingNotification, nullptr, [weak](const platform::Notification&) {
            if (const auto panel = weak.lock()) DJTPanelLook::dismissAnimated(*panel);
        });
    // Catches up with changes made while the observations were off, for example a queue edited on
    // a pushed page.
    reloadTable();
    updatePopoverSize();
}

void DJTAutomixPanelController::viewDidDisappear(bool /*animated*/)
{
    _automix.reset();
    _queueTracks.reset();
    _matchIsLoading.reset();
    _matchEnabled.reset();
    _matchDidFinishLoading = {};
}

// A match that is still loading counts as running, so the button already offers to stop before the
// first song plays.
void DJTAutomixPanelController::updateStartAutomixButton()
{
    if (!_startAutomixButton) return;
    const Ref<QBAutomixController> automix = automixController();
    _startAutomixButton->setSelected(DJModel::sharedDJModel().automix() || (automix && automix->matchIsLoading()));
}

void DJTAutomixPanelController::a_toggleAutomix()
{
    DJModel& model = DJModel::sharedDJModel();
    const Ref<QBAutomixController> automix = automixController();
    if (!automix) return;
    // Both states are taken before the toggle, because the success haptic depends on a difference.
    // If automix could not start and no match began to load, both are unchanged and the user feels
    // the error haptic.
    const bool wasRunning = model.automix();
    const bool wasMatching = automix->matchIsLoading();
    const bool running = automix->toggleAutomix();
    const bool changed = model.automix() != wasRunning || automix->matchIsLoading() != wasMatching;
    DJTPanelLook::notificationHaptic(changed ? DJTPanelLook::kHapticSuccess : DJTPanelLook::kHapticError);
    updateStartAutomixButton();
    // The panel closes only when the toggle reports that automix runs; after a stop or a failed
    // start it stays open.
    if (running) DJTPanelLook::dismissAnimated(*this);
}

// The setting is stored first because the reload reads it back to decide the rows. A running
// automix is stopped before the reload and toggled again at the end, so that it restarts under the
// new mode; that last call also gives the haptic and may close the panel.
void DJTAutomixPanelController::a_toggleMatch(bool on)
{
    platform::Defaults::standard().setBoolForKey(on, kMatchSetting);
    DJModel& model = DJModel::sharedDJModel();
    const bool wasRunning = model.automix();
    if (wasRunning) model.setAutomix(false);
    reloadTable();
    updatePopoverSize();
    if (wasRunning) a_toggleAutomix();
}

void DJTAutomixPanelController::a_toggleShuffle(bool on)
{
    // No reload is needed: the switch already shows the new value, and the setting does not change
    // the rows.
    platform::Defaults::standard().setBoolForKey(on, kShuffleSetting);
}

void DJTAutomixPanelController::mediaCollectionPickerDidPickMediaObjects(DJTMediaCollectionPickerController& /*picker*/,
                                                                         const std::optional<platform::ValueArray>& mediaObjects,
                                                                         const platform::Value& persistentID,
                                                                         const std::string& name, std::int32_t groupingType)
{
    const Ref<QBAutomixController> automix = automixController();
    if (!automix) return;
    // The same collection picked again changes nothing. The grouping type is compared as well as
    // the id, so an equal id under another grouping counts as a new choice.
    if (groupingType == automix->playlistGroupingType() && persistentID == automix->playlistID()) return;
    const bool none = persistentID.toInt64() == kNoneCollectionID;
    // An empty collection is refused with the delegate's alert, and the earlier playlist stays in
    // place with the picker still open. The "none" choice is the exception, since it is meant to
    // have no songs.
    if ((!mediaObjects || mediaObjects->empty()) && !none) {
        if (const auto delegate = automix->delegate().lock()) delegate->automixHasNoTracks();
        return;
    }
    // For "none" the objects may be absent altogether; an empty list then clears the tracks.
    automix->setTracks(mediaObjects.value_or(platform::ValueArray{}));
    automix->setPlaylistID(persistentID);
    automix->setPlaylistName(name);
    automix->setPlaylistGroupingType(groupingType);
    if (const Ref<platform::NavigationController> navigation = navigationController()) navigation->popToRootViewController(true);
    reloadTable();
}

// With Match on each section has one row; with Match off there are three and two. The counts must
// change together with rowKind.
std::int64_t DJTAutomixPanelController::numberOfRowsInSection(platform::TableView& /*table*/, std::int64_t section)
{
    const bool match = isMatchEnabled();
    if (section == 0) return match ? 1 : 3;
    return match ? 1 : 2;
}

std::optional<std::string> DJTAutomixPanelController::titleForHeaderInSection(platform::TableView& /*table*/, std::int64_t section)
{
    if (section == 0) return DJTPanelLook::localized("Music Source");
    return std::nullopt;
}

Ref<platform::TableViewCell> DJTAutomixPanelController::cellForRowAtIndexPath(platform::TableView& table,
                                                                              const platform::IndexPath& indexPath)
{
    Ref<DJTPanelDetailCell> cell = platform::dynamicRefCast<DJTPanelDetailCell>(table.dequeueReusableCellWithIdentifier(kCellIdentifier));
    if (!cell) {
        cell = platform::make<DJTPanelDetailCell>(kCellIdentifier);
        cell->setBackgroundColor(platform::Color::whiteColor());
    }
    // Called on new and recycled cells alike, so that both start from the same state before the
    // row is filled in.
    cell->prepareForReuse();
    const bool match = isMatchEnabled();
    const Ref<QBAutomixController> automix = automixController();
    const auto disclosure = [&] {
        cell->setAccessoryType(platform::CellAccessory::disclosureIndicator);
        cell->setSelectable(true);
    };
    // Rows cannot be selected unless they call disclosure, which turns selection back on together
    // with the arrow.
    cell->setSelectable(false);
    switch (rowKind(indexPath, match)) {
    case Row::match: {
        cell->textLabel()->setText(DJTPanelLook::localized("AutomixMatchTitle"));
        cell->imageView()->setImage(platform::Image::named("icon-automix-match"));
        // The accessory has three forms: a label while a match plays, a spinner while one loads,
        // and otherwise the switch. The running case is tested first, so it wins if a match is
        // also loading.
        if (match && DJModel::sharedDJModel().automix()) {
            auto active = platform::make<platform::Label>();
            active->setText(DJTPanelLook::localized("Active"));
            active->setTextColor(platform::Color::white(0.5));
            active->setFont(platform::Font::systemFont(17.0));
            // The label is measured within 200 by 44 and takes only the width of its text, so it
            // fits the localized word.
            active->setFrame({0, 0, active->sizeThatFits({200, 44}).width, 22});
            cell->setAccessoryView(active);
        } else if (automix && automix->matchIsLoading()) {
            auto spinner = platform::make<platform::ActivityIndicatorView>();
            spinner->setFrame({0, 0, 20, 20});
            spinner->setColor(platform::Color::white(0.5));
            spinner->startAnimating();
            cell->setAccessoryView(spinner);
        } else {
            auto toggle = platform::make<DJTPanelSwitch>();
            toggle->setOn(match);
            toggle->addTarget(*this, [](platform::Object& target, platform::Control& sender, platform::Event*) {
                // The handler receives the switch as sender and reads its new state, so the row
                // needs no reference to the control.
                static_cast<DJTAutomixPanelController&>(target).a_toggleMatch(static_cast<DJTPanelSwitch&>(sender).isOn());
            }, platform::ControlEvent::valueChanged);
            cell->setAccessoryView(toggle);
        }
        break;
    }
    case Row::queue: {
        const Ref<QBQueueController> queue = QBQueueController::sharedInstance();
        cell->textLabel()->setText(DJTPanelLook::localized("Automix Queue"));
        cell->imageView()->setImage(platform::Image::named("icon-popover-queue"));
        // Without a queue controller the row shows a count of 0.
        cell->detailTextLabel()->setText(songCountText(queue ? queue->countOfTracks() : 0));
        disclosure();
        break;
    }
    case Row::source:
        cell->textLabel()->setText(DJTPanelLook::localized("Source"));
        cell->imageView()->setImage(platform::Image::named("icon-popover-playlist"));
        cell->detailTextLabel()->setText(automix ? automix->playlistName() : std::string());
        disclosure();
        break;
    case Row::shuffle: {
        cell->textLabel()->setText(DJTPanelLook::localized("Shuffle"));
        cell->imageView()->setImage(platform::Image::named("icon-popover-shuffle.png"));
        auto toggle = platform::make<DJTPanelSwitch>();
        toggle->setOn(platform::Defaults::standard().boolForKey(kShuffleSetting));
        toggle->addTarget(*this, [](platform::Object& target, platform::Control& sender, platform::Event*) {
            static_cast<DJTAutomixPanelController&>(target).a_toggleShuffle(static_cast<DJTPanelSwitch&>(sender).isOn());
        }, platform::ControlEvent::valueChanged);
        cell->setAccessoryView(toggle);
        break;
    }
    case Row::transition:
        cell->textLabel()->setText(DJTPanelLook::localized("Transition"));
        cell->imageView()->setImage(platform::Image::named("icon-popover-transition.png"));
        cell->detailTextLabel()->setText(transitionDetailText());
        disclosure();
        break;
    }
    return cell;
}

void DJTAutomixPanelController::didSelectRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath)
{
    // The highlight is removed before anything else, so it also fades when no page can be pushed.
    table.deselectRowAtIndexPath(indexPath, true);
    const Ref<platform::NavigationController> navigation = navigationController();
    if (!navigation) return;
    const Ref<QBAutomixController> automix = automixController();
    switch (rowKind(indexPath, isMatchEnabled())) {
    case Row::queue: navigation->pushViewController(platform::make<DJTAutomixQueueViewController>(), true); break;
    case Row::source: {
        if (!automix) return;
        const auto grouping = static_cast<std::int32_t>(automix->playlistGroupingType());
        Ref<platform::ViewController> picker;
        // Either picker gets this panel as its delegate, along with the current id and grouping.
        // The choice comes back through mediaCollectionPickerDidPickMediaObjects.
        if (platform::Defaults::standard().integerForKey(kCurrentSourceSetting) == kStreamingSource)
            picker = platform::make<DJTSpotifyCollectionPickerController>(this, automix->playlistID(), grouping);
        else picker = platform::make<DJTiTunesCollectionPickerController>(this, automix->playlistID(), grouping);
        navigation->pushViewController(picker, true);
        break;
    }
    default: break;   // the transition page comes with the settings screens
    }
}

void DJTAutomixPanelController::reloadTable()
{
    // Returns before touching the table or the footer when the view has not loaded, since both are
    // set up with it.
    if (!isViewLoaded()) return;
    tableView()->reloadData();
    // The Match explanation stands under the rows.
    _matchFooter->place(*tableView(), isMatchEnabled() ? std::optional<std::string>(DJTPanelLook::localized("AutomixMatchFooter")) : std::nullopt);
}

// The height comes from the table's content, so this must run after reloadTable; called earlier it
// would measure the old rows. Switching Match on, for example, reduces five rows to two. The width
// stays at 320.
void DJTAutomixPanelController::updatePopoverSize()
{
    if (!isViewLoaded()) return;
    const Ref<platform::TableView> table = tableView();
    DJTPanelLook::setPopoverContentSize(*this, {320.0, table->contentHeight() + table->contentInset().bottom});
}
