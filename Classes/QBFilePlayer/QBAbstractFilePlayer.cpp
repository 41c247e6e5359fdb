/*
 * Connects three sides of a file player: main-thread requests, a feeder thread that is woken to
 * carry them out, and a render callback that pulls audio through a chain of units. A new URL marks
 * the song unloaded and raises a generation number; the reset then clears the old file's state and
 * opens the new one, and the result is published only if its generation is still current. Requests
 * travel as published records whose counters only rise, and positions travel as atomics. Locks
 * guard the reader, the traverser, the render format and the loop range's writers.
 */
#include "Classes/QBFilePlayer/QBAbstractFilePlayer.h"

#include "Classes/DJAudioUnits/DJAbstractProcessingUnit.h"
#include "Classes/DJAudioUnits/DJAudioBufferUtilities.h"
#include "Classes/QBFilePlayer/AVFileReader.h"
#include "Classes/QBFilePlayer/CAFileReader.h"
#include "Classes/QBFilePlayer/DJAudioFileTraverser.h"
#include "Classes/QBFilePlayer/DJFileReaderOptions.h"
#include "Classes/QBFilePlayer/OVFileReader.h"
#include "Classes/QBFilePlayer/QBAudioBuffer.h"
#include "Classes/QBFilePlayer/QBAudioThreadManager.h"
#include "Classes/QBFilePlayer/QBPlayerSpectrum.h"
#include "Classes/QBFilePlayer/QBRateDelegate.h"
#include "Platform/Audio/AudioGraph.h"
#include "Platform/Audio/AudioProcessor.h"
#include "Platform/RealTime/AudioThreadScope.h"
#include "Platform/Audio/RenderFlags.h"
#include "Platform/Foundation/Assert.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Weak.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The chain's first unit pulls the player through this link, which does not keep the player
// alive: the player owns its chain, so a strong link back would never let it go.
class QBFilePlayerChainSource final : public DJRealTimeProcessing {
public:
    explicit QBFilePlayerChainSource(QBAbstractFilePlayer& player) : m_player(&player) {}
    // Sequentially consistent on both sides: a worker pass that began after the detach cannot
    // meet the player (see QBTimePitchDirect::playerWillGo).
    void detach() noexcept { m_player.store(nullptr, std::memory_order_seq_cst); }

    QB_REALTIME std::int32_t processBuffer(platform::AudioBuffers& buffer, std::uint32_t numFrames,
                                           std::uint32_t* actionFlags, const platform::RenderTime& timeStamp,
                                           std::uint32_t* renderProcessFlags) noexcept override
    {
        // The pointer is loaded once per call, so a detach in the middle cannot turn it null
        // between test and use. After the detach the chain receives silence and a success status.
        if (QBAbstractFilePlayer* player = m_player.load(std::memory_order_seq_cst))
            return player->processBuffer(buffer, numFrames, actionFlags, timeStamp, renderProcessFlags);
        DJAudioBufferZero(buffer);
        return 0;
    }

private:
    std::atomic<QBAbstractFilePlayer*> m_player;
};

// The recording player's size wins when both options are set.
std::uint32_t ringBufferFrames(const QBFilePlayerOptions& options)
{
    if (options.isRecPlayer) return QBAbstractFilePlayer::kRecPlayerRingBufferFrames;
    if (options.isOptimizedForPlaybackOnly) return QBAbstractFilePlayer::kPlaybackOnlyRingBufferFrames;
    return QBAbstractFilePlayer::kRingBufferFrames;
}

constexpr float kFixed824Scale = 16777216.0f;   // 2^24: 1.0 in 8.24 fixed point

}  // namespace

