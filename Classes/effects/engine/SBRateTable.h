#pragma once
#include "Platform/Foundation/Assert.h"

#include <cstddef>
#include <cstdint>
#include <span>

class SBSystemInfo;

/// One row of a rate table: a note length in beats (a quarter note is a beat) and its label.
struct SBRateRow {
    double beats;
    const char* label;
};

/// A rate table turns a 0..1 parameter into a musical note length. The shared tables are
/// constant data, readable from any thread.
struct SBRateTable {
    std::span<const SBRateRow> rows;
    std::int32_t rowCount;
    float rowCountFloat;
    float inverseRowCount;

    QB_REALTIME static const SBRateTable& ratesStraight() noexcept;
    QB_REALTIME static const SBRateTable& ratesTriplets() noexcept;
    QB_REALTIME static const SBRateTable& ratesStraightOff() noexcept;
    QB_REALTIME static const SBRateTable& ratesTripletsOff() noexcept;
    QB_REALTIME static const SBRateTable& ratesBarsStraightOff() noexcept;
    QB_REALTIME static const SBRateTable& ratesBarsTripletsOff() noexcept;
    QB_REALTIME static const SBRateTable& ratesDotted() noexcept;
    QB_REALTIME static const SBRateTable& ratesDottedOff() noexcept;
};

/// Entries of the note-value list.
inline constexpr std::size_t kNoteValueCount = 25;
/// Entry `i` of the note-value list in whole notes ("OFF" first); 0 past the list.
double noteValue(std::size_t i) noexcept;
/// Its label; "." past the list.
const char* noteValueLabel(std::size_t i) noexcept;

/// The row `x` (clamped to 0..1) selects, rounding to the nearest.
QB_REALTIME std::int32_t rateRowIndex(const SBRateTable& table, float x) noexcept;

/// How rateFrames() and rateText() read a 0..1 value.
enum class SBRateKind : std::int32_t { straight = 0, dotted = 1, freeTime = 2 };

/// The frames a rate selects: the note length of `ratesStraight` or `ratesDotted` at the
/// timing block's tempo, or for free time 1 - x seconds; 0 for any other kind. Any thread.
QB_REALTIME std::uint32_t rateFrames(std::int32_t kind, const SBSystemInfo& timing, float x) noexcept;
/// The rate's text, written into the caller's `buffer`: the row's label, the free time
/// ("1.00 s", "500 ms"), or "." for any other kind. Any thread.
void rateText(std::int32_t kind, float x, char* buffer, std::size_t size) noexcept;
