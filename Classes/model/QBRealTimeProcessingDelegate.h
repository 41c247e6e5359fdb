#pragma once
#include "Classes/effects/RealTimeProcessingDelegate.h"
#include "Platform/Foundation/Weak.h"

#include <cstdint>

class Turntable;

/// Answers a deck's effects where the deck stands against its beats, at a fixed 44,100 frames
/// per second: frames since the bar's downbeat and until the next beat, from the position
/// heard and the deck's beat navigation (the song's published grid). Made by the audio
/// controller for each deck's effect container; holds its deck weakly. Asked on the main
/// thread when an effect is switched on; reads only the grid snapshot.
class QBRealTimeProcessingDelegate final : public RealTimeProcessingDelegate {
    QB_OBJECT(QBRealTimeProcessingDelegate)
public:
    static constexpr double kFramesPerSecond = 44100.0;

    explicit QBRealTimeProcessingDelegate(Turntable& turntable);

    /// 0 more than 10 s after the last downbeat (or before any).
    std::int64_t frameOffsetInCurrentBar() const noexcept override;
    /// 0 when the next beat is 5 s or more away (or there is none).
    std::int64_t framesUntilNextBeat() const noexcept override;
    bool isPlaying() const noexcept override;

private:
    platform::Weak<Turntable> m_turntable;
};
