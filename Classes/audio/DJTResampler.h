#pragma once
#include "Classes/DJAudioUnits/DJAbstractProcessingUnit.h"
#include "Classes/dsp/VarispeedResampler.h"
#include "Platform/Audio/AudioBufferStorage.h"
#include "Platform/Audio/StreamFormat.h"
#include "Platform/Foundation/Ref.h"

#include <atomic>
#include <cstdint>
#include <vector>

class QBAbstractFilePlayer;
class QBRateDelegate;
class QBTimePitchDirect;

/// The chain unit that sets a deck's playback speed. Once per render cycle it asks the deck's
/// rate delegate (its scratching controller) for the rate and plays the file forwards or
/// backwards at that rate through two varispeed resamplers (tempo and pitch change together),
/// or, with key lock on, through the key-lock unit, and switches between the two without a
/// click. Render chain of a deck: the effect container pulls this unit, which pulls the file
/// player.
///
/// Owned by the deck's audio side (QBAudioTurntable) and its player's chain; configured on the
/// main thread, processed on the render thread, where it allocates nothing and never waits.
/// Values the main thread sets are atomics that the next render cycle takes.
class DJTResampler final : public DJAbstractProcessingUnit {
    QB_OBJECT(DJTResampler)
public:
    /// Frames the player renders into per pull; a longer pull is split.
    static constexpr std::uint32_t kPullBufferFrames = 8192;
    /// While scratching, the rate is asked for every this many frames.
    static constexpr std::uint32_t kScratchSliceFrames = 128;
    /// Rates below this count as standing still.
    static constexpr float kStandstillRate = 0.005f;

    /// The resampler's states (`resamplerStatus`).
    enum Status : std::int32_t { resampling = 0, timeStretching = 1, switchingToTimeStretching = 2, switchingBack = 3 };

    static inline const platform::Key kSpeed{"speed"};
    static inline const platform::Key kPreservesPitch{"preservesPitch"};
    static inline const platform::Key kEnablePitch{"enablePitch"};
    static inline const platform::Key kPitchSemitones{"pitchSemitones"};
    static inline const platform::Key kRateDelegate{"rateDelegate"};
    static inline const platform::Key kCurrentTimeInSeconds{"currentTimeInSeconds"};
    static inline const platform::Key kCurrentRate{"currentRate"};

    /// A unit for `format` taking at most `maxFramesToRender` frames per cycle (4,096 for a deck).
    DJTResampler(const platform::StreamFormat& format, std::uint32_t maxFramesToRender);
    ~DJTResampler() override;

    /// The player this unit plays and steers (its input processor pulls it). Not owned: the
    /// player owns the chain this unit is part of. Main thread, before the chain renders.
    void setFilePlayer(QBAbstractFilePlayer* player) noexcept { m_player.store(player, std::memory_order_release); }
    QBAbstractFilePlayer* filePlayer() const noexcept { return m_player.load(std::memory_order_acquire); }

    /// Keeps the format; both rates become its sample rate. Main thread.
    void setRenderFormat(const platform::StreamFormat& format) override;
    const platform::StreamFormat& renderFormat() const noexcept { return m_renderFormat; }
    /// The deck's speed (1.0 at creation), taken at the next cycle. Main thread.
    void setSpeed(float speed) noexcept { m_rate.store(speed, std::memory_order_release); }
    float speed() const noexcept { return m_rate.load(std::memory_order_acquire); }
    /// Key lock; ignored where the machine cannot run it. Main thread.
    void setPreservesPitch(bool preservesPitch);
    bool preservesPitch() const noexcept { return m_newPreservesPitch.load(std::memory_order_acquire); }
    /// The key shift switch and amount for the key-lock unit. Main thread.
    void setEnablePitch(bool enabled);
    bool enablePitch() const noexcept { return m_pitchEnabled; }
    void setPitchSemitones(float semitones);
    float pitchSemitones() const noexcept { return m_pitchSemitones; }
    /// The deck's rate source (a QBRateDelegate; anything else counts as none), also handed
    /// to the player. Every source once installed stays alive as long as this unit: the render
    /// thread may still be asking the one just replaced. Main thread.
    void setRateDelegate(platform::Ref<platform::Object> delegate);
    platform::Ref<platform::Object> rateDelegate() const { return m_rateResamplingDelegate; }
    /// Forgets what both resamplers hold. Main thread, while the chain does not render.
    void reset() override;
    /// Lets go of the player, and so does the key lock's worker before this returns.
    void playerWillGo() override;
    /// The key-lock unit, made on the first key-lock request; none before. Main thread.
    QBTimePitchDirect* timePitchUnit() const noexcept { return m_timePitchUnit.get(); }

