#include "Classes/iOS/screens/DJTProcessingLibraryPanelController.h"

#include "Classes/core/DJTApplicationStateController.h"
#include "Classes/core/QBTModalPresenter.h"
#include "Classes/core/QBTrack.h"
#include "Classes/tracks/QBTrackFactory.h"

#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/Foundation/Log.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/TableView.h"
#include "Platform/UI/TableViewCell.h"

#include <cstdio>

using platform::Ref;
using platform::Value;
using platform::ValueDictionary;

namespace {

std::string localized(std::string_view key)
{
    return platform::LocalizedStrings::main().localizedString(key);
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
    _processing->setDelegate(this);
    _isProcessing = _processing->observe(QBProcessingLibraryController::kIsProcessing.name(), platform::Observe::none,
                                         [this](const platform::Change&) { isProcessingDidChange(_processing->isProcessing()); });
    const auto footer = [this](const platform::Change&) { reloadTable(); };
    _trackCount = _processing->observe(QBProcessingLibraryController::kTrackCount.name(), platform::Observe::none, footer);
    _analyzedTrackCount = _processing->observe(QBProcessingLibraryController::kAnalyzedTrackCount.name(), platform::Observe::none, footer);
    _processing->setTracks(std::move(mediaItems));
}

DJTProcessingLibraryPanelController::~DJTProcessingLibraryPanelController()
{
    _isProcessing.reset();
    _processing->setDelegate(nullptr);
    _processing->cancel();
}

std::string DJTProcessingLibraryPanelController::footerText() const
{
    const auto analysed = static_cast<long long>(_processing->analyzedTrackCount());
    const auto all = static_cast<long long>(_processing->trackCount());
    if (analysed > 0 || _processing->isProcessing()) return platform::format(localized("analyzeProgressText"), analysed, all);
    return platform::format(localized("analyzeStatusText"), all, all);
}

std::pair<std::string, float> DJTProcessingLibraryPanelController::rowContent(std::int64_t row) const
{
    if (row < 0 || static_cast<std::size_t>(row) >= _slots.size() || !_slots[static_cast<std::size_t>(row)]) return {{}, 0.0f};
    const ValueDictionary& info = *_slots[static_cast<std::size_t>(row)];
    const auto title = info.find("displayTitle");
    const auto progress = info.find("progress");
    return {title == info.end() ? std::string() : title->second.toString(), progress == info.end() ? 0.0f : progress->second.toFloat()};
}

void DJTProcessingLibraryPanelController::cancelPressed()
{
    if (!_processing->isProcessing()) return dismiss();
    _processing->cancel();
}

void DJTProcessingLibraryPanelController::viewDidLoad()
{
    setTitle(localized("Analyze Library"));
}

void DJTProcessingLibraryPanelController::viewDidAppear(bool /*animated*/)
{
    _processing->start();
}

void DJTProcessingLibraryPanelController::viewWillDisappear(bool /*animated*/)
{
    _processing->cancel();
}

void DJTProcessingLibraryPanelController::isProcessingDidChange(bool processing)
{
    if (processing == _wasProcessing) return;
    _wasProcessing = processing;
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
    if (isViewLoaded()) tableView()->reloadData();
}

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
    if (auto* track = dynamic_cast<QBTrack*>(&element)) return platform::retained(track);
    return QBTrackFactory::trackForMediaObject(Value(&element));
}

void DJTProcessingLibraryPanelController::didStartProcessing(const ValueDictionary& userInfo)
{
    // The free row of the highest index takes the new analysis; without one a row is added.
    for (std::size_t row = _slots.size(); row-- > 0;) {
        if (_slots[row]) continue;
        _slots[row] = userInfo;
        return reloadTable();
    }
    _slots.emplace_back(userInfo);
    reloadTable();
}

void DJTProcessingLibraryPanelController::didUpdateProcessingProgress(const ValueDictionary& userInfo)
{
    const std::int64_t row = rowOf(userInfo);
    if (row < 0) return;
    _slots[static_cast<std::size_t>(row)] = userInfo;
    reloadTable();
}

void DJTProcessingLibraryPanelController::didFinishProcessing(const ValueDictionary& userInfo)
{
    const std::int64_t row = rowOf(userInfo);
    if (row < 0) return;
    _slots[static_cast<std::size_t>(row)].reset();
    reloadTable();
}

std::int64_t DJTProcessingLibraryPanelController::numberOfRowsInSection(platform::TableView& /*table*/, std::int64_t /*section*/)
{
    return static_cast<std::int64_t>(_slots.size());
}

Ref<platform::TableViewCell> DJTProcessingLibraryPanelController::cellForRowAtIndexPath(platform::TableView& table,
                                                                                        const platform::IndexPath& indexPath)
{
    Ref<platform::TableViewCell> cell = table.dequeueReusableCellWithIdentifier("ProgressCell");
    if (!cell) cell = platform::make<platform::TableViewCell>("ProgressCell");
    const auto [title, progress] = rowContent(indexPath.row);
    // The cells have no progress bar yet: the percentage stands in the title while a run goes on.
    char percent[16];
    std::snprintf(percent, sizeof percent, " %d %%", static_cast<int>(progress * 100.0f));
    cell->textLabel()->setText(progress > 0.0f && progress < 1.0f ? title + percent : std::string());
    return cell;
}

std::optional<std::string> DJTProcessingLibraryPanelController::titleForHeaderInSection(platform::TableView& /*table*/,
                                                                                       std::int64_t /*section*/)
{
    return footerText();
}
