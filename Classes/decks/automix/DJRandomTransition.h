#pragma once
#include "Classes/decks/automix/DJTransition.h"

/// A crossfade that runs, on each ramp, one of the offered transitions picked at random
/// (never itself), with its own duration and auto-sync option. Owned by the ramp controller;
/// main thread.
class DJRandomTransition : public DJTransition {
    QB_OBJECT(DJRandomTransition)
public:
    explicit DJRandomTransition(double seconds = 3.0) : DJTransition(seconds) {}
    ~DJRandomTransition() override;

    void crossfadeLeft() override;
    void crossfadeRight() override;
    void crossfadeMid() override;
    bool isAnimating() const override;
    std::int32_t crossfadeDirection() const noexcept override;
    platform::Ref<DJAnimation> animation() const override;
    void cancelAnimation() override;
    void setShouldAutoSyncOnTransition(bool sync) override;

    /// The transition chosen for the current run, or null.
    platform::Ref<DJTransition> currentTransition() const { return m_currentTransition; }
    /// Releases the last choice and picks a new one; null when the name names no class.
    platform::Ref<DJTransition> randomTransition();

private:
    platform::Ref<DJTransition> m_currentTransition;
};
