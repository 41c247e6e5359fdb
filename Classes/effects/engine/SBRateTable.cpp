/*
 * Maps a 0..1 value to a musical note length, as a table row, a number of frames or a text. The
 * rate tables are built at compile time from shared rows, and an SBRateTable only points at its
 * static array. rateFrames() and rateText() choose table and row through the same tableOfKind()
 * and rateRowIndex(), so the text shown matches the length used. The separate note-value list
 * counts in whole notes instead of beats.
 */
#include "Classes/effects/engine/SBRateTable.h"

#include "Classes/effects/engine/SBSystemInfo.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace {

// Triplet lengths are four times these whole-note constants, as they were written.
constexpr SBRateRow kHalf{2.0, "1\\2"}, kHalfT{4.0 * 0.33333333, "1\\2T"}, kHalfP{3.0, "1\\2P"};
constexpr SBRateRow kQuarter{1.0, "1\\4"}, kQuarterT{4.0 * 0.16666666, "1\\4T"}, kQuarterP{1.5, "1\\4P"};
constexpr SBRateRow kEighth{0.5, "1\\8"}, kEighthT{4.0 * 0.08333333333, "1\\8T"}, kEighthP{0.75, "1\\8P"};
constexpr SBRateRow k16th{0.25, "1\\16"}, k16thT{4.0 * 0.04166666666, "1\\16T"}, k16thP{0.375, "1\\16P"};
constexpr SBRateRow k32nd{0.125, "1\\32"}, k32ndT{4.0 * 0.020833333, "1\\32T"}, k32ndP{0.1875, "1\\32P"};
constexpr SBRateRow k64th{0.0625, "1\\64"}, k64thT{4.0 * 0.01041666, "1\\64T"}, k64thP{0.09375, "1\\64P"};
constexpr SBRateRow k128th{0.03125, "1\\128"}, k128thT{4.0 * 0.00520833333, "1\\128T"}, k128thP{0.046875, "1\\128P"};
constexpr SBRateRow kOff{0.0, "Off"};

// Longest first, so a rising parameter gives shorter notes.
constexpr std::array kStraight{kHalf, kQuarter, kEighth, k16th, k32nd, k64th, k128th};
constexpr std::array kTriplets{kHalf, kHalfT, kQuarter, kQuarterT, kEighth, kEighthT, k16th,
                               k16thT, k32nd, k32ndT, k64th, k64thT, k128th, k128thT};
// Grouped by note value, so the lengths do not fall steadily: 1\2T at 1.333 beats comes before
// 1\4P at 1.5.
constexpr std::array kDotted{kHalfP, kHalf, kHalfT, kQuarterP, kQuarter, kQuarterT, kEighthP,
                             kEighth, kEighthT, k16thP, k16th, k16thT, k32ndP, k32nd,
                             k32ndT, k64thP, k64th, k64thT, k128thP, k128th, k128thT};

template <std::size_t N, std::size_t M>
constexpr std::array<SBRateRow, N + M> joined(const std::array<SBRateRow, N>& head, const std::array<SBRateRow, M>& tail)
{
    std::array<SBRateRow, N + M> rows{};
    std::copy(head.begin(), head.end(), rows.begin());
    std::copy(tail.begin(), tail.end(), rows.begin() + N);
    return rows;
}

// Off goes first, where a parameter of 0 selects it.
constexpr auto kStraightOff = joined(std::array{kOff}, kStraight);
constexpr auto kTripletsOff = joined(std::array{kOff}, kTriplets);
constexpr auto kBarsStraightOff =
    joined(std::array{kOff, SBRateRow{8.0, "2 bars"}, SBRateRow{4.0, "bar"}}, kStraight);
constexpr auto kBarsTripletsOff = joined(std::array{kOff, SBRateRow{8.0, "2 bars"}, SBRateRow{6.0, "1.5 bars"},
                                                    SBRateRow{4.0, "bar"}, SBRateRow{3.0, "0.75 bar"}},
                                         kTriplets);
constexpr auto kDottedOff = joined(std::array{kOff}, kDotted);

template <std::size_t N>
constexpr SBRateTable tableOf(const std::array<SBRateRow, N>& rows)
{
    // The span refers to the array without copying it, so rows must have static storage; a
    // temporary would leave the table dangling.
    return {rows, static_cast<std::int32_t>(N), static_cast<float>(N), 1.0f / static_cast<float>(N)};
}

constexpr SBRateTable kRatesStraightTable = tableOf(kStraight);
constexpr SBRateTable kRatesTripletsTable = tableOf(kTriplets);
constexpr SBRateTable kRatesStraightOffTable = tableOf(kStraightOff);
constexpr SBRateTable kRatesTripletsOffTable = tableOf(kTripletsOff);
constexpr SBRateTable kRatesBarsStraightOffTable = tableOf(kBarsStraightOff);
constexpr SBRateTable kRatesBarsTripletsOffTable = tableOf(kBarsTripletsOff);
constexpr SBRateTable kRatesDottedTable = tableOf(kDotted);
constexpr SBRateTable kRatesDottedOffTable = tableOf(kDottedOff);

struct NoteValue {
    double wholeNotes;
    const char* label;
};

