#pragma once
#include "Platform/Foundation/Key.h"
#include "Platform/Foundation/Ref.h"

#include <atomic>

class DJAnimation;
class QBAnimation;
class Turntable;

/// A deck's transport: playing, direction, the speed the player uses, scratching and the hand
/// on the record, the jump requests with their bounds, and the start and stop ramps and spins
/// (animations of the speed that drive it while they run, in scratching mode, and give it back
/// when they end or stop). Its changes are the deck's, announced under the deck's keys. Owned
/// by its deck, which is the animations' delegate and passes their reports on; it reaches the
/// deck through the deck's public operations only. Changed on the main thread; the getters
/// marked "any thread" read atomics.
class TurntableTransport {
public:
    explicit TurntableTransport(Turntable& deck) noexcept;
    ~TurntableTransport();
    TurntableTransport(const TurntableTransport&) = delete;
    TurntableTransport& operator=(const TurntableTransport&) = delete;

    // State ---------------------------------------------------------------------------------
    /// Any thread.
    bool isPlaying() const noexcept { return m_isPlaying.load(std::memory_order_acquire); }
    /// Starts or stops at once; ignored (but for clearing `playingIsTemporary`) without a loaded song.
    void setIsPlaying(bool playing);
    /// Any thread.
    bool reverse() const noexcept { return m_reverse.load(std::memory_order_acquire); }
    /// Flips the direction of the speed; nothing when unchanged.
    void setReverse(bool reverse);
    /// The rate factor the player uses; any thread.
    float temporarySpeed() const noexcept { return m_temporarySpeed.load(std::memory_order_acquire); }
    void setTemporarySpeed(float speed);
    /// 0 when stopped, else the tempo, negated when reversed.
    float speedForPlayState() const;
    /// Any thread.
    bool scratchingMode() const noexcept { return m_scratchingMode.load(std::memory_order_acquire); }
    /// Entering gives the speed to whoever entered (ramps and spins stop); leaving gives it
    /// back to the play state.
    void setScratchingMode(bool scratching);
    void setScratchingModeConsistentPitch(bool scratching);
    bool consistentPitch() const noexcept { return m_consistentPitch; }
    /// The stored flag, or whether the deck's scratching-rate object scratches.
    bool isHandOnTurntable() const;
    bool isHandOnTurntableIgnoringSpinning() const noexcept { return m_isHandOnTurntable; }
    /// Stores the flag and stops a running start or stop ramp.
    void setIsHandOnTurntable(bool hand);

    // Positions (seconds) -------------------------------------------------------------------
    /// Any thread.
    float startPosition() const noexcept { return m_startPosition.load(std::memory_order_acquire); }
    /// Asks the player to jump; ignored outside [0, duration]. Leaving the loop ends it.
    void setStartPosition(float seconds);
    /// `seconds` kept 3 s (1 s on short songs) away from the end the deck plays towards.
    float adjustedStartPositionRespectingSongBounds(float seconds) const;
    /// `seconds` moved to where the record shows the same angle as now.
    float synchronizedNeedlePositionRespectingVinylAngleForAudioPosition(float seconds) const;
    /// Jumps to `seconds` kept off the end and moved to the record's present angle.
    void seekRespectingVinylAngle(float seconds);

    // Ramps and spins -----------------------------------------------------------------------
    /// Starts or stops the deck with the ramp time of the settings.
    void rampPlaying(bool playing);
    /// Starts or stops the deck, bringing the speed to the tempo or to 0 over `seconds`, or at
    /// once where a ramp makes no sense (a protected song, a hand on the record).
    void rampPlaying(bool playing, float seconds);
    /// Spins backwards or forwards from ±5.5 (±4 with the reverb style).
    void spin(bool backwards, bool stopWhenDone);
    /// Ends a running spin and scratching mode with it.
    void stopSpinning();
    /// Whether a ramp or a spin drives the speed.
    bool isAnimating() const noexcept { return m_startStopAnimation || m_spinningAnimation; }
    /// The running start or stop ramp, or null.
    platform::Ref<DJAnimation> startStopAnimation() const;
    /// The running spin, or null.
    platform::Ref<DJAnimation> spinningAnimation() const;
    /// Stops a running ramp; its stop report leaves scratching mode.
    void dropStartStopAnimation();

    void animationDidEnd(QBAnimation& animation);
    void animationDidStop(QBAnimation& animation);

private:
    /// Stores `value` in `field`, announced under the deck's `key`.
    template <class V>
    void announce(const platform::Key& key, std::atomic<V>& field, V value);
    bool songLoaded() const;
    void dropSpinningAnimation();
    /// Stops a running ramp whose stop report must not leave scratching mode.
    void stopRampWithoutLeavingScratching();

    Turntable& m_deck;
    std::atomic<bool> m_isPlaying{false};
    std::atomic<bool> m_reverse{false};
    std::atomic<float> m_temporarySpeed{0.0f};
    std::atomic<bool> m_scratchingMode{false};
    bool m_consistentPitch = false;
    bool m_isHandOnTurntable = false;
    std::atomic<float> m_startPosition{0.0f};
    platform::Ref<DJAnimation> m_startStopAnimation;
    platform::Ref<DJAnimation> m_spinningAnimation;
    bool m_isAboutToRampAgain = false;
};