    /// The position at the start of the last cycle: the player's, or with key lock the one
    /// heard. Seconds; any thread.
    float currentTimeInSeconds() const noexcept { return m_currentExactAudioTime.load(std::memory_order_acquire); }
    float currentContinuousTimeInSeconds() const noexcept { return currentTimeInSeconds(); }
    /// The signed speed of the last cycle. Any thread.
    float currentRate() const noexcept { return m_currentExactRate.load(std::memory_order_acquire); }
    /// The state of the last cycle. Any thread.
    Status resamplerStatus() const noexcept { return m_resamplerStatus.load(std::memory_order_acquire); }
    /// The rate the resamplers converted to in the last cycle (render rate ÷ speed). Any thread.
    float outputSampleRate() const noexcept { return m_outputSampleRate.load(std::memory_order_acquire); }

    /// Fills `numFrames` frames at the rate of the cycle; while scratching, in slices of 128
    /// frames, each with the rate asked anew. Always 0. Render thread.
    QB_REALTIME std::int32_t processBuffer(platform::AudioBuffers& buffer, std::uint32_t numFrames,
                                           std::uint32_t* actionFlags, const platform::RenderTime& timeStamp,
                                           std::uint32_t* renderProcessFlags) noexcept override;

private:
    QB_REALTIME std::int32_t privateProcessBuffer(platform::AudioBuffers& buffer, std::uint32_t numFrames,
                                                  std::uint32_t* actionFlags, const platform::RenderTime& timeStamp,
                                                  std::uint32_t* renderProcessFlags) noexcept;
    /// The varispeed path: pulls exactly the input the output needs, in pulls the pull buffer
    /// holds. Answers the last pull's status.
    QB_REALTIME std::int32_t processResamplerWithBuffer(platform::AudioBuffers& buffer, std::uint32_t numFrames,
                                                        std::uint32_t* actionFlags,
                                                        const platform::RenderTime& timeStamp,
                                                        std::uint32_t* renderProcessFlags) noexcept;
    QB_REALTIME QBRateDelegate* rateSource() const noexcept { return m_rateDelegate.load(std::memory_order_acquire); }
    /// Resamples a cycle at `speed`, fading as the start, stop or switch asks.
    QB_REALTIME void resampleCycle(platform::AudioBuffers& buffer, std::uint32_t numFrames, std::uint32_t* actionFlags,
                                   const platform::RenderTime& timeStamp, std::uint32_t* renderProcessFlags,
                                   bool starting, bool stopping, float speed) noexcept;
    void makeTimePitchUnit();

    std::atomic<Status> m_resamplerStatus{resampling};
    VarispeedResampler m_resampleInstance0;
    VarispeedResampler m_resampleInstance1;
    platform::StreamFormat m_renderFormat;
    std::atomic<float> m_inputSampleRate;
    std::atomic<float> m_outputSampleRate;
    platform::AudioBufferStorage m_pullAudioBufferList;
    std::atomic<float> m_rate{1.0f};
    float m_lastRate = 0.0f;                        // render thread; 0 before the first cycle: nothing played yet
    bool m_lastReverse = false;                     // render thread
    std::atomic<float> m_currentExactRate{1.0f};
    platform::Ref<platform::Object> m_rateResamplingDelegate;          // main thread
    std::vector<platform::Ref<platform::Object>> m_installedDelegates;  // main thread
    std::atomic<QBRateDelegate*> m_rateDelegate{nullptr};
    std::atomic<bool> m_newPreservesPitch{false};
    std::atomic<float> m_currentExactAudioTime{0.0f};
    bool m_didJustSwitchToResampler = false;        // render thread
    bool m_pitchEnabled = false;                    // main thread
    float m_pitchSemitones = 0.0f;                  // main thread
    platform::AudioBuffers m_tmpAudioBufferList;    // render thread: 128-frame windows while scratching
    platform::Ref<QBTimePitchDirect> m_timePitchUnit;                   // main thread; lives as long as this unit
    std::atomic<QBTimePitchDirect*> m_timePitch{nullptr};               // borrowed by the render thread
    std::atomic<QBAbstractFilePlayer*> m_player{nullptr};
};