// Writes go through the public setters, so their guards apply to bound values too. Some keys read
// differently from what was written: startFrameInSeconds reads the current time, and
// currentTimeOffsetInSeconds reads 0 because it is a relative move.
const platform::ClassInfo& QBAbstractFilePlayer::staticClassInfo()
{
    // The keys the audio controller binds the deck model to ("player.playing", …).
    using T = QBAbstractFilePlayer;
    using platform::Value;
    using platform::ValueKind;
    // Captures nothing, so the accessors kept in the static description can hold a copy of it
    // beyond this call. The cast is unchecked: the description must only be applied to objects of
    // this class.
    const auto player = [](platform::Object& object) -> T& { return static_cast<T&>(object); };
    static const auto info =
        platform::ClassInfo::describe<T>("QBAbstractFilePlayer", DJRealTimeProcessing::staticClassInfo())
            .property(platform::Key("URL"), ValueKind::url, [=](platform::Object& o) { return Value(player(o).URL()); },
                      [=](platform::Object& o, const Value& v) { player(o).setURL(v.asURL()); })
            .property(platform::Key("playing"), ValueKind::boolean,
                      [=](platform::Object& o) { return Value(player(o).playing()); },
                      [=](platform::Object& o, const Value& v) { player(o).setPlaying(v.toBool()); })
            .property(platform::Key("looping"), ValueKind::boolean,
                      [=](platform::Object& o) { return Value(player(o).looping()); },
                      [=](platform::Object& o, const Value& v) { player(o).setLooping(v.toBool()); })
            .property(platform::Key("autoRepeat"), ValueKind::boolean,
                      [=](platform::Object& o) { return Value(player(o).autoRepeat()); },
                      [=](platform::Object& o, const Value& v) { player(o).setAutoRepeat(v.toBool()); })
            .property(platform::Key("loopRegion"), ValueKind::dictionary,
                      [=](platform::Object& o) {
                          return Value(platform::ValueDictionary{{"loopStart", Value(player(o).loopStartInSeconds())},
                                                                 {"loopEnd", Value(player(o).loopEndInSeconds())}});
                      },
                      [=](platform::Object& o, const Value& v) {
                          // A missing key counts as 0, so a dictionary holding only loopEnd = 8
                          // sets the region from 0 to 8 seconds.
                          const platform::ValueDictionary& region = v.asDictionary();
                          const auto at = [&](const char* key) {
                              const auto found = region.find(key);
                              return found == region.end() ? 0.0f : found->second.toFloat();
                          };
                          player(o).setLoopRegion(at("loopStart"), at("loopEnd"));
                      })
            .property(platform::Key("startFrameInSeconds"), ValueKind::float32,
                      [=](platform::Object& o) { return Value(player(o).currentTimeInSeconds()); },
                      [=](platform::Object& o, const Value& v) { player(o).setStartFrameInSeconds(v.toFloat()); })
            .property(platform::Key("currentTimeOffsetInSeconds"), ValueKind::float32,
                      [](platform::Object&) { return Value(0.0f); },
                      [=](platform::Object& o, const Value& v) { player(o).setCurrentTimeOffsetInSeconds(v.toFloat()); })
            .property(platform::Key("slipMode"), ValueKind::boolean,
                      [=](platform::Object& o) { return Value(player(o).isSlipping()); },
                      [=](platform::Object& o, const Value& v) { player(o).setSlipMode(v.toBool()); })
            .property(platform::Key("mixStereoToMono"), ValueKind::boolean,
                      [=](platform::Object& o) { return Value(player(o).m_mixStereoToMono.load(std::memory_order_acquire)); },
                      [=](platform::Object& o, const Value& v) { player(o).setMixStereoToMono(v.toBool()); });
    return info;
}

// The render format comes first because it sets the sample rate used for the conversions between
// seconds and frames. Without a manager passed in, the player makes its own instead of sharing a
// feeder.
QBAbstractFilePlayer::QBAbstractFilePlayer(const QBAudioUnitInput& input, const platform::StreamFormat& format,
                                           platform::Ref<QBAudioThreadManager> manager,
                                           const QBFilePlayerOptions& options)
    : m_input(input), m_options(options)
{
    setupRenderFormat(format);
    // A forward-only buffer keeps no played frames, so only the deck-sized one plays backwards.
    m_audioBuffer = std::make_unique<QBAudioBuffer>(ringBufferFrames(options), kMaxFramesPerStep,
                                                    options.isOptimizedForPlaybackOnly);
    m_writeBufferList.setCount(2);
    m_isClientFormatInt = input.sampleFormat == QBClientSampleFormat::fixed8_24;
    // Fixed-point clients need a float buffer for the chain to render into; float clients render
    // directly into the unit's buffers.
    if (m_isClientFormatInt) m_pullAudioBufferList = platform::AudioBufferStorage(2, kMaxFramesPerStep);
    // -1 marks an empty slot; the setter refuses frame 0 and resetAndUnloadSong() restores -1 for
    // each new file.
    for (auto& frame : m_lazyCacheFrames) frame.store(-1, std::memory_order_relaxed);
    m_chainSource = platform::make<QBFilePlayerChainSource>(*this);
    m_head.store(this, std::memory_order_release);
    m_readThreadManager = manager ? std::move(manager) : platform::make<QBAudioThreadManager>();
    // Comes last because the graph may call the render callback as soon as it is installed, and
    // the callback relies on the head and the pull buffer set above.
    if (m_input.graph) setupRenderCallback();
}

QBAbstractFilePlayer::~QBAbstractFilePlayer()
{
    // Only a fallback: the final class has left its chain and stopped feeding before its own
    // members went.
    leaveChain();
    stopFeeding();
}

