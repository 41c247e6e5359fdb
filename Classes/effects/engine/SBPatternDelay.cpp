/*
 * An eight-tap delay whose taps can each read at their own speed, taken from a table of patterns.
 * The input goes into one interleaved stereo ring. Each tap reads it with two heads half a window
 * apart, weighted by a triangle so that one is silent when it jumps back by a window.
 * controlTick() glides the delay time; process() cuts the block into pieces, and processPiece()
 * writes a whole piece into the ring, moves the heads, then sums the taps. Because the writing
 * comes first, reads near the write position need the saved old contents.
 */
#include "Classes/effects/engine/SBPatternDelay.h"

#include "Classes/effects/engine/SBFloat4.h"
#include "Classes/effects/engine/SBRateTable.h"
#include "Classes/effects/engine/SBSystemInfo.h"
#include "Classes/effects/engine/SBTempoSizing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr double kPatternRingBeats = 16.0;
constexpr float kPatternWindowLength = 2048.0f;
constexpr std::int32_t kPatternFreeMode = 2;
constexpr float kPatternGlideMilliseconds = 200.0f;

using PatternRow = SBPatternDelay::Pattern;
// Each tap has a speed and a step. The speed is how far its heads move per frame on top of the
// write position's own advance: 0 keeps the pitch, 1 reads twice as fast, -2 reads backwards at
// normal speed. The step is the distance to the following tap in delay times. The last row is
// there for blending, where pattern index 15 needs a neighbour.
constexpr std::array<PatternRow, SBPatternDelay::kPatternCount + 1> kPatternTable{{
    {{{0, 1}, {0, 1}, {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {0.1f, 1}, {0.2f, 1}}},
    {{{0, 0.66f}, {0.5f, 0.66f}, {0, 0.66f}, {0.5f, 0.66f}, {0, 0.66f}, {0.5f, 0.33f}, {0, 0.33f}, {0, 0.33f}}},
    {{{0, 1}, {1, 1}, {2, 0.5f}, {3, 0.5f}, {4, 0.25f}, {5, 0.25f}, {6, 0.25f}, {7, 0.25f}}},
    {{{0, 1}, {1, 1}, {2, 0.66f}, {3, 0.66f}, {4, 0.66f}, {5, 0.33f}, {6, 0.33f}, {7, 0.33f}}},
    {{{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}}},
    {{{1, 1}, {0, 1}, {2, 1}, {4, 1}, {0, 1}, {1, 1}, {6, 1}, {0, 1}}},
    {{{1, 1}, {1, 1}, {1, 0.5f}, {1, 0.5f}, {1, 0.25f}, {1, 0.25f}, {1, 0.5f}, {1, 0.5f}}},
    {{{0, 0.25f}, {0.4f, 0.25f}, {0.6f, 0.25f}, {0, 0.25f}, {0.2f, 0.5f}, {0, 0.5f}, {-0.2f, 1}, {0, 1}}},
    {{{4, 0.25f}, {3, 0.25f}, {2, 0.25f}, {1, 0.25f}, {0, 0.5f}, {0, 0.5f}, {4, 1}, {2, 1}}},
    {{{4, 0.5f}, {4, 0.5f}, {2, 0.25f}, {1, 0.25f}, {0.5f, 0.25f}, {0, 0.25f}, {4, 1}, {2, 1}}},
    {{{1, 1}, {2, 0.25f}, {3, 0.25f}, {4, 0.25f}, {5, 0.25f}, {0, 0.5f}, {4, 1}, {2, 1}}},
    {{{-2, 1}, {-2, 0.1f}, {-2, 1}, {-2, 1}, {-2, 1}, {-2, 1}, {-2, 1}, {-2, 1}}},
    {{{-2, 1}, {-2, 0.1f}, {-3, 1}, {-4, 1}, {-5, 1}, {-6, 1}, {-7, 1}, {-8, 1}}},
    {{{-4, 0.25f}, {-3, 0.25f}, {-2, 0.25f}, {-1, 0.25f}, {0, 0.5f}, {0, 0.5f}, {-4, 1}, {-2, 1}}},
    {{{4, 0.25f}, {8, 0.25f}, {2, 0.25f}, {1, 0.25f}, {3, 0.5f}, {5, 0.5f}, {4, 1}, {2, 1}}},
    {{{0.1f, 1}, {-0.1f, 1}, {0.1f, 0.5f}, {-0.1f, 0.5f}, {0.1f, 0.5f}, {-0.1f, 0.5f}, {0.1f, 1}, {-0.1f, 1}}},
    {{{0, 1}, {0, 1}, {0, 0.5f}, {0, 0.5f}, {0, 0.25f}, {0, 0.25f}, {0, 0.25f}, {0, 0.25f}}},
}};

// Each head wrapped into the window: up by a window while below it, then down while past it.
[[gnu::always_inline]] inline SBFloat4 patternWrapHeads(SBFloat4 heads) noexcept
{
    for (SBMask4 below = heads < 0.0f; sbAny4(below); below = heads < 0.0f) heads = below ? heads + kPatternWindowLength : heads;
    for (SBMask4 past = heads >= kPatternWindowLength; sbAny4(past); past = heads >= kPatternWindowLength)
        heads = past ? heads - kPatternWindowLength : heads;
    return heads;
}

}  // namespace

