/*
 * Shows the automix queue as an editable table above a toolbar, and turns taps, deletes, drags and
 * picked songs into calls on the shared QBQueueController. The screen keeps no copy of the tracks:
 * row counts and cells are read from the queue each time. Edits such as a delete or an added song
 * go to the queue first, and its change notice comes back through tracksDidChange, which animates
 * the rows and refreshes the toolbar. A dragged row is the exception, because the table has
 * already moved it. The notice is observed from viewWillAppear until viewDidDisappear, so queue
 * edits made in between rely on it to reach the table.
 */
#include "Classes/iOS/screens/DJTAutomixQueueViewController.h"

#include "Classes/core/QBTrack.h"
#include "Classes/decks/automix/QBAutomixController.h"
#include "Classes/decks/queue/QBQueueController.h"
#include "Classes/iOS/screens/DJTAutomixPanelController.h"
#include "Classes/iOS/screens/DJTPanelLook.h"
#include "Classes/iOS/screens/QBSongLoader.h"
#include "Classes/model/DJModel.h"
#include "Classes/tracks/DJTMediaItemTrack.h"

#include "Platform/UI/ApplicationNotifications.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/Responder.h"
#include "Platform/UI/Window.h"

#include "Platform/UI/AutoresizingMask.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/TableRowAnimation.h"
#include "Platform/UI/TableViewCell.h"

using platform::Ref;

namespace {

Ref<platform::Color> toolbarTint() { return platform::Color::rgb(0.0, 0.48, 1.0); }

Ref<platform::Button> toolbarButton(const std::string& title)
{
    auto button = platform::make<platform::Button>();
    button->setTitle(title, platform::ControlState::normal);
    button->setTitleColor(toolbarTint(), platform::ControlState::normal);
    button->setTitleColor(toolbarTint()->withAlpha(0.3), platform::ControlState::highlighted);
    return button;
}

}  // namespace