// Detaches the source before telling the units, so that a pull arriving meanwhile gets silence.
// The walk starts at the head and follows the input links until one is not a processing unit,
// which is the chain source. With no chain the head is null and the loop does not run. Calling it
// again is harmless to the detach, which just stores null once more.
void QBAbstractFilePlayer::leaveChain()
{
    static_cast<QBFilePlayerChainSource&>(*m_chainSource).detach();
    for (DJRealTimeProcessing* link = m_headProcessor.get(); auto* unit = dynamic_cast<DJAbstractProcessingUnit*>(link);
         link = unit->inputProcessor())
        unit->playerWillGo();
}

// The flag makes repeated calls register the player once. The client is added before the thread is
// run, so the feeder finds it from its first pass.
void QBAbstractFilePlayer::startFeeding()
{
    if (m_isFeeding) return;
    m_isFeeding = true;
    m_readThreadManager->addClient(*this);
    m_readThreadManager->runThread();
}

// Does nothing unless startFeeding() ran before, which lets the destructor call it again after a
// derived class has done so.
void QBAbstractFilePlayer::stopFeeding()
{
    if (!m_isFeeding) return;
    m_isFeeding = false;
    m_readThreadManager->removeClient(*this);   // waits until the feeder no longer steps this player
}

// A format with a positive rate wins; otherwise the graph's unit is asked for the format of its
// input 0. If neither gives a rate, m_sampleRate keeps its earlier value and renderFormat()
// answers with the default format.
void QBAbstractFilePlayer::setupRenderFormat(const platform::StreamFormat& format)
{
    if (format.sampleRate > 0.0) {
        m_renderFormat = format;
    } else if (m_input.graph) {
        platform::AudioProcessor* unit = nullptr;
        platform::Status status = m_input.graph->processorOf(m_input.node, unit);
        if (status.ok()) status = unit->streamFormat(platform::AudioScope::input, 0, m_renderFormat);
        platform::logStatus(status);
    } else {
        platform::log("Warning: %@ instantiated without render format or audio unit", description());
    }
    if (m_renderFormat.sampleRate > 0.0) m_sampleRate.store(m_renderFormat.sampleRate, std::memory_order_release);
}

platform::StreamFormat QBAbstractFilePlayer::renderFormat() const
{
    const std::lock_guard lock(m_readingLock);
    return m_renderFormat.sampleRate > 0.0 ? m_renderFormat : defaultRenderFormat();
}

// Only parks the new format and raises the flag; m_renderFormat is not touched here. The format is
// stored before the flag, so a thread that sees the flag finds the matching format under the lock.
void QBAbstractFilePlayer::setRenderFormat(const platform::StreamFormat& format)
{
    {
        const std::lock_guard lock(m_readingLock);
        m_newRenderFormat = format;
    }
    m_shouldChangeRenderFormat.store(true, std::memory_order_release);
    wakeupReadThreadAndBlock(true);
}

// The status starts as an error, so a player without a graph logs and returns a failure.
platform::Status QBAbstractFilePlayer::setupRenderCallback()
{
    platform::Status status(-1);
    if (m_input.graph) status = m_input.graph->setInputCallback(m_input.node, m_input.inputElement, renderCallback());
    if (!status.ok()) platform::log("Error setting up render callback: %d", status.code());
    return status;
}

// Only the graph and the node change. The input element and the client sample format chosen at
// construction stay in force, so the new unit must accept the same sample format.
void QBAbstractFilePlayer::replaceAudioUnit(platform::AudioGraph& graph, platform::AudioNodeId node)
{
    m_input.graph = &graph;
    m_input.node = node;
    setupRenderCallback();
}