const std::array<SBPatternDelay::Pattern, SBPatternDelay::kPatternCount + 1>& SBPatternDelay::patterns() noexcept
{
    return kPatternTable;
}

// The first tap stays at 1 and the others fall by the square of a straight line. A decay of 1
// keeps all at 1; 0.5 gives h = 0.33 and gains of about 0.449, 0.116, 0.0001 and then 0.
std::array<float, SBPatternDelay::kTapCount> SBPatternDelay::tapGains(float decay, std::int32_t thinning) noexcept
{
    std::array<float, kTapCount> gains{};
    gains[0] = 1.0f;
    const float h = (1.0f - decay) * 0.66f;
    float m = 1.0f - h;
    for (std::size_t i = 1; i < kTapCount; ++i) {
        // Thinning 1 silences taps 1, 3, 5 and 7, thinning 2 taps 3 and 6, counted from 0. The
        // line falls on through silenced taps, so the remaining ones keep their levels.
        const bool thinned = (thinning == 1 && i % 2 == 1) || (thinning == 2 && (i == 3 || i == 6));
        gains[i] = thinned ? 0.0f : m * m;
        m = std::max(m - h, 0.0f);
    }
    return gains;
}

SBPatternDelay::SBPatternDelay(SBSystemInfo& timing)
    : SBEffect(kTypeId, 4, timing), m_window(32), m_delay(timing)
{
    const std::uint32_t capacity = sbFramesAtSlowestTempo(timing.sampleRate(), kPatternRingBeats) + 1;
    // Twice the frames, because left and right lie side by side.
    m_ring.allocate(2 * capacity);
    // processPiece() takes just the inverse length from this window and works out the triangle
    // itself, so another shape set here would not reach the sound.
    m_window.setShape(static_cast<std::int32_t>(SBWindow::Shape::Triangle));
    m_window.setLength(static_cast<std::int32_t>(kPatternWindowLength));
    setDisplayName("test");
    constexpr const char* kNames[4] = {"Delay Time", "Pattern", "Amount", "Decay"};
    for (std::uint32_t i = 0; i < 4; ++i) setParameterNameAt(i, kNames[i]);
    // Must follow the ring's allocation, whose capacity limits the ring length.
    tempoChanged();
    constexpr float kInitial[4] = {0.3f, 0.27f, 1.0f, 0.8f};
    for (std::uint32_t i = 0; i < 4; ++i) setParameter(i, kInitial[i]);
    listenForTempo(timing);
}

