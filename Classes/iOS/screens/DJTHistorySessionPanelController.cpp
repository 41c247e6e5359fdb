/*
 * Shows one set's tracks under a header of rename, export and share buttons. At the root of its
 * navigation stack it lists them backwards and may add a second section leading to the other sets.
 * While on screen it observes the history's current set and its own set's tracks and name;
 * setSession moves those observations to a new set. Renaming runs in the header's field, or in an
 * alert whose callback then continues an export or a share. Answers to the rename alert and the
 * track alert arrive in one method, which tells them apart by identity.
 */
#include "Classes/iOS/screens/DJTHistorySessionPanelController.h"

#include "Classes/core/QBTAnalyticsController.h"
#include "Classes/core/QBTShareSheetFactory.h"
#include "Classes/decks/Turntable.h"
#include "Classes/decks/history/QBHistoryController.h"
#include "Classes/decks/history/QBHistoryCurrentSession.h"
#include "Classes/decks/history/QBHistorySavedSession.h"
#include "Classes/iOS/screens/DJTHistoryPanelController.h"
#include "Classes/iOS/screens/DJTHistoryTrackCell.h"
#include "Classes/iOS/screens/DJTPanelLook.h"
#include "Classes/iOS/screens/QBSongLoader.h"
#include "Classes/model/DJModel.h"

#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Services/ShareSheet.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/NavigationBarButton.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/NavigationItem.h"
#include "Platform/UI/TableRowAnimation.h"
#include "Platform/UI/TableView.h"
#include "Platform/UI/TextField.h"
#include "Platform/UI/TextInputAlertView.h"

#include <algorithm>

using platform::Ref;

namespace {

constexpr std::string_view kNewSessionAction = "a_newSession:";
constexpr double kSessionHeaderHeight = 60.0;

std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    // Text of nothing but blanks must leave here, since substr throws when its start is npos.
    // Otherwise "  Friday \n" has its first letter at 2 and its last at 7, so 7 - 2 + 1 = 6
    // characters are kept.
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

}  // namespace

const platform::ClassInfo& DJTHistorySessionPanelController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJTHistorySessionPanelController>(
        "DJTHistorySessionPanelController", platform::TableViewController::staticClassInfo());
    return info;
}

Ref<DJTHistorySessionPanelController> DJTHistorySessionPanelController::currentHistorySessionController()
{
    const Ref<QBHistoryController> history = QBHistoryController::sharedInstance();
    if (!history) return nullptr;
    // The current set is made first if there is none, so that the panel has a set to show.
    history->createCurrentSessionIfNeeded();
    return platform::make<DJTHistorySessionPanelController>(history->currentSession());
}

DJTHistorySessionPanelController::DJTHistorySessionPanelController(Ref<platform::Object> session) : _session(std::move(session)) {}

DJTHistorySessionPanelController::~DJTHistorySessionPanelController()
{
    // Both alerts name this panel as their delegate or may do so; cutting the link keeps an alert
    // still held elsewhere from reporting to a panel that is going.
    if (_alert) _alert->setDelegate({});
    if (_renameAlert) _renameAlert->setDelegate({});
}

QBHistorySession* DJTHistorySessionPanelController::historySession() const
{
    // Gives null both for no session and for an object of another type, so callers test the result
    // before use.
    return dynamic_cast<QBHistorySession*>(_session.get());
}

std::vector<Ref<QBTrack>> DJTHistorySessionPanelController::tracks() const
{
    QBHistorySession* session = historySession();
    return session ? session->sessionTracks() : std::vector<Ref<QBTrack>>{};
}

void DJTHistorySessionPanelController::setSession(Ref<platform::Object> session)
{
    if (session == _session) return;
    _session = std::move(session);
    // Only a panel on screen observes. One that is not picks up the new set's observations in
    // viewWillAppear.
    if (_observing) observeSession();
    showTitle();
    reloadTable();
    updateButtonEnabledStates();
}

bool DJTHistorySessionPanelController::isRootViewController() const
{
    const Ref<platform::NavigationController> navigation = navigationController();
    // A panel without a navigation controller, or with an empty stack, counts as the root. The
    // empty test must come before front(), which is undefined on an empty list.
    return !navigation || navigation->viewControllers().empty() || navigation->viewControllers().front().get() == this;
}

