/*
 * Turns analysed beat times into the grid a song counts in. build() copies the beats unchanged for
 * most time signatures; for 4 and 8 it picks a step from the two tempos, keeps every step-th beat,
 * shifts it and drops what falls outside the song's range. The first downbeat is then converted
 * with the same thinning choice and the number of beats dropped at the front, so both must come
 * from the same source values.
 */
#include "Classes/decks/SongBeatGrid.h"

#include <algorithm>
#include <limits>

namespace {

enum class Thinning : std::uint8_t { everyBeat, everySecond, everyFourth };

// The user counts half or double the analysed tempo: the grid keeps every fourth beat or every
// beat instead of every second. Without a BPM of the user's there is nothing to compare.
Thinning thinningFor(double manualBpm, double autoBpm) noexcept
{
    // The match is exact: with an analysed 120, a manual 60 keeps every fourth beat, 240 keeps
    // every beat, and 61 falls through to every second.
    if (manualBpm > 0.0 && manualBpm == autoBpm * 0.5) return Thinning::everyFourth;
    if (manualBpm > 0.0 && manualBpm == autoBpm * 2.0) return Thinning::everyBeat;
    return Thinning::everySecond;
}

}  // namespace

bool SongBeatGrid::isThinnedSignature(std::int32_t timeSignatureIndex) noexcept
{
    return timeSignatureIndex == 4 || timeSignatureIndex == 8;
}

std::int32_t SongBeatGrid::normalizedTimeSignatureIndex(std::int32_t timeSignatureIndex) noexcept
{
    return isThinnedSignature(timeSignatureIndex) ? 4 : timeSignatureIndex;
}

std::int64_t SongBeatGrid::normalizedFirstDownBeatIndex(std::int64_t firstDownBeatIndex, std::int32_t timeSignatureIndex,
                                                        double manualBpm, double autoBpm,
                                                        std::int64_t negativeBeats) noexcept
{
    std::int64_t f = firstDownBeatIndex;
    if (isThinnedSignature(timeSignatureIndex)) {
        switch (thinningFor(manualBpm, autoBpm)) {
        case Thinning::everyFourth: f = (f % 16) / 4; break;
        case Thinning::everyBeat: f = f % 4; break;
        case Thinning::everySecond: f = (f % 8) / 2; break;
        }
    }
    // Dropped beats that lie ahead of the downbeat's own position are made up in whole bars of
    // four, so the result is not negative. Analysed downbeat 5, every second beat: f = (5 % 8) / 2
    // = 2. With 3 beats dropped, before = 1 and bars = 1, giving 2 - 3 + 4 = 3: the downbeat at 6
    // in the undropped grid.
    const std::int64_t before = std::max<std::int64_t>(negativeBeats - f, 0);
    const std::int64_t bars = (before + 3) / 4;  // ceil for a non-negative count
    return f - negativeBeats + 4 * bars;
}

std::shared_ptr<const SongBeatGrid> SongBeatGrid::build(const Source& source)
{
    auto grid = std::make_shared<SongBeatGrid>();
    grid->m_timeSignatureIndex = normalizedTimeSignatureIndex(source.timeSignatureIndex);
    const auto count = static_cast<std::int64_t>(source.beats.size());
    if (!isThinnedSignature(source.timeSignatureIndex)) {
        grid->m_beats = source.beats;
        // The inner max keeps the upper bound at 0 for an empty beat list, since std::clamp needs
        // low <= high.
        grid->m_firstDownBeatIndex = std::clamp<std::int64_t>(source.firstDownBeatIndex, 0, std::max<std::int64_t>(count - 1, 0));
        return grid;
    }

    std::int64_t step = 2;
    std::int64_t first = source.firstDownBeatIndex % 2;
    switch (thinningFor(source.manualBpm, source.autoBpm)) {
    case Thinning::everyFourth: step = 4, first = source.firstDownBeatIndex % 4; break;
    case Thinning::everyBeat: step = 1, first = 0; break;
    case Thinning::everySecond: break;
    }
    // A negative user downbeat gives a negative remainder; start at the first beat that exists.
    while (first < 0) first += step;

    // A shifted beat may pass the last analysed beat by less than one beat length: at 120 BPM, 0.5
    // seconds. The count test comes first because back() needs a non-empty vector.
    const double limit = count == 0 ? 0.0
                         : source.bpm > 0.0 ? source.beats.back() + 60.0 / source.bpm
                                            : std::numeric_limits<double>::infinity();
    const double shift = static_cast<double>(source.beatShift) * kBeatShiftStep;
    grid->m_beats.reserve(static_cast<std::size_t>(count / step + 1));
    for (std::int64_t i = first; i < count; i += step) {
        const double beat = source.beats[static_cast<std::size_t>(i)] + shift;
        // Counts thinned beats, not analysed ones, which is the unit
        // normalizedFirstDownBeatIndex() subtracts; the loop must therefore finish before that
        // call.
        if (beat < 0.0) ++grid->m_negativeBeatCount;
        else if (beat < limit) grid->m_beats.push_back(beat);
    }
    grid->m_normalized = true;
    grid->m_firstDownBeatIndex =
        normalizedFirstDownBeatIndex(std::max<std::int64_t>(source.firstDownBeatIndex, 0), source.timeSignatureIndex,
                                     source.manualBpm, source.autoBpm, grid->m_negativeBeatCount);
    return grid;
}