const platform::ClassInfo& DJTAutomixQueueViewController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJTAutomixQueueViewController>(
        "DJTAutomixQueueViewController", platform::ViewController::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(DJTAutomixQueueViewController);

DJTAutomixQueueViewController::DJTAutomixQueueViewController()
{
    // The observer holds the screen weakly and locks it for each notice, so a notice that comes
    // after the screen is gone does nothing and the registration does not keep the screen alive.
    const platform::Weak<DJTAutomixQueueViewController> weak(this);
    _resignToken = platform::NotificationCenter::defaultCenter().addObserver(
        platform::kApplicationWillResignActiveNotification, nullptr, [weak](const platform::Notification&) {
            if (const Ref<DJTAutomixQueueViewController> screen = weak.lock()) screen->applicationWillResignActive();
        });
}

// tableView() hands out a counted reference, so the table can outlive this screen; its three links
// back are cut here to keep it from calling a destroyed object. _table is null if loadView never
// ran.
DJTAutomixQueueViewController::~DJTAutomixQueueViewController()
{
    if (_table) {
        _table->setDataSource(nullptr);
        _table->setDelegate(nullptr);
        _table->setEditingDataSource(nullptr);
    }
}

std::string DJTAutomixQueueViewController::itemCountText() const
{
    // A missing queue counts as zero tracks, which gives the plural text.
    const Ref<QBQueueController> queue = QBQueueController::sharedInstance();
    return DJTAutomixPanelController::songCountText(queue ? queue->countOfTracks() : 0);
}

void DJTAutomixQueueViewController::loadView()
{
    auto root = platform::make<platform::View>(platform::Rect{0, 0, 320, 400});
    // The sizes here are provisional: of 400 points the table takes 356 and the toolbar the last
    // 44. The masks then let the table grow both ways while the toolbar keeps its height and stays
    // at the bottom edge.
    _table = platform::make<platform::EditableTableView>(platform::Rect{0, 0, 320, 400 - kToolbarHeight});
    _table->setAutoresizingMask(platform::AutoresizingMask::flexibleWidth | platform::AutoresizingMask::flexibleHeight);
    _table->setDelegate(this);
    _table->setEditingDataSource(this);
    _table->setDataSource(this);
    root->addSubview(_table);
    _toolbar = platform::make<platform::View>(platform::Rect{0, 400 - kToolbarHeight, 320, kToolbarHeight});
    _toolbar->setAutoresizingMask(platform::AutoresizingMask::flexibleWidth | platform::AutoresizingMask::flexibleTopMargin);
    _toolbar->setBackgroundColor(platform::Color::white(0.97));
    auto line = platform::make<platform::View>(platform::Rect{0, 0, 320, 0.5});
    line->setBackgroundColor(platform::Color::white(0.7));
    line->setAutoresizingMask(platform::AutoresizingMask::flexibleWidth);
    _toolbar->addSubview(line);
    _editButton = toolbarButton(DJTPanelLook::localized("Edit"));
    _editButton->addTarget(*this, &DJTAutomixQueueViewController::a_toggleEditing, platform::ControlEvent::touchUpInside);
    _clearButton = toolbarButton(DJTPanelLook::localized("Clear"));
    _clearButton->addTarget(*this, &DJTAutomixQueueViewController::a_removeAll, platform::ControlEvent::touchUpInside);
    _addButton = toolbarButton(DJTPanelLook::localized("Add"));
    _addButton->setAccessibilityLabel(DJTPanelLook::localized("Add Songs"));
    _addButton->addTarget(*this, &DJTAutomixQueueViewController::a_add, platform::ControlEvent::touchUpInside);
    _itemCount = platform::make<platform::Label>();
    _itemCount->setFont(platform::Font::systemFont(17.0));
    _itemCount->setTextColor(platform::Color::blackColor());
    _itemCount->setTextAlignment(platform::TextAlignment::center);
    for (const Ref<platform::View>& item : {platform::Ref<platform::View>(_editButton), platform::Ref<platform::View>(_clearButton),
                                            platform::Ref<platform::View>(_itemCount), platform::Ref<platform::View>(_addButton)})
        _toolbar->addSubview(item);
    root->addSubview(_toolbar);
    // The view is set last, when the table and all toolbar items exist. Methods that test
    // isViewLoaded() depend on this, since they then use those members without a null check.
    setView(root);
}

void DJTAutomixQueueViewController::viewDidLoad()
{
    setTitle(DJTPanelLook::localized("Automix Queue"));
    _table->setBackgroundColor(platform::Color::whiteColor());
    view()->setBackgroundColor(platform::Color::whiteColor());
    updateToolbar();
}

void DJTAutomixQueueViewController::viewWillAppear(bool /*animated*/)
{
    if (const Ref<QBQueueController> queue = QBQueueController::sharedInstance())
        _tracks = queue->observe(QBQueueController::kTracks.name(), platform::Observe::initial,
                                 [this](const platform::Change& change) { tracksDidChange(change); });
    // Queue changes made while the screen was away were not observed, so the rows are read afresh.
    _table->reloadData();
    updateToolbar();
}

void DJTAutomixQueueViewController::viewDidDisappear(bool /*animated*/)
{
    _tracks.reset();
    setEditing(false, false);
}

void DJTAutomixQueueViewController::tracksDidChange(const platform::Change& change)
{
    // During moveRowAtIndexPath the table already shows the new order, and applying the change
    // again would move the row twice.
    if (!isViewLoaded() || _ignoreQueueChanges) return;
    platform::TableRowAnimation::applyChange(*_table, 0, change);
    // An emptied queue ends editing, so the toolbar goes back to the count and Add. setEditing
    // refreshes the toolbar only when the mode really changes, hence the separate call below.
    if (numberOfRowsInSection(*_table, 0) == 0) setEditing(false, true);
    updateToolbar();
}

void DJTAutomixQueueViewController::setEditing(bool editing, bool animated)
{
    // The early return lets callers end editing without checking the mode first, as a_removeAll
    // and tracksDidChange do.
    if (_editing == editing) return;
    _editing = editing;
    if (_table) _table->setEditing(editing, animated);
    updateToolbar();
}

void DJTAutomixQueueViewController::a_toggleEditing(platform::Control& /*sender*/) { setEditing(!_editing, true); }

void DJTAutomixQueueViewController::a_removeAll(platform::Control& /*sender*/)
{
    if (const Ref<QBQueueController> queue = QBQueueController::sharedInstance()) queue->clear();
    // If the queue's notice has already ended editing through tracksDidChange, this call returns
    // at once.
    setEditing(false, true);
}

void DJTAutomixQueueViewController::updateToolbar()
{
    if (!isViewLoaded()) return;
    const Ref<QBQueueController> queue = QBQueueController::sharedInstance();
    const bool empty = !queue || queue->countOfTracks() == 0;
    _editButton->setTitle(DJTPanelLook::localized(_editing ? "Done" : "Edit"), platform::ControlState::normal);
    // While editing, the button stays visible as Done even over an empty queue, so there is still
    // a way out of the mode.
    _editButton->setHidden(!_editing && empty);
    _clearButton->setHidden(!_editing);
    _itemCount->setHidden(_editing);
    _itemCount->setText(itemCountText());
    // Add and Clear share one frame, so their hidden states must stay opposite.
    _addButton->setHidden(_editing);
    layoutToolbar();
}

// Edit sits on the left, Clear or Add on the right, and the count between them with 80 points kept
// free on each side, which centres it in the bar. At width 320, Edit spans 8 to 72, the count 80
// to 240, and Clear or Add 248 to 312. Below a width of 160 the count's width is held at zero
// instead of going negative.
void DJTAutomixQueueViewController::layoutToolbar()
{
    const platform::Rect bar = _toolbar->bounds();
    _editButton->setFrame({8.0, 0.0, 64.0, bar.height});
    _clearButton->setFrame({bar.width - 72.0, 0.0, 64.0, bar.height});
    _addButton->setFrame({bar.width - 72.0, 0.0, 64.0, bar.height});
    _itemCount->setFrame({80.0, 0.0, std::max(0.0, bar.width - 160.0), bar.height});
}

std::int64_t DJTAutomixQueueViewController::numberOfRowsInSection(platform::TableView& /*table*/, std::int64_t /*section*/)
{
    const Ref<QBQueueController> queue = QBQueueController::sharedInstance();
    return queue ? static_cast<std::int64_t>(queue->countOfTracks()) : 0;
}

Ref<platform::TableViewCell> DJTAutomixQueueViewController::cellForRowAtIndexPath(platform::TableView& table,
                                                                                  const platform::IndexPath& indexPath)
{
    Ref<platform::TableViewCell> cell = table.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell) {
        cell = platform::make<platform::TableViewCell>(platform::CellStyle::subtitle, kCellIdentifier);
        cell->setBackgroundColor(platform::Color::whiteColor());
        cell->detailTextLabel()->setTextColor(platform::Color::hsb(0.6111111111111112, 0.1, 0.5));
    }
    const Ref<QBQueueController> queue = QBQueueController::sharedInstance();
    const auto& tracks = queue->trackObjects();
    // A row beyond the queue gets the cell without new content. The cast turns a negative row into
    // a huge number, so this one test catches both ends.
    if (static_cast<std::size_t>(indexPath.row) >= tracks.size()) return cell;
    const Ref<QBTrack>& track = tracks[static_cast<std::size_t>(indexPath.row)];
    cell->textLabel()->setText(track->name());
    cell->detailTextLabel()->setText(track->artist());
    Ref<platform::Image> artwork = track->artworkImageWithSize({kArtworkSize, kArtworkSize});
    if (!artwork) artwork = DJTPanelLook::defaultArtwork();
    // Track artwork and the default image alike are brought to the 44 point size, and an image
    // that already has it is used as it is.
    if (artwork && (artwork->size().width != kArtworkSize || artwork->size().height != kArtworkSize))
        artwork = artwork->scaledToFit({kArtworkSize, kArtworkSize});
    cell->imageView()->setImage(artwork);
    return cell;
}