bool DJTHistorySessionPanelController::hasPreviousSessionsRow() const
{
    const Ref<QBHistoryController> history = QBHistoryController::sharedInstance();
    // One set in the history is taken to be the one shown here, so the row to the others needs at
    // least two.
    return isRootViewController() && history && history->countOfSessions() > 1;
}

Ref<QBTrack> DJTHistorySessionPanelController::trackForRow(std::int64_t row)
{
    const std::vector<Ref<QBTrack>> all = tracks();
    // The range is checked before the index is worked out, because the subtraction below is
    // unsigned and would wrap for a row past the end. With 4 tracks, row 0 is index 3 at the root
    // and index 0 in a pushed panel.
    if (row < 0 || static_cast<std::size_t>(row) >= all.size()) return nullptr;
    // The current set's panel shows the newest track first.
    const std::size_t index = isRootViewController() ? all.size() - 1 - static_cast<std::size_t>(row) : static_cast<std::size_t>(row);
    return all[index];
}

// Makes one header button that calls the given member function on this panel when tapped. The
// header must exist already, since the button is added to it here.
Ref<platform::Button> DJTHistorySessionPanelController::makeButton(std::string_view titleKey, std::int64_t tag,
                                                                   void (DJTHistorySessionPanelController::*action)())
{
    auto button = platform::make<platform::Button>();
    button->setTag(tag);
    button->setTitle(DJTPanelLook::localized(titleKey), platform::ControlState::normal);
    DJTPanelLook::styleMainButton(*button, DJTPanelLook::tintColor());
    button->addTarget(*this, [action](platform::Object& target, platform::Control&, platform::Event*) {
        (static_cast<DJTHistorySessionPanelController&>(target).*action)();
    }, platform::ControlEvent::touchUpInside);
    _header->addSubview(button);
    return button;
}

void DJTHistorySessionPanelController::viewDidLoad()
{
    const Ref<platform::TableView> table = tableView();
    table->setBackgroundColor(DJTPanelLook::backgroundColor());
    table->setRowHeight(DJTHistoryTrackCell::kRowHeight);
    _header = DJTPanelLook::viewWithLayout([this](const platform::Rect& box) {
        // Three buttons side by side; while renaming the name field takes their place.
        const double gap = 8.0, width = std::max(0.0, (box.width - 4 * gap) / 3.0);
        // In the 320 by 60 header the width is (320 - 32) / 3 = 96, which puts the buttons at x 8,
        // 112 and 216, and the row is 304 by 40 starting at y 10.
        const platform::Rect row{gap, gap + 2.0, box.width - 2 * gap, box.height - 2 * gap - 4.0};
        double x = gap;
        for (const Ref<platform::Button>& button : {_renameButton, _exportButton, _shareButton}) {
            button->setFrame({x, row.y, width, row.height});
            // Whether _nameField exists is the only record of renaming in place, so setting or
            // clearing it must be followed by setNeedsLayout to swap the buttons and the field.
            button->setHidden(_nameField != nullptr);
            x += width + gap;
        }
        if (_nameField) _nameField->setFrame(row);
    });
    _header->setFrame({0.0, 0.0, 320.0, kSessionHeaderHeight});
    _renameButton = makeButton("Rename", kRenameButtonTag, &DJTHistorySessionPanelController::a_rename);
    _exportButton = makeButton("Export", kExportButtonTag, &DJTHistorySessionPanelController::a_export);
    _shareButton = makeButton("Share", kShareButtonTag, &DJTHistorySessionPanelController::a_share);
    table->setTableHeaderView(_header);
    _placeholder = platform::make<platform::TableFooterLabel>(60.0);
    _placeholder->setTextColor(platform::Color::white(0.33));
    const Ref<QBHistoryController> history = QBHistoryController::sharedInstance();
    // Only the panel that shows the current set when it loads gets the button for a new one;
    // elsewhere _newSessionButton stays null.
    if (history && history->currentSession().get() == _session.get()) {
        // A button of its own, so that it can be dimmed while the set has no tracks.
        _newSessionButton = platform::make<platform::NavigationBarButton>(DJTPanelLook::localized("sessionNew"), platform::BarButtonItem::Style::plain);
        // Goes through performAction rather than straight to the history, so the button obeys the
        // same check for tracks as the named action.
        _newSessionButton->addTarget(*this, [](platform::Object& target, platform::Control&, platform::Event*) {
            static_cast<DJTHistorySessionPanelController&>(target).performAction(kNewSessionAction, nullptr);
        }, platform::ControlEvent::touchUpInside);
        navigationItem()->setRightBarButtonItem(platform::make<platform::BarButtonItem>(_newSessionButton));
    }
    updateButtonEnabledStates();
    showTitle();
    reloadTable();
    updatePopoverSize();
}

