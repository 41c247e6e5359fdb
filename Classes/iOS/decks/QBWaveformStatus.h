#pragma once
#include <cstdint>

/// The detail modes and tools flags of both decks, handed to a waveform renderer when it is
/// made. A plain value type; main thread.
struct QBWaveformStatus {
    /// This deck's detail mode: 0 normal, 1 slice mode.
    std::int32_t selfMode = 0;
    /// The other deck's detail mode.
    std::int32_t othersMode = 0;
    bool selfToolsOpen = false;
    bool othersToolsOpen = false;

    friend bool operator==(const QBWaveformStatus&, const QBWaveformStatus&) = default;
};