float SBPatternDelay::delayFrames(float x) const noexcept
{
    if (m_timeMode == kPatternFreeMode) {
        // The control runs backwards: 1 gives the minimum of 64 frames, and 0.5 at 22050 frames a
        // beat gives 11025 + 64 = 11089.
        const auto frames = static_cast<std::int32_t>(std::fmaf(1.0f - x, m_timing.framesPerBeat(), 64.0f));
        return static_cast<float>(frames);
    }
    if (m_timeMode == 0 || m_timeMode == 1)
        return static_cast<float>(static_cast<std::int32_t>(rateFrames(m_timeMode, m_timing, x)));
    // setOption() stores the time mode unclamped, so an unknown one ends up here with no delay.
    return 0.0f;
}

void SBPatternDelay::setOption(std::uint32_t index, std::int32_t value)
{
    switch (index) {
    case 0: m_timeMode = value; break;
    case 1: m_morph = value != 0 ? 1 : 0; break;
    case 2: m_firstTapUndelayed = value != 0 ? 1 : 0; break;
    // Also stored as given; tapGains() treats a value other than 1 or 2 as no thinning.
    case 3: m_thinning = value; break;
    default: break;
    }
}

std::int32_t SBPatternDelay::getOption(std::uint32_t index) const
{
    switch (index) {
    case 0: return m_timeMode;
    case 1: return m_morph;
    case 2: return m_firstTapUndelayed;
    case 3: return m_thinning;
    default: return 0;
    }
}

void SBPatternDelay::optionText(std::uint32_t index, std::vector<std::string>& texts) const
{
    switch (index) {
    case 0: texts.insert(texts.end(), {"Sync", "Sync TP", "Free"}); break;
    case 1: texts.insert(texts.end(), {"Off", "Fade"}); break;
    case 3: texts.insert(texts.end(), {"Off", "2nd", "3rd"}); break;
    default: break;
    }
}

void SBPatternDelay::parameterText(std::uint32_t index, char* buffer, std::size_t size, float value) const
{
    const auto v = static_cast<double>(value);
    switch (index) {
    case 0:
        if (m_timeMode == kPatternFreeMode) {
            const auto frames = delayFrames(value);
            const auto ms = static_cast<std::uint32_t>(frames / m_timing.sampleRate() * 1000.0f);
            if (ms >= 1000) std::snprintf(buffer, size, "%2.2f s", ms * 0.001);
            else if (ms >= 100) std::snprintf(buffer, size, "%2.0f ms", static_cast<double>(ms));
            else std::snprintf(buffer, size, "%2.2f ms", static_cast<double>(ms));
        } else {
            rateText(m_timeMode, value, buffer, size);
        }
        break;
    case 1:
        // Both texts follow processPiece(), counting patterns from 1: 0.27 gives 4.55 there, so
        // this shows 5.55 and the line below shows 5.
        if (m_morph) std::snprintf(buffer, size, "%2.2f  ", v * 15.0 + 1.5);
        else std::snprintf(buffer, size, "%d  ", static_cast<int>(value * 15.0f + 0.5f) + 1);
        break;
    case 2:
    case 3: std::snprintf(buffer, size, "%3.2f", v * 100.0); break;
    default: break;
    }
}

QB_REALTIME void SBPatternDelay::tempoChanged()
{
    const auto wanted = static_cast<std::uint32_t>(m_timing.framesPerBeat() * static_cast<float>(kPatternRingBeats));
    // The rings hold 16 beats at the slowest tempo; the ring never outgrows them.
    m_ringLength = std::min(wanted, m_ring.capacity() / 2 - 1);
    // m_ringLength is the index of the last slot written, hence one more frame, times two
    // channels.
    m_ring.grow(2 * (m_ringLength + 1));
    m_glideTicks = m_timing.controlPeriodsPerMillisecond();
}

