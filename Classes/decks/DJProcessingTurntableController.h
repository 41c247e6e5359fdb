#pragma once
#include "Classes/tracks/QBAudioProcessorDelegate.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Observation.h"
#include "Platform/Foundation/OperationQueue.h"
#include "Platform/Foundation/Ref.h"
#include "Platform/Foundation/Value.h"

#include <string>
#include <vector>

class QBAudioProcessor;
class Song;
class Turntable;

/// The analysis of one deck: when its song has loaded it applies the stored results, runs
/// the processors whose results are missing or out of date on the deck's own serial queue,
/// hands their results to the song on the main thread and lets them be saved. A new load
/// cancels the run of the old song, whose results never reach the new one. Main thread.
class DJProcessingTurntableController final : public QBAudioProcessorDelegate {
public:
    explicit DJProcessingTurntableController(platform::Ref<Turntable> turntable);
    ~DJProcessingTurntableController() override;
    DJProcessingTurntableController(const DJProcessingTurntableController&) = delete;
    DJProcessingTurntableController& operator=(const DJProcessingTurntableController&) = delete;

    /// Runs the tempo and beat-grid analysis alone again with `userInfo` (the manual tempo
    /// and grid start); only logs while a run executes.
    void analyzeWithUserInfo(const platform::ValueDictionary& userInfo);
    /// Sets each result that is not obsolete as its holder's final result, with its success.
    void applySongProcessorAnalyzeInfo(const platform::ValueDictionary& results);
    void applyTemporarySongProcessorAnalyzeInfo(const platform::ValueDictionary& results);
    /// The track's artist, name and tempo for the processors.
    platform::ValueDictionary userInfoForAudioProcessor() const;
    /// The run is the current one and still belongs to the deck's song.
    bool isProcessorValidForTurntable(const QBAudioProcessor& processor) const;

    const platform::Ref<QBAudioProcessor>& currentProcessor() const noexcept { return m_currentProcessor; }
    const platform::Ref<platform::OperationQueue>& processingQueue() const noexcept { return m_processingQueue; }

    void processorDidStartProcessing(QBAudioProcessor& processor) override;
    void processorDidFinishProcessing(QBAudioProcessor& processor) override;
    void processorDidUpdateCurrentProgress(QBAudioProcessor& processor, const platform::ValueDictionary& temporaryResult,
                                           const platform::ValueDictionary& processorProgress) override;
    void processorAboutToExitThread(QBAudioProcessor& processor) override;
    void processorDidFinishProcessingPrematurely(QBAudioProcessor& processor,
                                                const std::vector<const QBRunningProcessor*>& processors) override;

private:
    void songLoadingSuccessChanged(bool loaded);
    void startProcessor(platform::Ref<QBAudioProcessor> processor);
    platform::Ref<QBAudioProcessor> makeProcessor(const Song& song, platform::ValueDictionary userInfo);
    /// Sets `value` under `key` on the song's holder of each analysis key.
    void setOnHolders(const std::vector<std::string>& analysisKeys, const platform::Key& key, const platform::Value& value);
    static std::vector<std::string> analysisKeysOf(const QBAudioProcessor& processor);

    platform::Ref<Turntable> m_turntable;
    platform::Ref<QBAudioProcessor> m_currentProcessor;
    std::vector<platform::Ref<QBAudioProcessor>> m_unreportedRuns;  // started, their end not yet reported
    platform::Ref<platform::OperationQueue> m_processingQueue;
    platform::Observation m_loadingObservation;
    platform::NotificationCenter::Token m_needsUpdateToken;
};
