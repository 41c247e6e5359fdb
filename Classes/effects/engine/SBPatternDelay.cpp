#include "Classes/effects/engine/SBPatternDelay.h"

#include "Classes/effects/engine/SBFloat4.h"
#include "Classes/effects/engine/SBRateTable.h"
#include "Classes/effects/engine/SBSystemInfo.h"
#include "Classes/effects/engine/SBTempoSizing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr double kPatternRingBeats = 16.0;
constexpr float kPatternWindowLength = 2048.0f;
constexpr std::int32_t kPatternFreeMode = 2;
constexpr float kPatternGlideMilliseconds = 200.0f;

using PatternRow = SBPatternDelay::Pattern;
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

// Heads wrapped into the window, lane by lane.
SBFloat4 wrappedHeads(SBFloat4 heads) noexcept
{
    heads = heads < 0.0f ? heads + kPatternWindowLength : heads;
    heads = heads >= kPatternWindowLength ? heads - kPatternWindowLength : heads;
    for (int lane = 0; lane < 4; ++lane) {
        while (heads[lane] < 0.0f) heads[lane] += kPatternWindowLength;
        while (heads[lane] >= kPatternWindowLength) heads[lane] -= kPatternWindowLength;
    }
    return heads;
}

}  // namespace

const std::array<SBPatternDelay::Pattern, SBPatternDelay::kPatternCount + 1>& SBPatternDelay::patterns() noexcept
{
    return kPatternTable;
}

