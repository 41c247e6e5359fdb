/*
 * Filters a stereo signal in place, either by stepping through a table of filter shapes or by
 * sweeping one filter group with a periodic curve. process() picks the path by option 0:
 * processPattern() walks the steps and calls nextStep() at each step's end, while processSweep()
 * derives its cutoff from phases that advance in beats. Both paths leave the cutoff in m_cutoff
 * and the filter choice in m_kind and m_shape, which runFilters() reads, and both scale the result
 * by the shared m_fade to hide changes of filter. Parameters and the tempo have to be in place
 * before start(), since nextStep() computes cutoffs and step lengths from them.
 */
#include "Classes/effects/engine/SBFilterPattern.h"

#include "Classes/effects/engine/SBPatternText.h"
#include "Classes/effects/engine/SBSystemInfo.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

namespace {

using Kind = SBDirectFilter::Kind;

constexpr std::uint32_t kScratchFrames = 4096;  // the host's sub-blocks are far shorter
// A step longer than this spends its last 128 frames fading out; a shorter one ends without a
// fade.
constexpr std::int32_t kStepFadeFrames = 128;
// The rates serve twice: as multipliers of a step's own sweep speed in speedFactor(), and as
// cycles per beat in computeRates().
constexpr float kSevenRates[7] = {0.25f, 0.5f, 1.0f, 2.0f, 4.0f, 8.0f, 16.0f};
constexpr float kTwelveRates[12] = {0.5f, 0.6666f, 1.0f, 1.3333f, 1.5f, 2.0f, 2.6666f, 3.0f, 4.0f, 4.5f, 6.0f, 8.0f};
// The highest value of each option; for options 1 to 3 that is the last index of the matching text
// table below, so the two must grow together.
constexpr std::int32_t kOptionLimits[4] = {SBFilterPattern::kSweepMode, 3, 3, 2};
constexpr const char* kVariationTexts[11] = {"Var1", "Var2", "Var3", "Var4", "Var5", "Var6",
                                             "Var7", "Var8", "Var9", "Var10", "Sweep"};
constexpr const char* kLengthTexts[4] = {"Normal", "Length*2", "Length*3", "Length*4"};
constexpr const char* kStyleTexts[4] = {"PingPong", "Repeat", "Synced", "SyncedX"};
constexpr const char* kRangeTexts[3] = {"Normal", "Inverse", "Smart"};

enum class Filtering : std::uint8_t { none, one, pair };
struct Shape {
    Filtering filtering;
    Kind kind;
    // For a single filter these are cutoffs handed to the filter directly; for a pair they are
    // positions from 0 to 1 between the two ends of its formant ranges. A start above the end
    // makes a falling sweep.
    float start, end;
};
// Shapes 0 to 12 come from the table, 13 to 21 are high-pass pairs, 22 to 30 comb pairs, 31 a
// rising band-pass and anything higher a falling one. A negative number would index before the
// table, so nextStep() checks the range first.
constexpr Shape shapeOf(std::int32_t s) noexcept
{
    constexpr Shape kSingle[] = {
        {Filtering::none, Kind::HighPass, 0.01f, 0.6f}, {Filtering::one, Kind::LowPass, 0.01f, 0.6f},
        {Filtering::one, Kind::LowPass, 0.6f, 0.0f},    {Filtering::one, Kind::LowPass, 0.1f, 0.8f},
        {Filtering::one, Kind::LowPass, 0.3f, 0.0f},    {Filtering::one, Kind::HighPass, 0.01f, 1.0f},
        {Filtering::one, Kind::HighPass, 1.0f, 0.0f},   {Filtering::one, Kind::Comb, 0.01f, 0.7f},
        {Filtering::one, Kind::Comb, 0.7f, 0.0f},       {Filtering::one, Kind::Comb, 0.01f, 0.3f},
        {Filtering::one, Kind::Comb, 0.4f, 0.01f},      {Filtering::one, Kind::Comb, 0.01f, 0.1f},
        {Filtering::one, Kind::Comb, 0.2f, 0.1f},
    };
    if (s <= 12) return kSingle[s];
    if (s <= 21) return {Filtering::pair, Kind::HighPass, 0.0f, 1.0f};
    if (s <= 30) return {Filtering::pair, Kind::Comb, 0.0f, 1.0f};
    return s == 31 ? Shape{Filtering::one, Kind::BandPass, 0.01f, 1.0f} : Shape{Filtering::one, Kind::BandPass, 1.0f, 0.0f};
}
bool isPair(std::int32_t s) noexcept { return s >= 13 && s <= 30; }

// Each formant pair: the first filter's and the second's frequency range in hertz.
struct FormantPair {
    float firstFrom, firstTo, secondFrom, secondTo;
};
constexpr FormantPair kFormantPairs[9] = {
    {320, 500, 800, 1000},   {500, 700, 1000, 1150},  {700, 1000, 1150, 1400}, {1000, 1500, 1400, 500}, {1500, 1650, 500, 320},
    {1650, 1800, 320, 700}, {1800, 2300, 700, 500}, {2300, 3200, 500, 320},  {3200, 700, 320, 1150},
};
// Valid for pair shapes only. Both pair families share the nine entries: shapes 13 and 22 use
// entry 0, 21 and 30 entry 8, and 28 gives 28 - 22 = 6, the pair from 1800 to 2300 Hz and 700 to
// 500 Hz.
const FormantPair& pairOf(std::int32_t s) noexcept { return kFormantPairs[(s <= 21 ? s - 13 : s - 22) % 9]; }

// The step patterns, one line each: "length:shape" pairs, the last one the pattern's end step.
constexpr const char* kMainSources[SBFilterPattern::kPatternCount] = {
    "1/8:0, 3/8:4, 1/8:3, 1/8:3, 1/8:3, 1/8:3",
    "1/16:2, 1/16:28, 1/16:22, 1/16:17, 1/4:1, 1/16:2, 1/16:28, 1/16:22, 1/16:17, 1/8:5, 1/8:5",
    "1/4:9, 1/4:10, 1/16:22, 1/16:24, 1/16:26, 1/16:28, 1/4:7",
    "1/8:11, 1/8:11, 1/4:9, 1/16:12, 1/16:12, 1/16:12, 1/16:12, 1/4:10",
    "3/16:7, 1/16:12, 3/16:9, 1/16:10, 3/16:11, 1/16:8, 1/4:12",
    "1/4:2, 1/8:4, 1/8:4, 1/16:2, 1/16:2, 1/16:2, 1/16:2, 1/8:2, 1/8:4",
    "3/16:2, 3/16:1, 3/16:2, 3/16:1, 3/16:2, 1/16:2",
    "0.1666665:7, 0.1666665:7, 0.1666665:7, 0.1666665:7, 0.1666665:7, 0.1666665:7",
    "0.333333:2, 0.333333:2, 0.333333:2",
    "0.333333:2, 0.333333:2, 0.111111:5, 0.111111:5, 0.111111:5",
    "1/4:2, 1/4:1, 1/4:6, 1/4:5",
    "1/4:5, 1/8:25, 1/8:28, 1/4:2, 1/16:13, 1/16:14, 1/16:15, 1/16:16",
    "1/8:13, 1/8:25, 1/8:20, 1/8:23, 1/8:17, 1/8:28, 1/4:2",
    "1/4:11, 1/8:10, 1/8:10, 1/4:9, 1/4:8",
    "1/8:13, 1/8:7, 1/8:11, 1/8:23, 1/8:8, 1/16:10, 1/16:12, 1/4:11",
    "1/4:14, 1/8:4, 1/8:4, 1/8:12, 1/8:10, 1/16:4, 1/16:4, 1/16:4, 1/16:4",
    "1/16:2, 1/16:2, 1/16:2, 1/16:2, 1/8:19, 1/8:15, 1/4:13, 1/16:8, 1/16:8, 1/16:8, 1/16:8",
    "1/4:10, 0.1666665:11, 0.1666665:11, 0.1666665:11, 1/16:8, 1/16:8, 1/16:8, 1/16:8",
    "1/8:7, 1/8:7, 1/8:7, 1/8:7, 1/8:8, 1/8:8, 1/4:2",
    "1/8:0, 1/8:7, 1/8:0, 1/8:8, 1/4:21, 1/4:6",
    "1/8:0, 1/8:7, 1/8:0, 1/16:1, 1/16:1, 1/16:2, 1/16:2, 1/16:2, 1/16:2, 1/4:30",
    "1/8:0, 1/8:2, 1/16:13, 1/16:15, 1/16:18, 1/16:21, 1/16:0, 1/16:23, 1/16:0, 1/16:27, 1/4:6",
    "1/8:0, 1/8:2, 1/16:13, 1/16:15, 1/16:18, 1/16:21, 1/16:0, 1/16:23, 1/16:0, 1/16:27, 1/16:14, 1/16:16, 1/16:26, 1/16:30",
    "1/8:0, 1/8:30, 1/8:18, 1/16:24, 1/16:27, 1/8:30, 1/8:21, 1/8:16, 1/16:20, 1/16:17",
    "1/8:0, 1/16:2, 1/16:2, 1/4:2, 1/8:30, 1/16:30, 1/16:30, 1/16:20, 1/16:18, 1/16:16, 1/16:13",
    "1/8:13, 1/8:16, 1/4:24, 1/16:30, 1/16:28, 1/16:26, 1/16:22, 1/8:17, 1/8:13",
};
constexpr const char* kSweepSources[SBFilterPattern::kPatternCount] = {
    "1/2:6, 1/2:6",
    "1/2:5, 1/2:5",
    "1/2:5, 1/2:6",
    "1:6",
    "1/2:5, 1/2:6",
    "1/2:2, 1/2:2",
    "1/2:1, 1/2:1",
    "1/2:1, 1/2:2",
    "1:2",
    "1/2:1, 1/2:2",
    "1/2:32, 1/2:32",
    "1/2:31, 1/2:31",
    "1/2:31, 1/2:32",
    "1:32",
    "1/2:31, 1/2:32",
    "1/2:7, 1/2:7",
    "1/2:8, 1/2:8",
    "1/2:7, 1/2:8",
    "1/2:7, 1/2:8",
    "1:8",
    "1/2:24, 1/2:24",
    "1/2:25, 1/2:25",
    "1/2:26, 1/2:26",
    "1/2:27, 1/2:27",
    "1/2:27, 1/2:27",
    "1/2:28, 1/2:28",
};

// Turns each source line into steps. A line needs at least one pair, because the end mark goes on
// step k - 1; a line with more than kStepsPerPattern pairs is cut, and its last kept step becomes
// the end.
SBFilterPattern::PatternSet parsed(const char* const (&sources)[SBFilterPattern::kPatternCount])
{
    SBFilterPattern::PatternSet set{};
    for (std::size_t p = 0; p < SBFilterPattern::kPatternCount; ++p) {
        const std::string_view source = sources[p];
        std::size_t at = 0, k = 0;
        while (at < source.size() && k < SBFilterPattern::kStepsPerPattern) {
            std::size_t next = source.find(", ", at);
            if (next == std::string_view::npos) next = source.size();
            const std::string_view pair = source.substr(at, next - at);
            const std::size_t colon = pair.find(':');
            SBFilterPattern::Step& step = set[p][k++];
            step.length = sbPatternNumber(pair.substr(0, colon));
            step.shape = static_cast<std::int32_t>(sbPatternNumber(pair.substr(colon + 1)));
            step.end = false;
            // Skips the comma and space. After the last pair this lands beyond the string's end,
            // which stops the loop.
            at = next + 2;
        }
        // nextStep() wraps on this mark, so the zeroed slots behind it are not played.
        set[p][k - 1].end = true;
    }
    return set;
}

// Parsed while the program loads, on the main thread, so that no render cycle parses them or
// waits for a first use to finish.
const SBFilterPattern::PatternSet kMainPatterns = parsed(kMainSources);
const SBFilterPattern::PatternSet kSweepPatterns = parsed(kSweepSources);

// Five remap tables of the variations, computed by the compiler.
using RemapTable = std::array<std::int32_t, SBFilterPattern::kShapeCount>;
constexpr std::array<RemapTable, 5> kRemapTables = [] {
    std::array<RemapTable, 5> t{};
    // Swaps low-pass and high-pass but keeps the direction: the rising low-passes 1 and 3 become
    // the rising high-pass 5, the falling 2 and 4 become 6, and 5 and 6 go back to 1 and 2.
    constexpr std::int32_t kLow[7] = {0, 5, 6, 5, 6, 1, 2};
    for (std::int32_t s = 0; s < SBFilterPattern::kShapeCount; ++s) {
        t[0][s] = s <= 6 ? kLow[s] : s <= 30 ? s + 2 : s - 31;
        t[1][s] = 32 - s;
        // 4 and 33 share no factor, so no two shapes land on the same result; shape 10 gives 40 %
        // 33 = 7.
        t[2][s] = 4 * s % 33;
        // Folds everything onto the comb pairs 22 to 29.
        t[3][s] = 22 + s % 8;
        // Folds everything onto 7 to 14: the six single combs and the first two high-pass pairs.
        t[4][s] = 7 + s % 8;
    }
    return t;
}();

}  // namespace

