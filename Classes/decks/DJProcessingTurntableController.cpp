/*
 * Carries a deck's song from the end of loading to analysis results on the song's holders. A load
 * first applies what is stored, then queues one run for the processors still needed, and the
 * delegate callbacks pass its progress and results on to the song. Callbacks that write to the
 * song first ask isProcessorValidForTurntable, because a cancelled or replaced run can still
 * report. m_currentProcessor decides which run may write, while m_unreportedRuns keeps started
 * runs reachable until processorDidFinishProcessing. Saving follows the run's own track, so it
 * does not depend on what the deck holds by then.
 */
#include "Classes/decks/DJProcessingTurntableController.h"

#include "Classes/core/QBTrack.h"
#include "Classes/decks/Song.h"
#include "Classes/decks/SongProcessor.h"
#include "Classes/decks/Turntable.h"
#include "Classes/tracks/DJProcessingDataManager.h"
#include "Classes/tracks/DJProcessingUtils.h"
#include "Classes/tracks/QBAudioProcessor.h"

#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/KeyPath.h"
#include "Platform/Foundation/Log.h"

#include <algorithm>

namespace {

const platform::KeyPath kLoadingSuccessPath{"song.loadingSuccess"};
constexpr std::string_view kLoudnessProcessor = "DJZGainDetector";
constexpr std::string_view kTempoProcessor = "DJBPMDetector";

// A name without a known class is skipped, so the result can be shorter than `names` and positions
// need not match.
std::vector<std::string> analysisKeysOfClassNames(const std::vector<std::string>& names)
{
    std::vector<std::string> keys;
    for (const std::string& name : names)
        if (const QBProcessingClass* processorClass = DJProcessingUtils::processorClassNamed(name))
            keys.emplace_back(processorClass->analyzeInfoKey);
    return keys;
}

}  // namespace

DJProcessingTurntableController::DJProcessingTurntableController(platform::Ref<Turntable> turntable)
    : m_turntable(std::move(turntable)), m_processingQueue(platform::make<platform::OperationQueue>())
{
    // One operation at a time: a cancelled run that is still winding down has to end before the
    // next one begins.
    m_processingQueue->setMaxConcurrentOperationCount(1);
    m_processingQueue->setPriority(platform::QueuePriority::low);
    m_processingQueue->setName(platform::format("com.corvandine.analysis.deck%d", m_turntable->turntableNumber()));
    m_loadingObservation = m_turntable->observe(kLoadingSuccessPath, platform::Observe::newValue,
                                                [this](const platform::Change& change) {
                                                    songLoadingSuccessChanged(change.newValue.toBool());
                                                });
    // Registered for posts about this deck only; the posted user info becomes the input of the new
    // run.
    m_needsUpdateToken = platform::NotificationCenter::defaultCenter().addObserver(
        "DJAnalysisNeedsUpdate", m_turntable.get(),
        [this](const platform::Notification& notification) { analyzeWithUserInfo(notification.userInfo); });
}

// The observations go first so that no load or update request can start another run during
// teardown. Delegates are detached before the cancel, so the ends it causes are not reported to an
// object being destroyed.
DJProcessingTurntableController::~DJProcessingTurntableController()
{
    m_loadingObservation = {};
    m_needsUpdateToken = {};
    for (const platform::Ref<platform::Operation>& operation : m_processingQueue->operations())
        if (auto* processor = dynamic_cast<QBAudioProcessor*>(operation.get()))
            processor->setDelegate(nullptr);
    // A run whose thread has gone may still have its end to report.
    for (const platform::Ref<QBAudioProcessor>& run : m_unreportedRuns)
        run->setDelegate(nullptr);
    m_processingQueue->cancelAllOperations();
}

// The cancel comes before the test of `loaded`, so a song that goes away also stops its run, and a
// new song never waits for the full analysis of the old one.
void DJProcessingTurntableController::songLoadingSuccessChanged(bool loaded)
{
    m_processingQueue->cancelAllOperations();
    if (!loaded)
        return;
    const platform::Ref<Song> song = m_turntable->song();
    // A song without readable audio gets no run. The error goes to the holders of all processor
    // classes, so none is left waiting for a result.
    if (song->isProtected() || !song->URL().isValid() || song->duration() == 0.0f || song->isAudioEmpty()) {
        song->setProcessingError(true);
        setOnHolders(analysisKeysOfClassNames(DJProcessingUtils::allProcessorClassNames()), SongProcessor::kProcessingError,
                     true);
        return;
    }
    const platform::Ref<QBTrack> track = song->track();
    const auto stored = DJProcessingDataManager::checkForSavedProcessingResultForTrack(track.get());
    // Applied before the missing processors are worked out, so known results show at once while
    // the rest are computed.
    if (stored)
        applySongProcessorAnalyzeInfo(*stored);
    // Without a track every processor runs. With one, a null first argument means that nothing was
    // stored.
    std::vector<std::string> names =
        track ? DJProcessingUtils::processorClassNamesThatNeedToBeAnalyzed(stored ? &*stored : nullptr, *track, true)
              : DJProcessingUtils::allProcessorClassNames();
    // With auto gain off the loudness processor is left out. If it was the only one needed, the
    // list becomes empty and no run starts.
    if (!platform::Defaults::standard().boolForKey("DJAutoGainEnabled"))
        std::erase(names, std::string(kLoudnessProcessor));
    if (names.empty())
        return;
    // Needed before the run starts, since results are saved from the run's own callbacks.
    DJProcessingDataManager::createAnalyzeFolderIfItDoesNotExist();
    auto processor = makeProcessor(*song, userInfoForAudioProcessor());
    processor->setProcessorClassNames(std::move(names));
    startProcessor(std::move(processor));
}