void DJTHistorySessionPanelController::viewWillAppear(bool /*animated*/)
{
    // The flag keeps a second appearance, with no disappearance between, from subscribing again.
    if (!_observing) {
        _observing = true;
        if (const Ref<QBHistoryController> history = QBHistoryController::sharedInstance())
            _currentSession = history->observe(QBHistoryController::kCurrentSession.name(), platform::Observe::oldValue | platform::Observe::newValue,
                                               [this](const platform::Change& change) {
                                                   // Only a panel that was showing the old current set
                                                   // moves on to the new one. A panel opened on an
                                                   // earlier set keeps it.
                                                   if (change.oldValue.asObject() != _session.get()) return;
                                                   setSession(platform::retained(change.newValue.asObject()));
                                               });
        observeSession();
    }
    // Track changes are not heard while the panel is away, so buttons, rows and size are brought
    // up to date on each appearance.
    updateButtonEnabledStates();
    reloadTable();
    updatePopoverSize();
}

void DJTHistorySessionPanelController::viewDidDisappear(bool /*animated*/)
{
    // Must be cleared together with the observations; left true, it would make the next
    // viewWillAppear skip subscribing.
    _observing = false;
    _currentSession.reset();
    _tracks.reset();
    _name.reset();
}

void DJTHistorySessionPanelController::observeSession()
{
    // The old set's observations end before the new ones start, and with no session none remain.
    _tracks.reset();
    _name.reset();
    if (!_session) return;
    _tracks = _session->observe("tracks", platform::Observe::none, [this](const platform::Change& change) { tracksDidChange(change); });
    // The initial option asks for a first call as well, so the title is right even if the name
    // changed while nobody listened.
    _name = _session->observe("name", platform::Observe::initial, [this](const platform::Change&) { showTitle(); });
}

void DJTHistorySessionPanelController::tracksDidChange(const platform::Change& change)
{
    if (!isViewLoaded()) return;
    const Ref<platform::TableView> table = tableView();
    // The table still has to report its rows from before the change here, as the removal
    // arithmetic below depends on that number.
    const std::int64_t rowsBefore = table->numberOfRowsInSection(0);
    const auto count = static_cast<std::int64_t>(tracks().size());
    // Going from or to an empty list also changes the placeholder, which only reloadTable does.
    if (rowsBefore == 0 || count == 0) {
        reloadTable();
    } else {
        // The root lists the newest first: a track's row counts from the end of the list as it
        // stood before a removal, and as it stands after anything else.
        const std::int64_t last = (change.kind == platform::ChangeKind::removal ? rowsBefore : count) - 1;
        std::vector<std::int64_t> rows;
        for (const std::size_t index : change.indexes)
            rows.push_back(isRootViewController() ? last - static_cast<std::int64_t>(index) : static_cast<std::int64_t>(index));
        // Counting from the end turns the order round: indexes 1 and 2 of 5 give rows 3 and 2.
        // Sorting hands the rows on in ascending order again.
        std::sort(rows.begin(), rows.end());
        platform::TableRowAnimation::applyChange(*table, 0, change.kind, rows);
    }
    updateButtonEnabledStates();
}

void DJTHistorySessionPanelController::showTitle()
{
    if (QBHistorySession* session = historySession()) setTitle(session->name());
}