QB_REALTIME const SBFilterPattern::PatternSet& SBFilterPattern::mainPatterns()
{
    return kMainPatterns;
}

QB_REALTIME const SBFilterPattern::PatternSet& SBFilterPattern::sweepPatterns()
{
    return kSweepPatterns;
}

// A shape out of range comes back unchanged. The table number is not checked and must be 0 to 4,
// which the caller's % 5 ensures.
std::int32_t SBFilterPattern::remappedShape(std::int32_t table, std::int32_t s) noexcept
{
    if (s < 0 || s >= kShapeCount) return s;
    return kRemapTables[static_cast<std::size_t>(table)][static_cast<std::size_t>(s)];
}

// Rounds to the nearest of the patterns: 0.5 gives 12.5 + 0.5 = 13. The clamp keeps values outside
// 0 to 1 from indexing beyond the tables.
std::int32_t SBFilterPattern::patternIndexOf(float v) noexcept
{
    return std::clamp(static_cast<std::int32_t>(v * 25.0f + 0.5f), 0, static_cast<std::int32_t>(kPatternCount) - 1);
}

SBFilterPattern::SBFilterPattern(SBSystemInfo& timing)
    : SBEffect(kTypeId, 4, timing), m_filterA(timing), m_filterB(timing)
{
    setDisplayName("SBFilterPattern");
    constexpr const char* kNames[4] = {"Pattern", "Resonance", "SweepSpeed", "SweepRange"};
    constexpr float kInitial[4] = {0.0f, 0.5f, 0.5f, 0.0f};
    // Allocated here because runFilterKinds() copies into these on the render thread; with no
    // capacity its loop would not advance.
    m_scratchLeft.allocate(kScratchFrames);
    m_scratchRight.allocate(kScratchFrames);
    tempoChanged();
    for (std::uint32_t i = 0; i < 4; ++i) {
        setParameterNameAt(i, kNames[i]);
        setDefaultAt(i, kInitial[i]);
        setParameter(i, kInitial[i]);
    }
    // Comes after the parameters are set: start() reads the pattern, resonance and range values to
    // load the first step.
    start();
    listenForTempo(timing);
    computeRates();
}

