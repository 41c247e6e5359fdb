/*
 * Records one loop of the input and plays it back cut into slices, in the order of a pattern
 * parsed from text. process() handles a frame in a fixed order: record, count down, start the next
 * slice if the count has run out, read, apply the envelopes. sliceEvent() decides between a
 * further repeat of the current step (fillRepeat()) and the next step (stepChange()), which sets
 * rate, gain and position, lets applyVariation() bend them and leaves the split into repeats to
 * setUpFill(). m_frameCounter holds the place in the loop, m_countdown the frames left of the
 * slice.
 */
#include "Classes/effects/engine/SBSliceArranger.h"

#include "Classes/effects/engine/SBPatternText.h"
#include "Classes/effects/engine/SBSystemInfo.h"
#include "Classes/effects/engine/SBTempoSizing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

namespace {

constexpr double kLoopBeats = 8.0;  // the longest loop: two bars of four beats
constexpr std::int32_t kVariationReRecord = 7;
constexpr std::int32_t kFillHard = 3;
constexpr std::int32_t kSliceEndFadeFrames = 64;
constexpr std::int32_t kPatternSearchToleranceFrames = 7;
// The highest value of each option by index. The first four match the last entries of the text
// tables below, so a new text needs its limit raised here.
constexpr std::int32_t kOptionLimits[5] = {7, 5, 5, 1, 1};
constexpr const char* kVariationTexts[8] = {"Normal",   "More Bass", "More Snare", "Pitch Down",
                                            "Pitch Up", "Pitch Flip", "Reverse",   "ReRecord"};
constexpr const char* kFillTexts[6] = {"Repeat", "Up", "Down", "Hard", "Pong", "Soft"};
constexpr const char* kLengthTexts[2] = {"Bar", "2 Bars"};
constexpr const char* kParameterNames[4] = {"Pattern", "Fill 1", "Fill 2", "Decay"};

// The slice patterns, one line each: steps "start+length" as fractions of the loop, then "r"
// and the rate, "g" and the gain where they are not 1, and "F" when the step takes its fill
// from "Fill 1". The last step of a line ends the pattern.
constexpr const char* kPatternSources[SBSliceArranger::kPatternCount] = {
    "0+1/16, 1/16+1/16 F, 1/8+1/16 F, 0+1/16, 1/4+1/16, 5/16+1/16 F, 3/8+1/16 F, 1/4+1/16 g0.6, 0+1/16, 1/16+1/16 F, 1/8+1/16 F, 0+1/16 F, 1/4+1/16 F, 5/16+1/16 F, 3/8+1/16 F, 1/4+1/16 F",
    "0+1/16, 1/16+1/16 F, 1/8+1/16 F, 0+1/16, 1/4+1/16, 5/16+1/16 F, 3/8+1/16 F, 0+1/16, 0+1/16, 1/16+1/16 F, 1/8+1/16 F, 0+1/16, 1/4+1/16, 5/16+1/16 F, 3/8+1/16 F, 1/4+1/16 F",
    "0+1/8, 1/16+1/16 F, 1/16+1/16 F, 1/4+1/16, 5/16+1/16 F, 0+1/8, 3/16+1/16, 3/16+1/16 F, 0+1/16 F, 3/16+1/16 F, 1/4+1/4 F",
    "0+1/8, 1/16+1/16 F, 0+1/16 F, 1/4+1/16, 5/16+1/16 F, 0+1/8, 3/16+1/16, 3/16+1/16 F, 0+1/16, 3/16+1/16 F, 1/4+1/16, 5/16+1/16 F, 3/8+1/16 F, 1/4+1/16 F",
    "0+1/8, 0+1/16, 0+1/16, 1/4+1/16, 5/16+1/16 F, 0+1/8, 1/8+1/16, 3/16+1/16 F, 0+1/16, 3/16+1/16 F, 1/4+1/16, 5/16+1/16 F, 0+1/32 F, 0+1/32 F, 0+1/32 F, 0+1/32 F",
    "0+1/8, 0+1/16, 0+1/16, 1/4+1/16, 0+1/16, 0+1/8, 0+1/16, 3/16+1/16 F, 0+1/16, 3/16+1/16 F, 1/4+1/16, 5/16+1/16 F, 0+1/16, 0+1/16",
    "0+1/8, 0+1/8 F, 1/4+1/8 F, 1/4+1/8, 0+1/8 F, 1/8+1/8 r-1, 1/4+1/16, 1/4+1/16, 1/4+1/16, 5/16+1/16",
    "0+1/16, 0+1/16, 0+1/16, 0+1/16 F, 1/4+1/16, 1/4+1/16, 1/4+1/16, 1/4+1/16 F, 0+1/8, 0+1/8 F, 1/4+1/16, 5/16+1/16 F, 0+1/16, 1/4+1/16",
    "0+1/8, 1/8+1/8 r-1, 1/4+1/8, 1/4+1/8 F, 0+1/8, 3/8+1/8 r-1, 1/4+1/8 F, 3/8+1/8 r-1 F",
    "0+1/12, 0+1/12, 0+1/12, 1/4+1/12, 1/4+1/12, 1/4+1/12 F, 0+1/12, 1/12+1/12 r-0.5, 0+1/12, 1/4+1/12, 1/3+1/12 r-0.5, 1/4+1/12 F",
    "0+1/8, 0+1/8 F, 1/4+1/8, 3/8+1/8 F, 1/4+1/8, 0+1/8, 1/4+1/8, 1/4+1/8 F",
    "0+1/8, 1/8+1/8 F, 1/4+1/8, 0+1/8 F, 1/8+1/8 F, 1/4+1/8 F, 3/8+1/8 F, 1/2+1/8 F",
    "0+1/8, 0+1/8 r2 F, 0+1/8, 1/4+1/8 F, 1/8+1/8 r-1 F, 0+1/16 F, 5/16+1/16 r-1, 1/4+1/16, 5/16+1/16 r-1, 1/4+1/16, 5/16+1/16 r-1",
    "0+1/16, 0+1/16 r1.2 F, 0+1/16 r1.4, 0+1/16 r1.6 F, 1/4+1/16, 1/4+1/16 r0.9 F, 1/4+1/16 r0.75, 1/4+1/16 r0.5 F, 0+1/8, 0+1/8 r0.5 F, 1/4+1/16, 0+1/16, 1/4+1/16 F, 1/4+1/16",
    "0+1/16, 0+1/16, 0+1/8 F, 1/4+1/16, 5/16+1/8 F, 1/4+1/16, 1/2+1/16, 9/16+1/8, 1/2+1/16, 3/4+1/8, 1/4+1/8",
    "0+1/8, 1/8+1/8 r-1 F, 1/4+1/8, 3/8+1/8 r-1 F, 1/2+1/8, 5/8+1/8 r-1 F, 3/4+1/8, 3/8+1/8 r-1 F",
    "0+1/16, 0+1/16, 1/8+1/8 r-1 F, 1/4+1/8, 1/8+1/8 r-1 F, 1/2+1/8, 3/8+1/8 r-1 F, 1/4+1/8, 5/8+1/8 r-1 F",
    "0+1/32, 0+1/32, 0+1/32, 0+1/32, 1/16+1/32, 1/16+1/32, 1/16+1/32, 1/16+1/32, 1/4+1/8 F, 1/4+1/32, 5/16+1/32, 5/16+1/32, 5/16+1/32, 0+1/8 F, 0+1/8 F, 1/4+1/4",
    "0+1/16, 0+1/16, 1/8+1/8 F, 0+1/16, 0+1/16, 1/8+1/8 F, 0+1/16, 0+1/16, 1/8+1/8 F, 0+1/16, 0+1/16, 1/8+1/8 F",
    "0+3/16 F, 0+1/16, 0+3/16 F, 0+1/16, 0+3/16 F, 0+1/16, 0+3/16 F, 0+1/16",
    "0+1/16, 0+1/16, 1/8+1/8 F, 0+1/16, 0+1/16, 1/8+1/8 F, 1/4+1/16, 1/4+1/16, 3/8+1/8 F, 1/2+1/16, 1/2+1/16, 5/8+1/8 F",
    "0+1/8, 1/8+1/8 F, 1/4+1/8, 0+1/8 r0.75 F, 1/8+1/8 F, 1/4+1/8 r0.75 F, 3/8+1/8 r0.5 F, 1/2+1/8 r0.5 F",
    "0+1/8 F, 1/16+1/16 r0.75, 1/16+1/16 r0.5, 1/4+1/16, 5/16+1/16 r0.75, 5/16+1/16 r0.5, 5/16+1/16 r0.25, 1/2+1/8 F, 9/16+1/16 r0.5, 9/16+1/16 r0.7, 1/4+1/4 F",
    "0+1/8 F, 1/16+1/16 r0.5, 0+1/16, 1/4+1/16 F, 5/16+1/16 r0.5, 5/16+1/16 r0.5, 5/16+1/16 r0.5, 1/2+1/8 F, 5/8+1/16 r0.5, 11/16+1/16 r0.5, 3/4+1/4 r0.75 F",
    "0+1/16 F, 0+1/16 r2, 1/16+1/16 r2, 3/16+1/16, 1/4+1/16 F, 1/16+1/16 r2, 1/8+1/16 r2 F, 3/16+1/16 r2, 1/2+1/8 F, 3/8+1/16 r2, 7/16+1/16 r2, 3/4+1/8 F, 1/4+1/8 r2 F",
    "0+1/16 F, 0+1/16 r2, 0+1/16 r2, 0+1/16 r2, 1/4+1/16 F, 1/4+1/16 r1.97, 1/4+1/16 r1.97, 1/4+1/16 r1.97, 0+1/16 F, 0+1/16 r2, 0+1/16 r2, 0+1/16 r2, 1/4+1/16 F, 0+1/16 r2, 0+1/16 r2, 0+1/16 r2 F",
    "0+1/16 F, 0+1/16 r2, 0+1/16, 0+1/16 r0.5, 1/4+1/16 F, 1/4+1/16 r1.98, 1/4+1/16, 1/4+1/16 r0.5, 0+1/16 F, 0+1/16 r0.5, 0+1/16, 0+1/16 r2, 1/4+1/16 F, 0+1/16 r2, 0+1/16, 0+1/16 r0.5 F",
    "0+1/8 F, 1/8+1/8 r-1, 1/4+1/16, 3/16+3/16 r-1 F, 1/2+1/4 r-1 F, 3/4+1/4 r-1 F",
    "0+1/8 F, 1/8+1/16 r-1, 1/8+1/16 r-1, 1/4+1/16 F, 5/16+1/8 r-2, 0+1/16, 0+1/8 F, 7/16+1/16 r-3, 1/4+1/16, 1/4+1/16 F, 3/8+1/16 r-2, 1/4+1/16 r0.9, 1/4+1/16 r0.8 F",
    "0+1/16, 1/16+1/16, 1/16+1/16 F, 1/16+1/16, 1/4+1/16, 1/16+1/16, 1/16+1/16 F, 1/4+1/16, 0+1/16, 1/8+1/8 r-1 F, 0+1/16, 1/4+1/16, 5/16+1/16 F, 5/16+1/16, 5/16+1/16 F",
    "0+1/16, 1/16+1/16 F, 1/16+1/32, 1/16+1/32, 1/16+1/32, 1/16+1/32, 1/4+1/16, 5/16+1/16, 5/16+1/32, 5/16+1/32, 1/4+1/16, 1/2+3/16, 1/2+1/16, 1/4+1/8 F, 5/16+1/16 F, 5/16+1/16 F",
    "0+1/8, 0+1/8 F, 1/8+1/8, 1/4+1/8 F, 0+1/16, 1/4+1/16, 5/16+1/32, 5/16+1/32, 0+1/16, 1/4+1/8 F, 5/16+1/16, 5/16+1/16",
    "0+0.1666665, 0+0.1666665 F, 1/4+0.08333325 F, 1/4+0.08333325 F, 0+0.1666665, 0+0.1666665, 1/4+0.1666665 F",
    "0+0.08333325, 0+0.08333325 F, 0+0.08333325 F, 1/4+3/16 F, 1/4+1/16, 0+0.08333325, 0+0.08333325 F, 0+0.08333325 F, 1/4+1/8 F, 1/4+0.08333325 F",
    "0+1/8, 0+1/8 F, 1/4+1/16, 1/4+1/16 r0.9, 1/4+1/16 r0.8, 1/4+1/16 r0.7, 1/2+3/16 F, 1/2+1/16 F, 3/4+3/16 r0.5 F, 3/4+1/16 r0.75 F",
    "0+3/16, 0+3/16, 1/4+3/16 F, 0+3/16, 1/4+3/16, 0+1/16 F, 0+1/4 F",
    "0+1/4, 1/4+3/16 F, 1/4+3/16 F, 1/4+3/16 F, 0+1/16, 1/4+1/8 F",
    "0+1/4, 1/4+1/8 F, 0+1/8, 1/4+1/8 F, 0+1/8, 1/4+1/16, 0+1/16, 0+1/16, 1/4+1/16",
    "0+3/16, 0+1/16, 1/4+3/16 F, 1/4+3/16 F, 0+1/8, 0+1/16, 0+1/16, 1/4+1/16, 1/4+1/16",
    "0+1/8, 0+1/8, 1/4+1/16, 0+1/8 F, 0+1/16 F, 0+1/8, 1/4+1/8, 1/4+1/16, 1/4+1/16, 0+1/16, 0+1/16",
    "0+1/8, 0+1/8 g0 F, 1/4+1/16 F, 0+1/8 g0 F, 1/8+1/16 F, 1/8+1/16, 0+1/8 F, 1/8+1/16, 1/4+1/16 F, 1/8+1/8 g0 F, 1/8+1/16",
    "0+1/16, 1/16+1/8 g0 F, 0+1/16 r0.5, 1/4+1/16, 0+1/8 g0 F, 1/4+1/8 F, 0+1/8 r0.5, 0+1/16, 1/4+1/16, 7/16+1/16, 1/2+1/16 F, 3/8+1/16",
    "0+1/16, 1/16+1/8 g0 F, 0+1/16 g0.5 F, 1/4+1/16 F, 1/4+1/16 g0.8 F, 1/4+1/16 g0.65 F, 1/4+1/16 g0.4 F, 0+1/16 g0.3 F, 1/4+1/8, 1/8+1/16 g0.5 F, 1/4+1/8, 1/8+1/8",
    "0+1/8, 1/16+1/8 g0 F, 1/4+1/16 F, 1/16+1/8 g0 F, 1/4+1/8, 0+1/8 F, 1/8+1/16 g0 F, 1/4+1/8 F, 1/8+1/8 g0 F",
    "0+1/16, 0+1/16 g0.75, 0+1/16 g0.5, 0+1/16 g0.25, 1/4+1/16 F, 1/4+1/16 g0.75 F, 1/4+1/16 g0.5 F, 1/4+1/16 g0.25 F, 0+1/16, 1/4+1/8 F, 1/4+1/8 F, 1/4+1/8, 1/4+1/16 F",
    "0+1/8, 0+1/16 g0.1, 0+1/16 g0.4 F, 1/4+1/16 F, 1/4+1/16 g0.75 F, 1/4+1/16 g0.5 F, 1/4+1/16 g0.25 F, 1/4+1/16 g0.15, 1/4+1/16 g0.35, 1/4+1/32 g0.4, 1/4+1/32 g0.5, 1/4+1/32 g0.6, 1/4+1/32 g0.7, 1/4+1/8, 1/4+1/16 F, 1/4+1/16",
    "0+1/8, 0+1/16 g0, 0+1/16 g0.1 F, 1/4+1/16 F, 0+1/16 g0.1 F, 1/4+1/8 g0 F, 0+0.08325, 0+0.08325 g0.666, 0+0.08325 g0.333, 1/4+1/8, 1/4+1/16 g0.5 F, 1/4+1/16 g0.1",
    "0+1/16, 0+1/16 g0.1, 0+1/16 g0.3, 0+1/16 g0.7, 1/4+3/32 F, 0+3/32 g0.8, 1/4+3/32 F, 1/4+3/32 g0.8 F, 0+3/32, 0+3/32 g0.666, 1/4+3/32 F, 1/4+3/32 g0.5 F",
    "0+1/8, 0+1/8 g0, 1/4+1/8 F, 1/16+1/16 g0.4, 1/16+1/32 g0, 0+3/32 g0.8 F, 0+3/16 g0, 1/4+1/8 F, 0+1/16 g0, 1/8+1/16 g0.2 F",
    "0+3/16, 0+1/16 g0.3, 1/4+1/8 F, 1/16+1/16 g0.4, 0+1/16 g0.2, 0+1/16 g0.3, 0+1/16 g0.4, 0+1/16 g0.6, 0+1/16 g0.8, 1/4+1/16 F, 1/4+1/16 g0.5 F, 1/4+1/16 g0.25 F, 1/4+1/16 g0.125 F",
};

// Splits a step at its spaces: "1/8+1/8 r-1 F" gives start and length 0.125, rate -1 and the fill
// from "Fill 1". Rate and gain keep their defaults in Step when no word sets them. Words must
// stand one space apart, since front() needs a word that is not empty.
SBSliceArranger::Step stepOf(std::string_view text)
{
    SBSliceArranger::Step step;
    step.fromFill1 = false;
    step.end = false;
    std::size_t at = 0;
    bool first = true;
    while (at < text.size()) {
        std::size_t next = text.find(' ', at);
        if (next == std::string_view::npos) next = text.size();
        const std::string_view word = text.substr(at, next - at);
        if (first) {
            const std::size_t plus = word.find('+');
            step.start = sbPatternNumber(word.substr(0, plus));
            step.length = sbPatternNumber(word.substr(plus + 1));
            first = false;
        } else if (word == "F") {
            step.fromFill1 = true;
        } else if (word.front() == 'r') {
            step.rate = sbPatternNumber(word.substr(1));
        } else if (word.front() == 'g') {
            step.gain = static_cast<float>(sbPatternNumber(word.substr(1)));
        }
        at = next + 1;
    }
    return step;
}

std::array<SBSliceArranger::Pattern, SBSliceArranger::kPatternCount> parsedPatterns()
{
    std::array<SBSliceArranger::Pattern, SBSliceArranger::kPatternCount> patterns{};
    for (std::size_t p = 0; p < SBSliceArranger::kPatternCount; ++p) {
        const std::string_view source = kPatternSources[p];
        std::size_t at = 0, k = 0;
        while (at < source.size() && k < SBSliceArranger::kStepsPerPattern) {
            std::size_t next = source.find(", ", at);
            if (next == std::string_view::npos) next = source.size();
            patterns[p][k++] = stepOf(source.substr(at, next - at));
            at = next + 2;
        }
        // The last step kept carries the mark that playback needs to start over; steps beyond
        // kStepsPerPattern are dropped. A line must hold at least one step, as k = 0 would index
        // outside the pattern.
        patterns[p][k - 1].end = true;
    }
    return patterns;
}

}  // namespace