// Runs once per render cycle: pulls the head, which pulls its inputs down to the player, then
// feeds the spectrum and converts for fixed-point units. It runs on the audio thread, where
// waiting for a lock or allocating could cause a dropout; it takes its shared state from atomics.
QB_REALTIME platform::Status QBAbstractFilePlayer::QBAbstractFilePlayerRenderCallback(void* context, std::uint32_t& flags,
                                                                           const platform::RenderTime& time,
                                                                           std::uint32_t, std::uint32_t frames,
                                                                           platform::AudioBuffers& io) noexcept
{
    QB_ASSERT_AUDIO_THREAD();
    auto& player = *static_cast<QBAbstractFilePlayer*>(context);
    DJRealTimeProcessing* head = player.m_head.load(std::memory_order_acquire);
    if (!head) {
        flags |= platform::RenderFlags::outputIsSilence;
        io.zero();
        return platform::Status();
    }
    std::uint32_t renderProcessFlags = 0;
    platform::AudioBuffers target = io;
    if (player.m_isClientFormatInt) {
        // The request is cut to the pull buffer's capacity, which the constructor set to
        // kMaxFramesPerStep, so the chain cannot write past its end.
        frames = std::min(frames, player.m_pullAudioBufferList.frameCapacity());
        target = player.m_pullAudioBufferList.sized(frames);
    }
    player.m_slipModeRenderBufferSize.store(frames, std::memory_order_relaxed);
    const std::int32_t status = head->processBuffer(target, frames, &flags, time, &renderProcessFlags);
    // The tap sits behind the whole chain and so measures the processed signal, before any
    // fixed-point conversion. The flag is tested first because disabling leaves the spectrum
    // object in place.
    if (player.m_realTimeFFTEnabled.load(std::memory_order_acquire) && target.count() > 0)
        if (QBPlayerSpectrum* spectrum = player.m_spectrumTap.load(std::memory_order_acquire))
            spectrum->processLeftChannel(target.channel(0), frames);
    if (player.m_isClientFormatInt) {
        // The unit takes 8.24 fixed point: clip, scale by 2^24 and round into its buffers.
        for (std::uint32_t c = 0; c < std::min(io.count(), target.count()); ++c) {
            const float* from = target.channel(c);
            auto* to = static_cast<std::int32_t*>(io[c].data);
            for (std::uint32_t i = 0; i < frames; ++i)
                to[i] = std::int32_t(std::lrint(std::clamp(from[i], -1.0f, 1.0f) * kFixed824Scale));
        }
    }
    return platform::Status(status);
}

// The base player has no audio of its own: it zeroes the buffers and reports success.
QB_REALTIME std::int32_t QBAbstractFilePlayer::processBuffer(platform::AudioBuffers& buffer, std::uint32_t, std::uint32_t*,
                                                 const platform::RenderTime&, std::uint32_t*) noexcept
{
    DJAudioBufferZero(buffer);
    return 0;
}

// Takes the units in signal order, the one nearest the player first. With A, B and C the loop
// makes C pull B and B pull A; then A pulls the chain source and C becomes the head. The links are
// set before the head is published, so a render cycle that picks up the new head finds its inputs
// connected.
void QBAbstractFilePlayer::setProcessingChain(const std::vector<platform::Ref<DJAbstractProcessingUnit>>& units)
{
    // Must return early: with no units, size() - 1 below would wrap round to a huge index. The
    // head goes back to the player before the reference to the old unit is dropped.
    if (units.empty()) {
        m_head.store(this, std::memory_order_release);
        m_headProcessor = nullptr;
        return;
    }
    for (std::size_t i = units.size() - 1; i >= 1; --i) units[i]->setInputProcessor(units[i - 1]);
    units.front()->setInputProcessor(m_chainSource);
    m_headProcessor = units.back();
    m_head.store(m_headProcessor.get(), std::memory_order_release);
}

// The spectrum is made on first use and kept when the analysis is switched off, so switching only
// flips a flag. Its pointer is published before the flag, and a render thread that sees the flag
// set also sees the spectrum.
void QBAbstractFilePlayer::setRealTimeFFTEnabled(bool enabled)
{
    QB_ASSERT_MAIN_THREAD();
    if (enabled && !m_spectrum) {
        m_spectrum = platform::make<QBPlayerSpectrum>();   // allocates everything the tap needs, here
        m_spectrumTap.store(m_spectrum.get(), std::memory_order_release);
    }
    m_realTimeFFTEnabled.store(enabled, std::memory_order_release);
}

bool QBAbstractFilePlayer::fillArrayWithCurrentAudioFFT(float* array, std::uint32_t numberOfBins,
                                                        bool distributionLogaritmic, bool smoothed)
{
    QB_ASSERT_MAIN_THREAD();
    // Returns false and leaves `array` untouched while the analysis is off.
    if (!realTimeFFTEnabled() || !m_spectrum) return false;
    return m_spectrum->fillArrayWithCurrentAudioFFT(array, numberOfBins, distributionLogaritmic, smoothed);
}

// Wakes the feeder for main-thread and loading work; render code has the separate try variant,
// which is the one marked for real-time use.
bool QBAbstractFilePlayer::wakeupReadThreadAndBlock(bool block) noexcept
{
    return m_readThreadManager->wakeupReadThreadAndBlock(block);
}

QB_REALTIME bool QBAbstractFilePlayer::tryWakeupReadThread() noexcept
{
    return m_readThreadManager->tryWakeupReadThread();
}

// The reference is copied under the lock because loading and unloading replace it on other
// threads; the caller's copy keeps the reader alive after that.
platform::Ref<DJFileReader> QBAbstractFilePlayer::fileReader() const
{
    const std::lock_guard lock(m_fileLoadLock);
    return m_fileReader;
}