void DJTAutomixQueueViewController::didSelectRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath)
{
    table.deselectRowAtIndexPath(indexPath, true);
    const Ref<QBQueueController> queue = QBQueueController::sharedInstance();
    const Ref<Turntable> deck = DJModel::sharedDJModel().inactiveTurntable();
    if (!queue || !deck || static_cast<std::size_t>(indexPath.row) >= queue->countOfTracks()) return;
    // Takes its own reference, so the track stays alive through loading whatever happens to the
    // queue's list.
    const Ref<QBTrack> track = queue->trackObjects()[static_cast<std::size_t>(indexPath.row)];
    // When loading fails, the panel stays open and both the queue position and automix's source
    // keep their values.
    if (!QBSongLoader::loadMediaObjectOnTurntableShowingErrors(platform::Value(track.get()), *deck, true)) return;
    DJTPanelLook::dismissAnimated(*this);
    // Automix goes on after the chosen track: choosing row 3 sets index 4. For the last of five
    // tracks the index is 5, equal to the count and so one past the end.
    queue->setNextTrackIndex(static_cast<std::uint64_t>(indexPath.row + 1));
    if (const Ref<QBAutomixController> automix = QBAutomixController::sharedInstance()) automix->setLoadingSource(kQueueLoadingSource);
}

