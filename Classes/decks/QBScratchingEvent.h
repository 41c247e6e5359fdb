#pragma once
#include <string>

/// One scratch or jog movement: the hand's position along the track and when it was there.
/// Made by touch views and controller mappings and handed to the deck's scratching controller
/// on the main thread. A small value, copied freely.
struct QBScratchingEvent {
    /// Seconds on the monotonic clock the scratching controllers share (pitch bends are
    /// stamped anew on arrival).
    double timeStamp = 0.0;
    /// Seconds of track time (for pitch bends the jog's accumulated position).
    double position = 0.0;
    /// The raw controller value; for touch begin and end 127 means down.
    double midiValue = 0.0;
    /// How fast the scratch should react: 0 slow, 1 fast.
    float rotaryAcceleration = 0.0f;

    /// An event stamped now.
    static QBScratchingEvent event();
    /// An event stamped `time`.
    static QBScratchingEvent initWithTime(double time);
    /// "QBScratchingEvent(timeStamp=…, position=…, midiValue=…)".
    std::string description() const;
};