void QBAbstractFilePlayer::runThread()
{
    m_readThreadManager->runThread();
}

// Loading

void QBAbstractFilePlayer::setURLWithCachedDurationInSeconds(const platform::URL& url, float cachedDurationInSeconds)
{
    QB_ASSERT_MAIN_THREAD();
    m_URL = url;
    // The length is converted at the render rate and truncated: 180.5 s at 44100 Hz is 7960050
    // frames. An unknown duration of 0 stays 0.
    m_cachedFileFrameCount = platform::FrameCount{std::int64_t(double(cachedDurationInSeconds) * sampleRate())};
    {
        // The loaded flag and the generation change under the lock that loadNextFile() holds while
        // it compares and publishes. Without it, an older open could pass its check and then mark
        // its file loaded after this request.
        const std::lock_guard lock(m_readingLock);
        m_isSongLoaded.store(false, std::memory_order_release);
        ++m_urlGeneration;
        m_loadingGeneration.store(m_urlGeneration, std::memory_order_release);
    }
    m_shouldPostUnloadNotification.store(true, std::memory_order_release);
    runThread();
    wakeupReadThreadAndBlock(true);
}

// Clears the old file's state and then starts opening the current URL. It must run after the URL
// change, since it compares the generation last reset with the one the URL setter raised.
void QBAbstractFilePlayer::resetAndUnloadSong()
{
    QB_ASSERT_MAIN_THREAD();
    // Each URL is unloaded and opened once, however many unload requests the feeder saw.
    if (m_resetGeneration == m_urlGeneration) return;
    m_resetGeneration = m_urlGeneration;
    {
        // Both go under the load lock, so fileReader() and a load in progress never meet a
        // half-cleared pair.
        const std::lock_guard lock(m_fileLoadLock);
        m_fileTraverser.reset();
        m_fileReader = nullptr;
    }
    m_currentFrame.store(0, std::memory_order_release);
    m_currentFrameOnNextCycle.store(0, std::memory_order_release);
    m_fileFrameCount.store(0, std::memory_order_release);
    storeLoopRange({0, 0});
    m_blockCurrentTimeUpdateOnRenderThread.store(false, std::memory_order_release);
    // Request counters only ever go up, so the other threads' copies stay comparable.
    m_playbackStatusMainThread.mIsPlaying = false;
    m_playbackStatusMainThread.mReverse = false;
    m_playbackStatusMainThread.mLooping = false;
    publishMainStatus();
    m_slipModeEnabled.store(false, std::memory_order_release);
    for (auto& frame : m_lazyCacheFrames) frame.store(-1, std::memory_order_relaxed);
    m_pendingDurationFrames.store(-1, std::memory_order_release);
    // Events from the render thread carry this count, so one raised under the earlier file can be
    // told apart after the change.
    m_unloadCount.fetch_add(1, std::memory_order_acq_rel);
    // An invalid URL means unload only: there is nothing to open, so an empty result goes straight
    // to the finish report.
    if (m_URL.isValid()) dispatchLoad(m_URL, m_urlGeneration);
    else notifyFinishedLoading(QBFileLoadResult{});
}

// Copies the URL, the cached length and the generation into the job, so a later request cannot
// alter an open that is under way. The synchronous option opens the file on the calling thread
// instead.
void QBAbstractFilePlayer::dispatchLoad(const platform::URL& url, std::uint64_t generation)
{
    const QBFileLoadRequest request{url, m_cachedFileFrameCount};
    if (m_options.forceSynchrousLoading) {
        loadNextFile(request, generation);
        return;
    }
    // The weak reference lets a queued open lapse if the player goes away first; once locked, the
    // strong one keeps the player alive until the open ends.
    platform::globalQueue().async([player = platform::Weak<QBAbstractFilePlayer>(this), request, generation] {
        platform::Ref<QBAbstractFilePlayer> strong = player.lock();
        if (!strong) return;
        strong->loadNextFile(request, generation);
        // The main thread may have let go meanwhile: the last reference must drop there, where
        // the player was made, never on a worker.
        platform::mainQueue().async([last = std::move(strong)] {});
    });
}