std::array<float, SBPatternDelay::kTapCount> SBPatternDelay::tapGains(float decay, std::int32_t thinning) noexcept
{
    std::array<float, kTapCount> gains{};
    gains[0] = 1.0f;
    const float h = (1.0f - decay) * 0.66f;
    float m = 1.0f - h;
    for (std::size_t i = 1; i < kTapCount; ++i) {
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
    m_left.allocate(capacity);
    m_right.allocate(capacity);
    m_window.setShape(static_cast<std::int32_t>(SBWindow::Shape::Triangle));
    m_window.setLength(static_cast<std::int32_t>(kPatternWindowLength));
    setDisplayName("test");
    constexpr const char* kNames[4] = {"Delay Time", "Pattern", "Amount", "Decay"};
    for (std::uint32_t i = 0; i < 4; ++i) setParameterNameAt(i, kNames[i]);
    tempoChanged();
    constexpr float kInitial[4] = {0.3f, 0.27f, 1.0f, 0.8f};
    for (std::uint32_t i = 0; i < 4; ++i) setParameter(i, kInitial[i]);
    listenForTempo(timing);
}

float SBPatternDelay::delayFrames(float x) const noexcept
{
    if (m_timeMode == kPatternFreeMode) {
        const auto frames = static_cast<std::int32_t>(std::fmaf(1.0f - x, m_timing.framesPerBeat(), 64.0f));
        return static_cast<float>(frames);
    }
    if (m_timeMode == 0 || m_timeMode == 1)
        return static_cast<float>(static_cast<std::int32_t>(rateFrames(m_timeMode, m_timing, x)));
    return 0.0f;
}

void SBPatternDelay::setOption(std::uint32_t index, std::int32_t value)
{
    switch (index) {
    case 0: m_timeMode = value; break;
    case 1: m_morph = value != 0 ? 1 : 0; break;
    case 2: m_firstTapUndelayed = value != 0 ? 1 : 0; break;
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
    m_ringLength = std::min(wanted, m_left.capacity() - 1);
    m_left.grow(m_ringLength + 1);
    m_right.grow(m_ringLength + 1);
    m_glideTicks = m_timing.controlPeriodsPerMillisecond();
}

QB_REALTIME std::int32_t SBPatternDelay::start()
{
    m_writePosition = 0;
    m_left.clear();
    m_right.clear();
    m_headA.fill(1024.0f);
    m_headB.fill(0.0f);
    const float t = delayFrames(m_values[0]);
    m_delay.setTarget(t);
    m_delay.jump();
    m_glide.jump(t);
    m_inputFade = 0.0f;
    return 1;
}

QB_REALTIME void SBPatternDelay::controlTick()
{
    m_glide.tick(delayFrames(m_values[0]), m_glideTicks * kPatternGlideMilliseconds);
    m_delay.setTarget(m_glide.current);
    m_delay.controlTick();
}

QB_REALTIME void SBPatternDelay::process(float* left, float* right, std::uint32_t frames)
{
    const float p = m_values[1] * 15.0f + 0.5f;
    const auto c = static_cast<std::size_t>(std::clamp(static_cast<std::int32_t>(p), 0, 15));
    const float b = m_morph ? p - static_cast<float>(c) : 0.0f;
    const Pattern& pattern = kPatternTable[c];
    const Pattern& next = kPatternTable[c + 1];
    const float amount = m_values[2];
    alignas(16) const std::array<float, kTapCount> gains = tapGains(m_values[3], m_thinning);
    // Each tap's head speed and delay step hold for the block.
    alignas(16) std::array<float, kTapCount> speeds{}, steps{};
    for (std::size_t k = 0; k < kTapCount; ++k) {
        speeds[k] = amount * (pattern[k].speed + b * (next[k].speed - pattern[k].speed));
        steps[k] = pattern[k].step;
    }
    float* leftRing = m_left.data();
    float* rightRing = m_right.data();
    const float fadeStep = m_timing.controlPeriodReciprocal();
    // The window read inline, as SBWindow::valueAt() reads it: a head always lies in its range.
    const SBWindow::Table& window = SBWindow::table(m_window.shape());
    const double toWindowIndex = m_window.inverseLength() * 255.0;
    const auto windowAt = [&window, toWindowIndex](SBFloat4 heads) {
        SBFloat4 w;
        for (int lane = 0; lane < 4; ++lane) {
            const double t = std::clamp(static_cast<double>(heads[lane]) * toWindowIndex, 0.0, 255.0);
            const auto i = static_cast<std::size_t>(t);
            w[lane] = window[i] + (window[i + 1] - window[i]) * static_cast<float>(t - static_cast<double>(i));
        }
        return w;
    };
    const auto ring = static_cast<float>(m_ringLength);
    // Positions wrapped into the ring as wrapped() does.
    const auto wrappedLanes = [ring](SBFloat4 position) {
        position = position < 0.0f ? position + ring : position;
        for (int lane = 0; lane < 4; ++lane)
            while (position[lane] < 0.0f) position[lane] += ring;
        position = position >= ring ? position - ring : position;
        // Rounding can leave a position a hair short of the ring's end; it reads the start.
        return position >= ring ? SBFloat4{} : position;
    };
    const std::int32_t length = static_cast<std::int32_t>(m_ringLength);
    const auto readLanes = [length](const float* line, SBFloat4 position) {
        const SBMask4 i = __builtin_convertvector(position, SBMask4);
        const SBFloat4 t = position - __builtin_convertvector(i, SBFloat4);
        const SBMask4 after = i + 1 >= length ? SBMask4{} : i + 1;
        const SBFloat4 here = {line[i[0]], line[i[1]], line[i[2]], line[i[3]]};
        const SBFloat4 there = {line[after[0]], line[after[1]], line[after[2]], line[after[3]]};
        return here + t * (there - here);
    };

    for (std::uint32_t n = 0; n < frames; ++n) {
        m_delay.advance();
        const auto d = static_cast<float>(m_delay.current);
        leftRing[m_writePosition] = left[n];
        rightRing[m_writePosition] = right[n];
        if (m_inputFade < 1.0f) {
            m_inputFade = std::min(m_inputFade + fadeStep, 1.0f);
            leftRing[m_writePosition] *= m_inputFade;
            rightRing[m_writePosition] *= m_inputFade;
        }
        // Each tap reads a step of the delay further back than the one before it.
        alignas(16) std::array<float, kTapCount> bases;
        float base = static_cast<float>(m_writePosition) + (-1024.0f - d);
        for (std::size_t k = 0; k < kTapCount; ++k) {
            bases[k] = base;
            base -= d * steps[k];
        }
        SBFloat4 sumL{}, sumR{};
        for (std::size_t k = 0; k < kTapCount; k += 4) {
            const SBFloat4 a = sbLoad4(&m_headA[k]);
            const SBFloat4 h = sbLoad4(&m_headB[k]);
            SBFloat4 undelayed{};
            if (k == 0 && m_firstTapUndelayed) undelayed[0] = d;
            const SBFloat4 positionA = wrappedLanes(sbLoad4(&bases[k]) + a + undelayed);
            const SBFloat4 positionB = wrappedLanes(sbLoad4(&bases[k]) + h + undelayed);
            const SBFloat4 wA = windowAt(a);
            const SBFloat4 wB = windowAt(h);
            const SBFloat4 gain = sbLoad4(&gains[k]);
            sumL += gain * (readLanes(leftRing, positionA) * wA + readLanes(leftRing, positionB) * wB);
            sumR += gain * (readLanes(rightRing, positionA) * wA + readLanes(rightRing, positionB) * wB);
            const SBFloat4 speed = sbLoad4(&speeds[k]);
            sbStore4(&m_headA[k], wrappedHeads(a + speed));
            sbStore4(&m_headB[k], wrappedHeads(h + speed));
        }
        left[n] = sbSum4(sumL);
        right[n] = sbSum4(sumR);
        m_writePosition = m_writePosition < m_ringLength ? m_writePosition + 1 : 0;
    }
}