// Entry 0 is labelled OFF but has a length of 0.25, so test the index for off and not the value.
// For entries 1 to 8, adding 8 gives the triplet and adding 16 the dotted length: 3 is 1\4, 11 is
// 1\4T, 19 is 1\4P.
constexpr std::array<NoteValue, kNoteValueCount> kNoteValues{{
    {0.25, "OFF"},          {1.0, "1\\1"},           {0.5, "1\\2"},           {0.25, "1\\4"},
    {0.125, "1\\8"},        {0.0625, "1\\16"},       {0.03125, "1\\32"},      {0.015625, "1\\64"},
    {0.0078125, "1\\128"},  {0.666666, "1\\1T"},     {0.33333333, "1\\2T"},   {0.16666666, "1\\4T"},
    {0.08333333333, "1\\8T"}, {0.04166666666, "1\\16T"}, {0.020833333, "1\\32T"}, {0.01041666, "1\\64T"},
    {0.00520833333, "1\\128T"}, {1.5, "1\\1P"},      {0.75, "1\\2P"},         {0.375, "1\\4P"},
    {0.1875, "1\\8P"},      {0.09375, "1\\16P"},     {0.046875, "1\\32P"},    {0.0234375, "1\\64P"},
    {0.01171875, "1\\128P"},
}};

// Null covers free time and unknown kinds alike; callers tell them apart.
const SBRateTable* tableOfKind(std::int32_t kind) noexcept
{
    if (kind == static_cast<std::int32_t>(SBRateKind::straight)) return &SBRateTable::ratesStraight();
    if (kind == static_cast<std::int32_t>(SBRateKind::dotted)) return &SBRateTable::ratesDotted();
    return nullptr;
}

}  // namespace

QB_REALTIME const SBRateTable& SBRateTable::ratesStraight() noexcept { return kRatesStraightTable; }
QB_REALTIME const SBRateTable& SBRateTable::ratesTriplets() noexcept { return kRatesTripletsTable; }
QB_REALTIME const SBRateTable& SBRateTable::ratesStraightOff() noexcept { return kRatesStraightOffTable; }
QB_REALTIME const SBRateTable& SBRateTable::ratesTripletsOff() noexcept { return kRatesTripletsOffTable; }
QB_REALTIME const SBRateTable& SBRateTable::ratesBarsStraightOff() noexcept { return kRatesBarsStraightOffTable; }
QB_REALTIME const SBRateTable& SBRateTable::ratesBarsTripletsOff() noexcept { return kRatesBarsTripletsOffTable; }
QB_REALTIME const SBRateTable& SBRateTable::ratesDotted() noexcept { return kRatesDottedTable; }
QB_REALTIME const SBRateTable& SBRateTable::ratesDottedOff() noexcept { return kRatesDottedOffTable; }

double noteValue(std::size_t i) noexcept
{
    return i < kNoteValues.size() ? kNoteValues[i].wholeNotes : 0.0;
}

const char* noteValueLabel(std::size_t i) noexcept
{
    return i < kNoteValues.size() ? kNoteValues[i].label : ".";
}

QB_REALTIME std::int32_t rateRowIndex(const SBRateTable& table, float x) noexcept
{
    // std::clamp would pass a NaN on, and converting that to an integer is undefined.
    const float clamped = std::isnan(x) ? 0.0f : std::clamp(x, 0.0f, 1.0f);
    // Adding 0.5 before the cut rounds to the nearest row. With 7 rows, 0.5 gives 3.5 and row 3;
    // 1.0 gives 6.5 and row 6, the last, so the index stays inside the table.
    return static_cast<std::int32_t>(std::fmaf(table.rowCountFloat - 1.0f, clamped, 0.5f));
}

QB_REALTIME std::uint32_t rateFrames(std::int32_t kind, const SBSystemInfo& timing, float x) noexcept
{
    if (const SBRateTable* table = tableOfKind(kind)) {
        const double beats = table->rows[static_cast<std::size_t>(rateRowIndex(*table, x))].beats;
        // A part frame is dropped: 0.25 beat at 22050 frames per beat is 5512.5, giving 5512.
        return static_cast<std::uint32_t>(beats * static_cast<double>(timing.framesPerBeat()));
    }
    // 0.25 at 48000 Hz gives 36000 frames. The floor at 0 stops an x above 1 from turning a
    // negative number into an unsigned one.
    if (kind == static_cast<std::int32_t>(SBRateKind::freeTime))
        return static_cast<std::uint32_t>(std::max(0.0f, (1.0f - x) * timing.sampleRate()));
    return 0;
}

void rateText(std::int32_t kind, float x, char* buffer, std::size_t size) noexcept
{
    if (const SBRateTable* table = tableOfKind(kind)) {
        std::snprintf(buffer, size, "%s", table->rows[static_cast<std::size_t>(rateRowIndex(*table, x))].label);
    } else if (kind == static_cast<std::int32_t>(SBRateKind::freeTime)) {
        // x is not clamped here; 0.25 reads as 750 ms.
        const float ms = (1.0f - x) * 1000.0f;
        if (ms >= 1000.0f)
            std::snprintf(buffer, size, "%2.2f s", static_cast<double>(ms * 0.001f));
        else
            std::snprintf(buffer, size, "%2.0f ms", static_cast<double>(ms));
    } else {
        std::snprintf(buffer, size, ".");
    }
}