// Opens the file, publishes it if its generation is still current, and reports the outcome on the
// main thread. Locks are taken in the order load lock, then reading lock, and other code that
// needs both must keep that order. Returns true only when the file was published.
bool QBAbstractFilePlayer::loadNextFile(const QBFileLoadRequest& request, std::uint64_t generation)
{
    const platform::URL& url = request.url;
    bool loaded = false;
    platform::Error error;
    bool hasError = false;
    {
        const std::lock_guard lock(m_fileLoadLock);
        // renderFormat() takes the reading lock itself, so it is called before that lock is taken
        // below. Fixed-point clients read in the default format, since their conversion happens at
        // the end of the render callback.
        const platform::StreamFormat format = m_isClientFormatInt ? defaultRenderFormat() : renderFormat();
        DJFileReaderOptions options;
        options.isRealTime = true;
        options.cachedFileFrameCount = request.cachedFrameCount.value;
        options.isOptimizedForPlaybackOnly = m_options.isOptimizedForPlaybackOnly;
        platform::Ref<DJFileReader> reader;
        // The bare root path counts as an unload as well: no reader is made and no error is set,
        // so the result says neither loaded nor failed.
        if (!url.isValid() || url.path() == "/") {
            platform::log("Unloading: nil or empty path set");
        } else {
            // Exact, case-sensitive extensions: "OGG" goes to the platform decoder.
            const std::string extension = url.pathExtension();
            if (extension == "ogg" || extension == "oga") {
                reader = OVFileReader::readerWithURL(url, format, options, &error);
            } else if (url.scheme() == "spotify") {
                error = platform::Error("quib", 1, "no reader for streaming-service URLs in this build");
            } else if (extension == "mov") {
                reader = AVFileReader::readerWithURL(url, &format, options, &error);
            } else {
                reader = CAFileReader::readerWithURL(url, &format, options, &error);
            }
            std::unique_ptr<DJAudioFileTraverser> traverser;
            if (reader) traverser = std::make_unique<DJAudioFileTraverser>(reader);
            // A file without frames is treated as a failed open, which keeps an empty file from
            // ever being marked loaded.
            if (traverser && traverser->frameCount() <= 0) {
                error = platform::Error("quib", 1, "the file holds no audio frames");
                traverser.reset();
                reader = nullptr;
            }
            if (traverser) {
                const std::int64_t frames = traverser->frameCount();
                const std::lock_guard reading(m_readingLock);
                // A newer URL overtook this open: its result is dropped, never published.
                if (m_loadingGeneration.load(std::memory_order_acquire) == generation) {
                    // The loaded flag is stored last. A thread that sees it set also sees the
                    // reader, the traverser, the length and a loop range that covers the whole
                    // file.
                    m_fileReader = reader;
                    m_fileTraverser = std::move(traverser);
                    m_fileFrameCount.store(frames, std::memory_order_release);
                    storeLoopRange({0, frames});
                    m_isSongLoaded.store(true, std::memory_order_release);
                    loaded = true;
                }
            } else {
                hasError = true;
                platform::log("Error opening file '%@': %@", url, error.description());
            }
        }
    }
    QBFileLoadResult result{url, loaded, std::nullopt};
    if (hasError) result.error = error.description();
    // Handed over, never waited for: a worker blocked on the main thread would hang a quit
    // that comes while a file opens.
    const auto report = [player = platform::Weak<QBAbstractFilePlayer>(this), result, generation] {
        // Compared on the main thread, where m_urlGeneration is changed, so a request made while
        // the report was queued is noticed too.
        const auto strong = player.lock();
        // An overtaken open reports nothing, even when the newer request names the same URL.
        if (strong && generation == strong->m_urlGeneration) strong->notifyFinishedLoading(result);
    };
    // A synchronous load reports before loadNextFile() returns; a worker's report arrives later
    // through the main queue.
    if (platform::isMainThread()) report();
    else platform::mainQueue().async(report);
    if (loaded) wakeupReadThreadAndBlock(true);   // start filling now rather than at the next bounded wait
    return loaded;
}

void QBAbstractFilePlayer::notifyFinishedLoading(const QBFileLoadResult& result)
{
    QB_ASSERT_MAIN_THREAD();
    if (!(result.url == m_URL)) return;   // overtaken by a newer request
    platform::NotificationCenter::defaultCenter().post(DJPlayerDidFinishLoading, this, result.userInfo());
}

// Requests

void QBAbstractFilePlayer::setPlaying(bool playing)
{
    m_playbackStatusMainThread.mIsPlaying = playing;
    publishMainStatus();
}

void QBAbstractFilePlayer::setReverse(bool reverse)
{
    m_playbackStatusMainThread.mReverse = reverse;
    publishMainStatus();
}

void QBAbstractFilePlayer::setLooping(bool looping)
{
    // Ignored while no file is loaded, so a loop cannot be switched on ahead of the file it
    // belongs to.
    if (!fileLoaded()) return;
    m_playbackStatusMainThread.mLooping = looping;
    publishMainStatus();
}