void DJTHistorySessionPanelController::updateButtonEnabledStates()
{
    // setSession may call this before the view has loaded, when no buttons exist. The three header
    // buttons are made together, so testing one is enough.
    if (!_exportButton) return;
    const bool hasTracks = !tracks().empty();
    const bool canExport = QBHistoryController::canSaveSessionsAsSpotifyPlaylist() && hasTracks;
    _exportButton->setEnabled(canExport);
    _shareButton->setEnabled(canExport);
    if (_newSessionButton) _newSessionButton->setEnabled(hasTracks);
}

void DJTHistorySessionPanelController::reloadTable()
{
    if (!isViewLoaded()) return;
    tableView()->reloadData();
    // An empty list places the placeholder text and a list with tracks passes nullopt, so rows and
    // placeholder are always decided in the same step.
    _placeholder->place(*tableView(), tracks().empty() ? std::optional<std::string>(DJTPanelLook::localized("sessionEmptyPlaceholder"))
                                                       : std::nullopt);
}

void DJTHistorySessionPanelController::updatePopoverSize()
{
    if (!isViewLoaded()) return;
    // The height stays between 176 and 600 points: content of 100 gives 176, and content of 900
    // gives 600 and scrolls. The bottom inset counts as part of the content.
    DJTPanelLook::setPopoverContentSize(*this, {320.0, std::clamp(tableView()->contentHeight() + tableView()->contentInset().bottom, 176.0, 600.0)});
}

void DJTHistorySessionPanelController::a_rename()
{
    QBHistorySession* session = historySession();
    // A second tap while the field is open does nothing, so text being typed is not lost to a new
    // field.
    if (!session || _nameField) return;
    _nameField = platform::make<platform::TextField>();
    _nameField->setBackgroundColor(platform::Color::whiteColor());
    // The current set's given name is no name the user chose: the field starts empty.
    const std::string name = session->name();
    _nameField->setText(name == DJTPanelLook::localized("Current Session") ? std::string() : name);
    _nameField->setEditingDidEndHandler([this](platform::TextField&) {
        // Finishing removes and releases the field, which should not happen inside the field's own
        // handler, so it waits for the main queue. The weak reference covers a panel that has gone
        // by then.
        platform::DispatchQueue::main().async([weak = platform::Weak<DJTHistorySessionPanelController>(this)] {
            if (const auto panel = weak.lock()) panel->finishRenaming();
        });
    });
    _header->addSubview(_nameField);
    _header->setNeedsLayout();
    _nameField->becomeFirstResponder();
}

void DJTHistorySessionPanelController::finishRenaming()
{
    QBHistorySession* session = historySession();
    // The field may end editing more than once before the queued calls run; the later ones find no
    // field and stop here.
    if (!_nameField || !session) return;
    const std::string text = trimmed(_nameField->text());
    // Blank or unchanged text skips this block, so the field simply closes and the set keeps its
    // name.
    if (!text.empty() && text != session->name()) {
        if (!session->validateName(text)) {
            // The field stays open with the refused text and takes the focus back, so that the
            // user can correct it. This alert gets no delegate because its answer changes nothing.
            _alert = platform::make<platform::AlertView>(
                DJTPanelLook::localized("spotifySavePlaylist"),
                platform::format(DJTPanelLook::localized("spotifySavePlaylistAlreadyExistsMessage"), text), DJTPanelLook::localized("OK"),
                std::vector<std::string>{});
            _alert->show();
            _nameField->becomeFirstResponder();
            return;
        }
        session->setName(text);
    }
    _nameField->removeFromSuperview();
    _nameField = nullptr;
    _header->setNeedsLayout();
    showTitle();
}

void DJTHistorySessionPanelController::renameWithPrompt(const std::string& prompt, const std::string& message, RenameCallback callback)
{
    QBHistorySession* session = historySession();
    // Only one rename alert runs at a time. A request made meanwhile is dropped with its callback,
    // which leaves the first caller's callback in place.
    if (!session || _renameAlert) return;
    _renameCallback = std::move(callback);
    // The current set's given name is no name the user chose: the field starts empty.
    const std::string name = session->name();
    showRenameAlert(prompt, message, name == DJTPanelLook::localized("Current Session") ? std::string() : name);
}

