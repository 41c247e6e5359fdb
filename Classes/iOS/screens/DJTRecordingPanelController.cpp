/*
 * Shows the recordings of one kind under a record button and keeps both in step with the shared
 * recorder and the recordings library. viewDidLoad builds the header, fills the rows and then
 * subscribes; from there the observers drive the button and the rows, so a tap only changes the
 * recorder and the display follows from the change. _recordings is a filtered copy of the
 * library's list, and the row count, cells and taps read that copy, so replacing it needs a reload
 * or matching row animations. The kind, the recorder's type, the start title and the rows change
 * together in setContentMode.
 */
#include "Classes/iOS/screens/DJTRecordingPanelController.h"

#include "Classes/core/QBTAnalyticsController.h"
#include "Classes/core/Recorder.h"
#include "Classes/iOS/kit/DJTAudioItemCell.h"
#include "Classes/iOS/kit/TimeSecondsTransformer.h"
#include "Classes/iOS/screens/DJTAudioItemEditViewController.h"
#include "Classes/iOS/screens/DJTPanelLook.h"
#include "Classes/libraries/QBRecordingLibrary.h"
#include "Classes/model/DJModel.h"

#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/Log.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/LongPressGestureRecognizer.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/TableFooterLabel.h"
#include "Platform/UI/TableRowAnimation.h"
#include "Platform/UI/TableView.h"

#include <algorithm>
#include <chrono>

using platform::Ref;

namespace {

constexpr std::int32_t kStartRecordingEvent = 8;
constexpr double kButtonAreaHeight = 64.0;

// The match is exact and at the end of the path: "a.mov" is a video, "a.mp4" is not. The length is
// tested first because size() - 4 would wrap around for a shorter path, and compare throws for a
// start beyond the end.
bool isVideoPath(const std::string& path)
{
    return path.size() >= 4 && path.compare(path.size() - 4, 4, ".mov") == 0;
}

// Compares with isEqual and not by pointer, so a recording that comes back as another object still
// counts as the same row if the two are equal.
bool listHolds(const std::vector<Ref<QBRecording>>& list, const QBRecording& recording)
{
    return std::any_of(list.begin(), list.end(), [&](const Ref<QBRecording>& shown) { return shown->isEqual(recording); });
}

}  // namespace