QB_REALTIME std::int32_t SBPatternDelay::start()
{
    m_writePosition = 0;
    m_ring.clear();
    // Head A starts at the triangle's peak and head B at its zero. Both move at the same speed, so
    // they stay 1024 frames apart and their two weights keep a constant sum.
    m_headA.fill(1024.0f);
    m_headB.fill(0.0f);
    const float t = delayFrames(m_values[0]);
    m_delay.setTarget(t);
    // Both smoothing stages start at the present delay, so the first sound does not sweep in
    // pitch.
    m_delay.jump();
    m_glide.jump(t);
    m_inputFade = 0.0f;
    return 1;
}

QB_REALTIME void SBPatternDelay::controlTick()
{
    // Two stages: this one moves in control ticks over 200 ms (400 ticks at 2 a millisecond), and
    // m_delay smooths between its ticks for processPiece(), which advances it once a frame.
    m_glide.tick(delayFrames(m_values[0]), m_glideTicks * kPatternGlideMilliseconds);
    m_delay.setTarget(m_glide.current);
    m_delay.controlTick();
}

// Brings a position into 0 up to, but not including, the ring length. Far taps may lie several
// laps below, hence the loop. One subtraction is enough above, because a head reaches less than
// 1024 frames past the write position, provided the ring is longer than that.
float SBPatternDelay::wrapped(float position) const noexcept
{
    const auto ring = static_cast<float>(m_ringLength);
    while (position < 0.0f) position += ring;
    if (position >= ring) position -= ring;
    // Rounding can leave a position a hair short of the ring's end; it reads the start.
    return position >= ring ? 0.0f : position;
}

QB_REALTIME void SBPatternDelay::process(float* left, float* right, std::uint32_t frames)
{
    while (frames > 0) {
        // The scratch arrays in m_piece are filled per piece, so no more than kPieceFrames may be
        // handled at once.
        const std::uint32_t piece = std::min(frames, kPieceFrames);
        processPiece(left, right, piece);
        left += piece;
        right += piece;
        frames -= piece;
    }
}

// Stores where both heads of each tap stand for each frame of the piece, taken before the move,
// and keeps the final positions for the next piece. It must run before the taps are summed, since
// they read these lists.
QB_REALTIME void SBPatternDelay::moveHeads(const std::array<float, kTapCount>& speeds, std::uint32_t frames) noexcept
{
    // Four taps a vector; four frames of four taps are turned tap by tap.
    SBFloat4 heads[4] = {sbLoad4(&m_headA[0]), sbLoad4(&m_headA[4]), sbLoad4(&m_headB[0]), sbLoad4(&m_headB[4])};
    // The speeds appear twice so that heads A and B of a tap move alike.
    const SBFloat4 speed[4] = {sbLoad4(&speeds[0]), sbLoad4(&speeds[4]), sbLoad4(&speeds[0]), sbLoad4(&speeds[4])};
    auto& a = m_piece.headA;
    auto& b = m_piece.headB;
    std::uint32_t n = 0;
    for (; n + 4 <= frames; n += 4) {
        SBFloat4 block[4][4];  // [vector][frame]
        for (int f = 0; f < 4; ++f)
            for (int v = 0; v < 4; ++v) {
                block[v][f] = heads[v];
                heads[v] = patternWrapHeads(heads[v] + speed[v]);
            }
        for (int v = 0; v < 4; ++v) {
            // Before the turn a vector holds four taps at one frame; after it, one tap at four
            // frames, ready to be stored in that tap's own list.
            sbTranspose4(block[v][0], block[v][1], block[v][2], block[v][3]);
            auto& to = v < 2 ? a : b;
            const std::size_t first = 4 * static_cast<std::size_t>(v % 2);
            for (std::size_t k = 0; k < 4; ++k) sbStore4(&to[first + k][n], block[v][k]);
        }
    }
    // The remaining one to three frames when the piece is not a multiple of four.
    for (; n < frames; ++n)
        for (int v = 0; v < 4; ++v) {
            auto& to = v < 2 ? a : b;
            const std::size_t first = 4 * static_cast<std::size_t>(v % 2);
            for (std::size_t k = 0; k < 4; ++k) to[first + k][n] = heads[v][k];
            heads[v] = patternWrapHeads(heads[v] + speed[v]);
        }
    sbStore4(&m_headA[0], heads[0]);
    sbStore4(&m_headA[4], heads[1]);
    sbStore4(&m_headB[0], heads[2]);
    sbStore4(&m_headB[4], heads[3]);
}

