#pragma once
#include "Platform/Foundation/Assert.h"
#include "Platform/Foundation/URL.h"

#include <cstdint>

/// The playback requests a deck, the sampler or the preview player makes of a file player.
/// Implemented by QBAbstractFilePlayer; every operation on the main thread.
class DJPlayer {
public:
    virtual ~DJPlayer();

    /// Loads a new file (an invalid URL unloads); `cachedDurationInSeconds` is the length the
    /// caller already knows, 0 when none.
    virtual void setURLWithCachedDurationInSeconds(const platform::URL& url, float cachedDurationInSeconds) = 0;
    virtual void setURL(const platform::URL& url) { setURLWithCachedDurationInSeconds(url, 0.0f); }
    virtual const platform::URL& URL() const = 0;
    virtual void setPlaying(bool playing) = 0;
    virtual bool playing() const = 0;
    virtual void setReverse(bool reverse) = 0;
    virtual bool reverse() const = 0;
    virtual void setLooping(bool looping) = 0;
    virtual bool looping() const = 0;
    /// The loop region in seconds; ignored while nothing is loaded.
    virtual void setLoopRegion(float loopStartSeconds, float loopEndSeconds) = 0;
    virtual float loopStartInSeconds() const = 0;
    virtual float loopEndInSeconds() const = 0;
    virtual void setAutoRepeat(bool autoRepeat) = 0;
    virtual bool autoRepeat() const = 0;
    /// Jumps to a file frame; ignored below 0, past the file's length or while nothing is loaded.
    virtual void setStartFrame(std::int64_t frame) = 0;
    virtual void setStartFrameInSeconds(float seconds) = 0;
    /// Moves the position by `frames`, relative to where the last render cycle ended.
    virtual void setCurrentTimeOffsetFrames(std::int64_t frames) = 0;
    virtual void setCurrentTimeOffsetInSeconds(float seconds) = 0;
    virtual float currentTimeInSeconds() const = 0;
    virtual float durationInSeconds() const = 0;
    /// The file's length in frames.
    virtual std::int64_t duration() const = 0;
    QB_REALTIME virtual bool fileLoaded() const = 0;
    virtual void setSlipMode(bool slipMode) = 0;
    virtual float currentSlipModeTimeInSeconds() const = 0;
    virtual bool isSlipping() const = 0;
    virtual void setVolume(float volume) = 0;
    virtual float volume() const = 0;
};
