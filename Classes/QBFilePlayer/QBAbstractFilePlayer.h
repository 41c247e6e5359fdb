#pragma once
#include "Classes/DJAudioUnits/DJRealTimeProcessing.h"
#include "Classes/QBFilePlayer/DJAudioUnitPlayer.h"
#include "Classes/QBFilePlayer/DJPlayer.h"
#include "Classes/QBFilePlayer/DJPlayerCaching.h"
#include "Classes/QBFilePlayer/PlaybackStatus.h"
#include "Classes/QBFilePlayer/QBFileLoadRequest.h"
#include "Classes/QBFilePlayer/QBFileLoadResult.h"
#include "Classes/QBFilePlayer/QBAudioThreadManager.h"
#include "Classes/QBFilePlayer/QBThreadClient.h"
#include "Platform/Audio/AudioBufferStorage.h"
#include "Platform/Audio/RenderCallback.h"
#include "Platform/RealTime/SequenceLockedRecord.h"
#include "Platform/Audio/StreamFormat.h"
#include "Platform/RealTime/YieldingLock.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Ref.h"
#include "Platform/Foundation/Semaphore.h"
#include "Platform/Foundation/Status.h"
#include "Platform/Foundation/Value.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

class DJAudioFileTraverser;
class DJFileReader;
class QBAudioBuffer;
class QBPlayerSpectrum;
class QBRateDelegate;

/// Posted on the main thread when a load ended; object the player, user info a QBFileLoadResult's:
/// "URL" (absent when no file was asked for), "LoadingSuccess" (bool) and "error" (text) when
/// the decoder gave one.
inline constexpr const char* DJPlayerDidFinishLoading = "DJPlayerDidFinishLoading";

/// How a file player is made; all off by default.
struct QBFilePlayerOptions {
    /// Forward playback only: a short ring buffer that keeps no played frames.
    bool isOptimizedForPlaybackOnly = false;
    /// Open files on the thread that runs the unload (the main thread) instead of a global queue.
    bool forceSynchrousLoading = false;
    /// The preview and recording player.
    bool isRecPlayer = false;
};

/// The sample type the fed unit input takes.
enum class QBClientSampleFormat : std::uint8_t { float32, fixed8_24 };

/// The unit input a player feeds: an input element of a node of a graph. Not owned.
struct QBAudioUnitInput {
    platform::AudioGraph* graph = nullptr;
    platform::AudioNodeId node = 0;
    std::uint32_t inputElement = 0;
    QBClientSampleFormat sampleFormat = QBClientSampleFormat::float32;
};