QB_REALTIME void SBPatternDelay::processPiece(float* left, float* right, std::uint32_t frames) noexcept
{
    const float p = m_values[1] * 15.0f + 0.5f;
    // 0.27 gives p = 4.55 and pattern 4, with b = 0.55 when morphing. At 1, p is 15.5, so c + 1
    // reaches the table's extra row.
    const auto c = static_cast<std::size_t>(std::clamp(static_cast<std::int32_t>(p), 0, 15));
    const float b = m_morph ? p - static_cast<float>(c) : 0.0f;
    const Pattern& pattern = kPatternTable[c];
    const Pattern& next = kPatternTable[c + 1];
    const float amount = m_values[2];
    const std::array<float, kTapCount> gains = tapGains(m_values[3], m_thinning);
    float* stereo = m_ring.data();  // left and right of a frame side by side
    const std::uint32_t ringLength = m_ringLength;
    // The input fades in over one control period after start().
    const float fadeStep = m_timing.controlPeriodReciprocal();
    // The window read inline by the triangle's formula, one frame or four alike (the window is
    // the triangle, set at construction; the formula agrees with its table to float rounding).
    const float toWindowIndex = static_cast<float>(m_window.inverseLength() * 255.0);
    const auto windowAt4 = [toWindowIndex](SBFloat4 head) { return SBWindow::triangleAt4(head * toWindowIndex); };
    const auto windowAt = [&windowAt4](float head) { return windowAt4(sbSplat4(head))[0]; };

    // The piece's input into the rings.
    Piece& piece = m_piece;
    // Kept so that readBefore() can tell which slots this piece has overwritten.
    const std::uint32_t firstWrite = m_writePosition;
    for (std::uint32_t n = 0; n < frames; ++n) {
        m_delay.advance();
        const auto d = static_cast<float>(m_delay.current);
        piece.delay[n] = d;
        float* const frame = stereo + 2 * static_cast<std::size_t>(m_writePosition);
        // The whole piece is written before a tap reads, so the old contents are saved for reads
        // that should still see them.
        piece.oldLeft[n] = frame[0];
        piece.oldRight[n] = frame[1];
        frame[0] = left[n];
        frame[1] = right[n];
        if (m_inputFade < 1.0f) {
            m_inputFade = std::min(m_inputFade + fadeStep, 1.0f);
            frame[0] *= m_inputFade;
            frame[1] *= m_inputFade;
        }
        // A head at 1024, the triangle's peak, thus reads exactly d frames behind the write: 30000
        // - 1024 - 10000 + 1024 = 20000.
        piece.base[n] = static_cast<float>(m_writePosition) + (-1024.0f - d);
        piece.sumLeft[n] = piece.sumRight[n] = 0.0f;
        // Writing uses slots 0 to ringLength inclusive.
        m_writePosition = m_writePosition < ringLength ? m_writePosition + 1 : 0;
    }
    // Needs at least one frame, which the loop in process() guarantees.
    const auto [shortest, longest] = std::minmax_element(piece.delay.begin(), piece.delay.begin() + frames);
    const double dMin = *shortest, dMax = *longest;

    // A read of a frame the piece writes later than the frame it reads for gets what that frame
    // held before the piece, as when the rings are written frame by frame.
    const std::uint32_t slots = ringLength + 1;
    const auto readBefore = [&](const float* channel, const float* old, float position, std::uint32_t n) {
        const auto at = [&](std::uint32_t index) {
            // u is the frame of this piece that writes the slot. With the first write at 100, slot
            // 110 has u = 10; read for frame 4 it must give the old value, read for frame 10 or
            // later the new one.
            const std::uint32_t u = index >= firstWrite ? index - firstWrite : index + slots - firstWrite;
            return u > n && u < frames ? old[u] : channel[2 * static_cast<std::size_t>(index)];
        };
        const auto i = static_cast<std::uint32_t>(position);
        const float t = position - static_cast<float>(i);
        const std::uint32_t nextIndex = i + 1 >= ringLength ? 0 : i + 1;
        const float r0 = at(i);
        return r0 + t * (at(nextIndex) - r0);
    };

    std::array<float, kTapCount> speeds{};
    // Morphing blends the speeds alone; the steps come from pattern c. An amount of 0 stops the
    // heads where they are.
    for (std::size_t k = 0; k < kTapCount; ++k) speeds[k] = amount * (pattern[k].speed + b * (next[k].speed - pattern[k].speed));
    moveHeads(speeds, frames);

    // Four frames of a tap at a time, as the frame-by-frame reads compute them lane by lane.
    const auto ring = static_cast<float>(ringLength);
    const auto wrapped4 = [ring](SBFloat4 position) {
        for (SBMask4 below = position < 0.0f; sbAny4(below); below = position < 0.0f)
            position = below ? position + ring : position;
        position = position >= ring ? position - ring : position;
        // Rounding can leave a position a hair short of the ring's end; it reads the start.
        return position >= ring ? SBFloat4{} : position;
    };
    const auto read4 = [ringLength, stereo](SBFloat4 position, SBFloat4& l, SBFloat4& r) __attribute__((always_inline)) {
        // Truncation equals rounding down here because wrapped4() has made the positions
        // non-negative.
        const SBMask4 i = __builtin_convertvector(position, SBMask4);
        const SBFloat4 t = position - __builtin_convertvector(i, SBFloat4);
        const auto frameAt = [stereo](std::int32_t index) { return stereo + 2 * static_cast<std::size_t>(index); };
        // Each lane's frame and the next, left and right: one load a lane, turned into the four
        // values' vectors. A frame at the ring's end interpolates toward the ring's start.
        SBFloat4 l0, r0, l1, r1;
        // Without a lane at the ring's end, a frame and its neighbour are four floats in a row, so
        // a single load fetches both.
        if (!sbAny4(i + 1 >= static_cast<std::int32_t>(ringLength))) {
            l0 = sbLoad4(frameAt(i[0]));
            r0 = sbLoad4(frameAt(i[1]));
            l1 = sbLoad4(frameAt(i[2]));
            r1 = sbLoad4(frameAt(i[3]));
            sbTranspose4(l0, r0, l1, r1);
        } else {
            const SBMask4 n = i + 1 >= static_cast<std::int32_t>(ringLength) ? SBMask4{} : i + 1;
            l0 = SBFloat4{frameAt(i[0])[0], frameAt(i[1])[0], frameAt(i[2])[0], frameAt(i[3])[0]};
            r0 = SBFloat4{frameAt(i[0])[1], frameAt(i[1])[1], frameAt(i[2])[1], frameAt(i[3])[1]};
            l1 = SBFloat4{frameAt(n[0])[0], frameAt(n[1])[0], frameAt(n[2])[0], frameAt(n[3])[0]};
            r1 = SBFloat4{frameAt(n[0])[1], frameAt(n[1])[1], frameAt(n[2])[1], frameAt(n[3])[1]};
        }
        l = l0 + t * (l1 - l0);
        r = r0 + t * (r1 - r0);
    };

    // The first tap lies one delay time back and each step adds to that: steps of 1, 1 and 0.5 put
    // the first four taps at 1, 2, 3 and 3.5.
    double delays = 1.0;  // the tap's distance from the write in delay times, for the bound below
    for (std::size_t k = 0; k < kTapCount; ++k) {
        const bool undelayed = k == 0 && m_firstTapUndelayed;
        // The heads lie 1024 frames either side of the tap's delay (an undelayed tap sits on the
        // write); a tap whose reads stay a few frames behind the write and short of a lap
        // around the ring (margins for rounding) never reads a frame written later in the piece.
        constexpr double kMargin = 4.0;
        const double nearest = 1024.0 - dMin * delays + (undelayed ? dMax : 0.0);
        const double farthest = 1024.0 + dMax * delays - (undelayed ? dMin : 0.0);
        // With a shortest delay of 5000 the first tap's nearest read is at -3976 and can go four
        // frames at a time; with 1000 it is at +24 and needs the old contents. An undelayed first
        // tap comes out at 1024 or more, so it takes the frame-by-frame loop.
        const bool readsAhead = nearest > -kMargin || farthest > static_cast<double>(ringLength) - frames - kMargin;
        delays += static_cast<double>(pattern[k].step);

        const float gain = gains[k];
        const float step = pattern[k].step;
        const float* headA = piece.headA[k].data();
        const float* headB = piece.headB[k].data();
        std::uint32_t n = 0;
        if (!readsAhead)
            for (; n + 4 <= frames; n += 4) {
                const SBFloat4 d = sbLoad4(&piece.delay[n]);
                const SBFloat4 offset = undelayed ? d : SBFloat4{};
                const SBFloat4 a = sbLoad4(headA + n);
                const SBFloat4 h = sbLoad4(headB + n);
                const SBFloat4 base = sbLoad4(&piece.base[n]);
                const SBFloat4 wA = windowAt4(a);
                const SBFloat4 wB = windowAt4(h);
                SBFloat4 leftA, rightA, leftB, rightB;
                read4(wrapped4(base + a + offset), leftA, rightA);
                read4(wrapped4(base + h + offset), leftB, rightB);
                sbStore4(&piece.sumLeft[n], sbLoad4(&piece.sumLeft[n]) + gain * (leftA * wA + leftB * wB));
                sbStore4(&piece.sumRight[n], sbLoad4(&piece.sumRight[n]) + gain * (rightA * wA + rightB * wB));
                // Moves the base on to the next tap, using each frame's own delay. This has to
                // happen once per frame and tap in one of the two loops, so a tap with zero gain
                // cannot simply be skipped.
                sbStore4(&piece.base[n], base - d * step);
            }
        // Finishes the frames the loop above left over, or handles the whole piece when the tap
        // reads ahead.
        for (; n < frames; ++n) {
            const float d = piece.delay[n];
            const float offset = undelayed ? d : 0.0f;
            const float a = headA[n];
            const float h = headB[n];
            const float positionA = wrapped(piece.base[n] + a + offset);
            const float positionB = wrapped(piece.base[n] + h + offset);
            const float wA = windowAt(a);
            const float wB = windowAt(h);
            piece.sumLeft[n] += gain * (readBefore(stereo, piece.oldLeft.data(), positionA, n) * wA +
                                        readBefore(stereo, piece.oldLeft.data(), positionB, n) * wB);
            piece.sumRight[n] += gain * (readBefore(stereo + 1, piece.oldRight.data(), positionA, n) * wA +
                                         readBefore(stereo + 1, piece.oldRight.data(), positionB, n) * wB);
            piece.base[n] -= d * step;
        }
    }
    // The input was already taken into the ring, so the buffers can be overwritten; they now hold
    // the taps alone.
    std::copy(piece.sumLeft.begin(), piece.sumLeft.begin() + frames, left);
    std::copy(piece.sumRight.begin(), piece.sumRight.begin() + frames, right);
}
