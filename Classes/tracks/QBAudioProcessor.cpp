#include "Classes/tracks/QBAudioProcessor.h"

#include "Classes/QBFilePlayer/AVFileReader.h"
#include "Classes/QBFilePlayer/QBAudioBlockRing.h"
#include "Classes/QBFilePlayer/CAFileReader.h"
#include "Classes/QBFilePlayer/DJAudioFileTraverser.h"
#include "Classes/QBFilePlayer/OVFileReader.h"
#include "Classes/core/QBTrack.h"
#include "Classes/tracks/DJProcessingUtils.h"
#include "Classes/tracks/QBAudioProcessorDelegate.h"
#include "Classes/tracks/QBSourceAudioBlocks.h"

#include "Platform/Audio/AudioBufferStorage.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Thread.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <future>
#include <limits>

const platform::ClassInfo& QBAudioProcessor::staticClassInfo()
{
    static const platform::ClassInfo info =
        platform::ClassInfo::describe<QBAudioProcessor>("QBAudioProcessor", platform::Operation::staticClassInfo());
    return info;
}

struct QBAudioProcessor::Reading {
    platform::Ref<DJFileReader> reader;
    std::unique_ptr<DJAudioFileTraverser> traverser;
    // The file's own frames of each block, for the processors that measure at the file's
    // rate; none where the file's rate is not above the analysis rate.
    std::unique_ptr<QBSourceAudioBlocks> fileRateBlocks;

    ~Reading()
    {
        if (fileRateBlocks && reader)
            reader->setSourceAudioObserver(nullptr);
    }
};

namespace {

/// What a processor made of one block; written on its lane before it lets go of the block,
/// read on the run's thread once every lane has.
struct BlockOutcome {
    bool processed = false;
    bool becameDone = false;
    double progress = -1.0;
    platform::ValueDictionary temporary;
};

// How often a paused run looks whether it was cancelled.
constexpr auto kPausePoll = std::chrono::milliseconds(20);

platform::ValueDictionary versioned(platform::ValueDictionary entry, const QBProcessingClass& processorClass)
{
    entry["version"] = processorClass.analyzeInfoVersion;
    return entry;
}

/// The runs whose thread is alive, so that quitting can stop them. Never destroyed: runs may
/// still leave it while the process's statics go.
class LiveRuns {
public:
    static LiveRuns& shared()
    {
        static auto* runs = new LiveRuns;
        return *runs;
    }

    /// False once the process stops its analysis: the run must not start.
    bool enter(QBAudioProcessor* run)
    {
        const std::lock_guard guard(_lock);
        if (_stopping)
            return false;
        _runs.push_back(run);
        return true;
    }

    void leave(QBAudioProcessor* run)
    {
        {
            const std::lock_guard guard(_lock);
            std::erase(_runs, run);
        }
        _left.notify_all();
    }

    void stopAll(std::chrono::milliseconds bound)
    {
        std::vector<platform::Ref<QBAudioProcessor>> running;
        {
            const std::lock_guard guard(_lock);
            _stopping = true;
            for (QBAudioProcessor* run : _runs)
                running.emplace_back(run);
        }
        // Outside the lock: a cancellation tells the run's observers.
        for (const platform::Ref<QBAudioProcessor>& run : running)
            run->cancel();
        std::unique_lock guard(_lock);
        if (!_left.wait_for(guard, bound, [&] { return _runs.empty(); }))
            platform::log("Warning: %@ analysis runs did not stop in time", std::to_string(_runs.size()));
    }

private:
    std::mutex _lock;
    std::condition_variable _left;
    std::vector<QBAudioProcessor*> _runs;
    bool _stopping = false;
};

}  // namespace

/// The processors' threads and what they share with the run's thread.
struct QBAudioProcessor::Lanes {
    Lanes(std::size_t laneCount)
        : ring(format().channelCount, kFramesPerBlock, kBlocksAhead, laneCount, kBlocksPerWait),
          outcomes(kBlocksAhead, std::vector<BlockOutcome>(laneCount)),
          blockFrames(kBlocksAhead, 0),
          finishing(finishDecision.get_future().share())
    {
    }

