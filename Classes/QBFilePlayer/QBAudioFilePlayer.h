#pragma once
#include "Classes/QBFilePlayer/PlayerEvent.h"
#include "Classes/QBFilePlayer/QBAbstractFilePlayer.h"
#include "Platform/RealTime/MainLoopEventQueue.h"

#include <atomic>
#include <cstdint>

/// Posted on the main thread when playback ran off the end of the file without
/// auto-repeat; object the player, no user info.
inline constexpr const char* DJPlayerDidFinishPlayback = "DJPlayerDidFinishPlayback";

/// The file player the system makes: on the render thread it reads frames out of its ring
/// buffer forwards or backwards, wraps at the loop region, handles the end of the file,
/// catches up frames it could not deliver, fades around jumps and keeps the slip-mode
/// position; on its feeder thread it carries out the requests the render thread took over
/// and keeps the ring buffer filled, 4,096 frames a step. The render thread tells the main
/// thread of file ends and underruns through an event queue that the main loop drains.
/// Owned like its base.
class QBAudioFilePlayer final : public QBAbstractFilePlayer {
    QB_OBJECT(QBAudioFilePlayer)
public:
    /// Loop tolerance of an ordinary pull and of a key-lock worker's pull ahead of time.
    static constexpr std::int64_t kLoopTolerance = 2048;
    static constexpr std::int64_t kWorkerLoopTolerance = 8192;
    /// The feeder sleeps after this many frames written since its last sleep.
    static constexpr std::uint32_t kMaxFramesWrittenBetweenSleeps = 32768;
    /// Events the render thread can leave before the main loop drains them.
    static constexpr std::size_t kEventQueueCapacity = 16;

    QBAudioFilePlayer(const QBAudioUnitInput& input, const platform::StreamFormat& format,
                      platform::Ref<QBAudioThreadManager> manager = nullptr, const QBFilePlayerOptions& options = {});
    /// A player pulled by hand (no unit), in the default render format.
    QBAudioFilePlayer() : QBAudioFilePlayer({}, defaultRenderFormat()) {}
    ~QBAudioFilePlayer() override;

    /// Slip bookkeeping around the render read. Render thread (or the key-lock worker);
    /// wait-free: the reading lock is only tried.
    QB_REALTIME std::int32_t processBuffer(platform::AudioBuffers& buffer, std::uint32_t numFrames,
                                           std::uint32_t* actionFlags, const platform::RenderTime& timeStamp,
                                           std::uint32_t* renderProcessFlags) noexcept override;

    // QBThreadClient (feeder thread)
    void handlePrepareNextAudioBuffer() override;
    bool wantsToSleep() override;
    void threadWillGoToSleep() override { m_consecutiveNumFramesWritten = 0; }

    /// Whether frames are left to decode in that direction. Feeder thread.
    bool framesAvailableToReadFromDiskIsReverse(bool isReverse) const;
    /// Posts DJPlayerDidFinishPlayback. Main thread.
    void notifyFinishedPlayback();
    /// Times the ring buffer ran dry ahead of the feeder while playing. Main thread.
    std::uint64_t underrunCount() const noexcept { return m_underrunCount; }
    /// Events the render thread dropped because the main loop had not drained them. Any thread.
    std::uint64_t droppedEventCount() const noexcept { return m_events.droppedCount(); }
    /// −1, or the frame a jump has just moved the ring buffer to. Any thread.
    std::int64_t nextTimeResetFrame() const noexcept { return m_nextTimeResetFrame.load(std::memory_order_acquire); }

private:
    /// `ownRequests`: the change bits of requests the render thread made before the read.
    QB_REALTIME void renderRead(platform::AudioBuffers& buffer, std::uint32_t numFrames, std::uint32_t* actionFlags,
                                std::uint32_t* renderProcessFlags, std::uint32_t ownRequests) noexcept;
    /// Answers the change bits of the jump it requested on leaving slip mode (0 when none).
    QB_REALTIME std::uint32_t takeOverSlipMode(std::uint32_t numFrames) noexcept;
    QB_REALTIME void advanceSlipMode(std::uint32_t numFrames) noexcept;
    /// Frames the shadow position has run since slip mode began.
    QB_REALTIME float slipAdvance() const noexcept;
    QB_REALTIME void requestJumpFromRenderThread(std::int64_t frame) noexcept;
    QB_REALTIME void forgetFileState() noexcept;
    QB_REALTIME void postEvent(PlayerEvent::Kind kind, std::int64_t frame) noexcept;
    /// Acts on what the render thread told. Main thread.
    void handleEvent(const PlayerEvent& event);
    void applyRenderFormatChange();

    // Render thread.
    bool m_shouldFadeInBuffer = false;
    bool m_missedLockInLastCycle = false;
    std::uint32_t m_numFramesSkipped = 0;
    std::uint32_t m_consecutiveNumFramesRead = 0;
    std::uint64_t m_renderUnloadCount = 0;
    std::int64_t m_slipStartFrame = 0;
    std::uint32_t m_slipNumFramesRendered = 0;
    float m_slipMasterTempo = 1.0f;
    // With key lock the player is pulled ahead of time, so the shadow position runs on the
    // clock from the position heard when slip mode began.
    bool m_slipTimePitchEnabled = false;
    double m_slipAbsoluteStartTime = 0.0;
    bool m_isUnderrun = false;
    // Feeder thread.
    std::uint32_t m_consecutiveNumFramesWritten = 0;
    // Render thread writes, feeder reads.
    std::atomic<bool> m_missedLoopEnd{false};
    std::atomic<std::int64_t> m_nextTimeResetFrame{-1};
    // Render thread to main thread.
    platform::rt::MainLoopEventQueue<PlayerEvent, kEventQueueCapacity> m_events;
    std::uint64_t m_underrunCount = 0;   // main thread
};