// The whole pattern's length in frames: four beats times the length option. At 22050 frames a beat
// that is 88200, or 176400 with Length*2.
float SBFilterPattern::patternSpan() const noexcept
{
    return static_cast<float>(4.0 * static_cast<double>(m_timing.framesPerBeat()) * (m_options[1] + 1));
}

// Sweep cycles per beat for each rate, divided by the length option: in Synced style with
// Length*2, entry 3 is 2.0 / 2 = 1 cycle a beat. Synced has seven rates of its own, so the entries
// after them come from the other table and are not selected.
void SBFilterPattern::computeRates() noexcept
{
    const double m = 1.0 / static_cast<double>(m_options[1] + 1);
    for (std::size_t i = 0; i < m_rates.size(); ++i)
        m_rates[i] = m * static_cast<double>(m_options[2] == 2 && i < 7 ? kSevenRates[i] : kTwelveRates[i]);
}

void SBFilterPattern::setOption(std::uint32_t index, std::int32_t value)
{
    if (index >= m_options.size()) return;
    value = std::clamp(value, 0, kOptionLimits[index]);
    if (index == 0 && m_options[0] == kSweepMode && value != kSweepMode) nextStep(true);
    m_options[index] = value;
    // Only the sweep rates follow at once. A pattern step already running keeps its length and
    // increment until nextStep() computes new ones.
    if (index == 1 || index == 2) computeRates();
}