    QBAudioBlockRing ring;
    std::vector<std::vector<BlockOutcome>> outcomes;  // by ring slot, then lane
    std::vector<std::uint32_t> blockFrames;           // by ring slot; the run's thread only
    std::promise<bool> finishDecision;                // whether the lanes finish their processors
    std::shared_future<bool> finishing;
    std::vector<QBRunningProcessor*> entries;         // by lane
    std::vector<bool> reportedDone;                   // by lane; the run's thread only
    std::vector<double> lastProgress;                 // by lane; the run's thread only
    std::uint64_t reported = 0;                       // blocks reported so far
    std::uint64_t firstFailedBlock = std::numeric_limits<std::uint64_t>::max();
    std::vector<std::unique_ptr<platform::Thread>> threads;
};

QBAudioProcessor::QBAudioProcessor(platform::URL url, platform::Ref<QBTrack> track, bool enablePausing)
    : m_url(std::move(url)), m_track(std::move(track)), m_pausingEnabled(enablePausing)
{
    m_allProcessors.reserve(5);
}

QBAudioProcessor::~QBAudioProcessor() = default;

platform::StreamFormat QBAudioProcessor::format()
{
    return platform::StreamFormat{kAnalysisSampleRate, 2, platform::SampleLayout::nonInterleaved};
}

std::string QBAudioProcessor::filePath() const
{
    return m_url.isFileURL() ? m_url.path() : std::string();
}

void QBAudioProcessor::setCachedFileDurationInSeconds(float seconds)
{
    m_fileFrameCount = static_cast<std::int64_t>(static_cast<double>(seconds) * kAnalysisSampleRate);
}

void QBAudioProcessor::setDelegate(QBAudioProcessorDelegate* delegate)
{
    std::lock_guard guard(m_delegateLock);
    m_delegate = delegate;
}

QBAudioProcessorDelegate* QBAudioProcessor::delegate() const
{
    std::lock_guard guard(m_delegateLock);
    return m_delegate;
}

void QBAudioProcessor::setIsProcessingPaused(bool paused)
{
    if (!m_pausingEnabled) {
        platform::log("pausing not enabled");
        return;
    }
    {
        std::lock_guard guard(m_pauseLock);
        m_paused = paused;
    }
    m_pauseChanged.notify_all();
}

float QBAudioProcessor::currentProgress() const noexcept
{
    const std::int64_t total = m_fileFrameCount.load(std::memory_order_acquire);
    return total > 0 ? static_cast<float>(static_cast<double>(m_framesRead.load(std::memory_order_acquire)) /
                                          static_cast<double>(total))
                     : 0.0f;
}

platform::ValueDictionary QBAudioProcessor::processingResultInfo() const
{
    const bool onRunThread = m_runThread.load(std::memory_order_acquire) == std::this_thread::get_id();
    const std::vector<QBRunningProcessor*>& list = onRunThread ? m_runningProcessors : m_processors;
    return processingResultInfoForProcessors({list.begin(), list.end()});
}

platform::ValueDictionary QBAudioProcessor::processingResultInfoForProcessors(
    const std::vector<const QBRunningProcessor*>& processors)
{
    platform::ValueDictionary result;
    for (const QBRunningProcessor* entry : processors)
        result[std::string(entry->processorClass->analyzeInfoKey)] =
            versioned(entry->processor->analyzeInfo(), *entry->processorClass);
    return result;
}

void QBAudioProcessor::main()
{
    if (!LiveRuns::shared().enter(this)) {
        cancel();
        return;
    }
    {
        // The queue's worker waits while the run has a thread of its own, so that idle
        // priority never sticks to a shared worker.
        platform::Thread thread(staticClassInfo().name(), [this] {
            platform::Thread::setCurrentBackgroundPriority();
            m_runThread.store(std::this_thread::get_id(), std::memory_order_release);
            run();
        });
    }
    LiveRuns::shared().leave(this);
}

