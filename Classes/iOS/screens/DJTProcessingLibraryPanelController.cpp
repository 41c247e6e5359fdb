/*
 * Runs a batch analysis over a list of media objects and mirrors it in a table. The constructor
 * hands the list to the processing controller and observes it, and viewDidAppear starts the batch.
 * Delegate calls then fill, refresh and free entries of _slots, from which the rows are drawn. The
 * change of the processing flag drives the rest: it switches the audio graph and the display link,
 * and at the end clears the slots and closes the panel. Cancelling a running batch relies on that
 * same path to close it.
 */
#include "Classes/iOS/screens/DJTProcessingLibraryPanelController.h"

#include "Classes/core/DJTApplicationStateController.h"
#include "Classes/core/QBTModalPresenter.h"
#include "Classes/core/QBTrack.h"
#include "Classes/iOS/app/QBTAppDelegate.h"
#include "Classes/iOS/screens/DJTProcessingProgressCell.h"
#include "Classes/model/DJTAudioController.h"
#include "Classes/tracks/QBTrackFactory.h"

#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/Foundation/Log.h"
#include "Platform/UI/ApplicationNotifications.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/NavigationItem.h"
#include "Platform/UI/TableView.h"
#include "Platform/UI/TableViewCell.h"

using platform::Ref;
using platform::Value;
using platform::ValueDictionary;

namespace {

constexpr std::string_view kCancelAction = "a_cancel:";
constexpr double kProgressRowHeight = 56.0;

std::string localized(std::string_view key)
{
    return platform::LocalizedStrings::main().localizedString(key);
}

void setDisplayLinkPaused(bool paused)
{
    if (QBTAppDelegate* delegate = QBTAppDelegate::sharedAppDelegate()) delegate->setDisplayLinkPaused(paused);
}

bool isAnythingPlaying(QBAudioController& audio)
{
    return audio.isAnythingPlaying();
}

// An audio controller of another type than DJTAudioController cannot tell, and counts as active.
bool isApplicationActive(QBAudioController& audio)
{
    const auto* controller = dynamic_cast<DJTAudioController*>(&audio);
    return !controller || controller->isApplicationActive();
}

}  // namespace

const platform::ClassInfo& DJTProcessingLibraryPanelController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJTProcessingLibraryPanelController>(
        "DJTProcessingLibraryPanelController", platform::TableViewController::staticClassInfo());
    return info;
}

DJTProcessingLibraryPanelController::DJTProcessingLibraryPanelController(platform::ValueArray mediaItems)
    : _processing(platform::make<QBProcessingLibraryController>())
{
    // Delegate and observers are in place before setTracks, so no change it makes goes unseen. The
    // lambdas hold a bare this, which ties the observations to the panel's lifetime.
    _processing->setDelegate(this);
    _isProcessing = _processing->observe(QBProcessingLibraryController::kIsProcessing.name(), platform::Observe::none,
                                         [this](const platform::Change&) { isProcessingDidChange(_processing->isProcessing()); });
    const auto footer = [this](const platform::Change&) { updateFooter(); };
    _trackCount = _processing->observe(QBProcessingLibraryController::kTrackCount.name(), platform::Observe::none, footer);
    _analyzedTrackCount = _processing->observe(QBProcessingLibraryController::kAnalyzedTrackCount.name(), platform::Observe::none, footer);
    _processing->setTracks(std::move(mediaItems));
}

DJTProcessingLibraryPanelController::~DJTProcessingLibraryPanelController()
{
    // Dropped before cancel, so that a flag change caused by cancelling cannot reach
    // isProcessingDidChange, and with it dismiss, on a panel being destroyed.
    _isProcessing.reset();
    _processing->setDelegate(nullptr);
    _processing->cancel();
}

std::string DJTProcessingLibraryPanelController::footerText() const
{
    const auto analysed = static_cast<long long>(_processing->analyzedTrackCount());
    const auto all = static_cast<long long>(_processing->trackCount());
    // The first test keeps the progress wording once the batch has stopped. With 12 tracks, an
    // idle panel that has analysed none passes 12 twice to the status text; after 3 tracks the
    // progress text gets 3 and 12.
    if (analysed > 0 || _processing->isProcessing()) return platform::format(localized("analyzeProgressText"), analysed, all);
    return platform::format(localized("analyzeStatusText"), all, all);
}

std::pair<std::string, float> DJTProcessingLibraryPanelController::rowContent(std::int64_t row) const
{
    // The negative test must come first, since the cast would turn -1 into a huge index. A row
    // past the end reads like a free one.
    if (row < 0 || static_cast<std::size_t>(row) >= _slots.size() || !_slots[static_cast<std::size_t>(row)]) return {{}, 0.0f};
    const ValueDictionary& info = *_slots[static_cast<std::size_t>(row)];
    const auto title = info.find("displayTitle");
    const auto progress = info.find("progress");
    return {title == info.end() ? std::string() : title->second.toString(), progress == info.end() ? 0.0f : progress->second.toFloat()};
}