std::int32_t SBFilterPattern::getOption(std::uint32_t index) const
{
    return index < m_options.size() ? m_options[index] : 0;
}

// Appends the texts in value order, so a text's position among those added is the option value it
// stands for.
void SBFilterPattern::optionText(std::uint32_t index, std::vector<std::string>& texts) const
{
    switch (index) {
    case 0: texts.insert(texts.end(), std::begin(kVariationTexts), std::end(kVariationTexts)); break;
    case 1: texts.insert(texts.end(), std::begin(kLengthTexts), std::end(kLengthTexts)); break;
    case 2: texts.insert(texts.end(), std::begin(kStyleTexts), std::end(kStyleTexts)); break;
    case 3: texts.insert(texts.end(), std::begin(kRangeTexts), std::end(kRangeTexts)); break;
    default: break;
    }
}

void SBFilterPattern::parameterText(std::uint32_t index, char* buffer, std::size_t size, float value) const
{
    switch (index) {
    case 0: std::snprintf(buffer, size, "%d", patternIndexOf(value)); break;
    case 1: std::snprintf(buffer, size, "%d", static_cast<int>(value * 100.0f)); break;
    // Uses the same index arithmetic as speedFactor(), so the text shows the rate in use: in
    // Synced style 0.5 gives 3.25, index 3, shown as 2.00. The two must change together.
    case 2:
        if (m_options[2] <= 1)
            std::snprintf(buffer, size, "%d", static_cast<int>(value * 100.0f));
        else if (m_options[2] == 2)
            std::snprintf(buffer, size, "%3.2f", static_cast<double>(kSevenRates[std::clamp(static_cast<int>(value * 6.5f), 0, 6)]));
        else
            std::snprintf(buffer, size, "%3.2f", static_cast<double>(kTwelveRates[std::clamp(static_cast<int>(value * 11.5f), 0, 11)]));
        break;
    // Shown reversed: a value of 0 reads 100.00 and 1 reads 0.00.
    case 3: std::snprintf(buffer, size, "%3.2f", static_cast<double>((1.0f - value) * 100.0f)); break;
    default: break;
    }
}