// Only an executing run turns the request away. One still waiting in the queue does not, and the
// new run then replaces it as the current one.
void DJProcessingTurntableController::analyzeWithUserInfo(const platform::ValueDictionary& userInfo)
{
    if (m_currentProcessor && m_currentProcessor->isExecuting()) {
        platform::log("Can't reanalyze while processor is executing");
        return;
    }
    auto processor = makeProcessor(*m_turntable->song(), userInfo);
    processor->setProcessorClassNames({std::string(kTempoProcessor)});
    startProcessor(std::move(processor));
}

// Prepares a run without starting it; the caller still sets the processor class names and passes
// it to startProcessor.
platform::Ref<QBAudioProcessor> DJProcessingTurntableController::makeProcessor(const Song& song,
                                                                               platform::ValueDictionary userInfo)
{
    auto processor = platform::make<QBAudioProcessor>(song.URL(), song.track(), true);
    processor->setCachedFileDurationInSeconds(song.duration());
    processor->setUserInfo(std::move(userInfo));
    // The processor reports to this object through a plain pointer, which the destructor has to
    // clear.
    processor->setDelegate(this);
    return processor;
}

// The run becomes the current one before it is queued, so that even its first report passes
// isProcessorValidForTurntable.
void DJProcessingTurntableController::startProcessor(platform::Ref<QBAudioProcessor> processor)
{
    m_currentProcessor = processor;
    // Held beyond the queue's own reference, because a finished operation leaves the queue before
    // its end is reported here.
    m_unreportedRuns.push_back(processor);
    m_processingQueue->addOperation(processor);
}

platform::ValueDictionary DJProcessingTurntableController::userInfoForAudioProcessor() const
{
    const platform::Ref<QBTrack> track = m_turntable->songTrack();
    return track ? DJProcessingUtils::processorUserInfoForTrack(*track) : platform::ValueDictionary();
}

// A replaced run fails the first test even if it read the same song. For the current run, either
// the same path or the same track is enough.
bool DJProcessingTurntableController::isProcessorValidForTurntable(const QBAudioProcessor& processor) const
{
    if (m_currentProcessor.get() != &processor)
        return false;
    const platform::Ref<Song> song = m_turntable->song();
    return processor.filePath() == song->path() || processor.track().get() == song->track().get();
}

// Entries that are not dictionaries, are obsolete or have no holder on the song are passed over,
// so one unusable entry does not stop the others.
void DJProcessingTurntableController::applySongProcessorAnalyzeInfo(const platform::ValueDictionary& results)
{
    const platform::Ref<Song> song = m_turntable->song();
    for (const auto& [key, entry] : results) {
        if (!entry.isDictionary() || DJProcessingUtils::isObsoleteProcessorIdentifier(key, results))
            continue;
        const platform::Ref<SongProcessor> holder = song->processor(key);
        if (!holder)
            continue;
        // The info is set before the flags, so code reacting to a flag finds the result in place.
        // An entry marked as failed keeps its info too.
        holder->setProcessedAnalyzeInfo(entry.asDictionary());
        if (DJProcessingUtils::isInvalidDueToProcessingErrorForProcessorIdentifier(key, results)) {
            holder->setProcessingSuccess(false);
            holder->setProcessingError(true);
        } else {
            holder->setProcessingSuccess(true);
        }
    }
}

// Interim results go to a separate value of the holder and leave the success and error flags
// alone.
void DJProcessingTurntableController::applyTemporarySongProcessorAnalyzeInfo(const platform::ValueDictionary& results)
{
    const platform::Ref<Song> song = m_turntable->song();
    for (const auto& [key, entry] : results)
        if (const platform::Ref<SongProcessor> holder = song->processor(key); holder && entry.isDictionary())
            holder->setTemporaryProcessedAnalyzeInfo(entry.asDictionary());
}

// Setting by key lets one helper serve the error, running and progress values; analysis keys
// without a holder are skipped.
void DJProcessingTurntableController::setOnHolders(const std::vector<std::string>& analysisKeys, const platform::Key& key,
                                                   const platform::Value& value)
{
    const platform::Ref<Song> song = m_turntable->song();
    for (const std::string& analysisKey : analysisKeys)
        if (const platform::Ref<SongProcessor> holder = song->processor(analysisKey))
            holder->setValueForKey(value, key);
}