void QBAudioProcessor::stopAllRuns(std::chrono::milliseconds bound)
{
    LiveRuns::shared().stopAll(bound);
}

bool QBAudioProcessor::postToMain(std::function<void(QBAudioProcessorDelegate&)> call,
                                  std::function<void()> afterwards)
{
    // A run nobody listens to any more ends without the main thread. The run never waits for
    // the main thread either, which may be waiting for the run or have stopped turning.
    if (!delegate())
        return false;
    platform::Ref<QBAudioProcessor> self(this);
    platform::DispatchQueue::main().async([self, call = std::move(call), afterwards = std::move(afterwards)] {
        // Read on the main thread, where a delegate is cleared.
        if (QBAudioProcessorDelegate* delegate = self->delegate())
            call(*delegate);
        if (afterwards)
            afterwards();
    });
    return true;
}

void QBAudioProcessor::releaseRunState()
{
    m_processors.clear();
    m_runningProcessors.clear();
    m_allProcessors.clear();
    m_reading.reset();
    m_track = nullptr;
    m_userInfo.clear();
}

void QBAudioProcessor::run()
{
    if (m_processorClassNames.empty()) {
        std::lock_guard guard(m_delegateLock);
        if (m_delegate)
            m_processorClassNames = m_delegate->processorClassNamesForProcessor(*this);
    }
    bool opened = false;
    if (!m_processorClassNames.empty()) {
        opened = initFileReaderOnThread();
        if (!opened)
            m_processingDidFail.store(true, std::memory_order_release);
    }
    postToMain([this](QBAudioProcessorDelegate& d) { d.processorDidStartProcessing(*this); });
    if (opened)
        readAndProcess();
    // The end's report still reads the run's processors and track: they go after it, on the
    // main thread, or here when nobody listens.
    if (!postToMain([this](QBAudioProcessorDelegate& d) { d.processorDidFinishProcessing(*this); },
                    [this] { releaseRunState(); }))
        releaseRunState();
}

bool QBAudioProcessor::initFileReaderOnThread()
{
    if (!m_url.isValid() || (m_url.isFileURL() && m_url.path().empty())) {
        platform::log("Warning: invalid file path passed to QBAudioProcessor initFileReaderOnThread");
        return false;
    }
    DJFileReaderOptions options;
    options.isRealTime = false;
    options.cachedFileFrameCount = m_fileFrameCount.load(std::memory_order_acquire);
    const platform::StreamFormat analysisFormat = format();
    const std::string extension = m_url.pathExtension();
    platform::Error error;
    platform::Ref<DJFileReader> reader;
    if (extension == "ogg" || extension == "oga")
        reader = OVFileReader::readerWithURL(m_url, analysisFormat, options, &error);
    else if (extension == "mov")
        reader = AVFileReader::readerWithURL(m_url, &analysisFormat, options, &error);
    // Streaming-service URLs have no reader in this build; they fall through and fail below.
    if (!reader)
        reader = CAFileReader::readerWithURL(m_url, &analysisFormat, options, &error);
    auto traverser = reader ? std::make_unique<DJAudioFileTraverser>(reader) : nullptr;
    // A file without frames is as unreadable as one that does not open: its run fails.
    if (traverser && traverser->frameCount() <= 0)
        error = platform::Error("quib", 1, "the file holds no audio frames");
    if (!traverser || traverser->frameCount() <= 0) {
        platform::log("Processing error: could not load file '%@': %@", m_url.absoluteString(), error.description());
        return false;
    }
    m_reading = std::make_unique<Reading>();
    m_reading->reader = reader;
    m_reading->traverser = std::move(traverser);
    m_fileFrameCount.store(m_reading->traverser->frameCount(), std::memory_order_release);
    createProcessors();
    return true;
}