QB_REALTIME void SBFilterPattern::tempoChanged()
{
    // 1/128 a frame at a sample rate factor of 1; a factor of 2 halves the step, so the fade keeps
    // its duration as the rate rises.
    m_fadeIncrement = 0.0078125f / m_timing.sampleRateFactor();
    m_controlPeriodsPerMillisecond = m_timing.controlPeriodsPerMillisecond();
}

QB_REALTIME std::int32_t SBFilterPattern::start()
{
    m_framesSincePattern = 0;
    m_pattern = patternIndexOf(value(0));
    m_fadingOut = false;
    // nextStep() looks up the current step before it moves on, so pattern and step must both be
    // valid indices by now.
    m_step = 0;
    nextStep(true);
    // Starts the sweep's glide at the loaded cutoff, so no movement is left over from before the
    // restart.
    m_glided = m_lastTarget = m_cutoff;
    // Silent at first; both processing paths raise the gain from here.
    m_fade = 0.0f;
    // processSweep() wraps only phases above 1.0, so the first swept block reads x = 1, the end of
    // a cycle.
    m_phases.fill(1.0);
    return 1;
}

QB_REALTIME void SBFilterPattern::setUpFilters(float cutoff) noexcept
{
    const float resonance = value(1);
    if (isPair(m_shape)) {
        const FormantPair& f = pairOf(m_shape);
        m_filterA.setup(m_kind, f.firstFrom + (f.firstTo - f.firstFrom) * cutoff, resonance);
        m_filterB.setup(m_kind, f.secondFrom + (f.secondTo - f.secondFrom) * cutoff, resonance);
    } else {
        m_filterA.setup(m_kind, cutoff, resonance);
    }
}

