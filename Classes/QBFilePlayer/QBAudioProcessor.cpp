/*
 * Runs a set of analysis processors over one audio file, block by block, on a background-priority
 * thread. The run opens a reader for the URL, wraps it in a traverser, builds a processor for each
 * known class name and feeds every block to the processors still listed. Those done early are
 * reported and dropped, the rest finish after the loop. Reports reach the delegate on the main
 * thread, but the request for class names and the exit call run on the run's own thread under the
 * delegate lock. The run's state is released last, behind the final report.
 */
#include "Classes/QBFilePlayer/QBAudioProcessor.h"

#include "Classes/QBFilePlayer/AVFileReader.h"
#include "Classes/QBFilePlayer/CAFileReader.h"
#include "Classes/QBFilePlayer/DJAudioFileTraverser.h"
#include "Classes/QBFilePlayer/OVFileReader.h"
#include "Classes/core/QBTrack.h"
#include "Classes/tracks/DJProcessingUtils.h"
#include "Classes/QBFilePlayer/QBAudioProcessorDelegate.h"

#include "Platform/Audio/AudioBufferStorage.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Thread.h"

#include <algorithm>
#include <chrono>

const platform::ClassInfo& QBAudioProcessor::staticClassInfo()
{
    static const platform::ClassInfo info =
        platform::ClassInfo::describe<QBAudioProcessor>("QBAudioProcessor", platform::Operation::staticClassInfo());
    return info;
}

// Members are destroyed in reverse order, so the traverser goes before the reader it was built on.
struct QBAudioProcessor::Reading {
    platform::Ref<DJFileReader> reader;
    std::unique_ptr<DJAudioFileTraverser> traverser;
};

namespace {

// How often a paused run looks whether it was cancelled.
constexpr auto kPausePoll = std::chrono::milliseconds(20);

// Overwrites a "version" entry that the processor itself put into its results.
platform::ValueDictionary versioned(platform::ValueDictionary entry, const QBProcessingClass& processorClass)
{
    entry["version"] = processorClass.analyzeInfoVersion;
    return entry;
}

}  // namespace

QBAudioProcessor::QBAudioProcessor(platform::URL url, platform::Ref<QBTrack> track, bool enablePausing)
    : m_url(std::move(url)), m_track(std::move(track)), m_pausingEnabled(enablePausing)
{
    m_processors.reserve(5);
}

// Defaulted here, where Reading is a complete type and can be deleted.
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
    // An estimate until the file opens, when the traverser's count replaces it. Multiplying in
    // double keeps long files exact: a float holds whole numbers without gaps only up to
    // 16,777,216.
    m_fileFrameCount = static_cast<std::int64_t>(static_cast<double>(seconds) * kAnalysisSampleRate);
}

void QBAudioProcessor::setDelegate(QBAudioProcessorDelegate* delegate)
{
    // Waits for a delegate call made under this lock to end. The calls posted to the main thread
    // run without the lock, so the delegate has to be cleared on that thread to be sure none is
    // still using it.
    std::lock_guard guard(m_delegateLock);
    m_delegate = delegate;
}

QBAudioProcessorDelegate* QBAudioProcessor::delegate() const
{
    // The lock covers only the read of the pointer. Off the main thread the run uses the answer
    // merely to test whether anybody listens.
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
    // Signalled after the lock is let go, so the woken run does not block on it at once.
    m_pauseChanged.notify_all();
}

float QBAudioProcessor::currentProgress() const noexcept
{
    // 250,000 frames read of 1,000,000 give 0.25; an unknown or zero length gives 0 instead of a
    // division by zero.
    const std::int64_t total = m_fileFrameCount.load(std::memory_order_acquire);
    return total > 0 ? static_cast<float>(static_cast<double>(m_framesRead.load(std::memory_order_acquire)) /
                                          static_cast<double>(total))
                     : 0.0f;
}

platform::ValueDictionary QBAudioProcessor::processingResultInfo() const
{
    std::vector<const QBRunningProcessor*> running;
    for (const auto& entry : m_processors)
        running.push_back(entry.get());
    return processingResultInfoForProcessors(running);
}