void QBAudioProcessor::createProcessors()
{
    const std::int64_t frameCount = m_fileFrameCount.load(std::memory_order_acquire);
    const QBProcessingSetup setup{format(), kFramesPerBlock, frameCount, m_userInfo};
    std::vector<const QBProcessingClass*> classes;
    for (const std::string& name : m_processorClassNames) {
        const QBProcessingClass* processorClass = DJProcessingUtils::processorClassNamed(name);
        if (!processorClass || !processorClass->make) {
            platform::log("Warning: processor could not find class for %@", name);
            continue;
        }
        classes.push_back(processorClass);
    }
    // The file's own rate, where the reader converts from a higher one and a processor wants it.
    const double fileRate = m_reading->reader->sourceSampleRate();
    const bool fileRateWanted =
        std::any_of(classes.begin(), classes.end(), [](const QBProcessingClass* c) { return c->takesFileRateAudio; });
    QBProcessingSetup fileRateSetup = setup;
    if (fileRateWanted && fileRate > kAnalysisSampleRate) {
        const double ratio = fileRate / kAnalysisSampleRate;
        fileRateSetup.format.sampleRate = fileRate;
        fileRateSetup.format.layout = platform::SampleLayout::interleaved;
        fileRateSetup.maxFramesPerSlice = static_cast<std::uint32_t>(std::ceil(kFramesPerBlock * ratio));
        fileRateSetup.totalFrameCount = static_cast<std::int64_t>(std::llround(static_cast<double>(frameCount) * ratio));
        // Room for a block and the decoder's frames beyond it before a slot grows.
        m_reading->fileRateBlocks = std::make_unique<QBSourceAudioBlocks>(
            fileRate, format().channelCount, kBlocksAhead, fileRateSetup.maxFramesPerSlice + kFileRateSlack);
        m_reading->reader->setSourceAudioObserver(m_reading->fileRateBlocks.get());
    }
    for (const QBProcessingClass* processorClass : classes) {
        const bool atFileRate = processorClass->takesFileRateAudio && m_reading->fileRateBlocks;
        if (auto processor = processorClass->make(atFileRate ? fileRateSetup : setup))
            m_allProcessors.push_back(std::make_unique<QBRunningProcessor>(
                QBRunningProcessor{processorClass, std::move(processor), atFileRate}));
    }
    for (const auto& entry : m_allProcessors) {
        m_processors.push_back(entry.get());
        m_runningProcessors.push_back(entry.get());
    }
}