// The range is written from the main thread and from the loading worker, so the lock admits one
// writer at a time. Readers load the record without it.
void QBAbstractFilePlayer::storeLoopRange(LoopRange range)
{
    const std::lock_guard lock(m_loopRangeWriteLock);
    m_loopRangeRecord.store(range);
}

// Seconds are multiplied in double precision and truncated: 10.5 s at 44100 Hz is frame 463050.
// When part of the region lies outside the ring buffer, the loop start is cached so that jumping
// back does not depend on the buffer still holding it; a start at frame 0 is refused by the cache
// setter.
void QBAbstractFilePlayer::setLoopRegion(float loopStartSeconds, float loopEndSeconds)
{
    if (!fileLoaded()) return;
    const LoopRange range{std::int64_t(double(loopStartSeconds) * sampleRate()),
                          std::int64_t(double(loopEndSeconds) * sampleRate())};
    storeLoopRange(range);
    if (!isLoopRegionInRingBuffer(range)) setCachedPositionWithTag(range.startFrame, kLoopStartCacheTag);
}

// Narrowing to float costs precision in long files: near 600 s, neighbouring floats lie about
// 0.00006 s apart, some 2.7 frames at 44100 Hz.
float QBAbstractFilePlayer::loopStartInSeconds() const
{
    return float(double(m_loopRangeRecord.load().startFrame) / sampleRate());
}

float QBAbstractFilePlayer::loopEndInSeconds() const
{
    return float(double(m_loopRangeRecord.load().endFrame) / sampleRate());
}

bool QBAbstractFilePlayer::isLoopRegionInRingBuffer() const noexcept
{
    return isLoopRegionInRingBuffer(m_loopRangeRecord.load());
}

// The buffer spans the played frames behind the read position and the unread ones ahead of it. At
// position 100000 with 30000 behind and 50000 ahead it covers 70000 to 150000: a loop from 80000
// to 150000 fits, one ending at 150001 does not.
bool QBAbstractFilePlayer::isLoopRegionInRingBuffer(const LoopRange& range) const noexcept
{
    const std::int64_t position = m_audioBuffer->currentFilePositionOfReadOffset();
    const std::int64_t oldest = position - m_audioBuffer->numFramesAvailableToRead(true);
    const std::int64_t pastNewest = position + m_audioBuffer->numFramesAvailableToRead(false);
    return range.startFrame >= oldest && range.endFrame <= pastNewest;
}

void QBAbstractFilePlayer::setStartFrame(std::int64_t frame)
{
    // The duration itself is a valid target and puts the position at the end of the file.
    if (frame < 0 || !fileLoaded() || frame > duration()) return;
    if (!m_playbackStatusMainThread.mIsPlaying) {
        // Stopped: the position reads the target at once, and the render thread leaves it be
        // until the feeder has moved the ring buffer there. Blocked before the request goes
        // out, so that the feeder's carrying it out always ends the block.
        const std::lock_guard lock(m_readingLock);
        m_currentFrame.store(frame, std::memory_order_release);
        m_currentFrameOnNextCycle.store(frame, std::memory_order_release);
        m_blockCurrentTimeUpdateOnRenderThread.store(true, std::memory_order_release);
    }
    // The target and the raised counter go out in one publication. Since consumers compare the
    // counter, a second jump to the same frame still counts as a new request.
    m_playbackStatusMainThread.mStartFrame = frame;
    ++m_playbackStatusMainThread.mChangeStartFrameFlag;
    publishMainStatus();
    runThread();
}

// Shares its lock with signalRequestListener(), so once setting null returns, no signal to the old
// semaphore is still under way and its owner may destroy it.
void QBAbstractFilePlayer::setRequestListener(platform::Semaphore* listener)
{
    const std::lock_guard lock(m_requestListenerLock);
    m_requestListener = listener;
}

void QBAbstractFilePlayer::signalRequestListener() noexcept
{
    const std::lock_guard lock(m_requestListenerLock);
    if (m_requestListener) m_requestListener->signal();
}

// Truncates towards zero: 2.5 s at 44100 Hz is frame 110250, and a negative time of less than one
// frame becomes a jump to 0.
void QBAbstractFilePlayer::setStartFrameInSeconds(float seconds)
{
    setStartFrame(std::int64_t(double(seconds) * sampleRate()));
}