// Moves to the next step, or to the first one when restarting, and derives its shape, sweep range,
// increment and length. The pattern parameter is read only when the end step is left, so a new
// pattern waits until the current one has finished.
QB_REALTIME void SBFilterPattern::nextStep(bool restart) noexcept
{
    // processPattern() takes its behaviour at the bounds from this copy, so a style change in
    // mid-step turns or restarts the sweep differently only from the next step on.
    m_latchedStyle = m_options[2];
    const PatternSet& set = m_options[0] == kSweepMode ? sweepPatterns() : mainPatterns();
    if (set[static_cast<std::size_t>(m_pattern)][static_cast<std::size_t>(m_step)].end) {
        m_step = 0;
        m_framesSincePattern = 0;
        m_pattern = patternIndexOf(value(0));
    } else {
        ++m_step;
    }
    if (restart) m_step = 0;
    const Step& e = set[static_cast<std::size_t>(m_pattern)][static_cast<std::size_t>(m_step)];
    const auto span = static_cast<double>(m_timing.framesPerBeat()) * 4.0;
    // The length is in units of four beats and is truncated before the length option multiplies
    // it: 1/8 at 22050 frames a beat is 11025 frames, 22050 with Length*2.
    std::int32_t frames = static_cast<std::int32_t>(e.length * span) * (m_options[1] + 1);
    std::int32_t s = e.shape;
    // Variations 1 to 5 use tables 0 to 4, and 6 to 9 use tables 0 to 3 again, told apart by the
    // reversed direction set below.
    if (m_options[0] >= 1 && m_options[0] <= 9) s = remappedShape((m_options[0] - 1) % 5, s);
    m_shape = s;
    if (s >= 0 && s < kShapeCount) {
        const Shape shape = shapeOf(s);
        m_kind = shape.kind;
        m_start = shape.start;
        m_end = shape.end;
    }
    m_cutoff = m_start;
    m_falling = s >= 0 && s < kShapeCount && m_start > m_end;
    const float r = value(3);
    // Narrows the sweep by the range parameter. With 0.01 to 0.6 and r = 0.5, Normal lifts the
    // start to 0.2755, Inverse lowers the end to 0.3345, and Smart moves both, to about 0.155 and
    // 0.491. Smart's end moves towards the start already shifted. The factors stay below 1, so the
    // ends do not meet.
    switch (m_options[3]) {
    case 0:
        m_start += (m_end - m_start) * r * 0.9f;
        m_cutoff = m_start;
        break;
    case 1: m_end += (m_start - m_end) * r * 0.9f; break;
    case 2:
        m_start += (m_end - m_start) * r * 0.49f;
        m_cutoff = m_start;
        m_end += (m_start - m_end) * r * 0.49f;
        break;
    default: break;
    }
    // Variations 5 to 9 run the sweep backwards. The direction flag has to turn with the swap, or
    // the cutoff would start at one bound and move out of the range.
    if (m_options[0] >= 5 && m_options[0] <= 9) {
        std::swap(m_start, m_end);
        m_cutoff = m_start;
        m_falling = !m_falling;
    }
    m_lower = std::min(m_start, m_end);
    m_upper = std::max(m_start, m_end);
    // At a speed factor of 1 the cutoff crosses its range once in the step's nominal length. A
    // step of zero frames gets no movement instead of a division by zero.
    m_increment = frames > 0 ? (m_upper - m_lower) / static_cast<float>(frames) : 0.0f;
    setUpFilters(m_cutoff);
    const float patternSpan = this->patternSpan();
    // The end step takes whatever is left of the pattern, absorbing truncation. Six steps of
    // 0.1666665 over 88200 frames are 14699 each; after five, 73495 have passed and the last runs
    // 14705, so the pattern stays on the beat.
    if (e.end && static_cast<float>(m_framesSincePattern) < patternSpan)
        frames = static_cast<std::int32_t>(patternSpan - static_cast<float>(m_framesSincePattern));
    m_fadingOut = false;
    m_stepLeft = frames;
    m_stepLength = frames;
}

QB_REALTIME void SBFilterPattern::runFilters(float* left, float* right, std::uint32_t frames) noexcept
{
    // Shape 0 passes the input through unfiltered; the callers still apply their fades to it.
    if (m_shape == 0) return;
    runFilterKinds(left, right, frames);
    // A filter ringing out after a click falls fast through the denormal range: silence instead.
    for (std::uint32_t j = 0; j < frames; ++j) {
        if (std::fabs(left[j]) < 1e-20f) left[j] = 0.0f;
        if (std::fabs(right[j]) < 1e-20f) right[j] = 0.0f;
    }
}

QB_REALTIME void SBFilterPattern::runFilterKinds(float* left, float* right, std::uint32_t frames) noexcept
{
    const float resonance = value(1);
    if (!isPair(m_shape)) {
        m_filterA.glideAndProcess(left, right, frames, m_kind, m_cutoff, resonance);
        return;
    }
    // The two filters run side by side and are summed. Filtering works in place, so the first
    // filter gets a copy of the input and the second overwrites the original; the copy has to be
    // made before either runs.
    const FormantPair& f = pairOf(m_shape);
    const float first = f.firstFrom + (f.firstTo - f.firstFrom) * m_cutoff;
    const float second = f.secondFrom + (f.secondTo - f.secondFrom) * m_cutoff;
    for (std::uint32_t done = 0; done < frames;) {
        // Blocks beyond the scratch capacity are worked in pieces.
        const std::uint32_t n = std::min(frames - done, m_scratchLeft.capacity());
        float* copyLeft = m_scratchLeft.data();
        float* copyRight = m_scratchRight.data();
        std::copy_n(left + done, n, copyLeft);
        std::copy_n(right + done, n, copyRight);
        m_filterA.glideAndProcess(copyLeft, copyRight, n, m_kind, first, resonance);
        m_filterB.glideAndProcess(left + done, right + done, n, m_kind, second, resonance);
        for (std::uint32_t j = 0; j < n; ++j) {
            left[done + j] += copyLeft[j];
            right[done + j] += copyRight[j];
        }
        done += n;
    }
}

