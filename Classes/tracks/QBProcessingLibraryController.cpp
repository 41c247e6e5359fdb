#include "Classes/tracks/QBProcessingLibraryController.h"

#include "Classes/tracks/QBAudioProcessor.h"
#include "Classes/tracks/DJCachedDataLibrary.h"
#include "Classes/tracks/DJProcessingDataManager.h"
#include "Classes/tracks/DJProcessingUtils.h"
#include "Classes/tracks/QBProcessingLibraryControllerDelegate.h"

#include "Platform/Foundation/DeviceProfile.h"

#include <algorithm>

const platform::ClassInfo& QBProcessingLibraryController::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<QBProcessingLibraryController>("QBProcessingLibraryController",
                                                                     platform::Object::staticClassInfo())
            .readOnly(kTracks, &QBProcessingLibraryController::tracks)
            .property(kTrackCount, &QBProcessingLibraryController::trackCount, &QBProcessingLibraryController::setTrackCount)
            .property(kAnalyzedTrackCount, &QBProcessingLibraryController::analyzedTrackCount,
                      &QBProcessingLibraryController::setAnalyzedTrackCount)
            .property(kIsProcessing, &QBProcessingLibraryController::isProcessing,
                      &QBProcessingLibraryController::setIsProcessing);
    return info;
}

QB_REGISTER_CLASS(QBProcessingLibraryController);

