#pragma once
#include <cstdint>
#include <memory>
#include <vector>

/// One immutable, normalised beat grid of a song: the analysed beats thinned to the beat
/// the user counts in, shifted by the user's grid shift, with negative beats dropped, and the
/// first downbeat counted in that grid. A song builds a new grid on the main thread for every
/// change and publishes it whole, so a reader on any thread keeps a complete grid for as long
/// as it holds the pointer. Shared through std::shared_ptr<const SongBeatGrid>.
class SongBeatGrid {
public:
    /// What a grid is built from, as the song reads it at build time.
    struct Source {
        std::vector<double> beats;              ///< analysed beat times, seconds
        std::int64_t firstDownBeatIndex = 0;    ///< index into `beats`
        std::int32_t timeSignatureIndex = 0;
        double manualBpm = 0.0;                 ///< the user's BPM, 0 when none
        double autoBpm = 0.0;                   ///< the analysed BPM
        double bpm = 0.0;                       ///< the song's effective BPM
        std::int64_t beatShift = 0;             ///< steps of kBeatShiftStep seconds
    };

    /// Seconds per step of the grid shift.
    static constexpr double kBeatShiftStep = 0.003;

    /// An empty grid.
    SongBeatGrid() = default;
    /// Builds the grid of `source`. Any thread; allocates.
    static std::shared_ptr<const SongBeatGrid> build(const Source& source);

    /// The normalised beat times, seconds, ascending as analysed.
    const std::vector<double>& beats() const noexcept { return m_beats; }
    /// Beats that the shift pushed before 0 and that were dropped.
    std::int64_t negativeBeatCount() const noexcept { return m_negativeBeatCount; }
    /// Whether the beats were thinned and shifted (time signatures 4 and 8) or copied as analysed.
    bool isNormalized() const noexcept { return m_normalized; }
    /// The first downbeat counted from the first entry of `beats()`.
    std::int64_t firstDownBeatIndex() const noexcept { return m_firstDownBeatIndex; }
    /// 4 for the signatures 4 and 8, else the analysed index.
    std::int32_t timeSignatureIndex() const noexcept { return m_timeSignatureIndex; }

    /// Whether a time-signature index is one the grid thins (4 or 8).
    static bool isThinnedSignature(std::int32_t timeSignatureIndex) noexcept;
    /// 4 for the indices 4 and 8, else the index.
    static std::int32_t normalizedTimeSignatureIndex(std::int32_t timeSignatureIndex) noexcept;
    /// The first downbeat `firstDownBeatIndex` of the analysed beats, counted in the grid
    /// that `manualBpm` selects and moved past `negativeBeats` dropped beats by whole bars.
    static std::int64_t normalizedFirstDownBeatIndex(std::int64_t firstDownBeatIndex, std::int32_t timeSignatureIndex,
                                                     double manualBpm, double autoBpm,
                                                     std::int64_t negativeBeats) noexcept;

private:
    std::vector<double> m_beats;
    std::int64_t m_negativeBeatCount = 0;
    std::int64_t m_firstDownBeatIndex = 0;
    std::int32_t m_timeSignatureIndex = 0;
    bool m_normalized = false;
};