void DJTProcessingLibraryPanelController::cancelPressed()
{
    // Only an idle panel is closed directly. In a running batch the close comes from
    // isProcessingDidChange once the flag falls.
    if (!_processing->isProcessing()) return dismiss();
    _processing->cancel();
}

void DJTProcessingLibraryPanelController::viewDidLoad()
{
    setTitle(localized("Analyze Library"));
    // The button reaches cancelPressed by name: canPerformAction and performAction both compare
    // against kCancelAction, so the three must keep using the same string.
    navigationItem()->setLeftBarButtonItem(
        platform::make<platform::BarButtonItem>(localized("Cancel"), platform::BarButtonItem::Style::plain, this, std::string(kCancelAction)));
    tableView()->setRowHeight(kProgressRowHeight);
    _footer = platform::make<platform::TableFooterLabel>(50.0);
    _footer->setFont(platform::Font::systemFont(16.0));
    _footer->setTextColor(platform::Color::rgb(0.3, 0.34, 0.42));
    _footer->setShadowColor(platform::Color::whiteColor());
    _footer->setShadowOffset({0.0, 1.0});
    // Count changes before this point found no footer and were skipped, so the current counts are
    // fetched here.
    updateFooter();
}

void DJTProcessingLibraryPanelController::viewWillAppear(bool /*animated*/)
{
    // The handlers hold the panel weakly: they neither keep it alive nor run on it once it is
    // gone.
    const platform::Weak<DJTProcessingLibraryPanelController> weak(this);
    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    _didEnterBackground = center.addObserver(platform::kApplicationDidEnterBackgroundNotification, nullptr, [weak](const platform::Notification&) {
        if (const auto panel = weak.lock()) panel->applicationDidEnterBackground();
    });
    _willEnterForeground = center.addObserver(platform::kApplicationWillEnterForegroundNotification, nullptr, [weak](const platform::Notification&) {
        if (const auto panel = weak.lock()) panel->applicationWillEnterForeground();
    });
}

void DJTProcessingLibraryPanelController::viewDidAppear(bool /*animated*/)
{
    _processing->start();
}

void DJTProcessingLibraryPanelController::viewWillDisappear(bool /*animated*/)
{
    // Clears the subscriptions made in viewWillAppear, which makes new ones at the next
    // appearance.
    _didEnterBackground = {};
    _willEnterForeground = {};
    _processing->cancel();
}

bool DJTProcessingLibraryPanelController::canPerformAction(std::string_view action, platform::Object* sender) const
{
    return action == kCancelAction || platform::TableViewController::canPerformAction(action, sender);
}

void DJTProcessingLibraryPanelController::performAction(std::string_view action, platform::Object* sender)
{
    if (action == kCancelAction) return cancelPressed();
    platform::TableViewController::performAction(action, sender);
}

void DJTProcessingLibraryPanelController::applicationDidEnterBackground()
{
    // The analysis goes on in the background, and it needs the graph running to be allowed to.
    if (!_processing->isProcessing()) return;
    if (const auto audio = QBAudioController::existingInstance()) audio->startGraph();
}

void DJTProcessingLibraryPanelController::applicationWillEnterForeground()
{
    if (!_processing->isProcessing()) return;
    // The check runs in a later turn of the main queue and so uses the playing state of that
    // moment. The block captures nothing and does not depend on the panel still existing.
    platform::DispatchQueue::main().async([] {
        const auto audio = QBAudioController::existingInstance();
        if (audio && !isAnythingPlaying(*audio)) audio->stopGraph();
    });
}

void DJTProcessingLibraryPanelController::updateFooter()
{
    // Count observers can fire from the constructor on, before the footer or the table exists.
    if (_footer && isViewLoaded()) _footer->place(*tableView(), footerText());
}

void DJTProcessingLibraryPanelController::isProcessingDidChange(bool processing)
{
    // Repeated reports of one state are ignored. As _wasProcessing starts false, an early false
    // does not dismiss a panel whose batch has not begun.
    if (processing == _wasProcessing) return;
    _wasProcessing = processing;
    const auto audio = QBAudioController::existingInstance();
    if (processing) {
        // With a deck playing, the graph and the drawing are left running, so the batch does not
        // cut off the sound.
        if (audio && !isAnythingPlaying(*audio)) {
            setDisplayLinkPaused(true);
            audio->stopGraph();
        }
    } else {
        setDisplayLinkPaused(false);
        // In an active application the graph comes back. In the background, where
        // applicationDidEnterBackground may have started it for the batch, it is stopped unless
        // something plays.
        if (audio && isApplicationActive(*audio)) audio->startGraph();
        else if (audio && !isAnythingPlaying(*audio)) audio->stopGraph();
    }
    // Written ahead of the early return, so the flag is both set at the start and cleared at the
    // end.
    DJTApplicationStateController::applicationUserInfo()->setObjectForKey(Value(processing), kAnalyzeLibraryActiveFlag);
    if (processing) return;
    _slots.clear();
    dismiss();
}