QB_REALTIME float SBFilterPattern::speedFactor() const noexcept
{
    const float v = value(2);
    switch (m_options[2]) {
    case 2: return kSevenRates[std::clamp(static_cast<int>(v * 6.5f), 0, 6)];
    case 3: return kTwelveRates[std::clamp(static_cast<int>(v * 11.5f), 0, 11)];
    // Free speed in two slopes that meet near 1: 0 gives 0.01, 0.5 gives 1, 0.75 gives 4.5 and 1
    // gives 8. The fine half slows the sweep down, the coarse half speeds it up.
    default: return v < 0.5f ? v * 1.99f + 0.01f : (v - 0.5f) * 14.0f + 1.0f;
    }
}

// Cuts the block into chunks that end at a sweep bound, at the start of the fade-out or at the
// step's end, so each chunk has one direction, one shape and one fade state.
QB_REALTIME void SBFilterPattern::processPattern(float* left, float* right, std::uint32_t frames) noexcept
{
    const float b = m_increment * speedFactor();
    std::uint32_t done = 0;
    while (done < frames) {
        const auto rest = static_cast<std::int32_t>(frames - done);
        std::int32_t toBound = rest;
        if (b > 0.0f) {
            const auto framesToBound = [&] {
                const float distance = m_falling ? m_cutoff - m_lower : m_upper - m_cutoff;
                const auto f = static_cast<std::int64_t>(distance / b);
                return f < 0 ? rest : static_cast<std::int32_t>(std::min<std::int64_t>(f, rest));
            };
            // Rounded down, so a chunk stops short of the bound or on it. Zero means less than one
            // frame's movement is left, which is when the sweep turns or restarts.
            toBound = framesToBound();
            if (toBound == 0) {
                // At the bound: back the other way, or from the start again.
                if (m_latchedStyle == 0)
                    m_falling = !m_falling;
                else
                    m_cutoff = m_start;
                // At least one frame, for an increment larger than the whole range.
                toBound = std::max(framesToBound(), 1);
            }
        }
        if (!m_fadingOut && m_stepLength > kStepFadeFrames && m_stepLeft <= kStepFadeFrames) m_fadingOut = true;
        std::int32_t chunk = std::min({rest, toBound, std::max(m_stepLeft, 1)});
        // Ends the chunk exactly where the fade-out begins: with 200 frames left in the step and a
        // longer block, the chunk is 72 frames, and the next pass starts fading with 128 left.
        if (!m_fadingOut && m_stepLeft > kStepFadeFrames) chunk = std::min(chunk, m_stepLeft - kStepFadeFrames);
        // Guarantees progress even when a step has no frames.
        chunk = std::max(chunk, 1);
        // Moved before filtering: the filters receive the cutoff for the end of the chunk as their
        // target.
        m_cutoff += (m_falling ? -b : b) * static_cast<float>(chunk);
        float* l = left + done;
        float* r = right + done;
        runFilters(l, r, static_cast<std::uint32_t>(chunk));
        for (std::int32_t j = 0; j < chunk; ++j) {
            if (m_fadingOut) {
                l[j] *= m_fade;
                r[j] *= m_fade;
                m_fade = std::max(m_fade - m_fadeIncrement, 0.0f);
            } else if (m_fade < 1.0f) {
                l[j] *= m_fade;
                r[j] *= m_fade;
                m_fade = std::min(m_fade + m_fadeIncrement, 1.0f);
            }
        }
        m_stepLeft -= chunk;
        m_framesSincePattern += chunk;
        done += static_cast<std::uint32_t>(chunk);
        // The new step clears the fade-out flag, so the gain climbs again from wherever the
        // fade-out left it.
        if (m_stepLeft <= 0) nextStep(false);
    }
}