namespace {

// The cached tempi and keys are written out after every this many analysed tracks.
constexpr std::uint64_t kCacheWriteInterval = 10;

std::string collapsedAndTrimmed(std::string text)
{
    for (std::size_t at = text.find("  "); at != std::string::npos; at = text.find("  "))
        text.erase(at, 1);
    const char* const kSpace = " \t\n\r\v\f";
    const std::size_t first = text.find_first_not_of(kSpace);
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

}  // namespace

QBProcessingLibraryController::QBProcessingLibraryController()
    : m_processingQueue(platform::OperationQueue::named("com.corvandine.analysis.library",
                                                        static_cast<int>(platform::DeviceProfile::current().coreCount)))
{
    m_processingQueue->setPriority(platform::QueuePriority::low);
    m_runs.reserve(2 * static_cast<std::size_t>(queueWidth()));
}

QBProcessingLibraryController::~QBProcessingLibraryController()
{
    takeDelegatesFromRuns();
    m_processingQueue->cancelAllOperations();
}

void QBProcessingLibraryController::takeDelegatesFromRuns()
{
    // A run calls its delegate under its own lock, so once this returns none calls us again.
    for (const platform::Ref<platform::Operation>& operation : m_processingQueue->operations())
        if (auto* processor = dynamic_cast<QBAudioProcessor*>(operation.get()))
            processor->setDelegate(nullptr);
    for (const Run& run : m_runs)
        run.processor->setDelegate(nullptr);
}

int QBProcessingLibraryController::queueWidth() const
{
    return std::max(1, m_processingQueue->maxConcurrentOperationCount());
}

void QBProcessingLibraryController::setTrackCount(std::uint64_t count)
{
    const platform::ChangeNotice notice(*this, kTrackCount);
    m_trackCount = count;
}

void QBProcessingLibraryController::setAnalyzedTrackCount(std::uint64_t count)
{
    const platform::ChangeNotice notice(*this, kAnalyzedTrackCount);
    m_analyzedTrackCount = count;
}

void QBProcessingLibraryController::setIsProcessing(bool processing)
{
    const platform::ChangeNotice notice(*this, kIsProcessing);
    m_isProcessing = processing;
}

void QBProcessingLibraryController::setTracks(platform::ValueArray tracks)
{
    if (tracks == m_tracks)
        return;
    cancel();
    // The runs of the old list end without telling us; their tracks are not ours any more.
    takeDelegatesFromRuns();
    m_runs.clear();
    m_cancelledTracks.clear();
    {
        const platform::ChangeNotice notice(*this, kTracks);
        m_tracks = std::move(tracks);
    }
    m_nextTrackIndex = 0;
    setTrackCount(m_tracks.size());
    setAnalyzedTrackCount(0);
}

void QBProcessingLibraryController::addTracks(const platform::ValueArray& tracks)
{
    if (tracks.empty())
        return;
    if (m_tracks.empty() || !m_isProcessing) {
        setTracks(tracks);
        return;
    }
    {
        const platform::ChangeNotice notice(*this, kTracks);
        m_tracks.insert(m_tracks.end(), tracks.begin(), tracks.end());
    }
    setTrackCount(m_tracks.size());
    fillProcessingQueue();
}

void QBProcessingLibraryController::start()
{
    if (!m_isProcessing)
        fillProcessingQueue();
}

void QBProcessingLibraryController::cancel()
{
    m_processingQueue->cancelAllOperations();
    // Runs that have not reported their start may never run: their tracks wait for the next
    // start, and whatever such a run still reports is ignored.
    std::erase_if(m_runs, [this](const Run& run) {
        if (run.started)
            return false;
        run.processor->setDelegate(nullptr);
        m_cancelledTracks.push_back(run.track);
        return true;
    });
    setIsProcessing(false);
}

std::string QBProcessingLibraryController::displayTitleForTrack(const QBTrack* track)
{
    if (!track)
        return {};
    std::string title = track->artist();
    if (const std::string name = track->name(); !name.empty())
        title += " - " + name;
    return collapsedAndTrimmed(std::move(title));
}

platform::ValueDictionary QBProcessingLibraryController::processorInfoForTrack(QBTrack& track)
{
    return {{"track", platform::Value(&track)}, {"displayTitle", displayTitleForTrack(&track)}, {"progress", 0.0f}};
}

platform::ValueDictionary QBProcessingLibraryController::userInfoForTrack(QBTrack& track)
{
    platform::ValueDictionary info = DJProcessingUtils::processorUserInfoForTrack(track);
    info.merge(processorInfoForTrack(track));
    return info;
}

platform::Ref<QBAudioProcessor> QBProcessingLibraryController::audioProcessorForTrack(QBTrack& track)
{
    if (track.objectForKey("Protected").toBool())
        return nullptr;
    const platform::URL url = track.assetURL().isValid() ? track.assetURL() : track.URL();
    if (!url.isValid())
        return nullptr;
    DJProcessingDataManager::createAnalyzeFolderIfItDoesNotExist();
    auto processor = platform::make<QBAudioProcessor>(url, platform::Ref<QBTrack>(&track), true);
    processor->setCachedFileDurationInSeconds(track.duration());
    processor->setDelegate(this);
    processor->setUserInfo(userInfoForTrack(track));
    return processor;
}

std::optional<platform::Ref<QBTrack>> QBProcessingLibraryController::dequeueNextTrack()
{
    if (m_nextTrackIndex >= m_tracks.size())
        return std::nullopt;
    platform::Object* element = m_tracks[m_nextTrackIndex++].asObject();
    if (!element)
        return platform::Ref<QBTrack>();
    return m_delegate ? m_delegate->trackForMediaObject(*element) : platform::Ref<QBTrack>(dynamic_cast<QBTrack*>(element));
}

void QBProcessingLibraryController::addTrackToQueue(const platform::Ref<QBTrack>& track)
{
    platform::Ref<QBAudioProcessor> processor = track ? audioProcessorForTrack(*track) : nullptr;
    if (!processor) {
        countAnalysedTrack();
        return;
    }
    m_runs.push_back(Run{processor, track, processor->userInfo()});
    m_processingQueue->addOperation(processor);
    if (!m_isProcessing)
        setIsProcessing(true);
}

void QBProcessingLibraryController::fillProcessingQueue()
{
    std::deque<platform::Ref<QBTrack>> cancelled;
    cancelled.swap(m_cancelledTracks);
    for (const platform::Ref<QBTrack>& track : cancelled)
        addTrackToQueue(track);
    const std::size_t window = 2 * static_cast<std::size_t>(queueWidth());
    while (m_runs.size() < window) {
        // An element that stands for no track counts as done rather than ending the list.
        std::optional<platform::Ref<QBTrack>> next = dequeueNextTrack();
        if (!next)
            break;
        addTrackToQueue(*next);
    }
}

void QBProcessingLibraryController::countAnalysedTrack()
{
    setAnalyzedTrackCount(m_analyzedTrackCount + 1);
    if (m_analyzedTrackCount % kCacheWriteInterval == 0)
        DJCachedDataLibrary::sharedCachedDataLibrary().synchronize();
}

QBProcessingLibraryController::Run* QBProcessingLibraryController::runOf(const QBAudioProcessor& processor)
{
    const auto found = std::find_if(m_runs.begin(), m_runs.end(),
                                    [&](const Run& run) { return run.processor.get() == &processor; });
    return found == m_runs.end() ? nullptr : &*found;
}

std::vector<std::string> QBProcessingLibraryController::processorClassNamesForProcessor(QBAudioProcessor& processor)
{
    // The run's thread: the cached tempo and key go to the main thread without waiting.
    QBTrack* track = processor.track().get();
    if (!track)
        return {};
    const auto stored = DJProcessingDataManager::checkForSavedProcessingResultForTrack(track);
    return DJProcessingUtils::processorClassNamesThatNeedToBeAnalyzed(stored ? &*stored : nullptr, *track, false);
}

void QBProcessingLibraryController::processorDidStartProcessing(QBAudioProcessor& processor)
{
    Run* run = runOf(processor);
    if (!run)
        return;
    run->started = true;
    if (m_delegate)
        m_delegate->didStartProcessing(run->userInfo);
}

void QBProcessingLibraryController::processorDidUpdateCurrentProgress(QBAudioProcessor& processor,
                                                                      const platform::ValueDictionary&,
                                                                      const platform::ValueDictionary&)
{
    Run* run = runOf(processor);
    if (!run)
        return;
    run->userInfo["progress"] = processor.reportedProgress();
    if (m_delegate)
        m_delegate->didUpdateProcessingProgress(run->userInfo);
}

void QBProcessingLibraryController::processorAboutToExitThread(QBAudioProcessor& processor)
{
    if (processor.isCancelled() || processor.processingDidFail() || !processor.track())
        return;
    DJProcessingDataManager::saveProcessingResult(processor.processingResultInfo(), processor.track().get());
}

void QBProcessingLibraryController::processorDidFinishProcessing(QBAudioProcessor& processor)
{
    const auto found = std::find_if(m_runs.begin(), m_runs.end(),
                                    [&](const Run& entry) { return entry.processor.get() == &processor; });
    if (found == m_runs.end())
        return;
    const Run run = std::move(*found);
    m_runs.erase(found);
    if (m_delegate)
        m_delegate->didFinishProcessing(run.userInfo);
    if (processor.isCancelled())
        m_cancelledTracks.push_front(run.track);
    else
        countAnalysedTrack();
    // Started again while this run was ending: keep the window full.
    if (m_isProcessing)
        fillProcessingQueue();
    if (m_isProcessing && m_runs.empty()) {
        setIsProcessing(false);
        DJCachedDataLibrary::sharedCachedDataLibrary().synchronize();
    }
}