void DJTProcessingLibraryPanelController::dismiss()
{
    if (const auto presenter = QBTModalPresenter::applicationPresenter().lock()) presenter->dismissModalViewController(*this, true);
}

void DJTProcessingLibraryPanelController::reloadTable()
{
    if (!isViewLoaded()) return;
    tableView()->reloadData();
    updateFooter();
}

// Looks through the rows in order and compares tracks by object identity, not by content. Free
// rows are skipped, and info without a track object gives -1.
std::int64_t DJTProcessingLibraryPanelController::rowOf(const ValueDictionary& userInfo) const
{
    const auto track = userInfo.find("track");
    if (track == userInfo.end() || !track->second.asObject()) return -1;
    for (std::size_t row = 0; row < _slots.size(); ++row) {
        if (!_slots[row]) continue;
        const auto shown = _slots[row]->find("track");
        if (shown != _slots[row]->end() && shown->second.asObject() == track->second.asObject()) return static_cast<std::int64_t>(row);
    }
    return -1;
}

Ref<QBTrack> DJTProcessingLibraryPanelController::trackForMediaObject(platform::Object& element)
{
    // An element that is already a track is returned itself, with a reference added for the
    // caller; others go through the factory.
    if (auto* track = dynamic_cast<QBTrack*>(&element)) return platform::retained(track);
    return QBTrackFactory::trackForMediaObject(Value(&element));
}

void DJTProcessingLibraryPanelController::didStartProcessing(const ValueDictionary& userInfo)
{
    // The free row of the highest index takes the new analysis; without one a row is added.
    for (std::size_t row = _slots.size(); row-- > 0;) {
        // The loop condition lowers row before the body runs: three slots are visited as 2, 1, 0,
        // and an empty list is not entered.
        if (_slots[row]) continue;
        _slots[row] = userInfo;
        // Reusing a row leaves the row count alone, so refreshing one cell is enough. Adding a row
        // changes the count and needs the full reload below.
        return updateProgressCell(nullptr, {0, static_cast<std::int64_t>(row)});
    }
    _slots.emplace_back(userInfo);
    reloadTable();
}

void DJTProcessingLibraryPanelController::didUpdateProcessingProgress(const ValueDictionary& userInfo)
{
    const std::int64_t row = rowOf(userInfo);
    // Progress for a track without a row is dropped, as can happen once the slots have been
    // cleared.
    if (row < 0) return;
    // The new info replaces the old one whole, so a title missing from it shows as blank.
    _slots[static_cast<std::size_t>(row)] = userInfo;
    updateProgressCell(nullptr, {0, row});
}

void DJTProcessingLibraryPanelController::didFinishProcessing(const ValueDictionary& userInfo)
{
    const std::int64_t row = rowOf(userInfo);
    if (row < 0) return;
    // The slot is emptied, not erased, so the rows below keep their indexes. If rows 0 and 1 of
    // three finish, the next analysis takes row 1 and the one after it row 0.
    _slots[static_cast<std::size_t>(row)].reset();
    updateProgressCell(nullptr, {0, row});
}

std::int64_t DJTProcessingLibraryPanelController::numberOfRowsInSection(platform::TableView& /*table*/, std::int64_t /*section*/)
{
    return static_cast<std::int64_t>(_slots.size());
}

Ref<platform::TableViewCell> DJTProcessingLibraryPanelController::cellForRowAtIndexPath(platform::TableView& table,
                                                                                        const platform::IndexPath& indexPath)
{
    Ref<DJTProcessingProgressCell> cell =
        platform::dynamicRefCast<DJTProcessingProgressCell>(table.dequeueReusableCellWithIdentifier(DJTProcessingProgressCell::kReuseIdentifier));
    // Covers both an empty reuse queue and a dequeued cell of another type.
    if (!cell) cell = platform::make<DJTProcessingProgressCell>();
    updateProgressCell(cell.get(), indexPath);
    return cell;
}

void DJTProcessingLibraryPanelController::updateProgressCell(DJTProcessingProgressCell* cell, const platform::IndexPath& indexPath)
{
    // Holds the looked-up cell for the whole call, because cell is only a bare pointer to it.
    Ref<DJTProcessingProgressCell> visible;
    if (!cell && isViewLoaded()) {
        visible = platform::dynamicRefCast<DJTProcessingProgressCell>(tableView()->cellForRowAtIndexPath(indexPath));
        cell = visible.get();
    }
    // A row without a visible cell needs no drawing now; cellForRowAtIndexPath fills its cell from
    // _slots when the table asks for it.
    if (!cell) return;
    const auto [title, progress] = rowContent(indexPath.row);
    cell->updateWithProgressAndTitle(progress, title);
}