/// The base of the file players: turns one audio file into the frames an input of a mixer
/// unit pulls. It owns the render callback and the processing chain it pulls, chooses and
/// opens the decoder, takes the main thread's playback requests and hands them to the render
/// thread and to the feeder thread of its QBAudioThreadManager. QBAudioFilePlayer reads the
/// frames out of the ring buffer that its feeder fills.
///
/// Requests cross threads in records with one writer each: the main thread publishes its
/// PlaybackStatus, the render thread takes it over at every cycle, adds its own requests
/// (loop wraps, auto-repeat jumps) and publishes the result for the feeder, which acts on a
/// request only after the render thread took it over.
///
/// Owned by the deck's audio side, the sampler or the audio controller; requests on the main
/// thread. The owner removes the render callback from the graph before dropping the player.
///
/// The feeder and the chain's workers (the key lock's) call the player's virtual functions, so
/// they may only meet a whole object: a final class calls startFeeding() as the last step of
/// its constructor, and leaveChain() and stopFeeding() as the first steps of its destructor.
class QBAbstractFilePlayer : public DJRealTimeProcessing,
                             public DJPlayer,
                             public DJAudioUnitPlayer,
                             public DJPlayerCaching,
                             public QBThreadClient {
    QB_OBJECT(QBAbstractFilePlayer)
public:
    static constexpr std::uint32_t kRingBufferFrames = 114688;
    static constexpr std::uint32_t kPlaybackOnlyRingBufferFrames = 24576;
    static constexpr std::uint32_t kRecPlayerRingBufferFrames = 49152;
    /// The largest write of the feeder and the largest render cycle.
    static constexpr std::uint32_t kMaxFramesPerStep = 4096;
    /// Cache tags 0 to 11 (0 song start, 1–8 cue points, 9 song end, 10 loop start).
    static constexpr std::int32_t kCacheTagCount = 12;
    static constexpr std::int32_t kLoopStartCacheTag = 10;

    /// A player feeding `input` (none: pulled by hand) in `format` (all-zero: the unit's input
    /// format, else the default), to be stepped by `manager` (none: a manager of its own) once
    /// it feeds. Main thread.
    QBAbstractFilePlayer(const QBAudioUnitInput& input, const platform::StreamFormat& format,
                         platform::Ref<QBAudioThreadManager> manager, const QBFilePlayerOptions& options);
    ~QBAbstractFilePlayer() override;

    /// 44.1 kHz non-interleaved float, two channels.
    static platform::StreamFormat defaultRenderFormat() noexcept { return platform::StreamFormat::render(2); }
    /// The current render format (the default when none is set).
    platform::StreamFormat renderFormat() const;
    /// Asks the feeder to change the render format (the position and loop are kept in seconds).
    void setRenderFormat(const platform::StreamFormat& format);

    // DJPlayer (main thread)
    void setURLWithCachedDurationInSeconds(const platform::URL& url, float cachedDurationInSeconds) override;
    const platform::URL& URL() const override { return m_URL; }
    void setPlaying(bool playing) override;
    bool playing() const override { return m_playbackStatusMainThread.mIsPlaying; }
    void setReverse(bool reverse) override;
    bool reverse() const override { return m_playbackStatusMainThread.mReverse; }
    void setLooping(bool looping) override;
    bool looping() const override { return m_playbackStatusMainThread.mLooping; }
    void setLoopRegion(float loopStartSeconds, float loopEndSeconds) override;
    float loopStartInSeconds() const override;
    float loopEndInSeconds() const override;
    void setAutoRepeat(bool autoRepeat) override { m_autoRepeat.store(autoRepeat, std::memory_order_release); }
    bool autoRepeat() const override { return m_autoRepeat.load(std::memory_order_acquire); }
    void setStartFrame(std::int64_t frame) override;
    void setStartFrameInSeconds(float seconds) override;
    void setCurrentTimeOffsetFrames(std::int64_t frames) override;
    void setCurrentTimeOffsetInSeconds(float seconds) override;
    float currentTimeInSeconds() const override;
    float durationInSeconds() const override;
    std::int64_t duration() const override { return m_fileFrameCount.load(std::memory_order_acquire); }
    QB_REALTIME bool fileLoaded() const override { return m_isSongLoaded.load(std::memory_order_acquire); }
    void setSlipMode(bool slipMode) override { m_slipModeEnabled.store(slipMode, std::memory_order_release); }
    float currentSlipModeTimeInSeconds() const override;
    bool isSlipping() const override;
    void setVolume(float volume) override { m_volume.store(volume, std::memory_order_release); }
    float volume() const override { return m_volume.load(std::memory_order_acquire); }

    /// Switches the spectrum tap on or off; the first switch-on makes the tap, which then
    /// lives as long as the player, so the render thread never meets a freed one. Main thread.
    void setRealTimeFFTEnabled(bool enabled);
    bool realTimeFFTEnabled() const noexcept { return m_realTimeFFTEnabled.load(std::memory_order_acquire); }
    /// Writes `numberOfBins` display values of the last spectrum into `array`; false (the
    /// array untouched) while the tap is off, before the first spectrum, or for too many bins.
    /// Main thread.
    bool fillArrayWithCurrentAudioFFT(float* array, std::uint32_t numberOfBins, bool distributionLogaritmic,
                                      bool smoothed);

    // DJAudioUnitPlayer (main thread)
    platform::AudioNodeId audioUnit() const override { return m_input.node; }
    void replaceAudioUnit(platform::AudioGraph& graph, platform::AudioNodeId node) override;
    bool resetAudioUnit() override { return false; }
    void setDurationInFrames(std::int64_t frames) override;
    void setProcessingChain(const std::vector<platform::Ref<DJAbstractProcessingUnit>>& units) override;
    void setMixStereoToMono(bool mixStereoToMono) override
    {
        m_mixStereoToMono.store(mixStereoToMono, std::memory_order_release);
    }

    // DJPlayerCaching (main thread)
    void setCachedPositionWithTag(std::int64_t frame, std::int32_t tag) override;
    void setCachedPositionInSecondsWithTag(float seconds, std::int32_t tag) override;
    void setLazyCachedPositionWithTag(std::int64_t frame, std::int32_t tag) override;
    void setLazyCachedPositionInSecondsWithTag(float seconds, std::int32_t tag) override;

    /// The deck's rate source (its scratching controller); not owned, the deck clears it
    /// before it goes. Main thread.
    void setDelegate(QBRateDelegate* delegate) noexcept { m_delegate.store(delegate, std::memory_order_release); }
    /// Frames to skip at the next render cycle (the resampler's correction). Any thread.
    void skipRenderOffsetNumFrames(std::int32_t frames) noexcept
    {
        m_skipRenderOffsetNumFrames.store(frames, std::memory_order_release);
    }
    /// The rate's play and direction requests, which the deck's resampler makes every render
    /// cycle: the next render read takes them over after the main thread's, so the player
    /// follows whichever came last (in practice the rate). Render thread; wait-free.
    QB_REALTIME void setPlayingAndReverseFromRenderThread(bool playing, bool reverse) noexcept
    {
        m_rateRequest.store(std::uint8_t(kRateRequestMade | (playing ? kRateRequestPlaying : 0) |
                                         (reverse ? kRateRequestReverse : 0)),
                            std::memory_order_release);
    }
    /// The output frames of the cycle the slip position advances by (the resampler's output
    /// count, which differs from the frames it pulls). Render thread; wait-free.
    QB_REALTIME void setSlipRenderBufferSize(std::uint32_t frames) noexcept
    {
        m_slipModeRenderBufferSize.store(frames, std::memory_order_relaxed);
    }
    /// Installs the render callback on the unit input (pending until the graph's update);
    /// logs and answers the failure. Main thread.
    platform::Status setupRenderCallback();
    /// The callback and context that render this player, for a graph input or a test.
    platform::RenderCallback renderCallback() noexcept { return {&QBAbstractFilePlayerRenderCallback, this}; }
    /// Rings the feeder's doorbell; `block` waits for its lock (main thread), without it the
    /// ring is skipped when the lock is busy, as tryWakeupReadThread() does.
    bool wakeupReadThreadAndBlock(bool block) noexcept;
    /// Rings the feeder's doorbell unless its lock is busy. Render thread; wait-free.
    QB_REALTIME bool tryWakeupReadThread() noexcept;
    /// Makes sure the feeder thread runs. Main thread.
    void runThread();
    /// Whether the whole loop region lies in the ring buffer. Any thread.
    bool isLoopRegionInRingBuffer() const noexcept;
    /// The open decoder, none while nothing is loaded. Main thread.
    platform::Ref<DJFileReader> fileReader() const;
    /// The feeder's manager.
    QBAudioThreadManager& readThreadManager() const noexcept { return *m_readThreadManager; }
    /// The ring buffer, for waiting on the feeder. Its counts may be read from any thread.
    const QBAudioBuffer& audioBuffer() const noexcept { return *m_audioBuffer; }

    /// The render function installed on the unit input. Render thread.
    QB_REALTIME static platform::Status QBAbstractFilePlayerRenderCallback(void* context, std::uint32_t& flags,
                                                                           const platform::RenderTime& time,
                                                                           std::uint32_t bus, std::uint32_t frames,
                                                                           platform::AudioBuffers& io) noexcept;

    /// The base renders silence; QBAudioFilePlayer reads its ring buffer. Render thread.
    QB_REALTIME std::int32_t processBuffer(platform::AudioBuffers& buffer, std::uint32_t numFrames,
                                           std::uint32_t* actionFlags, const platform::RenderTime& timeStamp,
                                           std::uint32_t* renderProcessFlags) noexcept override;

    /// Signalled after each request the main thread makes (play, stop, direction, a jump) and
    /// each jump the feeder announces, for a key lock's worker: it pulls the player ahead of
    /// time and rests while it is ahead, yet a request reaches the feeder only through a pull.
    /// Not owned; nullptr: none. Main thread; once it returns, the listener it replaced is
    /// signalled no more.
    void setRequestListener(platform::Semaphore* listener);

    // QBThreadClient: the base has nothing to do (feeder thread).
    void threadWillStart() override {}
    void handlePrepareNextAudioBuffer() override {}
    bool wantsToSleep() override { return true; }
    void threadWillGoToSleep() override {}
    void threadWillExit() override {}

protected:
    struct LoopRange {
        std::int64_t startFrame = 0;
        std::int64_t endFrame = 0;
    };
    struct CacheStatus {
        std::int64_t mSetCacheFrame = 0;
        std::int32_t mSetCacheFlag = 0;
        std::int32_t mSetCacheTag = 0;
    };
    /// Adds the player to its feeder and makes sure the feeder runs. Main thread.
    void startFeeding();
    /// Takes the player off its feeder; when this returns the feeder no longer calls it.
    /// Main thread; does nothing when the player does not feed.
    void stopFeeding();
    /// Cuts the chain's link to the player and has each unit let go of it; when this returns
    /// no unit (nor a thread of one) calls the player. Main thread; may be repeated.
    void leaveChain();
    /// Drops the file (main thread, run for the feeder once it emptied the ring buffer) and
    /// starts opening the next one.
    virtual void resetAndUnloadSong();
    /// Opens the file `request` names; answers whether it opened. A global queue (or the main
    /// thread with forced synchronous loading).
    bool loadNextFile(const QBFileLoadRequest& request, std::uint64_t generation);
    /// Posts DJPlayerDidFinishLoading unless a newer request overtook this result. Main thread.
    void notifyFinishedLoading(const QBFileLoadResult& result);

    double sampleRate() const noexcept { return m_sampleRate.load(std::memory_order_acquire); }
    /// Publishes the main thread's copy. Main thread.
    void publishMainStatus() noexcept
    {
        m_playbackStatusMainRecord.store(m_playbackStatusMainThread);
        signalRequestListener();
    }
    /// Main or feeder thread; never the render thread (it takes a lock).
    void signalRequestListener() noexcept;
    /// The length and loop region as the render thread and feeder see them.
    void storeLoopRange(LoopRange range);
    /// Whether `range` lies in the ring buffer. Any thread.
    bool isLoopRegionInRingBuffer(const LoopRange& range) const noexcept;

    QBAudioUnitInput m_input;
    platform::URL m_URL;
    platform::StreamFormat m_renderFormat;
    platform::StreamFormat m_newRenderFormat;
    std::atomic<double> m_sampleRate{platform::StreamFormat::kRenderSampleRate};
    platform::Ref<DJRealTimeProcessing> m_headProcessor;
    std::atomic<DJRealTimeProcessing*> m_head{nullptr};   // borrowed by the render thread
    platform::Ref<DJRealTimeProcessing> m_chainSource;     // the chain's first unit pulls the player through it
    platform::Ref<DJFileReader> m_fileReader;
    std::unique_ptr<DJAudioFileTraverser> m_fileTraverser;
    std::unique_ptr<QBAudioBuffer> m_audioBuffer;
    std::atomic<std::int64_t> m_fileFrameCount{0};
    std::atomic<std::int64_t> m_currentFrame{0};
    std::atomic<std::int64_t> m_currentFrameOnNextCycle{0};
    platform::AudioBuffers m_writeBufferList;
    platform::Ref<QBAudioThreadManager> m_readThreadManager;
    // Guards the ring buffer's position and m_isSongLoaded: the render thread only tries it,
    // and since nobody sleeps on it, the render thread's release never wakes a thread.
    mutable platform::rt::YieldingLock m_readingLock;
    // Guards the decoder and traverser while a file opens or is dropped.
    mutable std::mutex m_fileLoadLock;
    // Serialises the writers of the loop-range record (main, loading queue, feeder).
    std::mutex m_loopRangeWriteLock;
    std::atomic<bool> m_autoRepeat{false};
    std::atomic<bool> m_isSongLoaded{false};
    std::atomic<bool> m_shouldPostUnloadNotification{false};
    std::atomic<bool> m_shouldChangeRenderFormat{false};
    const QBFilePlayerOptions m_options;
    bool m_isFeeding = false;                               // main thread
    std::uint64_t m_urlGeneration = 0;                      // main thread: raised per setURL
    std::atomic<std::uint64_t> m_loadingGeneration{0};      // the generation a load may publish
    std::uint64_t m_resetGeneration = 0;                    // main thread: the last generation reset
    std::atomic<std::uint64_t> m_unloadCount{0};            // raised per reset, for per-file state
    platform::FrameCount m_cachedFileFrameCount;

    // Requests. Main thread: its copy and the record it publishes.
    PlaybackStatus m_playbackStatusMainThread;
    platform::rt::SequenceLockedRecord<PlaybackStatus> m_playbackStatusMainRecord;
    // Render thread: the main copy last taken over, its own copy and the record it publishes.
    PlaybackStatus m_playbackStatusMainTaken;
    PlaybackStatus m_playbackStatusIOThread;
    platform::rt::SequenceLockedRecord<PlaybackStatus> m_playbackStatusIORecord;
    // Feeder thread: its copy; its looping value is published for the render thread.
    PlaybackStatus m_playbackStatusFileReaderThread;
    std::atomic<bool> m_feederLooping{false};

    CacheStatus m_cacheStatusMainThread;
    platform::rt::SequenceLockedRecord<CacheStatus> m_cacheStatusMainRecord;
    CacheStatus m_cacheStatusFileReaderThread;

    platform::rt::SequenceLockedRecord<LoopRange> m_loopRangeRecord;
    LoopRange m_loopRangeIOThread;   // render thread's last complete read

    platform::AudioBufferStorage m_pullAudioBufferList;
    std::atomic<bool> m_mixStereoToMono{false};
    std::atomic<std::int32_t> m_skipRenderOffsetNumFrames{0};
    // The rate's last play and direction request, taken over by the next render read.
    static constexpr std::uint8_t kRateRequestMade = 1;
    static constexpr std::uint8_t kRateRequestPlaying = 2;
    static constexpr std::uint8_t kRateRequestReverse = 4;
    std::atomic<std::uint8_t> m_rateRequest{0};
    std::atomic<QBRateDelegate*> m_delegate{nullptr};
    bool m_isClientFormatInt = false;
    std::atomic<bool> m_blockCurrentTimeUpdateOnRenderThread{false};
    std::array<std::atomic<std::int64_t>, kCacheTagCount> m_lazyCacheFrames;
    std::atomic<float> m_volume{1.0f};
    // A validated length for the traverser, applied by the feeder (−1: none pending).
    std::atomic<std::int64_t> m_pendingDurationFrames{-1};

    // Slip mode: the main thread sets the switch; the render thread owns the rest and
    // publishes its view and the shadow position.
    std::atomic<bool> m_slipModeEnabled{false};
    std::atomic<bool> m_slipModeEnabledIOThread{false};
    std::atomic<std::int64_t> m_slipModeCurrentTimeFrame{0};
    std::atomic<std::uint32_t> m_slipModeRenderBufferSize{0};

    platform::Ref<QBPlayerSpectrum> m_spectrum;                  // main thread
    std::atomic<QBPlayerSpectrum*> m_spectrumTap{nullptr};        // borrowed by the render thread
    std::atomic<bool> m_realTimeFFTEnabled{false};

private:
    // Set on the main thread, signalled there and on the feeder; never by the render thread.
    std::mutex m_requestListenerLock;
    platform::Semaphore* m_requestListener = nullptr;

    void setupRenderFormat(const platform::StreamFormat& format);
    void dispatchLoad(const platform::URL& url, std::uint64_t generation);
};
