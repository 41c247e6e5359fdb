#pragma once
#include "Classes/DJAudioUnits/DJAbstractProcessingUnit.h"
#include "Classes/audio/QBQueueWithCArrayImpl.h"
#include "Platform/Audio/AudioBufferStorage.h"
#include "Platform/Audio/StreamFormat.h"
#include "Platform/Audio/TimeStretcher.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Semaphore.h"
#include "Platform/RealTime/RenderBorrowed.h"
#include "Platform/RealTime/RenderEpoch.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {
class Thread;
}
class QBAudioFilePlayer;

/// A deck's key lock: plays the deck's file player faster or slower at an unchanged pitch,
/// and shifts the pitch by semitones without changing the tempo. A chain unit between the
/// deck's resampler (which calls it on the render thread) and the file player.
///
/// The stretcher's calls take longer than a render cycle may, so a worker thread of the unit's
/// own pulls the player (render-process flag 8), stretches and writes finished frames, each
/// with the track position it stands for, into an output ring; the render thread only copies
/// out of the ring. The worker keeps the ring as far ahead of the render thread as its worst
/// pass needs, then sleeps until the ring is due to fall to that margin; the render thread
/// wakes nobody (it takes no lock, makes no system call and allocates nothing), so what it asks
/// is seen at the worker's next wake, while the main thread's requests (to the unit or to the
/// player) and the player's jumps wake the worker at once. Resets cross as counters: the
/// worker starts each run (an epoch) at a ring index it publishes, and the render thread drops
/// what came before.
///
/// Made on the main thread by the resampler on the first key-lock request; it and its worker
/// then live as long as the resampler.
class QBTimePitchDirect final : public DJAbstractProcessingUnit {
    QB_OBJECT(QBTimePitchDirect)
public:
    /// Requested tempo factors outside this range are not taken.
    static constexpr float kMinRate = 0.25f;
    static constexpr float kMaxRate = 1.75f;
    /// The applied rate moves towards the requested one by at most this much per update.
    static constexpr float kMaxRateStep = 0.4f;
    /// Frames the output ring holds (a power of two).
    static constexpr std::uint32_t kRingFrames = 16384;
    /// The player is pulled in pieces of at most this many frames, so a jump is noticed soon.
    static constexpr std::uint32_t kPullFrames = 128;
    /// Input frames gathered for one stretcher call at most.
    static constexpr std::uint32_t kMaxGatherFrames = 4096;
    /// Waits for a player that gives silence, per gathered block.
    static constexpr int kSilenceWaits = 4;
    /// The worker's sleeps while it plays: it tops the ring up about this often.
    static constexpr double kShortestRestSeconds = 0.0005;
    static constexpr double kLongestRestSeconds = 0.010;

    /// A unit for `format`, stretching with `engine`; starts the worker, which idles until
    /// the first reset.
    QBTimePitchDirect(const platform::StreamFormat& format, std::uint32_t maxFramesToRender,
                      platform::StretchEngine engine = platform::StretchEngine::faster);
    /// Stops and joins the worker. Main thread.
    ~QBTimePitchDirect() override;

    /// The player whose position and jumps the worker follows (its input pulls the same
    /// player) and whose requests and jumps wake the worker. Not owned. Main thread, before the
    /// first reset.
    void setFilePlayer(QBAudioFilePlayer* player);
    QBAudioFilePlayer* filePlayer() const noexcept { return m_player.load(std::memory_order_acquire); }
    /// Lets go of the player: waits until the worker's pass in progress has ended, so the
    /// worker calls the player no more (its input, the player's own link, is cut before).
    void playerWillGo() override;
    /// A new stretcher for the new sample rate goes to the worker, which drops the old one once
    /// it has let go of it and starts a new run. Main thread.
    void setRenderFormat(const platform::StreamFormat& format) override;
    const platform::StreamFormat& renderFormat() const noexcept { return m_renderFormat; }

    /// The requested tempo factor; ignored outside kMinRate … kMaxRate. Render thread.
    QB_REALTIME void setRate(float rate) noexcept;
    float requestedRate() const noexcept { return m_newRate.load(std::memory_order_acquire); }
    /// The tempo factor the stretcher plays at. Any thread.
    float appliedRate() const noexcept { return m_rate.load(std::memory_order_acquire); }
    /// Semitones of key shift, 2^(s ÷ 12) as the factor; kept aside while the shift is off.
    /// Main thread.
    void setPitchSemitones(float semitones);
    /// Switches the key shift on (restoring the kept factor) or off (factor 1.0). Main thread.
    void setEnablePitch(bool enabled);
    bool pitchEnabled() const noexcept { return m_pitchEnabled.load(std::memory_order_acquire); }
    float requestedPitch() const noexcept { return m_newPitch.load(std::memory_order_acquire); }
    float cachedPitch() const noexcept { return m_cachedPitch; }
    float appliedPitch() const noexcept { return m_pitch.load(std::memory_order_acquire); }
    /// Whether the key shift is on and moves the pitch. Any thread.
    bool pitchActiveAndChanged() const noexcept { return pitchEnabled() && requestedPitch() != 1.0f; }
    /// Moves the applied rate and pitch towards the requested ones and hands them to the
    /// stretcher (`forced`: even when nothing changed). Worker thread, or a test while the
    /// worker idles.
    void updateRateForcingSettingOfRate(bool forced) noexcept;

