#pragma once
#include "Platform/Foundation/Assert.h"
#include "Platform/Foundation/Object.h"

#include <cstdint>

/// A deck's beat source as its effects see it: where in the bar the deck is and whether it
/// plays. Implemented per deck by the audio engine; effect wrappers hold it weakly.
class RealTimeProcessingDelegate : public platform::Object {
    QB_OBJECT(RealTimeProcessingDelegate)
public:
    /// Frames since the deck's latest downbeat at or before the playing position. Any thread.
    virtual std::int64_t frameOffsetInCurrentBar() const noexcept = 0;
    /// Frames until the deck's next beat; 0 when none is near. Any thread.
    virtual std::int64_t framesUntilNextBeat() const noexcept { return 0; }
    /// Whether the deck plays. Any thread; wait-free.
    QB_REALTIME virtual bool isPlaying() const noexcept = 0;
};