void DJTHistorySessionPanelController::showRenameAlert(const std::string& title, const std::string& message, const std::string& text)
{
    _renameAlert = platform::make<platform::TextInputAlertView>(title, message, DJTPanelLook::localized("Cancel"),
                                                                std::vector<std::string>{DJTPanelLook::localized("OK")});
    _renameAlert->textField()->setText(text);
    // OK is available only while the text holds something besides blanks, the same test that
    // finishRenameAlert makes on the answer.
    _renameAlert->setFirstOtherButtonEnabledWhen(
        [](const platform::TextInputAlertView& alert) { return !trimmed(alert.textField()->text()).empty(); });
    _renameAlert->setDelegate(platform::WeakInterface<platform::AlertViewDelegate>(this));
    _renameAlert->show();
}

void DJTHistorySessionPanelController::finishRenameAlert(const std::string& typed)
{
    QBHistorySession* session = historySession();
    const std::string text = trimmed(typed);
    if (!session || text.empty()) return;
    // Keeping the present name needs no validation, so a set can be exported again under the name
    // it has. A refused name opens a new alert with that text filled in, and _renameCallback is
    // left as it is for the next answer.
    if (text != session->name() && !session->validateName(text)) {
        // The dialog comes back saying why, and still answers to the same caller.
        showRenameAlert(DJTPanelLook::localized("spotifySavePlaylist"),
                        platform::format(DJTPanelLook::localized("spotifySavePlaylistAlreadyExistsMessage"), text), text);
        return;
    }
    // The old name is copied before setName because the callback gets both, and the export
    // compares them.
    const std::string old = session->name();
    session->setName(text);
    const RenameCallback callback = std::move(_renameCallback);
    // A moved-from std::function is left in an unspecified state, so the member is emptied
    // explicitly. This comes before the call, so a callback that starts another rename can store
    // its own without having it wiped afterwards.
    _renameCallback = nullptr;
    if (callback) callback(old, text);
}

void DJTHistorySessionPanelController::a_export()
{
    // The same conditions as for the enabled button, apart from the tracks, are tested again when
    // the action runs.
    if (!historySession() || !QBHistoryController::canSaveSessionsAsSpotifyPlaylist()) return;
    const platform::Weak<DJTHistorySessionPanelController> weak(this);
    // Runs only after a name was accepted; cancelling drops it. The panel is held weakly and the
    // session looked up afresh, because either may have changed while the alert was open.
    renameWithPrompt(DJTPanelLook::localized("spotifySavePlaylist"), {}, [weak](const std::string& old, const std::string& name) {
        const auto panel = weak.lock();
        QBHistorySession* session = panel ? panel->historySession() : nullptr;
        if (!session) return;
        // A playlist of another name is another playlist.
        if (name != old) QBHistoryController::clearSavedSpotifyInfoForSession(*session);
        QBHistoryController::saveSessionAsSpotifyPlaylist(*session);
        if (name != old) QBTAnalyticsController::trackEventWithParameters("Export Playlist", {{"Name", platform::Value(name)}});
    });
}

void DJTHistorySessionPanelController::a_share()
{
    QBHistorySession* session = historySession();
    if (!session || !QBHistoryController::canSaveSessionsAsSpotifyPlaylist()) return;
    // A set that already has a playlist address is shared at once. Only one without it goes
    // through the naming step first.
    if (QBHistoryController::savedSpotifyPlaylistURLForSession(*session)) {
        QBHistoryController::shareSession(*session);
        return;
    }
    const platform::Weak<DJTHistorySessionPanelController> weak(this);
    renameWithPrompt(DJTPanelLook::localized("spotifySavePlaylist"), {}, [weak](const std::string&, const std::string&) {
        const auto panel = weak.lock();
        if (QBHistorySession* shared = panel ? panel->historySession() : nullptr) QBHistoryController::shareSession(*shared);
    });
}

std::int64_t DJTHistorySessionPanelController::numberOfSectionsInTableView(platform::TableView& /*table*/)
{
    // The second section exists only for the row to earlier sets, so section 1 never holds tracks
    // and its row count is fixed at 1.
    return hasPreviousSessionsRow() ? 2 : 1;
}