    /// Starts a new run at track position `seconds`. `now` (the resampler's switch to key
    /// lock): what the ring holds is dropped at once and the unit plays silence until the run
    /// has output; a pending stop is cleared. Render thread.
    QB_REALTIME void resetToFilePositionInvalidatingRenderBufferInmediatly(float seconds, bool now) noexcept;
    /// The track position of the frame heard next: the reset position until a run's first
    /// frame plays. Seconds; any thread.
    float currentAudioTime2() const noexcept { return m_heardTime.load(std::memory_order_acquire); }
    /// The track position the current run began at, in seconds. Any thread.
    float runPosition() const noexcept { return m_runPosition.load(std::memory_order_acquire); }
    /// Asks the worker to stop pulling the player; isThreadWorking() turns false once it has.
    /// Render thread.
    QB_REALTIME void stopWorking() noexcept { m_shouldStopWorking.store(true, std::memory_order_seq_cst); }
    /// Whether the worker may still pull the player. Any thread.
    bool isThreadWorking() const noexcept { return m_threadWorking.load(std::memory_order_seq_cst); }

    /// Copies the next `numFrames` stretched frames out of the ring; frames the worker has not
    /// made yet play as silence. Always 0. Render thread; wait-free.
    QB_REALTIME std::int32_t processBuffer(platform::AudioBuffers& buffer, std::uint32_t numFrames,
                                           std::uint32_t* actionFlags, const platform::RenderTime& timeStamp,
                                           std::uint32_t* renderProcessFlags) noexcept override;

    /// Frames the render thread found missing. Any thread.
    std::uint64_t underrunFrames() const noexcept { return m_underrunFrames.load(std::memory_order_relaxed); }
    /// Stamps the time-stamp queue refused because it was full. Any thread.
    std::uint64_t refusedStamps() const noexcept { return m_refusedStamps.load(std::memory_order_relaxed); }
    /// Frames the ring holds ahead of the render thread. Any thread.
    std::uint32_t framesAhead() const noexcept;
    /// Frames of the current run the next cycle can play (none while a reset is pending).
    /// Render thread.
    std::uint32_t framesReadyToPlay() const noexcept;
    /// Passes the worker has run since it started. Any thread.
    std::uint64_t workerPasses() const noexcept { return m_passes.load(std::memory_order_acquire); }

private:
    // The published start of the current run: ring index, run number, reset request handled.
    struct RunMark {
        std::uint32_t start = 0;
        std::uint16_t epoch = 0;
        std::uint16_t handledRequest = 0;
    };
    static std::uint64_t pack(RunMark mark) noexcept;
    static RunMark unpack(std::uint64_t word) noexcept;

    void doThreadProcessingWork();
    /// One pass of the worker, one cycle of `m_passCycles`; answers whether it did any work.
    bool runPass();
    /// How long the worker sleeps after a pass that had nothing to do.
    platform::Duration restAfterIdlePass() const noexcept;
    /// Main thread, for its own requests: the worker sees them at once.
    void wakeWorker() { m_wake.signal(); }
    /// At the start of a pass: borrows the published stretcher and, when the main thread has
    /// replaced it, starts a new run on it.
    void adoptPublishedStretcher();
    /// Starts a run at `seconds`: the stretcher is reset and padded, and the run begins at the
    /// ring's write index.
    void startRun(float seconds, std::uint16_t handledRequest);
    /// One pass: more output when the ring wants it. Answers whether it did any work.
    bool process();
    /// Gathers `frames` frames from the player with their stamps; false when the player
    /// announced a jump (the new run has begun).
    bool gatherInput(std::uint32_t frames);
    /// Starts a run where the player jumped when it announced a jump since the last look;
    /// answers whether it did.
    bool followAnnouncedJump(const QBAudioFilePlayer* player);
    /// Appends `frames` retrieved frames from `offset` on to the ring, with their stamps.
    void writeOutput(std::uint32_t offset, std::uint32_t frames);
    void noteStampRate(float rate) noexcept;
    float stampRateAt(std::uint64_t outputFrame) noexcept;
    /// Frames the current run has in the ring ahead of the render thread.
    std::uint32_t runFramesAhead() const noexcept;
    /// The least the ring may hold when the worker starts a pass: two cycles and the worst pass.
    std::uint32_t lowWater() const noexcept;
    /// What a pass fills the ring to: the low-water mark and a rest's worth of frames.
    std::uint32_t leadTarget() const noexcept;