void QBAudioProcessor::readAndProcess()
{
    m_lanes = std::make_unique<Lanes>(m_runningProcessors.size());
    Lanes& lanes = *m_lanes;
    for (QBRunningProcessor* entry : m_runningProcessors) {
        lanes.entries.push_back(entry);
        lanes.reportedDone.push_back(false);
        lanes.lastProgress.push_back(-1.0);
    }
    for (std::size_t index = 0; index < lanes.entries.size(); ++index) {
        QBRunningProcessor& entry = *lanes.entries[index];
        lanes.threads.push_back(std::make_unique<platform::Thread>(entry.processorClass->name, [this, &lanes, &entry, index] {
            platform::Thread::setCurrentBackgroundPriority();
            bool done = false;
            platform::AudioBuffers buffers;
            std::uint32_t frames = 0;
            const QBSourceAudioBlocks* fileRateBlocks = entry.takesFileRateAudio ? m_reading->fileRateBlocks.get() : nullptr;
            for (std::uint64_t block = 0; lanes.ring.read(block, buffers, frames); ++block) {
                BlockOutcome& outcome = lanes.outcomes[lanes.ring.slotOf(block)][index];
                outcome = {};
                if (fileRateBlocks) {
                    buffers = fileRateBlocks->buffers(lanes.ring.slotOf(block));
                    frames = fileRateBlocks->frames(lanes.ring.slotOf(block));
                }
                // A processor done early takes no more audio and is never touched again here:
                // the run may let it go once it has reported it.
                if (!done && !isCancelled()) {
                    platform::ValueDictionary partial = entry.processor->processBufferNumFrames(buffers, frames);
                    if (!partial.empty())
                        outcome.temporary = versioned(std::move(partial), *entry.processorClass);
                    outcome.progress = entry.processor->currentProgress();
                    outcome.processed = true;
                    if (entry.processor->isDoneProcessing()) {
                        done = outcome.becameDone = true;
                        entry.processor->finishProcessing();
                    }
                }
                lanes.ring.release(block);
            }
            if (!done) {
                if (lanes.finishing.get())
                    entry.processor->finishProcessing();
                else
                    entry.processor->abandonProcessing();
            }
        }));
    }

    DJAudioFileTraverser& traverser = *m_reading->traverser;
    std::uint64_t block = 0;
    // A read that failed or delivered nothing while the reader stays valid ends the reading;
    // the processors are finished with what they had, after one last report without results.
    bool endedByEmptyRead = false;
    bool allDone = false;
    while (!isCancelled() && traverser.framesRemaining() > 0) {
        // The block that was last in this block's storage is reported before it is overwritten;
        // when the ring is full, the decoding waits for a batch of blocks to be let go.
        const bool full = block >= kBlocksAhead && !lanes.ring.isReleased(block - kBlocksAhead);
        if (!reportBlocksBefore(block, false) ||
            (full && !reportBlocksBefore(block - kBlocksAhead + kBlocksPerWait, true))) {
            allDone = true;
            break;
        }
        platform::AudioBufferStorage& storage = lanes.ring.storageFor(block);
        if (m_reading->fileRateBlocks)
            m_reading->fileRateBlocks->beginSlot(lanes.ring.slotOf(block));
        std::uint32_t count =
            static_cast<std::uint32_t>(std::min<std::int64_t>(traverser.framesRemaining(), kFramesPerBlock));
        platform::AudioBuffers buffers = storage.sized(count);
        bool read = traverser.readAudioIntoBuffer(buffers, count);
        for (int retry = 0; !read && !traverser.isReaderValid() && retry < kMaxReadRetries; ++retry) {
            count = static_cast<std::uint32_t>(std::min<std::int64_t>(traverser.framesRemaining(), kFramesPerBlock));
            buffers = storage.sized(count);
            read = traverser.readAudioIntoBuffer(buffers, count);
        }
        if (!read || count == 0) {
            if (traverser.isReaderValid())
                endedByEmptyRead = true;
            else
                m_processingDidFail.store(true, std::memory_order_release);
            break;
        }
        lanes.blockFrames[lanes.ring.slotOf(block)] = count;
        lanes.ring.publish(block, count);
        ++block;
        if (!traverser.isReaderValid()) {
            // The block just read is taken by the processors, but nothing is reported after it.
            lanes.firstFailedBlock = block - 1;
            m_processingDidFail.store(true, std::memory_order_release);
            break;
        }
        // A paused run holds between blocks once the processors have caught up.
        if (isPaused()) {
            lanes.ring.letReadersCatchUp();
            if (!reportBlocksBefore(block, true)) {
                allDone = true;
                break;
            }
            waitWhilePaused();
        }
    }
    lanes.ring.close();
    if (!allDone && reportBlocksBefore(block, true) && endedByEmptyRead && !isCancelled()) {
        platform::ValueDictionary progress;
        for (std::size_t index = 0; index < lanes.entries.size(); ++index)
            if (!lanes.reportedDone[index])
                progress[std::string(lanes.entries[index]->processorClass->analyzeInfoKey)] = lanes.lastProgress[index];
        postToMain([this, runProgress = currentProgress(), progress = std::move(progress)](QBAudioProcessorDelegate& d) {
            m_reportedProgress = runProgress;
            d.processorDidUpdateCurrentProgress(*this, {}, progress);
        });
    }
    const bool finish = !isCancelled() && !processingDidFail();
    lanes.finishDecision.set_value(finish);
    m_lanes.reset();  // joins the lanes
    if (finish) {
        std::lock_guard guard(m_delegateLock);
        if (m_delegate)
            m_delegate->processorAboutToExitThread(*this);
    }
}