std::int64_t DJTHistorySessionPanelController::numberOfRowsInSection(platform::TableView& /*table*/, std::int64_t section)
{
    return section == 0 ? static_cast<std::int64_t>(tracks().size()) : 1;
}

Ref<platform::TableViewCell> DJTHistorySessionPanelController::cellForRowAtIndexPath(platform::TableView& table,
                                                                                     const platform::IndexPath& indexPath)
{
    if (indexPath.section == 1) {
        Ref<platform::TableViewCell> cell = table.dequeueReusableCellWithIdentifier(kPreviousSessionsCellIdentifier);
        if (!cell) {
            cell = platform::make<platform::TableViewCell>(kPreviousSessionsCellIdentifier);
            cell->setBackgroundColor(platform::Color::whiteColor());
            cell->setAccessoryType(platform::CellAccessory::disclosureIndicator);
        }
        cell->textLabel()->setText(DJTPanelLook::localized("Previous Sessions"));
        return cell;
    }
    // The cast gives null for no reusable cell and for one of another type; both lead to a new
    // track cell.
    Ref<DJTHistoryTrackCell> cell = platform::dynamicRefCast<DJTHistoryTrackCell>(table.dequeueReusableCellWithIdentifier(DJTHistoryTrackCell::kReuseIdentifier));
    if (!cell) cell = platform::make<DJTHistoryTrackCell>();
    // Set on each use, reused cells included, so that the cell refers to the table and panel it
    // now serves.
    cell->setTableView(&table, this);
    cell->setTrack(trackForRow(indexPath.row));
    return cell;
}

void DJTHistorySessionPanelController::accessoryButtonTappedForRowWithIndexPath(platform::TableView& table, const platform::IndexPath& indexPath)
{
    didSelectRowAtIndexPath(table, indexPath);
}

void DJTHistorySessionPanelController::didSelectRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath)
{
    table.deselectRowAtIndexPath(indexPath, true);
    if (indexPath.section == 1) {
        const Ref<platform::NavigationController> navigation = navigationController();
        if (!navigation) return;
        auto previous = platform::make<DJTHistoryPanelController>();
        previous->setHideCurrentSession(true);
        navigation->pushViewController(previous, true);
        return;
    }
    // The track itself is kept, not its row: at the root a newly played track shifts all rows
    // down, so the row could mean another track by the time the alert is answered.
    _alertTrack = trackForRow(indexPath.row);
    if (!_alertTrack) return;
    // The streaming service saves no track while it has no valid session, which this desktop
    // never has: its save and unsave rows stay off.
    std::vector<std::string> actions;
    if (_alertTrack->isSpotifyTrack()) actions.push_back(DJTPanelLook::localized("SpotifyShareAction"));
    actions.push_back(DJTPanelLook::localized("Load"));
    _alert = platform::make<platform::AlertView>(_alertTrack->name(), _alertTrack->artist(), DJTPanelLook::localized("Cancel"),
                                                 std::move(actions));
    // The track alert reports back to this panel, where it is recognised by being the one in
    // _alert.
    _alert->setDelegate(platform::WeakInterface<platform::AlertViewDelegate>(this));
    _alert->show();
}