    QB_REALTIME void copyFromRing(platform::AudioBuffers& buffer, std::uint32_t offset, std::uint32_t from,
                                  std::uint32_t frames) noexcept;

    platform::StreamFormat m_renderFormat;
    // The worker's copy of the render rate: the format itself is changed on the main thread.
    std::atomic<double> m_renderSampleRate;
    std::atomic<QBAudioFilePlayer*> m_player{nullptr};
    platform::StretchEngine m_engine;

    // The worker's passes: each is one cycle of this epoch, inside which the stretcher and the
    // player it borrows stay alive; the main thread replaces either only through it.
    platform::rt::RenderEpoch m_passCycles;
    platform::rt::RenderBorrowed<platform::TimeStretcher> m_stretchers{m_passCycles};

    // Worker thread.
    platform::TimeStretcher* m_stretcher = nullptr;          // borrowed from m_stretchers for the pass
    platform::AudioBufferStorage m_pullAudioBufferList;      // input gathered for one call
    platform::AudioBufferStorage m_tmpOutputBufferList;      // output of one retrieve
    platform::AudioBufferStorage m_padBufferList;            // silence that starts a run
    std::unique_ptr<QBStructQueue> m_queueOfTimeStamps;
    std::uint32_t m_dropOutputFrames = 0;                    // the run's start delay still to drop
    double m_stampCursor = 0.0;                              // stamps the next output frame moves on by
    // A new rate reaches the output only after what the kit holds (its start delay and the
    // output waiting in it): from output frame `from` of the run on, each output frame stands
    // for `rate` input frames.
    struct StampRate {
        std::uint64_t from = 0;
        float rate = 1.0f;
    };
    static constexpr std::size_t kStampRateChanges = 8;
    std::array<StampRate, kStampRateChanges> m_stampRates{};
    std::size_t m_stampRateCount = 0;                        // pending changes, oldest first
    float m_stampRate = 1.0f;                                // the rate of the output being written
    std::uint64_t m_outputRetrieved = 0;                     // output frames of the run, dropped ones too
    float m_lastStamp = 0.0f;
    std::uint16_t m_epoch = 0;
    std::uint16_t m_handledRequest = 0;
    std::uint32_t m_worstPassFrames = 0;
    std::uint32_t m_writeIndexWorker = 0;
    std::uint32_t m_runStartWorker = 0;                      // ring index where the current run began
    std::int64_t m_announcedJump = -1;                       // the player's jump announcement last seen
    bool m_pullNow = false;                                  // woken by a request: pull whatever the ring holds

    // Main thread to worker.
    std::atomic<bool> m_exit{false};

    // Requests. Render or main thread to worker.
    std::atomic<float> m_newRate{1.0f};
    std::atomic<float> m_rate{1.0f};
    std::atomic<float> m_newPitch{1.0f};
    std::atomic<float> m_pitch{1.0f};
    float m_cachedPitch = 1.0f;                               // main thread
    std::atomic<bool> m_pitchEnabled{false};
    std::atomic<std::uint16_t> m_resetRequest{0};
    std::atomic<float> m_resetPosition{0.0f};
    std::atomic<bool> m_shouldStopWorking{true};
    std::atomic<bool> m_threadWorking{false};
    std::atomic<std::uint32_t> m_currentBufferSize{256};

    // The ring: the worker writes frames and stamps and publishes the write index; the render
    // thread reads them and publishes the read index.
    platform::AudioBufferStorage m_ring;
    std::vector<float> m_ringStamps;
    std::atomic<std::uint32_t> m_writeIndex{0};
    std::atomic<std::uint32_t> m_readIndex{0};
    std::atomic<std::uint64_t> m_runMark{0};
    std::atomic<float> m_runPosition{0.0f};

    // Render thread.
    std::uint16_t m_playingEpoch = 0;
    std::uint16_t m_requestSent = 0;
    bool m_waitingForRequest = false;
    bool m_fadeInNext = false;
    std::atomic<float> m_heardTime{0.0f};

    std::atomic<std::uint64_t> m_underrunFrames{0};
    std::atomic<std::uint64_t> m_refusedStamps{0};
    std::atomic<std::uint64_t> m_passes{0};
    platform::Semaphore m_wake;   // ends the worker's rest early; never signalled by the render thread
    std::unique_ptr<platform::Thread> m_worker;
};