void DJTAutomixQueueViewController::commitDeleteForRowAtIndexPath(platform::TableView& /*table*/, const platform::IndexPath& indexPath)
{
    const Ref<QBQueueController> queue = QBQueueController::sharedInstance();
    // Only the queue is changed here; the table row goes when the queue's notice reaches
    // tracksDidChange.
    if (queue && indexPath.row >= 0 && static_cast<std::size_t>(indexPath.row) < queue->countOfTracks())
        queue->removeObjectFromTracksAtIndex(static_cast<std::size_t>(indexPath.row));
}

void DJTAutomixQueueViewController::moveRowAtIndexPath(platform::TableView& /*table*/, const platform::IndexPath& from, const platform::IndexPath& to)
{
    const Ref<QBQueueController> queue = QBQueueController::sharedInstance();
    if (!queue || from.row < 0 || to.row < 0) return;
    // The flag covers only notices delivered during the move call itself. As tracksDidChange then
    // returns early, the toolbar is refreshed by hand below.
    _ignoreQueueChanges = true;
    queue->moveTrackAtIndexToIndex(static_cast<std::size_t>(from.row), static_cast<std::size_t>(to.row));
    _ignoreQueueChanges = false;
    updateToolbar();
}

void DJTAutomixQueueViewController::a_add(platform::Control& /*sender*/)
{
    // A picker that is already showing blocks a second one.
    if (_picker || !isViewLoaded()) return;
    // Whatever edits a text now gives the keyboard up first.
    if (const Ref<platform::Window> window = view()->window())
        if (const Ref<platform::Responder> first = window->firstResponder()) first->resignFirstResponder();
    auto picker = platform::make<platform::MediaPickerController>(platform::MediaItem::kMediaTypeAnyAudio);
    picker->setAllowsPickingMultipleItems(true);
    picker->setDelegate(platform::WeakInterface<platform::MediaPickerControllerDelegate>(this));
    // Over this screen at its size, with Cancel and Done in its own bar.
    auto sheet = platform::make<platform::NavigationController>(picker);
    sheet->setModalPresentationStyle(platform::ModalPresentationStyle::formSheet);
    // Uses the preferred size if this screen has one, else its current bounds.
    sheet->setPreferredContentSize(preferredContentSize().width > 0.0 ? preferredContentSize() : view()->bounds().size());
    // _picker is set only if the sheet was really presented; otherwise a failed attempt would
    // block Add from then on.
    if (presentViewController(sheet, true)) _picker = picker;
}

void DJTAutomixQueueViewController::dismissMediaPicker(bool animated)
{
    if (!_picker) return;
    // Cleared before the dismissal, so a further call, such as the app resigning active just after
    // Done, returns at the first test.
    _picker = nullptr;
    if (presentedViewController()) dismissViewControllerAnimated(animated);
}

void DJTAutomixQueueViewController::mediaPickerDidPickMediaItems(platform::MediaPickerController& /*picker*/, const platform::MediaItemArray& items)
{
    // The picker closes first, so it goes away even when there is no queue or no picked song
    // yields a track.
    dismissMediaPicker(true);
    const Ref<QBQueueController> queue = QBQueueController::sharedInstance();
    if (!queue) return;
    std::vector<Ref<QBTrack>> tracks;
    for (const Ref<platform::MediaItem>& item : items)
        if (Ref<DJTMediaItemTrack> track = DJTMediaItemTrack::trackWithMediaItem(item)) tracks.push_back(std::move(track));
    if (tracks.empty()) return;
    std::vector<std::size_t> indexes;
    // Nothing is inserted until the loop ends, so the count stays fixed and the indexes run on
    // from the end: with 5 tracks queued and 3 picked they are 5, 6 and 7, in picking order.
    for (std::size_t index = 0; index < tracks.size(); ++index) indexes.push_back(queue->countOfTracks() + index);
    queue->insertTracksAtIndexes(tracks, indexes);
}

void DJTAutomixQueueViewController::mediaPickerDidCancel(platform::MediaPickerController& /*picker*/) { dismissMediaPicker(true); }

// Closes without animation, unlike Done and Cancel, because the app is about to lose its active
// state.
void DJTAutomixQueueViewController::applicationWillResignActive() { dismissMediaPicker(false); }