// Results are keyed by analyzeInfoKey, so of two processors sharing a key the later one wins.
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
    // The queue's worker waits while the run has a thread of its own, so that idle priority
    // never sticks to a shared worker.
    platform::Thread thread(staticClassInfo().name(), [this] {
        platform::Thread::setCurrentBackgroundPriority();
        run();
    });
}

// False means no delegate was set and nothing was posted, not even `afterwards`, which the caller
// must then do itself.
bool QBAudioProcessor::postToMain(std::function<void(QBAudioProcessorDelegate&)> call,
                                  std::function<void()> afterwards)
{
    // A run nobody listens to any more ends without the main thread. The run never waits for
    // the main thread either, which may be waiting for the run or have stopped turning.
    if (!delegate())
        return false;
    // The posted calls capture a bare `this`; this reference keeps the object alive until they
    // have run.
    platform::Ref<QBAudioProcessor> self(this);
    platform::DispatchQueue::main().async([self, call = std::move(call), afterwards = std::move(afterwards)] {
        // Read on the main thread, where a delegate is cleared.
        if (QBAudioProcessorDelegate* delegate = self->delegate())
            call(*delegate);
        // Runs even when the delegate was cleared after posting, so the cleanup is not lost.
        if (afterwards)
            afterwards();
    });
    return true;
}

// After this processingResultInfo() is empty; a delegate has to fetch the results during
// processorDidFinishProcessing.
void QBAudioProcessor::releaseRunState()
{
    m_processors.clear();
    m_reading.reset();
    m_track = nullptr;
    m_userInfo.clear();
}

void QBAudioProcessor::run()
{
    // Names set beforehand win over the delegate's. With none at all the file is not opened and
    // the run is not marked failed, yet its start and finish are still reported.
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
    // Posted after opening, so the delegate already sees a failure to open when told of the start.
    postToMain([this](QBAudioProcessorDelegate& d) { d.processorDidStartProcessing(*this); });
    if (opened) {
        platform::AudioBufferStorage block(format().channelCount, kFramesPerBlock);
        std::uint32_t lastReadCount = kFramesPerBlock;
        DJAudioFileTraverser& traverser = *m_reading->traverser;
        while (lastReadCount != 0 && !isCancelled() && traverser.framesRemaining() > 0) {
            // The last block is cut to what is left: a file of two and a half blocks is asked for
            // as full, full, half.
            std::uint32_t count =
                static_cast<std::uint32_t>(std::min<std::int64_t>(traverser.framesRemaining(), kFramesPerBlock));
            platform::AudioBuffers buffers = block.sized(count);
            bool read = traverser.readAudioIntoBuffer(buffers, count);
            // Only a reader that has become invalid is retried. The count is worked out anew each
            // time from the traverser's remaining frames.
            for (int retry = 0; !read && !traverser.isReaderValid() && retry < kMaxReadRetries; ++retry) {
                count = static_cast<std::uint32_t>(std::min<std::int64_t>(traverser.framesRemaining(), kFramesPerBlock));
                buffers = block.sized(count);
                read = traverser.readAudioIntoBuffer(buffers, count);
            }
            lastReadCount = read ? count : 0;
            platform::ValueDictionary temporary;
            if (read && count > 0) {
                temporary = processBuffer(buffers, count);
                m_framesRead.fetch_add(count, std::memory_order_acq_rel);
                // When all are done the loop ends before the early finish below, so these
                // processors finish after the loop and stay listed for the final report. With no
                // processors the test is true as well, and the run stops after its first block.
                const bool allDone = std::all_of(m_processors.begin(), m_processors.end(),
                                                 [](const auto& entry) { return entry->processor->isDoneProcessing(); });
                if (allDone)
                    break;
                finishProcessorsPrematurely();
            }
            // Still invalid after the retries: the run fails, and the processors are not asked to
            // finish on partial input.
            if (!traverser.isReaderValid()) {
                m_processingDidFail.store(true, std::memory_order_release);
                break;
            }
            if (isCancelled())
                break;
            // Collected on the run's thread and moved into the call, so the main thread gets a
            // snapshot and need not touch the processors while they work on the next block.
            platform::ValueDictionary progress;
            for (const auto& entry : m_processors)
                progress[std::string(entry->processorClass->analyzeInfoKey)] = entry->processor->currentProgress();
            postToMain([this, temporary = std::move(temporary), progress = std::move(progress)](QBAudioProcessorDelegate& d) {
                d.processorDidUpdateCurrentProgress(*this, temporary, progress);
            });
            if (!read)
                break;
            // A pause takes hold between blocks, after the progress of the last one was posted.
            waitWhilePaused();
        }
        // A cancelled or failed run skips this, but its finish is still reported below.
        if (!isCancelled() && !processingDidFail()) {
            for (const auto& entry : m_processors)
                entry->processor->finishProcessing();
            std::lock_guard guard(m_delegateLock);
            if (m_delegate)
                m_delegate->processorAboutToExitThread(*this);
        }
    }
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
    // The extension picks the first reader to try. CAFileReader handles the other extensions and
    // is also the fallback when the chosen reader cannot open the file.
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
    // Stored before createProcessors(), which hands this count to each processor.
    m_fileFrameCount.store(m_reading->traverser->frameCount(), std::memory_order_release);
    createProcessors();
    return true;
}