const platform::ClassInfo& DJTRecordingPanelController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJTRecordingPanelController>(
        "DJTRecordingPanelController", platform::TableViewController::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(DJTRecordingPanelController);

DJTRecordingPanelController::~DJTRecordingPanelController() = default;

Ref<QBRecordingLibrary> DJTRecordingPanelController::recordingLibrary()
{
    return QBRecordingLibrary::sharedLibrary();
}

Ref<Recorder> DJTRecordingPanelController::recorder()
{
    return DJModel::sharedDJModel().recorder();
}

bool DJTRecordingPanelController::passesContentFilter(const QBRecording& recording) const
{
    // Both sides are booleans, so a recording passes in exactly one of the two modes; whatever
    // does not end in ".mov" counts as audio.
    return isVideoPath(recording.path()) == (_contentMode == kVideoContent);
}

std::vector<Ref<QBRecording>> DJTRecordingPanelController::filtered() const
{
    std::vector<Ref<QBRecording>> shown;
    // The library's order is kept, which is what lets selectRecordingWhenDone find the newest
    // recording of the shown kind in row 0.
    for (const Ref<QBRecording>& recording : recordingLibrary()->recordings())
        if (passesContentFilter(*recording)) shown.push_back(recording);
    return shown;
}

std::optional<std::string> DJTRecordingPanelController::footerText() const
{
    if (_recordings.empty()) return std::nullopt;
    return DJTPanelLook::localized("recordingListFooter");
}

void DJTRecordingPanelController::setContentMode(std::int64_t mode)
{
    // A value other than kVideoContent falls back to audio, so a mode of 7 is stored as 0.
    _contentMode = mode == kVideoContent ? kVideoContent : kAudioContent;
    recorder()->setRecordingType(_contentMode);
    // There is no button before viewDidLoad, which calls this method again once it has made one.
    // Only the normal title is set here; the titles of the selected state belong to
    // showRecordingTime.
    if (_recordButton)
        _recordButton->setTitle(DJTPanelLook::localized(_contentMode == kVideoContent ? "Start New Video Recording" : "Start New Audio Recording"),
                                platform::ControlState::normal);
    // The order matters: filtered() reads the mode stored above, the reload draws the new rows,
    // and the popover size is measured from the reloaded table.
    _recordings = filtered();
    reloadTable();
    updatePopoverSize();
}

void DJTRecordingPanelController::viewDidLoad()
{
    recordingLibrary()->refresh();
    setTitle(DJTPanelLook::localized("Recordings"));
    const Ref<platform::TableView> table = tableView();
    table->setBackgroundColor(DJTPanelLook::backgroundColor());

    // The record button stands above the rows.
    _recordButton = platform::make<platform::Button>();
    DJTPanelLook::styleMainButton(*_recordButton, DJTPanelLook::warningTitleColor());
    _recordButton->addTarget(*this, [](platform::Object& target, platform::Control&, platform::Event*) {
        static_cast<DJTRecordingPanelController&>(target).a_toggleRecording();
    }, platform::ControlEvent::touchUpInside);
    table->setTableHeaderView(DJTPanelLook::buttonArea(_recordButton, kButtonAreaHeight));
    // Must exist before setContentMode runs below, because reloadTable places the footer through
    // this pointer.
    _footer = platform::make<platform::TableFooterLabel>();
    const auto press = platform::make<platform::LongPressGestureRecognizer>();
    press->addTarget(*this, &DJTRecordingPanelController::handleLongPress);
    platform::GestureRecognizer::addToView(press, *table);

    // The starting kind comes from the recorder and not from the member's default, so a newly made
    // panel opens on the kind the recorder holds.
    setContentMode(recorder()->recordingType() == kVideoContent ? kVideoContent : kAudioContent);

    const Ref<Recorder> model = recorder();
    using platform::Observe;
    // The handlers use the button, and Observe::initial calls them with the present value, so
    // subscribing comes after the button is made. The old value lets a handler tell a real change
    // from that first call. They capture this bare, which is why the observations are members and
    // end with the panel.
    _isRecording = model->observe(Recorder::kIsRecording.name(), Observe::initial | Observe::newValue | Observe::oldValue,
                                  [this](const platform::Change& change) { isRecordingDidChange(change); });
    _isProcessing = model->observe(Recorder::kIsProcessing.name(), Observe::initial | Observe::newValue | Observe::oldValue,
                                   [this](const platform::Change& change) { isProcessingDidChange(change); });
    _recordingTime = model->observe(Recorder::kCurrentRecordingTime.name(), Observe::initial | Observe::newValue,
                                    [this](const platform::Change&) { showRecordingTime(); });
    // No initial call is needed, since setContentMode has already filled the rows, and the handler
    // reads the library itself.
    _libraryRecordings = recordingLibrary()->observe(QBRecordingLibrary::kRecordings.name(), Observe::none,
                                                     [this](const platform::Change&) { recordingsDidChange(); });
}

void DJTRecordingPanelController::handleLongPress(platform::GestureRecognizer& press)
{
    DJTAudioItemCell::showEditMenuForLongPress(*tableView(), press);
}

void DJTRecordingPanelController::viewWillAppear(bool /*animated*/)
{
    updatePopoverSize();
}

void DJTRecordingPanelController::a_toggleRecording()
{
    if (const auto selected = tableView()->indexPathForSelectedRow()) tableView()->deselectRowAtIndexPath(*selected, true);
    const Ref<Recorder> model = recorder();
    // The recorder's own flag decides, not the button's look. A stop leaves the panel open, so
    // that isRecordingDidChange can show the finished recording.
    if (model->isRecording()) {
        model->setIsRecording(false);
        DJTPanelLook::notificationHaptic(DJTPanelLook::kHapticSuccess);
        return;
    }
    DJTPanelLook::dismissAnimated(*this);
    // The panel may be gone by then: the start does not need it.
    platform::DispatchQueue::main().after(kStartDelay, [] { startRecording(); });
}

void DJTRecordingPanelController::startRecording()
{
    // The recorder decides whether it starts; it may refuse with an alert.
    const Ref<Recorder> model = recorder();
    model->setIsRecording(true);
    // The setter gives no answer here, so the flag is read back to learn whether the recording
    // runs before it is logged and felt.
    if (!model->isRecording()) return;
    QBTAnalyticsController::logEvent(kStartRecordingEvent);
    DJTPanelLook::notificationHaptic(DJTPanelLook::kHapticSuccess);
}

void DJTRecordingPanelController::isRecordingDidChange(const platform::Change& change)
{
    _recordButton->setSelected(change.newValue.toBool());
    if (change.oldValue.isNone()) return;   // the initial value
    const bool wasRecording = change.oldValue.toBool();
    const platform::Weak<DJTRecordingPanelController> weak(this);
    // The check waits for a later turn of the main queue, so that processing which starts right
    // after the stop is already visible. If it has started, isProcessingDidChange shows the
    // recording at its end; if a new recording runs by then, nothing is selected. The panel may be
    // gone meanwhile, hence the weak reference.
    platform::DispatchQueue::main().async([weak, wasRecording] {
        const Ref<DJTRecordingPanelController> panel = weak.lock();
        const Ref<Recorder> model = recorder();
        if (panel && wasRecording && !model->isRecording() && !model->isProcessing()) panel->selectRecordingWhenDone();
    });
}

void DJTRecordingPanelController::isProcessingDidChange(const platform::Change& change)
{
    const bool processing = change.newValue.toBool();
    _recordButton->setEnabled(!processing);
    // Only a change from true to false means that a recording has just been finished; the initial
    // call carries no old value and is passed over.
    if (!change.oldValue.isNone() && change.oldValue.toBool() && !processing) selectRecordingWhenDone();
}

void DJTRecordingPanelController::showRecordingTime()
{
    const std::string title = platform::format(DJTPanelLook::localized("Stop Recording (%@)"),
                                               TimeSecondsTransformer::stringForSeconds(recorder()->currentRecordingTime()));
    _recordButton->setTitle(title, platform::ControlState::selected);
    // In UIKit the combined state has a title of its own and falls back to the normal one, so
    // without this line the start title would show while a finger holds the button.
    _recordButton->setTitle(title, platform::ControlState::selected | platform::ControlState::highlighted);
}

void DJTRecordingPanelController::recordingsDidChange()
{
    const std::vector<Ref<QBRecording>> old = std::move(_recordings);
    _recordings = filtered();
    if (!isViewLoaded()) return;
    std::vector<std::int64_t> deleted, inserted;
    // Deleted rows are indexes into the old list, inserted rows into the new one. Going from A, B
    // to C, A, B gives inserted 0 and nothing deleted, so change is 1 and one row slides in. Lists
    // of equal length are not compared at all: change stays 0 and the table is reloaded.
    if (old.size() != _recordings.size()) {
        for (std::size_t row = 0; row < old.size(); ++row)
            if (!listHolds(_recordings, *old[row])) deleted.push_back(static_cast<std::int64_t>(row));
        for (std::size_t row = 0; row < _recordings.size(); ++row)
            if (!listHolds(old, *_recordings[row])) inserted.push_back(static_cast<std::int64_t>(row));
    }
    const auto change = static_cast<std::int64_t>(inserted.size()) - static_cast<std::int64_t>(deleted.size());
    // A first row, a last row gone, or nothing counted: the whole table again.
    if (old.empty() || _recordings.empty() || change == 0) reloadTable();
    else {
        platform::TableRowAnimation::reloadSection(*tableView(), 0, inserted, deleted);
        // reloadTable does this on the other branch; after row animations the footer has to be
        // placed here.
        _footer->place(*tableView(), footerText());
    }
    updatePopoverSize();
}

void DJTRecordingPanelController::selectRecordingWhenDone()
{
    // Looks at the library's whole list, since the newest recording may be of the kind that is not
    // shown now. setContentMode then refills _recordings with its kind before row 0 is used.
    const std::vector<Ref<QBRecording>>& all = recordingLibrary()->recordings();
    if (all.empty()) return;
    setContentMode(isVideoPath(all.front()->path()) ? kVideoContent : kAudioContent);
    if (_recordings.empty()) return;
    const platform::IndexPath first{0, 0};
    tableView()->selectRowAtIndexPath(first, true);
    tableView()->deselectRowAtIndexPath(first, true);
}

void DJTRecordingPanelController::reloadTable()
{
    // setContentMode can be called before the view is loaded, when there is neither a table to
    // reload nor a footer.
    if (!isViewLoaded()) return;
    tableView()->reloadData();
    _footer->place(*tableView(), footerText());
}

void DJTRecordingPanelController::updatePopoverSize()
{
    if (!isViewLoaded()) return;
    const Ref<platform::TableView> table = tableView();
    // A content height of 400 with a bottom inset of 20 gives 420; a sum below 64 is raised to 64,
    // so the button area keeps its room.
    DJTPanelLook::setPopoverContentSize(*this, {320.0, std::max(kButtonAreaHeight, table->contentHeight() + table->contentInset().bottom)});
}

std::int64_t DJTRecordingPanelController::numberOfRowsInSection(platform::TableView& /*table*/, std::int64_t /*section*/)
{
    return static_cast<std::int64_t>(_recordings.size());
}

Ref<platform::TableViewCell> DJTRecordingPanelController::cellForRowAtIndexPath(platform::TableView& table,
                                                                                const platform::IndexPath& indexPath)
{
    Ref<DJTAudioItemCell> cell = platform::dynamicRefCast<DJTAudioItemCell>(table.dequeueReusableCellWithIdentifier(kCellIdentifier));
    // The colour and the arrow are the same for each row and are set once, when the cell is made;
    // the item and its name are set on each use.
    if (!cell) {
        cell = platform::make<DJTAudioItemCell>(kCellIdentifier);
        cell->setBackgroundColor(platform::Color::whiteColor());
        cell->setAccessoryType(platform::CellAccessory::disclosureIndicator);
    }
    // Not range checked: it relies on the table asking only for rows counted by
    // numberOfRowsInSection from this same vector.
    const Ref<QBRecording>& recording = _recordings[static_cast<std::size_t>(indexPath.row)];
    cell->setLibraryItem(recording);
    cell->textLabel()->setText(recording->name());
    return cell;
}

void DJTRecordingPanelController::didSelectRowAtIndexPath(platform::TableView& /*table*/, const platform::IndexPath& indexPath)
{
    // The sign is tested before the cast, which would turn a negative row into a huge index.
    if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= _recordings.size()) return;
    const Ref<platform::NavigationController> navigation = navigationController();
    if (!navigation) return;
    navigation->pushViewController(platform::make<DJTAudioItemEditViewController>(_recordings[static_cast<std::size_t>(indexPath.row)]), true);
}