bool QBAudioProcessor::reportBlocksBefore(std::uint64_t end, bool wait)
{
    Lanes& lanes = *m_lanes;
    // Blocks are let go in order: one wait for the last covers them all.
    if (wait && lanes.reported < end)
        lanes.ring.waitUntilReleased(end - 1);
    while (lanes.reported < end) {
        if (!wait && !lanes.ring.isReleased(lanes.reported))
            return true;
        if (!reportBlock(lanes.reported++))
            return false;
    }
    return true;
}

bool QBAudioProcessor::reportBlock(std::uint64_t block)
{
    Lanes& lanes = *m_lanes;
    const std::size_t slot = lanes.ring.slotOf(block);
    m_framesRead.fetch_add(lanes.blockFrames[slot], std::memory_order_acq_rel);
    platform::ValueDictionary temporary;
    std::vector<const QBRunningProcessor*> done;
    bool allDone = true;
    for (std::size_t index = 0; index < lanes.entries.size(); ++index) {
        if (lanes.reportedDone[index])
            continue;
        BlockOutcome& outcome = lanes.outcomes[slot][index];
        if (!outcome.temporary.empty())
            temporary[std::string(lanes.entries[index]->processorClass->analyzeInfoKey)] = std::move(outcome.temporary);
        if (outcome.processed)
            lanes.lastProgress[index] = outcome.progress;
        if (outcome.becameDone)
            done.push_back(lanes.entries[index]);
        else
            allDone = false;
    }
    // When every processor is done the run ends, and the end reports them all.
    if (allDone)
        return false;
    if (!done.empty()) {
        for (std::size_t index = 0; index < lanes.entries.size(); ++index)
            if (std::find(done.begin(), done.end(), lanes.entries[index]) != done.end())
                lanes.reportedDone[index] = true;
        finishProcessorsPrematurely(done);
    }
    if (isCancelled() || block >= lanes.firstFailedBlock)
        return true;
    platform::ValueDictionary progress;
    for (std::size_t index = 0; index < lanes.entries.size(); ++index)
        if (!lanes.reportedDone[index])
            progress[std::string(lanes.entries[index]->processorClass->analyzeInfoKey)] = lanes.lastProgress[index];
    postToMain([this, runProgress = currentProgress(), temporary = std::move(temporary),
                progress = std::move(progress)](QBAudioProcessorDelegate& d) {
        m_reportedProgress = runProgress;
        d.processorDidUpdateCurrentProgress(*this, temporary, progress);
    });
    return true;
}

void QBAudioProcessor::finishProcessorsPrematurely(const std::vector<const QBRunningProcessor*>& done)
{
    // Their lanes finished them. Each thread drops them from its own list: this one at once,
    // the main thread once it has had the report, without the run waiting for it. They live
    // until the run's state goes, after the end's report.
    const auto dropDone = [done](std::vector<QBRunningProcessor*>& list) {
        std::erase_if(list, [&](QBRunningProcessor* entry) { return std::find(done.begin(), done.end(), entry) != done.end(); });
    };
    dropDone(m_runningProcessors);
    if (!postToMain([this, done](QBAudioProcessorDelegate& d) { d.processorDidFinishProcessingPrematurely(*this, done); },
                    [this, dropDone] { dropDone(m_processors); }))
        dropDone(m_processors);  // nobody on the main thread listens
}

bool QBAudioProcessor::isPaused()
{
    if (!m_pausingEnabled)
        return false;
    std::lock_guard lock(m_pauseLock);
    return m_paused;
}

void QBAudioProcessor::waitWhilePaused()
{
    if (!m_pausingEnabled)
        return;
    std::unique_lock lock(m_pauseLock);
    while (m_paused && !isCancelled())
        m_pauseChanged.wait_for(lock, kPausePoll);
}