std::vector<std::string> DJProcessingTurntableController::analysisKeysOf(const QBAudioProcessor& processor)
{
    std::vector<std::string> keys;
    for (const auto& entry : processor.processors())
        keys.emplace_back(entry->processorClass->analyzeInfoKey);
    return keys;
}

// Only the holders of this run's processors are touched, so a tempo-only run leaves the others as
// they were.
void DJProcessingTurntableController::processorDidStartProcessing(QBAudioProcessor& processor)
{
    if (!isProcessorValidForTurntable(processor))
        return;
    const platform::Ref<Song> song = m_turntable->song();
    song->setIsProcessing(true);
    const std::vector<std::string> keys = analysisKeysOf(processor);
    // Clears what an earlier run left: a song at 0.4 goes back to 0.0 together with this run's
    // holders, while at 0.0 nothing is written.
    if (song->currentProcessingProgress() > 0.0) {
        song->setCurrentProcessingProgress(0.0);
        setOnHolders(keys, SongProcessor::kCurrentProcessingProgress, 0.0);
    }
    setOnHolders(keys, SongProcessor::kIsProcessing, true);
}

void DJProcessingTurntableController::processorDidUpdateCurrentProgress(QBAudioProcessor& processor,
                                                                        const platform::ValueDictionary& temporaryResult,
                                                                        const platform::ValueDictionary& processorProgress)
{
    if (!isProcessorValidForTurntable(processor))
        return;
    if (!temporaryResult.empty())
        applyTemporarySongProcessorAnalyzeInfo(temporaryResult);
    const platform::Ref<Song> song = m_turntable->song();
    const double runProgress = processor.reportedProgress();
    song->setCurrentProcessingProgress(runProgress);
    // A negative value means the processor has no progress of its own and shows the run's: with
    // the run at 0.5, -1 gives 0.5 and 0.2 stays 0.2.
    for (const auto& [key, own] : processorProgress)
        if (const platform::Ref<SongProcessor> holder = song->processor(key))
            holder->setCurrentProcessingProgress(own.toDouble() < 0.0 ? runProgress : own.toDouble());
}

// Hands on the processors that are done while the run goes on. Their holders stop showing as
// processing, but the song's own flag stays set until processorDidFinishProcessing.
void DJProcessingTurntableController::processorDidFinishProcessingPrematurely(
    QBAudioProcessor& processor, const std::vector<const QBRunningProcessor*>& processors)
{
    const platform::ValueDictionary result = QBAudioProcessor::processingResultInfoForProcessors(processors);
    if (isProcessorValidForTurntable(processor)) {
        applySongProcessorAnalyzeInfo(result);
        m_turntable->song()->setProcessingSuccess(true);
        std::vector<std::string> keys;
        for (const QBRunningProcessor* entry : processors)
            keys.emplace_back(entry->processorClass->analyzeInfoKey);
        setOnHolders(keys, SongProcessor::kIsProcessing, false);
    }
    // Outside the validity test on purpose: the result belongs to the run's track even if the deck
    // has moved on to another song.
    if (!result.empty() && processor.track()) {
        platform::Ref<QBTrack> track = processor.track();
        // Result and track are captured by value, so the save does not depend on the processor
        // still existing.
        platform::DispatchQueue::global(platform::QueuePriority::background).async([result, track] {
            DJProcessingDataManager::saveProcessingResult(result, track.get());
        });
    }
}

// Saves directly on the calling thread and uses only the processor, not the deck or a member.
// Cancelled and failed runs, and those without a track, store nothing here.
void DJProcessingTurntableController::processorAboutToExitThread(QBAudioProcessor& processor)
{
    if (processor.isCancelled() || processor.processingDidFail() || !processor.track())
        return;
    DJProcessingDataManager::saveProcessingResult(processor.processingResultInfo(), processor.track().get());
}

void DJProcessingTurntableController::processorDidFinishProcessing(QBAudioProcessor& processor)
{
    if (isProcessorValidForTurntable(processor)) {
        const platform::Ref<Song> song = m_turntable->song();
        const std::vector<std::string> keys = analysisKeysOf(processor);
        // Failure is tested first, so a run that both failed and was cancelled counts as an error.
        // One that was only cancelled sets neither result flag and just ends the processing state.
        if (processor.processingDidFail()) {
            song->setProcessingError(true);
            setOnHolders(keys, SongProcessor::kProcessingError, true);
        } else if (!processor.isCancelled()) {
            applySongProcessorAnalyzeInfo(processor.processingResultInfo());
            song->setProcessingSuccess(true);
        }
        song->setIsProcessing(false);
        setOnHolders(keys, SongProcessor::kIsProcessing, false);
    }
    // Cleared after the results are handed on, because the validity test compares against it. The
    // comparison keeps a newer run in place when an older one ends late.
    if (m_currentProcessor.get() == &processor)
        m_currentProcessor = nullptr;
    std::erase_if(m_unreportedRuns, [&](const platform::Ref<QBAudioProcessor>& run) { return run.get() == &processor; });
}