void DJTHistorySessionPanelController::alertViewClickedButtonAtIndex(platform::AlertView& alert, std::int64_t index)
{
    if (&alert == _renameAlert.get()) {
        // The member gives up the alert before the answer is handled, since a refused name stores
        // a new alert there. The local reference keeps the answered one alive while its text is
        // read.
        const Ref<platform::TextInputAlertView> answered = std::move(_renameAlert);
        if (index == answered->firstOtherButtonIndex()) finishRenameAlert(answered->textField()->text());
        else _renameCallback = nullptr;
        return;
    }
    // An answer from an alert that has since been replaced in _alert is ignored.
    if (&alert != _alert.get()) return;
    const Ref<QBTrack> track = std::move(_alertTrack);
    // If the first other button is 1, as with Cancel at 0, then index 2 gives 2 - 1 = 1, the
    // second title. Cancel gives -1, which fails the range test and leaves the choice empty.
    const std::int64_t other = index - alert.firstOtherButtonIndex();
    const std::string chosen = alert.firstOtherButtonIndex() >= 0 && other >= 0 && other < static_cast<std::int64_t>(alert.otherButtonTitles().size())
                                   ? alert.otherButtonTitles()[static_cast<std::size_t>(other)]
                                   : std::string();
    // The title was copied above because this may release the last reference to the alert, after
    // which `alert` must not be used.
    _alert = nullptr;
    if (!track) return;
    // The choice is compared by title, not position, because "Load" is the second action for a
    // Spotify track but the first for others.
    if (chosen == DJTPanelLook::localized("SpotifyShareAction")) return shareTrack(*track);
    if (chosen != DJTPanelLook::localized("Load")) return;
    // The block holds the track itself but the panel only weakly, so loading goes on even if the
    // panel has closed. The panel is dismissed only after a successful load and stays open after a
    // failure.
    platform::DispatchQueue::main().async([weak = platform::Weak<DJTHistorySessionPanelController>(this), track] {
        const Ref<Turntable> deck = DJModel::sharedDJModel().inactiveTurntable();
        if (!deck || !QBSongLoader::loadMediaObjectOnTurntableShowingErrors(platform::Value(track.get()), *deck, true)) return;
        if (const auto panel = weak.lock()) DJTPanelLook::dismissAnimated(*panel);
    });
}

void DJTHistorySessionPanelController::shareTrack(const QBTrack& track)
{
    const std::optional<platform::URL> page = track.publicURL();
    // A track without a public page has nothing to link to, so no share sheet appears.
    if (!page) return;
    const std::string name = track.name(), artist = track.artist();
    // Name and artist together use the format, a name alone stands by itself, and a missing name
    // gives "Unknown" even when the artist is known.
    const std::string title = !name.empty() && !artist.empty() ? platform::format(DJTPanelLook::localized("spotifyShareTrackTitle"), name, artist)
                              : !name.empty()                  ? name
                                                               : DJTPanelLook::localized("Unknown");
    platform::ShareRequest request;
    request.subject = DJTPanelLook::localized("spotifyShareTrackSubject");
    request.link = *page;
    // The texts of the table are the formats; the names and the link are only ever arguments.
    const char* const device = QBHistoryController::kShareDevice;
    // The argument order belongs to the translated texts: these three take title and device, while
    // the mail text takes the link first.
    request.texts[platform::ShareChannel::twitter] = platform::format(DJTPanelLook::localized("spotifyShareTrackMsgTwitter"), title, device);
    request.texts[platform::ShareChannel::facebook] = platform::format(DJTPanelLook::localized("spotifyShareTrackMsgFacebook"), title, device);
    request.texts[platform::ShareChannel::message] = platform::format(DJTPanelLook::localized("spotifyShareTrackMsgMessage"), title, device);
    // Mail programs take the body as plain text, as the sets' shares give it.
    request.texts[platform::ShareChannel::mail] =
        platform::format(DJTPanelLook::localized("spotifyShareTrackMsgMail"), page->absoluteString(), title, device);
    request.analyticsParameters = {{"Kind", platform::Value("Track")}, {"Track Title", platform::Value(title)}};
    // After the answer to the row's actions has gone.
    platform::DispatchQueue::main().async(
        [request = QBTShareSheetFactory::sharingRequestWithItems(std::move(request))] { platform::ShareSheet::present(request); });
}

bool DJTHistorySessionPanelController::canPerformAction(std::string_view action, platform::Object* sender) const
{
    return action == kNewSessionAction || platform::TableViewController::canPerformAction(action, sender);
}

void DJTHistorySessionPanelController::performAction(std::string_view action, platform::Object* sender)
{
    if (action != kNewSessionAction) return platform::TableViewController::performAction(action, sender);
    // A new set starts only after the current one has tracks.
    const Ref<QBHistoryController> history = QBHistoryController::sharedInstance();
    // The tracks are checked here as well, for callers that use the action's name without the
    // dimmed button. When the history reports its new current set, the observer from
    // viewWillAppear switches this panel to it.
    if (history && !tracks().empty()) history->addSession();
}