// Moves that would leave the file are dropped, not clamped. A playing player publishes the
// relative offset, since its position moves on before the request is taken up; `target` then
// serves only for the range check. A stopped one has a fixed position, so the move becomes an
// ordinary jump: from frame 441000, -44100 jumps to 396900.
void QBAbstractFilePlayer::setCurrentTimeOffsetFrames(std::int64_t frames)
{
    if (frames == 0 || !fileLoaded()) return;
    const std::int64_t target = m_currentFrame.load(std::memory_order_acquire) + frames;
    if (target < 0 || target > duration()) return;
    if (!m_playbackStatusMainThread.mIsPlaying) {
        setStartFrame(target);
        return;
    }
    m_playbackStatusMainThread.mOffset = frames;
    ++m_playbackStatusMainThread.mChangeOffsetFlag;
    publishMainStatus();
}

// An offset shorter than one frame truncates to 0 and is ignored.
void QBAbstractFilePlayer::setCurrentTimeOffsetInSeconds(float seconds)
{
    setCurrentTimeOffsetFrames(std::int64_t(double(seconds) * sampleRate()));
}

// Adds the skip offset to the position of the next cycle. The sum can fall outside the file, so it
// is clamped: -200 reads as 0, and a value past the end reads as the duration.
float QBAbstractFilePlayer::currentTimeInSeconds() const
{
    const std::int64_t position = m_currentFrameOnNextCycle.load(std::memory_order_acquire) +
                                  m_skipRenderOffsetNumFrames.load(std::memory_order_acquire);
    return float(double(std::clamp<std::int64_t>(position, 0, duration())) / sampleRate());
}

float QBAbstractFilePlayer::durationInSeconds() const
{
    return float(double(duration()) / sampleRate());
}

// Goes by the render thread's copy of the slip flag, not by the requested one; until that copy is
// set, the ordinary current time is returned.
float QBAbstractFilePlayer::currentSlipModeTimeInSeconds() const
{
    if (!m_slipModeEnabledIOThread.load(std::memory_order_acquire)) return currentTimeInSeconds();
    return float(double(m_slipModeCurrentTimeFrame.load(std::memory_order_acquire)) / sampleRate());
}

// True only while a rate delegate is set, it is scratching, and the render thread has slip mode
// on. The slipMode key reads this state, so it can be false after slip mode was requested.
bool QBAbstractFilePlayer::isSlipping() const
{
    const QBRateDelegate* delegate = m_delegate.load(std::memory_order_acquire);
    return delegate && delegate->isScratching() && m_slipModeEnabledIOThread.load(std::memory_order_acquire);
}

// Corrects the length once the real one is known. The loop range is reset to the whole file, which
// discards a region set earlier, and the pending value is stored before the wake-up so the feeder
// can find it; -1 there means none.
void QBAbstractFilePlayer::setDurationInFrames(std::int64_t frames)
{
    platform::log("adjusted frame duration: %qi", static_cast<long long>(frames));
    m_fileFrameCount.store(frames, std::memory_order_release);
    storeLoopRange({0, frames});
    m_pendingDurationFrames.store(frames, std::memory_order_release);
    wakeupReadThreadAndBlock(true);
}

// Caching

void QBAbstractFilePlayer::setCachedPositionWithTag(std::int64_t frame, std::int32_t tag)
{
    // Frame 0 is refused, so a time shorter than one frame is refused as well: 0.00001 s at 44100
    // Hz truncates to 0.
    if (frame == 0 || !fileLoaded() || tag < 0 || tag >= kCacheTagCount) return;
    // Frame and tag are published together with a raised counter, which makes a repeated request
    // for the same frame visible as a new one.
    m_cacheStatusMainThread.mSetCacheFrame = frame;
    m_cacheStatusMainThread.mSetCacheTag = tag;
    ++m_cacheStatusMainThread.mSetCacheFlag;
    m_cacheStatusMainRecord.store(m_cacheStatusMainThread);
    wakeupReadThreadAndBlock(true);
}

void QBAbstractFilePlayer::setCachedPositionInSecondsWithTag(float seconds, std::int32_t tag)
{
    setCachedPositionWithTag(std::int64_t(double(seconds) * sampleRate()), tag);
}

// Only fills the tag's slot, replacing the frame it held, and does not wake the feeder, because
// nothing is to be decoded until a jump lands on that frame.
void QBAbstractFilePlayer::setLazyCachedPositionWithTag(std::int64_t frame, std::int32_t tag)
{
    if (frame == 0 || !fileLoaded() || tag < 0 || tag >= kCacheTagCount) return;
    m_lazyCacheFrames[std::size_t(tag)].store(frame, std::memory_order_release);
}

// The rounded frame goes through the same guards, so a time that truncates to frame 0 leaves the
// slot unchanged.
void QBAbstractFilePlayer::setLazyCachedPositionInSecondsWithTag(float seconds, std::int32_t tag)
{
    setLazyCachedPositionWithTag(std::int64_t(double(seconds) * sampleRate()), tag);
}