QB_REALTIME void SBFilterPattern::processSweep(float* left, float* right, std::uint32_t frames) noexcept
{
    const float speed = value(2);
    std::size_t j = 0;
    // Synced styles pick one of the phases that processSweep() keeps running; the free styles use
    // phase 0.
    if (m_options[2] >= 2) j = static_cast<std::size_t>(std::clamp(static_cast<int>(speed * (m_options[2] == 2 ? 6.5f : 11.5f)), 0, 11));
    const float r = value(3);
    float high = 0.7f, low = 0.05f;
    // Narrows the cutoff range by parameter 3: Normal lowers the top from 0.7 to 0.0925, Inverse
    // raises the bottom from 0.025 to 0.525, and Smart does about half of each. The top stays
    // above the bottom over the whole parameter range.
    switch (m_options[3]) {
    case 0: high = 0.7f - 0.6075f * r; break;
    case 1: low = 0.025f + 0.5f * r; break;
    default:
        high = 0.7f - 0.30375f * r;
        low = 0.025f + 0.24f * r;
        break;
    }
    m_pattern = patternIndexOf(value(0));
    struct Group {
        Kind kind;
        std::int32_t shape;
    };
    // Five patterns share a filter group and the remainder picks the curve: pattern 12 is group 2
    // with curve 2, a band-pass moved by a triangle. Pattern 25 would be group 5 and is held at
    // the last one. Shape 29 is a pair, so that group runs both filters.
    constexpr Group kGroups[5] = {{Kind::HighPass, 1}, {Kind::LowPass, 2}, {Kind::BandPass, 1}, {Kind::BandPass, 29}, {Kind::Comb, 7}};
    const Group& group = kGroups[std::min(m_pattern / 5, 4)];
    m_pendingKind = group.kind;
    m_pendingShape = group.shape;
    if (frames == 0) return;
    // Takes off at most one cycle a call, so a block must be shorter than a cycle of the fastest
    // rate: at 16 cycles a beat and 22050 frames a beat, about 1378 frames.
    for (double& phase : m_phases)
        if (phase > 1.0) phase -= 1.0;
    const double x = m_phases[j];
    double shaped = 0.0;
    switch (m_pattern % 5) {
    case 0: shaped = x * x; break;
    case 1: shaped = (1.0 - x) * (1.0 - x); break;
    case 2: shaped = x <= 0.5 ? 2.0 * x : 2.0 - 2.0 * x; break;
    case 3: shaped = 0.5 + 0.5 * std::sin(x * 6.2831854820251465); break;
    default: shaped = x > 0.5 ? 1.0 : 0.0; break;
    }
    const auto target = static_cast<float>(static_cast<double>(low) + static_cast<double>(high - low) * shaped);
    // A new target restarts the glide from the present value, one step per call, over about 6.5 ms
    // of control periods. From 0.7 to 0.05 in 4 steps, each call takes off 0.1625.
    if (target != m_lastTarget) {
        m_lastTarget = target;
        m_glideStepsLeft = std::max(static_cast<std::int32_t>(m_controlPeriodsPerMillisecond * 6.5f), 1);
        m_glideStep = (m_glided - target) / static_cast<float>(m_glideStepsLeft);
    }
    if (m_glided != target) {
        m_glided -= m_glideStep;
        // Landing on the target exactly removes the rounding of the steps and ends the glide.
        if (--m_glideStepsLeft <= 0) m_glided = target;
    }
    m_cutoff = m_glided;
    runFilters(left, right, frames);
    // The filter keeps its old kind and shape until the gain has reached zero, so the switch
    // itself is not heard. Coming from pattern mode with another shape loaded takes the same way.
    if (m_pendingKind == m_kind && m_pendingShape == m_shape) {
        for (std::uint32_t i = 0; i < frames && m_fade < 1.0f; ++i) {
            left[i] *= m_fade;
            right[i] *= m_fade;
            m_fade = std::min(m_fade + m_fadeIncrement, 1.0f);
        }
    } else {
        // Out to silence, then the new group's filter, which fades in from the next block.
        for (std::uint32_t i = 0; i < frames; ++i) {
            left[i] *= m_fade;
            right[i] *= m_fade;
            m_fade -= m_fadeIncrement;
            // At 1/128 a frame, a full gain reaches 0 after 128 frames and drops below it on the
            // 129th, where the filters change. A block that ends earlier carries on fading in the
            // next call.
            if (m_fade < 0.0f) {
                m_fade = 0.0f;
                m_kind = m_pendingKind;
                m_shape = m_pendingShape;
                m_filterA.setup(m_kind, m_cutoff, value(1));
                m_filterB.setup(m_kind, m_cutoff, value(1));
                // The rest of the block still holds the old filter's output, so it is cleared.
                std::fill(left + i + 1, left + frames, 0.0f);
                std::fill(right + i + 1, right + frames, 0.0f);
                break;
            }
        }
    }
    // Phases advance after use, for the next block. The free styles run at 0.5 to 6.5 cycles a
    // beat. The synced ones advance every rate's phase, so choosing another rate joins a cycle
    // already in progress instead of starting one.
    const double beats = static_cast<double>(frames) / static_cast<double>(m_timing.framesPerBeat());
    if (m_options[2] < 2)
        m_phases[0] += beats * (static_cast<double>(speed) * 6.0 + 0.5);
    else
        for (std::size_t i = 0; i < m_phases.size(); ++i) m_phases[i] += beats * m_rates[i];
}

QB_REALTIME void SBFilterPattern::process(float* left, float* right, std::uint32_t frames)
{
    if (m_options[0] == kSweepMode)
        processSweep(left, right, frames);
    else
        processPattern(left, right, frames);
}
