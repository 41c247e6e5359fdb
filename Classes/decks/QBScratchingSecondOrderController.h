#pragma once
#include "Classes/decks/QBScratchingController.h"

#include <atomic>
#include <cstdint>

/// The scratching controller the decks use: a critically damped second-order follower (a
/// spring with damping) pulls the playback position v towards the hand's position w; its
/// velocity u is the deck's rate. A speed limit, a stiffness that grows with the hand's speed
/// and softens while the platter spools (spins steadily one way), and a small correction
/// towards the position actually heard keep it close to the hand and to the audio.
///
/// Options from the control model's user information: "rampOnEndScratching" (default false:
/// a slow release stops at once) and "rampingSpinningThreshold" (default 6.9: below this
/// rate a release ramps with the steep slope). Threads as its base.
class QBScratchingSecondOrderController final : public QBScratchingController {
    QB_OBJECT(QBScratchingSecondOrderController)
public:
    /// A release at or above this rate magnitude ramps back to the deck's speed.
    static constexpr double kRampVelocity = 0.2;
    /// The heard position jumping further than this (a loop, a cue) moves the follower along.
    static constexpr double kHeardJump = 0.2;
    /// Steady cycles after which the platter counts as spooling.
    static constexpr std::int32_t kSpoolingCycles = 201;

    QBScratchingSecondOrderController(platform::Ref<platform::Object> element, const platform::ValueDictionary& userInfo);

    /// R = 30 + 120 × `reaction` (0 slow … 1 fast), × 0.7 unless the cycle is 128 frames; the
    /// stiffness follows a change. Any thread.
    void setReactionParameter(float reaction) noexcept;
    float reactionParameter() const noexcept { return m_reactionParameter.load(std::memory_order_acquire); }
    /// Stiffness from reaction value x: ω = 100 × x ÷ f, k0 = ω², k1 = 2ω. Any thread.
    void updateAlgorithmParametersForReactionValue(float reaction) noexcept;
    /// The stiffness of this cycle from R and the follower's speed. Render thread.
    void computeNewParametersWithCurrentSpeed() noexcept;
    /// Spooling after a following step from the last velocity to the new one. Render thread.
    void berechneSpulenZustand() noexcept;
    void resetSpulenVariables() noexcept;

    bool rampOnEndScratching() const noexcept { return m_rampOnEndScratching.load(std::memory_order_acquire); }
    void setRampOnEndScratching(bool ramp) noexcept { m_rampOnEndScratching.store(ramp, std::memory_order_release); }
    float rampingSpinningThreshold() const noexcept { return m_rampingSpinningThreshold.load(std::memory_order_acquire); }
    void setRampingSpinningThreshold(float threshold) noexcept
    {
        m_rampingSpinningThreshold.store(threshold, std::memory_order_release);
    }

    // The follower's state, for display and tests. Any thread.
    double inputPosition() const noexcept { return m_w_inputPosition.load(std::memory_order_acquire); }
    double outputPosition() const noexcept { return m_v_outputPosition.load(std::memory_order_acquire); }
    double outputVelocity() const noexcept { return m_vv_outputVelocity.load(std::memory_order_acquire); }
    double firstConstant() const noexcept { return m_k0_firstConstant.load(std::memory_order_acquire); }
    double secondConstant() const noexcept { return m_k1_secondConstant.load(std::memory_order_acquire); }
    float speedLimit() const noexcept { return m_speedLimit; }
    float rampingAcceleration() const noexcept { return m_rampingAcceleration.load(std::memory_order_acquire); }
    bool isSpooling() const noexcept { return m_isSpulen.load(std::memory_order_acquire); }

protected:
    void startWithScratchingEvent(const QBScratchingEvent& event) override;
    void updateScratchingAlgorithmWithEvent(const QBScratchingEvent& event) override;
    float updateScratchingAtTimeForEndingSpeed(double time, float endingSpeed) noexcept override;
    bool shouldRamp() const noexcept override;
    void rampOut() noexcept override;
    double startPositionForStartingNewScratching() override;
    double startPositionForStartingNewScratchWhileRamping() override;
    void updateFrequencyChanged() noexcept override;

private:
    float ramp(double time, float endingSpeed) noexcept;
    float follow(double time) noexcept;

    std::atomic<double> m_w_inputPosition{0.0};
    std::atomic<double> m_v_outputPosition{0.0};
    std::atomic<double> m_vv_outputVelocity{0.0};
    std::atomic<double> m_k0_firstConstant{0.0};
    std::atomic<double> m_k1_secondConstant{0.0};
    std::atomic<double> m_audioPositionCorrectionFactor{0.0};
    std::atomic<double> m_lastAudioPos{0.0};
    std::atomic<bool> m_isSpulen{false};
    std::atomic<double> m_lastSpeed{0.0};
    std::atomic<std::int32_t> m_countSpulen{0};
    std::atomic<float> m_reactionParameter{0.0f};
    float m_speedLimit;
    std::atomic<bool> m_rampOnEndScratching{false};
    std::atomic<float> m_rampingAcceleration{6.0f};
    std::atomic<float> m_rampingSpinningThreshold{6.9f};
};