// Parsing happens on the first call, and the constructor makes one, so playback finds the table
// ready.
const std::array<SBSliceArranger::Pattern, SBSliceArranger::kPatternCount>& SBSliceArranger::patterns()
{
    static const std::array<Pattern, kPatternCount> table = parsedPatterns();
    return table;
}

std::int32_t SBSliceArranger::patternIndexOf(float v) noexcept
{
    // Adding 0.5 rounds to the nearest: v = 0.5 gives 24.5 + 0.5 = 25, which parameterText() shows
    // as 26. The clamp keeps values outside 0 to 1 inside the table.
    return std::clamp(static_cast<std::int32_t>(v * 49.0f + 0.5f), 0, static_cast<std::int32_t>(kPatternCount) - 1);
}

std::int32_t SBSliceArranger::repeatsOf(float v) noexcept
{
    // Below 2/15 the result is 1, which setUpFill() takes as no fill. A value of 0.5 gives 3.75,
    // cut to 3, and so 4 repeats; 8 comes from about 0.933 up.
    return std::clamp(static_cast<std::int32_t>(v * 7.5f) + 1, 1, 8);
}

SBSliceArranger::SBSliceArranger(SBSystemInfo& timing) : SBEffect(kTypeId, 4, timing), m_patterns(patterns())
{
    // The extra frame is the one tempoChanged() takes off before it halves the capacity into bars.
    // The buffers must be allocated before that call.
    const std::uint32_t capacity = sbFramesAtSlowestTempo(timing.sampleRate(), kLoopBeats) + 1;
    m_left.allocate(capacity);
    m_right.allocate(capacity);
    setDisplayName("SliceLooper");
    for (std::uint32_t i = 0; i < 4; ++i) setParameterNameAt(i, kParameterNames[i]);
    tempoChanged();
    constexpr float kInitial[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    for (std::uint32_t i = 0; i < 4; ++i) {
        setDefaultAt(i, kInitial[i]);
        setParameter(i, kInitial[i]);
    }
    listenForTempo(timing);
}

void SBSliceArranger::setOption(std::uint32_t index, std::int32_t value)
{
    if (index >= m_options.size()) return;
    m_options[index] = index == kRecaptureOption ? (value != 0 ? 1 : 0) : std::clamp(value, 0, kOptionLimits[index]);
    // The new length waits for the next slice event, so this option does not change the loop under
    // a running slice.
    if (index == 3) m_lengthPending = true;
}

std::int32_t SBSliceArranger::getOption(std::uint32_t index) const
{
    return index < m_options.size() ? m_options[index] : 0;
}

void SBSliceArranger::optionText(std::uint32_t index, std::vector<std::string>& texts) const
{
    switch (index) {
    case 0: texts.insert(texts.end(), std::begin(kVariationTexts), std::end(kVariationTexts)); break;
    case 1:
    case 2: texts.insert(texts.end(), std::begin(kFillTexts), std::end(kFillTexts)); break;
    case 3: texts.insert(texts.end(), std::begin(kLengthTexts), std::end(kLengthTexts)); break;
    default: break;
    }
}

void SBSliceArranger::parameterText(std::uint32_t index, char* buffer, std::size_t size, float value) const
{
    switch (index) {
    case 0: std::snprintf(buffer, size, "%d", patternIndexOf(value) + 1); break;
    case 1:
    case 2: std::snprintf(buffer, size, "%d", repeatsOf(value)); break;
    case 3: std::snprintf(buffer, size, "%3.2f", static_cast<double>(value * 100.0f)); break;
    default: break;
    }
}

QB_REALTIME std::uint32_t SBSliceArranger::loopFramesForLength() const noexcept
{
    return m_options[3] != 0 ? 2 * m_barFrames : m_barFrames;
}

QB_REALTIME void SBSliceArranger::tempoChanged()
{
    // Two bars at the slowest tempo fit the buffers; a faster tempo only uses less of them.
    const auto bar = static_cast<std::uint32_t>(m_timing.framesPerBeat() * 4.0f);
    // Without the test for 0, the unsigned capacity - 1 would wrap to a huge number when the
    // allocation failed. At 22,050 frames a beat a bar is 88,200 frames and the buffers use
    // 176,401.
    m_barFrames = std::min(bar, (m_left.capacity() > 0 ? m_left.capacity() - 1 : 0) / 2);
    m_left.grow(2 * m_barFrames + 1);
    m_right.grow(2 * m_barFrames + 1);
    m_loopFrames = loopFramesForLength();
    // The fade-in lasts as long as one control period does at 44,100 Hz, whatever the rate: with a
    // period of 64 the step is 1/64 there and 1/128 at 88,200 Hz.
    m_fadeInIncrement = 1.0f / (m_timing.controlPeriodFloat() * m_timing.sampleRate() / 44100.0f);
}

// Playback begins together with the recording, so the first step plays the input as it comes in.
// Position 0, rate 1 and gain 1 are set directly, which fits the pattern table: each line opens
// with a step at 0 without "r" or "g". A line that opened otherwise would need them taken from its
// step here.
QB_REALTIME std::int32_t SBSliceArranger::start()
{
    m_recording = true;
    m_recordPosition = 0;
    m_readPosition = 0.0;
    m_rate = 1.0;
    m_stepGain = 1.0f;
    m_fadeIn = 1.0f;
    m_fillStep = -1;
    m_step = 0;
    m_frameCounter = 0;
    m_decayPosition = 0.0f;
    m_pattern = patternIndexOf(value(0));
    m_loopFrames = loopFramesForLength();
    m_lengthPending = false;
    const Step& e = m_patterns[static_cast<std::size_t>(m_pattern)][0];
    std::int32_t frames = static_cast<std::int32_t>(e.length * static_cast<double>(m_loopFrames));
    if (e.end) frames = static_cast<std::int32_t>(m_loopFrames);
    setUpFill(e, frames);
    m_decayIncrement = m_countdown > 0 ? 1.0f / static_cast<float>(m_countdown) : 1.0f;
    return 1;
}

QB_REALTIME void SBSliceArranger::recordFrame(float left, float right) noexcept
{
    // The position can lie past the end when the loop was shortened from two bars to one during
    // the take; then nothing is stored at it and the take is closed.
    if (m_recordPosition < m_loopFrames) {
        m_left.data()[m_recordPosition] = left;
        m_right.data()[m_recordPosition] = right;
    }
    if (++m_recordPosition < m_loopFrames) return;
    if (m_options[0] == kVariationReRecord || m_options[kRecaptureOption] != 0) {
        // A fresh take: the pattern starts over with this frame as the take's first.
        start();
        m_left.data()[0] = left;
        m_right.data()[0] = right;
        m_recordPosition = 1;
    } else {
        // From here on process() does not call recordFrame() until start() begins a new take;
        // switching re-recording on later does not change that.
        m_recording = false;
    }
}

// Steps marked "F" take repeats and mode from "Fill 1", the others from "Fill 2"; with fewer than
// two repeats the step plays whole. m_fillStep then stays at -1, which sliceEvent() cannot find
// equal to m_step.
QB_REALTIME void SBSliceArranger::setUpFill(const Step& e, std::int32_t frames) noexcept
{
    const std::int32_t r1 = repeatsOf(value(1));
    const std::int32_t r2 = repeatsOf(value(2));
    m_fillStep = -1;
    m_repeatsLeft = r1;
    Fill fill{0, 0};
    if (r1 >= 2 && e.fromFill1) {
        fill = {r1, m_options[1]};
    } else {
        m_repeatsLeft = r2;
        if (!e.fromFill1 && r2 >= 2) fill = {r2, m_options[2]};
    }
    if (fill.repeats == 0) {
        m_countdown = frames;
        return;
    }
    if (fill.mode == kFillHard) {
        // The step cut into equal parts, each from the slice's start.
        m_countdown = frames / fill.repeats;
        // A step of 8000 frames with 4 repeats: the first 2000 play as the step set them up, the 3
        // repeats left come from fillRepeat().
        m_fillLength = frames / fill.repeats;
        m_repeatsLeft = fill.repeats - 1;
    } else {
        // The first half plays on; the second is the repeats.
        m_countdown = frames / 2;
        // The same 8000 frames with 4 repeats give 4000 of normal play and then 4 repeats of 1000.
        m_fillLength = (frames / 2) / fill.repeats;
        m_repeatsLeft = fill.repeats;
    }
    m_fillStep = m_step;
}

// sliceEvent() has already taken this repeat off m_repeatsLeft, so 0 marks the last one. Rate
// changes build up from repeat to repeat: after three, "Up" is at 1.331 times the rate it began
// with.
QB_REALTIME void SBSliceArranger::fillRepeat() noexcept
{
    const Step& e = m_patterns[static_cast<std::size_t>(m_pattern)][static_cast<std::size_t>(m_step)];
    const auto loop = static_cast<double>(m_loopFrames);
    m_countdown = m_fillLength;
    const double from = e.start * loop;
    switch (e.fromFill1 ? m_options[1] : m_options[2]) {
    // A quarter into the slice: with a loop of 88,200, a start of 0.25 and a length of 0.125 this
    // is 22,050 + 2756.25 = 24,806.25. The default case starts at half, 27,562.5.
    case 0: m_readPosition = from + 0.25 * e.length * loop; break;
    case 1:
        m_readPosition = from + 0.25 * e.length * loop;
        m_rate *= 1.1;
        break;
    case 2:
        m_readPosition = from + 0.25 * e.length * loop;
        m_rate *= 0.9;
        break;
    case 3: m_readPosition = from; break;
    case 4: m_rate = -m_rate; break;  // back from where playback is
    default: m_readPosition = from + 0.5 * e.length * loop; break;
    }
    // The last repeat of the last step runs to the loop's end and takes in the frames lost to the
    // integer divisions; without it the loop would come out short and drift against the beat.
    if (e.end && m_repeatsLeft == 0) m_countdown = static_cast<std::int32_t>(m_loopFrames) - m_frameCounter;
}

// Runs between steps inside the loop. If no step of the requested pattern begins here, the old
// pattern goes on and the request is tried again at the next step; at the loop's end stepChange()
// takes it without this test, which is the only way in for a pattern of one step.
QB_REALTIME void SBSliceArranger::takeUpPatternRequest() noexcept
{
    const std::int32_t requested = patternIndexOf(value(0));
    const Pattern& candidate = m_patterns[static_cast<std::size_t>(requested)];
    if (requested == m_pattern || candidate[0].end) return;
    // Another pattern joins at once only at one of its own steps that starts about now.
    const auto loop = static_cast<double>(m_loopFrames);
    std::int32_t t = 0;
    for (std::size_t k = 0; k < kStepsPerPattern; ++k) {
        // The tolerance absorbs what cutting to whole frames loses: for steps of 1/16 in 88,200,
        // or 5512.5, t goes 0, 5512, 11,024, and m_frameCounter can fall a little further behind
        // when fills divide a step.
        if (std::abs(t - m_frameCounter) <= kPatternSearchToleranceFrames) {
            m_pattern = requested;
            m_step = static_cast<std::int32_t>(k);
            return;
        }
        if (candidate[k].end) return;
        t = static_cast<std::int32_t>(static_cast<double>(t) + candidate[k].length * loop);
    }
}

// Expects rate and position as stepChange() has just set them from the step, since several cases
// ask whether the step runs forwards. A position set here may still be moved by the limits that
// follow in stepChange().
QB_REALTIME void SBSliceArranger::applyVariation(const Step& e) noexcept
{
    const std::int32_t k = m_step;
    const std::int32_t m = m_frameCounter;
    const auto loop = static_cast<std::int32_t>(m_loopFrames);
    const double quarterBack = static_cast<double>(m_loopFrames) * 0.25 - 1.0;
    switch (m_options[0]) {
    case 1:  // More Bass
        if (k % 3 == 1 && m_rate > 0.0) m_readPosition = 0.0;
        break;
    case 2:  // More Snare
        // In the first quarter of the loop, and for steps running backwards, the slice keeps its
        // position and plays at normal speed. Later forward steps play from the second quarter, or
        // from the loop's start for a slice at 0.25 with k = 1, 4, 7 and so on.
        if (m <= loop / 4 || m_rate <= 0.0)
            m_rate = 1.0;
        else
            m_readPosition = e.start == 0.25 && k % 3 == 1 ? 0.0 : quarterBack;
        break;
    case 3:  // Pitch Down
        if (k % 2 == 1) m_rate *= 0.5;
        break;
    case 4:  // Pitch Up
        if (k % 2 == 1) {
            // Backward steps turn forward at normal speed. Forward ones change only in the loop's
            // second half: they double their rate, or halve it when their slice starts beyond the
            // first quarter.
            if (m_rate <= 0.0)
                m_rate = 1.0;
            else if (m > loop / 2)
                m_rate *= e.start > 0.25 ? 0.5 : 2.0;
        }
        break;
    case 5:  // Pitch Flip
        if (k % 3 == 1 && m_rate > 0.0) {
            if (e.start != 0.0)
                m_readPosition = 0.0;
            else
                m_rate *= 0.5;
        } else if (m > loop / 2 && m_rate > 0.0) {
            m_readPosition = quarterBack;
        } else {
            m_rate *= 0.75;
        }
        break;
    case 6:  // Reverse
        // Slices that start later than they are long turn round: 1/4+1/16 does, 1/16+1/16 does
        // not. The position stays at the slice's start, so what is heard is the audio before it,
        // played backwards.
        if (e.start > e.length)
            m_rate = -static_cast<double>(0.999f);
        else if (m > loop / 2 && m_rate > 0.0)
            m_readPosition = quarterBack;
        break;
    default: break;  // Normal, ReRecord
    }
}

QB_REALTIME void SBSliceArranger::stepChange() noexcept
{
    if (m_patterns[static_cast<std::size_t>(m_pattern)][static_cast<std::size_t>(m_step)].end) {
        m_step = 0;
        m_frameCounter = 0;
        m_pattern = patternIndexOf(value(0));
    } else {
        // The step moves on first, since a pattern that joins overwrites it with its own.
        ++m_step;
        takeUpPatternRequest();
    }
    const Step& e = m_patterns[static_cast<std::size_t>(m_pattern)][static_cast<std::size_t>(m_step)];
    const auto loop = static_cast<double>(m_loopFrames);
    std::int32_t frames = static_cast<std::int32_t>(e.length * loop);
    m_stepGain = e.gain;
    m_rate = e.rate;
    m_readPosition = e.start * loop - 1.0;
    applyVariation(e);
    if (m_readPosition < 0.0) m_readPosition = 0.0;
    // During the take nothing new lies beyond the latest recorded frame, so a step that points
    // ahead starts on that one.
    if (m_recording && m_readPosition > static_cast<double>(m_recordPosition) - 1.0)
        m_readPosition = static_cast<double>(m_recordPosition) - 1.0;
    // The last step fills the rest of the loop instead of its own length: fifteen steps of 5512
    // frames end at 82,680, and the sixteenth gets 5520 to reach 88,200.
    if (e.end) frames = static_cast<std::int32_t>(m_loopFrames) - m_frameCounter;
    setUpFill(e, frames);
}

QB_REALTIME void SBSliceArranger::sliceEvent() noexcept
{
    if (m_lengthPending) {
        m_lengthPending = false;
        m_loopFrames = loopFramesForLength();
    }
    // The count before the decrement decides: with 4 repeats left, four events run fillRepeat(),
    // and the fifth finds 0 and changes the step.
    const std::int32_t before = m_repeatsLeft--;
    if (before >= 1 && m_fillStep == m_step)
        fillRepeat();
    else
        stepChange();
    m_decayPosition = 0.0f;
    m_decayIncrement = m_countdown > 0 ? 1.0f / static_cast<float>(m_countdown) : 1.0f;
    m_fadeIn = 0.0f;
}

// Full gain up to position c, then a straight fall over d, or over half the slice if d is longer.
// With c = 0.75, position 0.875 gives 0.5 and 1 gives 0; with c = 0.25 the gain is 0.5 at 0.5 and
// 0 from 0.75 on. c = 1 returns early, before the division by d.
QB_REALTIME float SBSliceArranger::decayEnvelope(float c, float d) const noexcept
{
    if (d <= 0.0f || m_decayPosition <= c) return 1.0f;
    if (d < 0.5f) return (c - m_decayPosition) / d + 1.0f;
    const float past = 2.0f * (m_decayPosition - c);
    return past > 1.0f ? 0.0f : 1.0f - past;
}

QB_REALTIME void SBSliceArranger::process(float* left, float* right, std::uint32_t frames)
{
    const float c = value(3);
    const float d = 1.0f - c;
    const float* loopLeft = m_left.data();
    const float* loopRight = m_right.data();
    for (std::uint32_t j = 0; j < frames; ++j) {
        // Recording has to come before the output, which overwrites the input in the same buffers.
        if (m_recording) recordFrame(left[j], right[j]);
        ++m_frameCounter;
        if (--m_countdown <= 0) sliceEvent();

        if (m_recording) {
            if (m_readPosition >= static_cast<double>(m_recordPosition))
                m_readPosition = static_cast<double>(m_recordPosition) - 1.0;
            if (m_readPosition < 0.0) m_readPosition = 0.0;
        }
        if (m_readPosition >= 0.0 && m_readPosition < static_cast<double>(m_loopFrames)) {
            const auto p = static_cast<float>(m_readPosition);
            // The conversion to float can round up to the loop length, 88,199.999 to 88,200. The
            // limit keeps the index inside and leaves a fraction of 1, which yields the next
            // sample, frame 0.
            const std::uint32_t i = std::min(static_cast<std::uint32_t>(p), m_loopFrames - 1);
            const std::uint32_t next = i + 1 >= m_loopFrames ? 0 : i + 1;
            const float fraction = p - static_cast<float>(i);
            left[j] = loopLeft[i] + fraction * (loopLeft[next] - loopLeft[i]);
            right[j] = loopRight[i] + fraction * (loopRight[next] - loopRight[i]);
        }
        float gain = m_stepGain * decayEnvelope(c, d);
        m_decayPosition = std::min(m_decayPosition + m_decayIncrement, 1.0f);
        // A ramp over the slice's last 64 frames, at 0.5 with 32 left, takes the output towards 0
        // before the position jumps.
        if (m_countdown < kSliceEndFadeFrames)
            gain *= static_cast<float>(std::max(m_countdown, 0)) * (1.0f / static_cast<float>(kSliceEndFadeFrames));
        if (m_fadeIn < 1.0f) m_fadeIn = std::min(m_fadeIn + m_fadeInIncrement, 1.0f);
        gain *= m_fadeIn;
        left[j] *= gain;
        right[j] *= gain;
        m_readPosition += m_rate;
    }
}
