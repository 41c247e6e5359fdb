#pragma once
#include "Classes/tracks/QBAudioProcessorDelegate.h"
#include "Classes/core/QBTrack.h"

#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/OperationQueue.h"
#include "Platform/Foundation/Ref.h"
#include "Platform/Foundation/Value.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

class QBAudioProcessor;
class QBProcessingLibraryControllerDelegate;

/// Analyses a list of tracks in the background, as many at a time as the device has cores,
/// so that their results are stored before they are loaded: each track is one analysis run
/// on the controller's queue, with a window of twice the queue's width queued; the results
/// only go to the analysis store. Cancelled tracks are analysed first at the next start.
/// Counts the analysed tracks for the panel, which observes "isProcessing".
/// Main thread; it never waits for its runs, so a run never waits for a blocked main thread.
class QBProcessingLibraryController final : public platform::Object, public QBAudioProcessorDelegate {
    QB_OBJECT(QBProcessingLibraryController)
public:
    static inline const platform::Key kTracks{"tracks"};
    static inline const platform::Key kTrackCount{"trackCount"};
    static inline const platform::Key kAnalyzedTrackCount{"analyzedTrackCount"};
    static inline const platform::Key kIsProcessing{"isProcessing"};

    QBProcessingLibraryController();
    /// Takes the delegate from every run and cancels them; runs still going end by themselves.
    ~QBProcessingLibraryController() override;

    /// Not retained: the delegate clears itself before it goes.
    void setDelegate(QBProcessingLibraryControllerDelegate* delegate) { m_delegate = delegate; }
    QBProcessingLibraryControllerDelegate* delegate() const noexcept { return m_delegate; }

    /// The list to analyse: tracks, or objects the delegate turns into tracks.
    const platform::ValueArray& tracks() const noexcept { return m_tracks; }
    /// A different list cancels, forgets the cancelled tracks and starts again at its first
    /// element with nothing analysed. Does not start.
    void setTracks(platform::ValueArray tracks);
    /// Extends the list while processing; otherwise the same as setTracks.
    void addTracks(const platform::ValueArray& tracks);
    /// Fills the queue unless it is processing already.
    void start();
    /// Cancels every run; the tracks not yet done are analysed first at the next start.
    void cancel();

    std::uint64_t trackCount() const noexcept { return m_trackCount; }
    void setTrackCount(std::uint64_t count);
    std::uint64_t analyzedTrackCount() const noexcept { return m_analyzedTrackCount; }
    void setAnalyzedTrackCount(std::uint64_t count);
    bool isProcessing() const noexcept { return m_isProcessing; }
    void setIsProcessing(bool processing);
    /// How many runs execute at a time: the device's cores.
    int queueWidth() const;
    const platform::Ref<platform::OperationQueue>& processingQueue() const noexcept { return m_processingQueue; }

    /// "Artist - Name" with single spaces, trimmed; empty for no track.
    static std::string displayTitleForTrack(const QBTrack* track);
    /// "track", "displayTitle" and "progress" 0.
    static platform::ValueDictionary processorInfoForTrack(QBTrack& track);
    /// The processor info with the track's artist, name and tempo, as for deck runs.
    static platform::ValueDictionary userInfoForTrack(QBTrack& track);
    /// The run for `track`, or null for a protected track or one without a URL.
    platform::Ref<QBAudioProcessor> audioProcessorForTrack(QBTrack& track);

    std::vector<std::string> processorClassNamesForProcessor(QBAudioProcessor& processor) override;
    void processorDidStartProcessing(QBAudioProcessor& processor) override;
    void processorDidUpdateCurrentProgress(QBAudioProcessor& processor, const platform::ValueDictionary& temporaryResult,
                                           const platform::ValueDictionary& processorProgress) override;
    void processorAboutToExitThread(QBAudioProcessor& processor) override;
    void processorDidFinishProcessing(QBAudioProcessor& processor) override;

private:
    /// A run the controller has queued and not yet seen end.
    struct Run {
        platform::Ref<QBAudioProcessor> processor;
        platform::Ref<QBTrack> track;
        platform::ValueDictionary userInfo;
        bool started = false;
    };

    /// The next element of the list: none at its end, a null track for one that stands for none.
    std::optional<platform::Ref<QBTrack>> dequeueNextTrack();
    void addTrackToQueue(const platform::Ref<QBTrack>& track);
    void fillProcessingQueue();
    void countAnalysedTrack();
    Run* runOf(const QBAudioProcessor& processor);
    void takeDelegatesFromRuns();

    QBProcessingLibraryControllerDelegate* m_delegate = nullptr;
    platform::ValueArray m_tracks;
    std::vector<Run> m_runs;  // in the order they were queued
    std::deque<platform::Ref<QBTrack>> m_cancelledTracks;
    platform::Ref<platform::OperationQueue> m_processingQueue;
    std::size_t m_nextTrackIndex = 0;
    std::uint64_t m_trackCount = 0;
    std::uint64_t m_analyzedTrackCount = 0;
    bool m_isProcessing = false;
};
