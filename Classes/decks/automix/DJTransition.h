#pragma once
#include "Classes/core/QBAnimationDelegate.h"
#include "Classes/decks/sync/DeckSyncing.h"

#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Weak.h"
#include "Platform/Foundation/WeakInterface.h"

#include <cstdint>
#include <string>

class DJAnimation;
class Turntable;

/// The base transition of an automatic crossfade: moves the model's crossfader
/// ("mixer.masterCrossfade") to one end or to the middle in a time proportional to the way
/// left, starts the incoming deck, optionally syncs it, and posts "DJTransitionDidEnd" or
/// "DJTransitionDidSop" with the direction. Subclasses add deck effects to the same animation.
/// Owned by the ramp controller; main thread.
class DJTransition : public platform::Object, public QBAnimationDelegate {
    QB_OBJECT(DJTransition)
public:
    /// Directions.
    static constexpr std::int32_t kNone = -1;
    static constexpr std::int32_t kLeft = 0;
    static constexpr std::int32_t kRight = 1;
    static constexpr std::int32_t kMid = 2;
    static inline const std::string kDidEndNotification = "DJTransitionDidEnd";
    static inline const std::string kDidStopNotification = "DJTransitionDidSop";
    static inline const std::string kDirectionKey = "DJTransitionDirection";

    /// A transition taking `seconds` for a sweep over the crossfader's whole range.
    explicit DJTransition(double seconds = 3.0);
    static platform::Ref<DJTransition> transitionWithDuration(double seconds);
    ~DJTransition() override;

    /// The model root it works on (held weakly); without one it takes the process's root
    /// (MixingModel::shared()).
    void setModel(platform::Object* model) { m_model = platform::Weak<platform::Object>(model); }
    /// The sync engine asked when auto-sync is on (held weakly).
    void setSyncEngine(platform::WeakInterface<DeckSyncing> engine) { m_sync = std::move(engine); }

    /// Ramps to the left end and starts deck 1.
    virtual void crossfadeLeft();
    /// Ramps to the right end and starts deck 2.
    virtual void crossfadeRight();
    /// Ramps to the middle; no deck is started.
    virtual void crossfadeMid();
    void stopTransition() { cancelAnimation(); }
    virtual bool isAnimating() const;
    /// The direction of the last ramp, kNone before any.
    virtual std::int32_t crossfadeDirection() const noexcept { return m_currentCrossfadeDirection; }
    virtual platform::Ref<DJAnimation> animation() const;
    double crossfadeDuration() const noexcept { return m_crossfadeDuration; }
    void setCrossfadeDuration(double seconds) { m_crossfadeDuration = seconds; }
    bool shouldAutoSyncOnTransition() const noexcept { return m_shouldAutoSyncOnTransition; }
    virtual void setShouldAutoSyncOnTransition(bool sync) { m_shouldAutoSyncOnTransition = sync; }

    // Steps subclasses may override.
    /// Cancels a running ramp and starts one in `direction`.
    virtual void crossfade(std::int32_t direction);
    /// Seconds for the way from the crossfader's position to `endValue`.
    virtual double calculatedCrossfadeDurationFromCurrentToEndValue(float endValue);
    virtual void addCrossfadeLeftParametersToAnimation(DJAnimation& animation);
    virtual void addCrossfadeRightParametersToAnimation(DJAnimation& animation);
    virtual void addCrossfadeMidParametersToAnimation(DJAnimation& animation);
    /// The crossfader's position.
    virtual float currentCrossfadePosition();
    /// Stops a running ramp; its stop is announced.
    virtual void cancelAnimation();
    /// Hooks for subclasses; empty here.
    virtual void transitionDidEnd(std::int32_t direction) {}
    virtual void transitionDidStop(std::int32_t direction) {}

    bool isLeftSongProtected();
    bool isRightSongProtected();

    void animationDidStop(QBAnimation& animation) override;
    void animationDidEnd(QBAnimation& animation) override;

    /// The crossfader's end value for `direction`.
    float endValueForDirection(std::int32_t direction);

protected:
    /// The model root, or null.
    platform::Ref<platform::Object> model();
    /// The sync engine set, else the shared sync controller's; may be null.
    platform::WeakInterface<DeckSyncing>::Pinned syncEngine();
    /// Deck 1 or 2 of the model, or null.
    platform::Ref<Turntable> turntable(std::int32_t number);
    /// The deck a ramp in `direction` fades out (deck 2 to the left, deck 1 to the right), or null.
    platform::Ref<Turntable> leavingTurntable(std::int32_t direction);
    /// The deck a ramp in `direction` fades in, or null.
    platform::Ref<Turntable> incomingTurntable(std::int32_t direction);
    /// Whether the song of the deck a ramp in `direction` fades out is protected.
    bool isLeavingSongProtected(std::int32_t direction);
    /// Copies the model and the sync engine to `other`.
    void shareContextWith(DJTransition& other);

private:
    void bringIn(const char* deckKey);
    void report(QBAnimation& animation, bool ended);

    platform::Ref<DJAnimation> m_animation;
    double m_crossfadeDuration;
    std::int32_t m_currentCrossfadeDirection = kNone;
    bool m_shouldAutoSyncOnTransition = false;
    platform::Weak<platform::Object> m_model;
    platform::WeakInterface<DeckSyncing> m_sync;
};