// Names without a class or a factory are logged and skipped, and a factory that returns null adds
// nothing, so the list can be shorter than the names or empty.
void QBAudioProcessor::createProcessors()
{
    const QBProcessingSetup setup{format(), kFramesPerBlock, m_fileFrameCount.load(std::memory_order_acquire), m_userInfo};
    for (const std::string& name : m_processorClassNames) {
        const QBProcessingClass* processorClass = DJProcessingUtils::processorClassNamed(name);
        if (!processorClass || !processorClass->make) {
            platform::log("Warning: processor could not find class for %@", name);
            continue;
        }
        if (auto processor = processorClass->make(setup))
            m_processors.push_back(std::make_unique<QBRunningProcessor>(QBRunningProcessor{processorClass, std::move(processor)}));
    }
}

// Collects partial results of this block; processors with nothing to tell are left out.
platform::ValueDictionary QBAudioProcessor::processBuffer(const platform::AudioBuffers& buffer, std::uint32_t numFrames)
{
    platform::ValueDictionary temporary;
    for (const auto& entry : m_processors) {
        platform::ValueDictionary partial = entry->processor->processBufferNumFrames(buffer, numFrames);
        if (!partial.empty())
            temporary[std::string(entry->processorClass->analyzeInfoKey)] =
                versioned(std::move(partial), *entry->processorClass);
    }
    return temporary;
}

// Finishes the processors that are done while others go on. Their results are handed over only
// here: once erased they are missing from the final report.
void QBAudioProcessor::finishProcessorsPrematurely()
{
    std::vector<const QBRunningProcessor*> done;
    for (const auto& entry : m_processors)
        if (entry->processor->isDoneProcessing()) {
            entry->processor->finishProcessing();
            done.push_back(entry.get());
        }
    if (done.empty())
        return;
    // The main thread's report start may still be reading the run's processor list: it leaves
    // the list only once the main thread has had these results.
    if (delegate()) {
        platform::Ref<QBAudioProcessor> self(this);
        // Synchronous because `done` holds bare pointers into m_processors and is captured by
        // reference; both must outlast the delegate's call.
        platform::DispatchQueue::main().sync([&] {
            if (QBAudioProcessorDelegate* d = self->delegate())
                d->processorDidFinishProcessingPrematurely(*this, done);
        });
    }
    // Asks isDoneProcessing() again, so a processor must keep answering true after
    // finishProcessing(), or it would stay listed and be finished twice.
    std::erase_if(m_processors, [](const auto& entry) { return entry->processor->isDoneProcessing(); });
}

void QBAudioProcessor::waitWhilePaused()
{
    if (!m_pausingEnabled)
        return;
    std::unique_lock lock(m_pauseLock);
    // The wait frees the lock, so a resume can get in and wake the run at once. A cancel that
    // signals nothing is noticed at the next poll, after about 20 ms, and the loop also absorbs
    // spurious wakeups.
    while (m_paused && !isCancelled())
        m_pauseChanged.wait_for(lock, kPausePoll);
}
