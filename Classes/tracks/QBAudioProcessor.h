#pragma once
#include "Classes/core/QBTrack.h"
#include "Classes/tracks/QBProcessing.h"
#include "Classes/tracks/QBProcessingClass.h"

#include "Platform/Foundation/Operation.h"
#include "Platform/Foundation/Ref.h"
#include "Platform/Foundation/URL.h"
#include "Platform/Foundation/Value.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class QBAudioProcessorDelegate;

/// One processor of a run with the class that made it.
struct QBRunningProcessor {
    const QBProcessingClass* processorClass = nullptr;
    std::unique_ptr<QBProcessing> processor;
    /// Fed the file's own frames rather than the analysis stream.
    bool takesFileRateAudio = false;
};

/// One analysis run over one file: opens it in the analysis format, makes the processors
/// named by class, feeds them the decoded audio in blocks of 16,384 frames and reports start,
/// progress, early finishes and the end to its delegate on the main thread. Runs on a thread
/// of its own at idle priority, named for the class, while the queue's worker waits for it:
/// that thread decodes a few blocks ahead, and each processor takes every block in order on
/// an idle thread of its own named for the processor's class, so that the processors run side
/// by side on the same shared blocks. A block is reported once every processor is done with
/// it, in order. Configured on the main thread before it is queued; cancellable and pausable
/// from any thread.
class QBAudioProcessor final : public platform::Operation {
    QB_OBJECT(QBAudioProcessor)
public:
    static constexpr std::uint32_t kFramesPerBlock = 16384;
    /// Blocks decoded ahead of the slowest processor, and how many blocks a processor or the
    /// decoding waits for at once (idle threads wait long for a processor under load).
    static constexpr std::size_t kBlocksAhead = 16;
    static constexpr std::size_t kBlocksPerWait = 8;
    static constexpr double kAnalysisSampleRate = 22050.0;
    /// Frames a block at the file's rate may hold beyond its share of the analysis block (the
    /// decoder decodes whole codec frames) before its storage grows.
    static constexpr std::uint32_t kFileRateSlack = 8192;
    /// Reads after a failed read while the reader reports itself invalid.
    static constexpr int kMaxReadRetries = 100;

    QBAudioProcessor(platform::URL url, platform::Ref<QBTrack> track, bool enablePausing);
    ~QBAudioProcessor() override;

    /// Two float channels, one buffer each, at 22,050 Hz.
    static platform::StreamFormat format();

    const platform::URL& url() const noexcept { return m_url; }
    const platform::Ref<QBTrack>& track() const noexcept { return m_track; }
    /// The URL's path for a file URL, else empty.
    std::string filePath() const;

    /// The frame count the reader is told in advance: seconds at the analysis rate, truncated.
    void setCachedFileDurationInSeconds(float seconds);
    void setCachedFileFrameCount(std::int64_t frames) { m_fileFrameCount = frames; }

    void setDelegate(QBAudioProcessorDelegate* delegate);
    QBAudioProcessorDelegate* delegate() const;
    void setProcessorClassNames(std::vector<std::string> names) { m_processorClassNames = std::move(names); }
    const std::vector<std::string>& processorClassNames() const noexcept { return m_processorClassNames; }
    void setUserInfo(platform::ValueDictionary userInfo) { m_userInfo = std::move(userInfo); }
    const platform::ValueDictionary& userInfo() const noexcept { return m_userInfo; }

    /// Holds the run between blocks, or lets it go on; logs when pausing was not enabled. A
    /// paused run still ends soon after it is cancelled.
    void setIsProcessingPaused(bool paused);

    bool processingDidFail() const noexcept { return m_processingDidFail.load(std::memory_order_acquire); }
    bool isProcessing() const noexcept { return isExecuting(); }
    /// Frames every processor is done with, divided by the file's frame count. Runs ahead of
    /// the reports still on their way to the main thread.
    float currentProgress() const noexcept;
    /// The run's progress as of the report its delegate is being given (or was given last):
    /// reports queued for a busy main thread each keep their own block's progress, where
    /// `currentProgress()` would say the run's newest. Main thread.
    float reportedProgress() const noexcept { return m_reportedProgress; }
    /// The processors still in the run as the main thread knows them: processors that finished
    /// early leave once the main thread has had their report. Main thread (the delegate's calls).
    const std::vector<QBRunningProcessor*>& processors() const noexcept { return m_processors; }
    /// The results of the processors still in the run, by analysis key, each with "version".
    /// On the run's thread (about to exit) of those the run still feeds; elsewhere of
    /// `processors()`.
    platform::ValueDictionary processingResultInfo() const;
    static platform::ValueDictionary processingResultInfoForProcessors(const std::vector<const QBRunningProcessor*>& processors);

    void main() override;

    /// Ends the process's analysis, for quitting before the process's statics go: cancels every
    /// run whose thread is alive, makes runs that start later end at once, and returns once the
    /// threads of every run and of its processors have been joined (or after `bound`, with one
    /// line). Any thread but a run's.
    static void stopAllRuns(std::chrono::milliseconds bound = std::chrono::seconds(10));

private:
    void run();
    bool initFileReaderOnThread();
    void createProcessors();
    /// Decodes the file into the block ring and has every processor take each block.
    void readAndProcess();
    /// Reports, in order, the blocks before `end` that every processor has let go of, waiting
    /// for them when `wait`; false once all processors are done and reading should stop.
    bool reportBlocksBefore(std::uint64_t end, bool wait);
    bool reportBlock(std::uint64_t block);
    void finishProcessorsPrematurely(const std::vector<const QBRunningProcessor*>& done);
    bool isPaused();
    void waitWhilePaused();
    /// Hands `call` to the main thread without waiting, `afterwards` to run there after it;
    /// false (and nothing handed over) without a delegate.
    bool postToMain(std::function<void(QBAudioProcessorDelegate&)> call, std::function<void()> afterwards = {});
    /// Lets go of the processors, the reader, the track and the user info of the run.
    void releaseRunState();

    struct Reading;
    struct Lanes;

    platform::URL m_url;
    platform::Ref<QBTrack> m_track;
    std::unique_ptr<Reading> m_reading;
    std::unique_ptr<Lanes> m_lanes;
    mutable std::mutex m_delegateLock;
    QBAudioProcessorDelegate* m_delegate = nullptr;
    std::vector<std::unique_ptr<QBRunningProcessor>> m_allProcessors;  // made on the run's thread before the start
    std::vector<QBRunningProcessor*> m_processors;         // the main thread's list
    std::vector<QBRunningProcessor*> m_runningProcessors;  // the run's thread's list
    std::atomic<std::thread::id> m_runThread{};
    std::atomic<std::int64_t> m_framesRead{0};
    std::atomic<std::int64_t> m_fileFrameCount{0};
    float m_reportedProgress = 0.0f;  // main thread
    const bool m_pausingEnabled;
    std::mutex m_pauseLock;
    std::condition_variable m_pauseChanged;
    bool m_paused = false;
    std::vector<std::string> m_processorClassNames;
    platform::ValueDictionary m_userInfo;
    std::atomic<bool> m_processingDidFail{false};
};
