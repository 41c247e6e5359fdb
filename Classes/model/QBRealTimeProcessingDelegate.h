#pragma once
#include "Classes/effects/RealTimeProcessingDelegate.h"
#include "Platform/Foundation/Assert.h"
#include "Platform/Foundation/Observation.h"
#include "Platform/Foundation/Weak.h"

#include <atomic>
#include <cstdint>

class Turntable;

/// Answers a deck's effects where the deck stands against its beats, at a fixed 44,100 frames
/// per second: frames since the bar's downbeat and until the next beat, from the position
/// heard and the deck's beat navigation (the song's published grid). Made by the audio
/// controller for each deck's effect container; holds its deck weakly. Asked on the main
/// thread when an effect is switched on; reads only the grid snapshot. Whether the deck plays
/// it answers on the render thread from a mirror of the deck's play state, which it keeps on
/// the main thread by observing the deck.
class QBRealTimeProcessingDelegate final : public RealTimeProcessingDelegate {
    QB_OBJECT(QBRealTimeProcessingDelegate)
public:
    static constexpr double kFramesPerSecond = 44100.0;

    /// Main thread.
    explicit QBRealTimeProcessingDelegate(Turntable& turntable);

    /// 0 more than 10 s after the last downbeat (or before any).
    std::int64_t frameOffsetInCurrentBar() const noexcept override;
    /// 0 when the next beat is 5 s or more away (or there is none).
    std::int64_t framesUntilNextBeat() const noexcept override;
    /// The deck's play state as the main thread last saw it (a gone deck keeps its last state).
    QB_REALTIME bool isPlaying() const noexcept override;

private:
    platform::Weak<Turntable> m_turntable;
    std::atomic<bool> m_isPlaying;
    platform::Observation m_isPlayingObservation;
};
