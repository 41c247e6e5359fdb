#pragma once
#include "Classes/effects/engine/SBDirectFilter.h"
#include "Classes/effects/engine/SBEffect.h"
#include "Classes/effects/engine/SBSampleBuffer.h"
#include "Classes/effects/engine/SBSmoothedValue.h"
#include "Platform/Foundation/Assert.h"

#include <array>
#include <cstdint>

/// The Reverb effect: two feedback delay networks of four lines each, one fed by the left input
/// and one by the right, coupled through their sum and difference. Each network is a bank of four
/// all-pass diffusers followed by a bank of four delay lines, each with its decay gain and a
/// one-pole damping filter, mixed by a 4 x 4 reflection matrix. Every length derives from one
/// crossing time, a room dimension ("Size", 5 to 50 m) over 334 m/s, spread on a semitone scale
/// down to 1/1.375 of its frequency and rounded down to a prime number of frames; "Reverb Time"
/// sets the RT60 as a multiple of the crossing time, "Reflectivity" the damping, "Input" the
/// input gain. Option 2 picks a post filter for the wet signal. The sixteen lines are allocated
/// at construction for the sample rate of that moment and every delay stays below its line's
/// length; nothing allocates afterwards. No tempo. Render thread of its host.
class SBReverbHQ : public SBEffect {
public:
    static constexpr std::int32_t kTypeId = 13;
    static constexpr std::uint32_t kFilterOption = 2;
    static constexpr std::uint32_t kDiffuserFrames = 3500;   ///< line length at 44,100 Hz
    static constexpr std::uint32_t kDelayBankFrames = 8900;  ///< line length at 44,100 Hz
    static constexpr std::size_t kLanes = 4;
    using Lanes = std::array<float, kLanes>;

    /// The four banks, in the order their lengths are listed.
    enum class Bank : std::uint8_t { leftDelay, rightDelay, leftDiffuser, rightDiffuser };

    explicit SBReverbHQ(SBSystemInfo& timing);

    QB_REALTIME void process(float* left, float* right, std::uint32_t frames) override;
    QB_REALTIME void setParameter(std::uint32_t index, float value) override;
    /// Option 2 only: any value is kept; 1 to 6 also keep their high-pass cutoff.
    void setOption(std::uint32_t index, std::int32_t value) override;
    std::int32_t getOption(std::uint32_t index) const override { return index == kFilterOption ? m_filterOption : 0; }
    void optionText(std::uint32_t index, std::vector<std::string>& texts) const override;
    QB_REALTIME void controlTick() override;
    /// The rate-dependent set-up; the constructor's only.
    QB_REALTIME void tempoChanged() override;
    /// Clears the damping and the feedback, fades the input in from 0 and sets the post filter up.
    QB_REALTIME std::int32_t start() override;
    /// Clears every line and both all-pass pipelines.
    QB_REALTIME void stop() override;
    std::int32_t effectFlag() const override { return 1; }
    void parameterText(std::uint32_t index, char* buffer, std::size_t size, float value) const override;

    /// The largest prime not above trunc(m) (2 below 3), for 0 <= m < 44100.
    static std::uint32_t primeAtOrBelow(float m) noexcept;

    /// The delay targets of a bank's four lanes (frames) and its line length.
    const Lanes& delayTargets(Bank bank) const noexcept { return bankOf(bank).target; }
    /// The delays of a bank's four lanes (frames) where their glides have brought them.
    const Lanes& delays(Bank bank) const noexcept { return bankOf(bank).current; }
    std::uint32_t lineLength(Bank bank) const noexcept { return bankOf(bank).length; }
    float size() const noexcept { return m_size; }
    float crossingTime() const noexcept { return m_crossingTime; }
    float timeFactor() const noexcept { return m_timeFactor; }
    float rt60() const noexcept { return m_rt60; }
    float reflectivityK() const noexcept { return m_k; }
    float reflectivityR() const noexcept { return m_r; }
    double inputGain() const noexcept { return m_inputGain.current; }
    const SBDirectFilter& postFilter() const noexcept { return m_postFilter; }

private:
    /// Four lines of one length, interleaved: frame i of lane k at rows[4 i + k].
    struct DelayBank {
        SBSampleBuffer rows{SBSampleBuffer::Alignment::sixteenBytes};
        std::uint32_t write = 0;
        std::uint32_t length = 0;
        Lanes target{}, current{}, step{};

        /// How many of the next `limit` frames (at most) read only samples written before the
        /// first of them, whatever the delays glide to meanwhile: 0 when a delay is below three
        /// frames.
        QB_REALTIME std::uint32_t framesReadAhead(std::uint32_t limit) const noexcept;
        /// The four delayed reads of the next `frames` frames (at most up to the line's end), a
        /// row of four a frame; advances the delays but not the write position.
        QB_REALTIME void readRows(std::uint32_t frames, Lanes* out) noexcept;
        /// The row at the write position; the rows after it up to the line's end follow it.
        float* writeRow() noexcept { return rows.data() + kLanes * write; }
        /// Moves the write position `frames` on, at most to the line's end (where it wraps).
        QB_REALTIME void advance(std::uint32_t frames) noexcept;
    };
    struct Network {
        DelayBank diffuser, delays;
        Lanes older{}, newer{};
        Lanes minusThreeLineTimes{}, logGains{}, gains{}, c{}, numerators{}, damping{};
    };
    struct PostFilterSetting {
        SBDirectFilter::Kind kind;
        float cutoff;
        float resonance;
    };

    const DelayBank& bankOf(Bank bank) const noexcept;
    QB_REALTIME void recomputeRoom() noexcept;
    QB_REALTIME void updateRT60() noexcept;
    QB_REALTIME void updateDecay() noexcept;
    QB_REALTIME void updateDamping() noexcept;
    QB_REALTIME PostFilterSetting postFilterSetting() const noexcept;
    /// Puts every gliding delay and a gliding input gain on its target, the glide done.
    QB_REALTIME void endGlides() noexcept;

    const std::uint32_t* m_primes;  ///< largest prime at or below n, n < 44100
    std::int32_t m_filterOption = 0;
    float m_presetCutoff = 0.0f;
    SBDirectFilter m_postFilter;
    SBSmoothedValue m_inputGain;
    float m_sizeTarget = 0.61f, m_lastSizeTarget = 0.0f, m_size = 0.0f, m_sizeStep = 0.0f, m_glideCounter = 0.0f;
    float m_crossingTime = 0.0f;
    float m_timeFactor = 1.0f;
    float m_rt60 = 0.0f;
    float m_r = 0.0f, m_k = 0.0f;
    float m_minimumTime = 0.0f;  ///< one frame in seconds
    std::array<Network, 2> m_networks;
    /// Frames left of the glides the last control tick set: a block longer than a control
    /// period holds each delay at its target rather than gliding past it (and out of its line).
    std::uint32_t m_glideFrames = 0;
    Lanes m_sumFeedback{}, m_differenceFeedback{};
};
