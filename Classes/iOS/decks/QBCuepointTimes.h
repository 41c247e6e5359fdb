#pragma once

/// The marks a waveform shows on a deck's song, seconds of song time; 0 means not shown.
/// A plain value type; main thread.
struct QBCuepointTimes {
    float cue1 = 0.0f;
    float cue2 = 0.0f;
    float cue3 = 0.0f;
    float start = 0.0f;
    float end = 0.0f;

    friend bool operator==(const QBCuepointTimes&, const QBCuepointTimes&) = default;
};
