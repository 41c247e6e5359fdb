#pragma once

class Recorder;

/// What a recorder asks of the model that owns it before a recording may start. Adopted by
/// the model root, which every recorder holds weakly. Main thread.
class RecorderOwner {
public:
    virtual ~RecorderOwner() = default;

    /// Whether a streaming-service track plays where `recorder` would record it: on its own
    /// deck, or on any deck for a recorder without one.
    virtual bool holdsStreamingTrack(const Recorder& recorder) const = 0;
    /// Whether the decks are mixed inside the program (not by an external mixer).
    virtual bool isMixerModeInternal() const = 0;
};
