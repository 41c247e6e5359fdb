#include "Classes/effects/engine/SBFilterBank.h"

#include "Classes/effects/engine/SBSystemInfo.h"
#include "Classes/effects/engine/SBTempoSizing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr double kLineBeats = 8.0;
constexpr float kShapes[9][4] = {
    {0.01f, 0.1f, 0.2f, 0.3f},  {0.01f, 0.2f, 0.3f, 0.6f},  {0.1f, 0.15f, 0.35f, 0.6f}, {0.15f, 0.25f, 0.4f, 0.6f},
    {0.6f, 0.01f, 0.6f, 0.05f}, {0.55f, 0.35f, 0.2f, 0.11f}, {0.5f, 0.3f, 0.2f, 0.01f},  {0.4f, 0.2f, 0.1f, 0.01f},
    {0.1f, 0.5f, 0.1f, 0.01f},
};
constexpr std::int32_t kOptionLimits[4] = {2, 9, 2, 2};
constexpr std::int32_t kRiga = 9;
constexpr const char* kDelayTexts[3] = {"Tonal", "Sync", "Free"};
constexpr const char* kPatternTexts[10] = {"Off", "Akea", "Duka", "Tria", "Mura", "Desa", "Sura", "Kora", "Jona", "Riga"};
constexpr const char* kPanTexts[3] = {"Off", "Pan1", "Pan2"};
constexpr const char* kThinningTexts[3] = {"Off", "2nd", "3rd"};

}  // namespace

SBFilterBank::SBFilterBank(SBSystemInfo& timing) : SBEffect(kTypeId, 4, timing)
{
    setDisplayName("FilterBank");
    constexpr const char* kNames[4] = {"Delay Time", "Frequency", "Resonance", "Bands"};
    const std::uint32_t frames = sbFramesAtSlowestTempo(timing.sampleRate(), kLineBeats) + 1;
    m_left.allocate(frames);
    m_right.allocate(frames);
    tempoChanged();
    for (std::uint32_t i = 0; i < 4; ++i) {
        setParameterNameAt(i, kNames[i]);
        setDefaultAt(i, 0.5f);
        setParameter(i, 0.5f);
    }
    for (std::size_t k = 0; k < kBands; ++k) m_leftBank.frequency[k] = m_rightBank.frequency[k] = 0.5f;
    m_controlPeriodsPerMillisecond = timing.controlPeriodsPerMillisecond();
    m_lastFrequency = 0.5f;
    updateFrequencyTargets();
    listenForTempo(timing);
}

void SBFilterBank::updateFrequencyTargets() noexcept
{
    const float y = 7.5f * m_lastFrequency;
    const auto a = std::clamp(static_cast<std::size_t>(y), std::size_t{0}, std::size_t{7});
    const float u = y - static_cast<float>(a);
    const float inverse = 1.0f / static_cast<float>(m_bands);
    float share = 0.0f;
    for (std::size_t j = 0; j < kBands; ++j) {
        if (j >= m_bands) {
            m_frequency.target[j] = 0.0f;
            continue;
        }
        const float x = share * 2.99f;
        share += inverse;
        const auto b = std::min(static_cast<std::size_t>(x), std::size_t{2});
        const float w = x - static_cast<float>(b);
        const bool riga = m_options[1] == kRiga;
        const auto at = [&](std::size_t row, std::size_t column) { return riga ? 0.8f * m_lastFrequency : kShapes[row][column]; };
        const float value = (1.0f - u) * (1.0f - w) * at(a, b) + (1.0f - u) * w * at(a, b + 1) + u * (1.0f - w) * at(a + 1, b) +
                            u * w * at(a + 1, b + 1);
        m_frequency.target[j] = value / 2.0f;
    }
}

QB_REALTIME void SBFilterBank::setParameter(std::uint32_t index, float value)
{
    if (!hasParameter(index)) return;
    SBEffect::setParameter(index, value);
    switch (index) {
    case 1:
        if (value != m_lastFrequency) {
            m_lastFrequency = value;
            updateFrequencyTargets();
        }
        break;
    case 2: m_resonanceTarget = static_cast<double>(value * value * 0.99f); break;
    case 3: {
        const auto n = std::clamp(static_cast<std::uint32_t>(value * 30.0f + 2.0f), 2u, static_cast<std::uint32_t>(kBands));
        if (n == m_bands && m_thinning == m_appliedThinning) break;
        m_appliedThinning = m_thinning;
        m_bands = n;
        const auto every = static_cast<std::size_t>(m_appliedThinning + 1);
        for (std::size_t j = 0; j < kBands; ++j) m_gain.target[j] = j < n && j % every == 0 ? 1.0f : 0.0f;
        updateFrequencyTargets();
        break;
    }
    default: break;  // Delay Time: the glide reads it
    }
}

void SBFilterBank::setOption(std::uint32_t index, std::int32_t value)
{
    if (index >= m_options.size()) return;
    m_options[index] = std::clamp(value, 0, kOptionLimits[index]);
    if (index == 3) {
        m_thinning = m_options[3];
        setParameter(3, m_values[3]);
    }
}

std::int32_t SBFilterBank::getOption(std::uint32_t index) const
{
    return index < m_options.size() ? m_options[index] : 0;
}

void SBFilterBank::optionText(std::uint32_t index, std::vector<std::string>& texts) const
{
    switch (index) {
    case 0: texts.insert(texts.end(), std::begin(kDelayTexts), std::end(kDelayTexts)); break;
    case 1: texts.insert(texts.end(), std::begin(kPatternTexts), std::end(kPatternTexts)); break;
    case 2: texts.insert(texts.end(), std::begin(kPanTexts), std::end(kPanTexts)); break;
    case 3: texts.insert(texts.end(), std::begin(kThinningTexts), std::end(kThinningTexts)); break;
    default: break;
    }
}

void SBFilterBank::parameterText(std::uint32_t index, char* buffer, std::size_t size, float value) const
{
    if (index == 0) {
        const auto beat = static_cast<double>(m_timing.framesPerBeat());
        switch (m_options[0]) {
        case 0: std::snprintf(buffer, size, "%3.2f hz", static_cast<double>(m_timing.noteFrequencyAt(60.0f + 60.0f * value))); break;
        case 1: std::snprintf(buffer, size, "%d", static_cast<int>(7.5f * value + 1.0f)); break;
        default:
            std::snprintf(buffer, size, "%3.2f ms",
                          std::trunc(static_cast<double>(value) * beat * 0.25) / static_cast<double>(m_timing.sampleRate()) * 1000.0);
            break;
        }
    } else if (index <= 3) {
        std::snprintf(buffer, size, "%3.2f", static_cast<double>(value * 100.0f));
    }
}

QB_REALTIME void SBFilterBank::tempoChanged()
{
    // Two bars at the slowest tempo fit the line; a faster tempo only uses less of it.
    const float capacity = static_cast<float>(m_left.capacity() > 0 ? m_left.capacity() - 1 : 0);
    m_length = std::min(m_timing.framesPerBeat() * 8.0f, capacity);
    m_left.grow(static_cast<std::uint32_t>(m_length + 1.0f));
    m_right.grow(static_cast<std::uint32_t>(m_length + 1.0f));
    if (static_cast<float>(m_write) >= m_length) m_write = 0;
}

QB_REALTIME std::int32_t SBFilterBank::start()
{
    updateFrequencyTargets();
    m_write = 0;
    for (SBSvfBank* bank : {&m_leftBank, &m_rightBank}) {
        bank->low = {};
        bank->high = {};
        bank->band = {};
    }
    m_left.clear();
    m_right.clear();
    m_inputFade = 0.0f;  // the line fills gently, so no tap clicks in
    m_frequency.current = m_frequency.target;
    m_frequency.step = {};
    m_leftBank.frequency = m_rightBank.frequency = m_frequency.current;
    m_gain.current = m_gain.target;
    m_gain.step = {};
    m_resonance.current = m_resonanceTarget;
    m_resonance.step = 0.0;
    const auto damping = static_cast<float>(1.0 - m_resonance.current);
    m_leftBank.damping.fill(damping);
    m_rightBank.damping.fill(damping);
    return 1;
}

QB_REALTIME double SBFilterBank::baseSpacing(float g) const noexcept
{
    const auto beat = static_cast<double>(m_timing.framesPerBeat());
    double d = 0.0;
    switch (m_options[0]) {
    case 0: d = static_cast<double>(m_timing.sampleRate()) / static_cast<double>(m_timing.noteFrequencyAt(60.0f + 60.0f * g)); break;
    case 1: d = beat * 0.125 * std::trunc(7.5 * static_cast<double>(g) + 1.0); break;
    default: d = beat * 0.25 * static_cast<double>(g); break;
    }
    return d < 10.0 ? 0.0 : d;
}

QB_REALTIME void SBFilterBank::Glide::tick(float perFrame) noexcept
{
    for (std::size_t k = 0; k < kBands; ++k) {
        step[k] = (target[k] - current[k]) * perFrame;
        if (step[k] > -1e-10f && step[k] < 1e-10f) {
            step[k] = 0.0f;
            current[k] = target[k];
        }
    }
}

QB_REALTIME void SBFilterBank::controlTick()
{
    // The Delay Time glide: a straight line over about 100 ms.
    if (m_values[0] != m_spacingTarget) {
        m_spacingTarget = m_values[0];
        m_spacingTicks = std::max(static_cast<std::uint32_t>(100.0f * m_controlPeriodsPerMillisecond), 1u);
        m_spacingStep = (m_spacing - m_spacingTarget) / static_cast<float>(m_spacingTicks);
    }
    if (m_spacing != m_spacingTarget) {
        m_spacing -= m_spacingStep;
        if (--m_spacingTicks == 0) {
            m_spacing = m_spacingTarget;
            m_spacingStep = 0.0f;
        }
    }
    double spacing = baseSpacing(m_spacing);
    const auto length = static_cast<double>(m_length);
    const double perFrame = static_cast<double>(m_timing.controlPeriodReciprocal());
    double position = 0.0;
    for (std::size_t j = 0; j < kBands; ++j) {
        if (position < 0.0) position += length;
        if (position >= length) position -= length;
        m_delays.target[j] = position;
        m_delays.step[j] = (m_delays.target[j] - m_delays.current[j]) * perFrame;
        if (m_delays.step[j] > -1e-8 && m_delays.step[j] < 1e-8) {
            m_delays.step[j] = 0.0;
            m_delays.current[j] = m_delays.target[j];
        }
        double next = spacing;
        switch (m_options[1]) {
        case 1: next = j < 9 ? spacing : spacing / 2.0; break;
        case 2: next = j % 2 == 0 ? spacing : spacing / 2.0; break;
        case 3: next = j % 3 == 0 ? spacing : spacing / 2.0; break;
        case 4: next = j % 3 == 0 ? spacing : spacing / 3.0; break;
        case 5: next = j < 9 ? spacing : spacing / 3.0; break;
        case 6: next = j < 9 ? spacing : j <= 16 ? spacing / 2.0 : spacing / 4.0; break;
        case 7: spacing *= 0.9; break;  // the spacing shrinks band by band
        case 8: next = j < 17 ? spacing : spacing / 2.0; break;
        case 9: next = j % 4 == 0 ? spacing : spacing / 4.0; break;
        default: break;
        }
        position += next;
    }
    m_frequency.tick(static_cast<float>(perFrame));
    m_gain.tick(static_cast<float>(perFrame));
    m_resonance.step = (m_resonanceTarget - m_resonance.current) * perFrame;
    if (m_resonance.step > -1e-8 && m_resonance.step < 1e-8) {
        m_resonance.step = 0.0;
        m_resonance.current = m_resonanceTarget;
    }
}

namespace {

using Double2 = double __attribute__((vector_size(16)));

// Four bands' tap delays in frames (two lanes to a double pair) and their steps a frame.
struct TapGroup {
    Double2 first, second, stepFirst, stepSecond;

    TapGroup(const double* current, const double* step) noexcept
    {
        std::memcpy(&first, current, sizeof first);
        std::memcpy(&second, current + 2, sizeof second);
        std::memcpy(&stepFirst, step, sizeof stepFirst);
        std::memcpy(&stepSecond, step + 2, sizeof stepSecond);
    }
    void store(double* current) const noexcept
    {
        std::memcpy(current, &first, sizeof first);
        std::memcpy(current + 2, &second, sizeof second);
    }
};

// The two lines and their length in frames.
struct Lines {
    const float* left;
    const float* right;
    float length;
    std::int32_t lastIndex;
};

// Advances a group's tap delays by a frame and reads both lines at them, `write` being the
// frame just written.
[[gnu::always_inline]] QB_REALTIME inline void readGroup(const Lines& lines, double write, TapGroup& taps, SBFloat4& left,
                                                         SBFloat4& right) noexcept
{
    taps.first += taps.stepFirst;
    taps.second += taps.stepSecond;
    const auto a = __builtin_convertvector(write - taps.first, float __attribute__((vector_size(8))));
    const auto b = __builtin_convertvector(write - taps.second, float __attribute__((vector_size(8))));
    SBFloat4 t = {a[0], a[1], b[0], b[1]};
    // A tap behind the line's start reads from its end.
    t = t < 0.0f ? t + sbSplat4(lines.length) : t;
    for (int lane = 0; lane < 4; ++lane)
        while (t[lane] < 0.0f) t[lane] += lines.length;
    const SBMask4 whole = __builtin_convertvector(t, SBMask4);
    // t - trunc(t) at the line's last frame too, which blends into its first.
    const SBFloat4 fraction = t - __builtin_convertvector(whole, SBFloat4);
    const SBMask4 atEnd = t >= sbSplat4(lines.length - 1.0f);
    const SBMask4 index = atEnd ? SBMask4{} + lines.lastIndex : whole;
    const SBMask4 next = atEnd ? SBMask4{} : whole + 1;
    const float* l = lines.left;
    const float* r = lines.right;
    const SBFloat4 l0 = {l[index[0]], l[index[1]], l[index[2]], l[index[3]]};
    const SBFloat4 l1 = {l[next[0]], l[next[1]], l[next[2]], l[next[3]]};
    const SBFloat4 r0 = {r[index[0]], r[index[1]], r[index[2]], r[index[3]]};
    const SBFloat4 r1 = {r[next[0]], r[next[1]], r[next[2]], r[next[3]]};
    left = l0 + fraction * (l1 - l0);
    right = r0 + fraction * (r1 - r0);
}

// One tap of readGroup: advances its delay by a frame and reads both lines at it.
[[gnu::always_inline]] QB_REALTIME inline void readTap(const Lines& lines, double write, double step, double& delay, float& left,
                                                       float& right) noexcept
{
    delay += step;
    auto t = static_cast<float>(write - delay);
    if (t < 0.0f) t += lines.length;
    while (t < 0.0f) t += lines.length;
    const auto whole = static_cast<std::int32_t>(t);
    const float fraction = t - static_cast<float>(whole);
    const bool atEnd = t >= lines.length - 1.0f;
    const std::int32_t index = atEnd ? lines.lastIndex : whole;
    const std::int32_t next = atEnd ? 0 : whole + 1;
    left = lines.left[index] + fraction * (lines.left[next] - lines.left[index]);
    right = lines.right[index] + fraction * (lines.right[next] - lines.right[index]);
}

// A group's taps over `frames` frames into `left` and `right`, as readGroup reads them frame by
// frame. Four frames at a time: the taps' read points are turned tap by tap, so that a tap
// whose four frames lie side by side in the lines (the usual case) reads them with two loads
// a line, and turned back.
QB_REALTIME void readGroupOver(const Lines& lines, const double* write, std::uint32_t frames, TapGroup& taps, SBFloat4* left,
                               SBFloat4* right) noexcept
{
    const SBFloat4 length = sbSplat4(lines.length);
    const SBFloat4 last = sbSplat4(lines.length - 1.0f);
    const SBMask4 ramp = {0, 1, 2, 3};
    std::uint32_t i = 0;
    for (; i + 4 <= frames; i += 4) {
        SBFloat4 t[4];
        bool wrapsTwice = false;
        for (int f = 0; f < 4; ++f) {
            taps.first += taps.stepFirst;
            taps.second += taps.stepSecond;
            const auto a = __builtin_convertvector(write[i + f] - taps.first, float __attribute__((vector_size(8))));
            const auto b = __builtin_convertvector(write[i + f] - taps.second, float __attribute__((vector_size(8))));
            SBFloat4 u = {a[0], a[1], b[0], b[1]};
            u = u < 0.0f ? u + length : u;  // a tap behind the line's start reads from its end
            wrapsTwice = wrapsTwice || sbAny4(u < 0.0f);
            t[f] = u;
        }
        if (wrapsTwice) [[unlikely]]
            for (SBFloat4& u : t)
                for (int lane = 0; lane < 4; ++lane)
                    while (u[lane] < 0.0f) u[lane] += lines.length;
        sbTranspose4(t[0], t[1], t[2], t[3]);
        SBFloat4 l[4], r[4];
        for (int k = 0; k < 4; ++k) {
            const SBFloat4 u = t[k];  // tap k at four frames
            const SBMask4 whole = __builtin_convertvector(u, SBMask4);
            // u - trunc(u) at the line's last frame too, which blends into its first.
            const SBFloat4 fraction = u - __builtin_convertvector(whole, SBFloat4);
            const SBMask4 atEnd = u >= last;
            SBFloat4 l0, l1, r0, r1;
            if (!sbAny4(atEnd | (whole != whole[0] + ramp))) [[likely]] {
                l0 = sbLoad4(lines.left + whole[0]);
                l1 = sbLoad4(lines.left + whole[0] + 1);
                r0 = sbLoad4(lines.right + whole[0]);
                r1 = sbLoad4(lines.right + whole[0] + 1);
            } else {
                const SBMask4 index = atEnd ? SBMask4{} + lines.lastIndex : whole;
                const SBMask4 next = atEnd ? SBMask4{} : whole + 1;
                const float* ll = lines.left;
                const float* rr = lines.right;
                l0 = SBFloat4{ll[index[0]], ll[index[1]], ll[index[2]], ll[index[3]]};
                l1 = SBFloat4{ll[next[0]], ll[next[1]], ll[next[2]], ll[next[3]]};
                r0 = SBFloat4{rr[index[0]], rr[index[1]], rr[index[2]], rr[index[3]]};
                r1 = SBFloat4{rr[next[0]], rr[next[1]], rr[next[2]], rr[next[3]]};
            }
            l[k] = l0 + fraction * (l1 - l0);
            r[k] = r0 + fraction * (r1 - r0);
        }
        sbTranspose4(l[0], l[1], l[2], l[3]);
        sbTranspose4(r[0], r[1], r[2], r[3]);
        for (int f = 0; f < 4; ++f) {
            left[i + f] = l[f];
            right[i + f] = r[f];
        }
    }
    for (; i < frames; ++i) readGroup(lines, write[i], taps, left[i], right[i]);
}

}  // namespace

QB_REALTIME bool SBFilterBank::readsWhereWritten(std::size_t band, std::uint32_t frames) const noexcept
{
    // The piece's taps read once it has written all its frames. That gives what reading between
    // the writes gives to a tap at least a frame behind the write: it reads two frames at most
    // a frame behind it, both written by then (rounding to float never takes a read point past
    // the frame a whole frame behind). A tap right on the write reads that frame and the one
    // after it at weight 0, so the later one does not count either. Only a tap between the two
    // (or gliding there) could read a frame the piece writes later, and one more than the piece
    // short of the line's length a frame the piece overwrites; its delay moves in one direction
    // over a piece, so the ends bound it. The margins cover the delays' sums and the line's
    // fractional end.
    constexpr double kMargin = 4.0;
    const double highest = static_cast<double>(m_length) - static_cast<double>(frames) - kMargin;
    const double from = m_delays.current[band];
    const double step = m_delays.step[band];
    const double to = from + static_cast<double>(frames) * step;
    const bool onTheWrite = from == 0.0 && step == 0.0;
    const bool behind = std::min(from, to) >= 1.0 + 1e-6;
    return !(onTheWrite || behind) || std::max(from, to) > highest;
}

QB_REALTIME bool SBFilterBank::inside(std::size_t group, std::uint32_t frames) const noexcept
{
    // The piece's writes run straight on, every tap is more than a frame behind the first and
    // far enough from the line's last frame at the last: no read point wraps or blends the
    // line's end into its start. The margins cover the delays' sums.
    const Piece& piece = m_piece;
    const double firstWrite = piece.write[0], lastWrite = piece.write[frames - 1];
    if (lastWrite - firstWrite != static_cast<double>(frames - 1)) return false;
    for (std::size_t j = 4 * group; j < 4 * group + 4; ++j) {
        const double from = m_delays.current[j];
        const double to = from + static_cast<double>(frames) * m_delays.step[j];
        if (firstWrite - std::max(from, to) < 1.0 || lastWrite - std::min(from, to) > static_cast<double>(m_length) - 2.0)
            return false;
    }
    return true;
}

QB_REALTIME void SBFilterBank::takeNearReads(std::uint32_t frames) noexcept
{
    Piece& piece = m_piece;
    for (std::size_t g = 0; g < kGroups; ++g) {
        const std::int32_t lane = piece.nearLane[g];
        if (lane < 0) continue;
        for (std::uint32_t i = 0; i < frames; ++i) {
            piece.tapLeft[g][i][lane] = piece.nearLeft[g][i];
            piece.tapRight[g][i][lane] = piece.nearRight[g][i];
        }
    }
}

QB_REALTIME bool SBFilterBank::isSilent(std::size_t group) const noexcept
{
    for (std::size_t j = 4 * group; j < 4 * group + 4; ++j) {
        if (m_gain.current[j] != 0.0f || m_gain.step[j] != 0.0f || m_frequency.current[j] != 0.0f ||
            m_frequency.step[j] != 0.0f)
            return false;
        for (const SBSvfBank* bank : {&m_leftBank, &m_rightBank})
            if (!std::isfinite(bank->low[j]) || !std::isfinite(bank->band[j])) return false;
    }
    return true;
}

QB_REALTIME void SBFilterBank::idle(std::size_t group, std::uint32_t frames) noexcept
{
    // At frequency 0 a filter's input never reaches its state: each frame only the offsets
    // against denormals add in, and a silent band adds +-0 to the sums. The taps move on as
    // reading would move them.
    const std::size_t j = 4 * group;
    if (m_delays.step[j] != 0.0 || m_delays.step[j + 1] != 0.0 || m_delays.step[j + 2] != 0.0 || m_delays.step[j + 3] != 0.0) {
        TapGroup taps(&m_delays.current[j], &m_delays.step[j]);
        for (std::uint32_t i = 0; i < frames; ++i) {
            taps.first += taps.stepFirst;
            taps.second += taps.stepSecond;
        }
        taps.store(&m_delays.current[j]);
    }
    // An offset under half a float step leaves a value as it is: at 2^-8 and beyond, on either side.
    constexpr float kUnmoved = 0.00390625f;
    SBFloat4 lowLeft = sbLoad4(&m_leftBank.low[j]), bandLeft = sbLoad4(&m_leftBank.band[j]);
    SBFloat4 lowRight = sbLoad4(&m_rightBank.low[j]), bandRight = sbLoad4(&m_rightBank.band[j]);
    const auto moves = [](SBFloat4 v) { return sbAny4((v < kUnmoved) & (v > -kUnmoved)); };
    if (!moves(lowLeft) && !moves(bandLeft) && !moves(lowRight) && !moves(bandRight)) return;
    for (std::uint32_t i = 0; i < frames; ++i) {
        bandLeft = bandLeft + 1e-10f;
        lowLeft = lowLeft - 1e-10f;
        bandRight = bandRight + 1e-10f;
        lowRight = lowRight - 1e-10f;
    }
    sbStore4(&m_leftBank.low[j], lowLeft);
    sbStore4(&m_leftBank.band[j], bandLeft);
    sbStore4(&m_rightBank.low[j], lowRight);
    sbStore4(&m_rightBank.band[j], bandRight);
}

float SBFilterBank::outputGain() const noexcept
{
    float g = 1.0f;
    const auto r = static_cast<float>(m_resonance.current);
    if (r > 0.75f) g = 1.0f + 3.75f * (0.75f - r);
    if (m_values[3] > 0.5f) g *= 1.5f - m_values[3];
    return g;
}

QB_REALTIME void SBFilterBank::process(float* left, float* right, std::uint32_t frames)
{
    if (m_length < 2.0f) return;
    while (frames > 0) {
        const std::uint32_t piece = std::min(frames, kPieceFrames);
        processPiece(left, right, piece);
        left += piece;
        right += piece;
        frames -= piece;
    }
}

QB_REALTIME void SBFilterBank::processPiece(float* left, float* right, std::uint32_t frames) noexcept
{
    float* lineLeft = m_left.data();
    float* lineRight = m_right.data();
    const Lines lines{lineLeft, lineRight, m_length, static_cast<std::int32_t>(m_length - 1.0f)};
    Piece& piece = m_piece;
    bool anyInterleaved = false, anyNear = false;
    std::array<double, kGroups> nearDelay{};
    piece.soundingCount = 0;
    for (std::size_t g = 0; g < kGroups; ++g) {
        piece.interleaved[g] = false;
        piece.nearLane[g] = -1;
        if (m_skipsSilentGroups && isSilent(g)) {
            idle(g, frames);
            continue;
        }
        piece.sounding[piece.soundingCount++] = static_cast<std::uint8_t>(g);
        std::int32_t near = 0, lane = -1;
        for (std::int32_t k = 0; k < 4; ++k)
            if (readsWhereWritten(4 * g + static_cast<std::size_t>(k), frames)) {
                ++near;
                lane = k;
            }
        piece.interleaved[g] = near > 1;
        piece.nearLane[g] = near == 1 ? lane : -1;
        if (near == 1) nearDelay[g] = m_delays.current[4 * g + static_cast<std::size_t>(lane)];
        anyInterleaved = anyInterleaved || near > 1;
        anyNear = anyNear || near == 1;
    }
    // The piece's input into the lines. Groups that could read where the piece writes read
    // between the writes, as a frame-by-frame pass would. Without such a group, with the input
    // faded in and the piece short of the line's end, a straight copy does it.
    if (!anyInterleaved && !anyNear && m_inputFade >= 1.0f && static_cast<float>(m_write + frames - 1) < m_length) {
        const std::uint32_t first = m_write;
        for (std::uint32_t i = 0; i < frames; ++i) {
            lineLeft[first + i] = m_inputFade * left[i];
            lineRight[first + i] = m_inputFade * right[i];
            piece.write[i] = static_cast<double>(first + i);
        }
        m_write = first + frames;
        if (static_cast<float>(m_write) >= m_length) m_write = 0;
    } else {
        for (std::uint32_t i = 0; i < frames; ++i) {
            if (m_inputFade < 1.0f) m_inputFade = std::min(m_inputFade + 1.0f / 256.0f, 1.0f);
            lineLeft[m_write] = m_inputFade * left[i];
            lineRight[m_write] = m_inputFade * right[i];
            piece.write[i] = static_cast<double>(m_write);
            if (anyInterleaved)
                for (std::size_t g = 0; g < kGroups; ++g) {
                    if (!piece.interleaved[g]) continue;
                    TapGroup taps(&m_delays.current[4 * g], &m_delays.step[4 * g]);
                    readGroup(lines, piece.write[i], taps, piece.tapLeft[g][i], piece.tapRight[g][i]);
                    taps.store(&m_delays.current[4 * g]);
                }
            if (anyNear)
                for (std::size_t g = 0; g < kGroups; ++g) {
                    const std::int32_t lane = piece.nearLane[g];
                    if (lane < 0) continue;
                    const double step = m_delays.step[4 * g + static_cast<std::size_t>(lane)];
                    readTap(lines, piece.write[i], step, nearDelay[g], piece.nearLeft[g][i], piece.nearRight[g][i]);
                }
            if (static_cast<float>(++m_write) >= m_length) m_write = 0;
        }
    }
    // What every band shares a frame: the damping and the output gain.
    float damping = m_leftBank.damping[0];
    for (std::uint32_t i = 0; i < frames; ++i) {
        m_resonance.current += m_resonance.step;
        if (m_resonance.step != 0.0) damping = static_cast<float>(1.0 - m_resonance.current);
        piece.damping[i] = damping;
        piece.gain[i] = outputGain();
    }
    m_leftBank.damping.fill(damping);
    m_rightBank.damping.fill(damping);

    // With pan on, odd bands sound on the left and even ones on the right at the pan's level.
    const float pan = m_options[2] == 1 ? 0.5f : 0.0f;
    const bool panned = m_options[2] != 0;
    const SBFloat4 panLeft = panned ? SBFloat4{1.0f, pan, 1.0f, pan} : sbSplat4(1.0f);
    const SBFloat4 panRight = panned ? SBFloat4{pan, 1.0f, pan, 1.0f} : sbSplat4(1.0f);
#if SB_WIDE_LANES_BUILT
    if (m_wideLanes) {
        runBandsWide(left, right, frames, panLeft, panRight);
        return;
    }
#endif
    runBands(left, right, frames, panLeft, panRight);
}

QB_REALTIME void SBFilterBank::runBands(float* left, float* right, std::uint32_t frames, SBFloat4 panLeft,
                                        SBFloat4 panRight) noexcept
{
    const Lines lines{m_left.data(), m_right.data(), m_length, static_cast<std::int32_t>(m_length - 1.0f)};
    Piece& piece = m_piece;
    for (std::uint32_t i = 0; i < frames; ++i) piece.sumLeft[i] = piece.sumRight[i] = SBFloat4{};
    const std::uint8_t* groups = piece.sounding.data();
    for (std::uint32_t n = 0; n < piece.soundingCount; ++n)
        if (const std::size_t g = groups[n]; !piece.interleaved[g]) {
            TapGroup taps(&m_delays.current[4 * g], &m_delays.step[4 * g]);
            readGroupOver(lines, piece.write.data(), frames, taps, piece.tapLeft[g].data(), piece.tapRight[g].data());
            taps.store(&m_delays.current[4 * g]);
        }
    takeNearReads(frames);
    // The filters run up to four groups a frame, so that their recursions overlap; the bands sum
    // in the order a frame-by-frame pass adds them: group by group, lane by lane.
    for (std::uint32_t first = 0; first < piece.soundingCount; first += 4) {
        switch (std::min(piece.soundingCount - first, 4u)) {
        case 1: runFilters<1>(groups + first, frames, panLeft, panRight); break;
        case 2: runFilters<2>(groups + first, frames, panLeft, panRight); break;
        case 3: runFilters<3>(groups + first, frames, panLeft, panRight); break;
        default: runFilters<4>(groups + first, frames, panLeft, panRight); break;
        }
    }
    for (std::uint32_t i = 0; i < frames; ++i) {
        left[i] = sbSum4(piece.sumLeft[i]);
        right[i] = sbSum4(piece.sumRight[i]);
    }
}

template <std::size_t N>
QB_REALTIME void SBFilterBank::runFilters(const std::uint8_t* groups, std::uint32_t frames, SBFloat4 panLeft,
                                          SBFloat4 panRight) noexcept
{
    Piece& piece = m_piece;
    SBFloat4 frequency[N], frequencyStep[N], gain[N], gainStep[N];
    SBFloat4 lowLeft[N], bandLeft[N], highLeft[N]{};
    SBFloat4 lowRight[N], bandRight[N], highRight[N]{};
    for (std::size_t q = 0; q < N; ++q) {
        const std::size_t j = 4 * std::size_t{groups[q]};
        frequency[q] = sbLoad4(&m_frequency.current[j]);
        frequencyStep[q] = sbLoad4(&m_frequency.step[j]);
        gain[q] = sbLoad4(&m_gain.current[j]);
        gainStep[q] = sbLoad4(&m_gain.step[j]);
        lowLeft[q] = sbLoad4(&m_leftBank.low[j]);
        bandLeft[q] = sbLoad4(&m_leftBank.band[j]);
        lowRight[q] = sbLoad4(&m_rightBank.low[j]);
        bandRight[q] = sbLoad4(&m_rightBank.band[j]);
    }
    for (std::uint32_t i = 0; i < frames; ++i) {
        const SBFloat4 d = sbSplat4(piece.damping[i]);
        SBFloat4 sumLeft = piece.sumLeft[i], sumRight = piece.sumRight[i];
        #pragma GCC unroll 4
        for (std::size_t q = 0; q < N; ++q) {
            frequency[q] += frequencyStep[q];
            SBSvfBank::step4(piece.tapLeft[groups[q]][i], frequency[q], d, lowLeft[q], bandLeft[q], highLeft[q]);
            SBSvfBank::step4(piece.tapRight[groups[q]][i], frequency[q], d, lowRight[q], bandRight[q], highRight[q]);
            gain[q] += gainStep[q];
            const SBFloat4 bandGain = gain[q] * piece.gain[i];
            sumLeft += bandGain * bandLeft[q] * panLeft;
            sumRight += bandGain * bandRight[q] * panRight;
        }
        piece.sumLeft[i] = sumLeft;
        piece.sumRight[i] = sumRight;
    }
    for (std::size_t q = 0; q < N; ++q) {
        const std::size_t j = 4 * std::size_t{groups[q]};
        sbStore4(&m_frequency.current[j], frequency[q]);
        sbStore4(&m_leftBank.frequency[j], frequency[q]);
        sbStore4(&m_rightBank.frequency[j], frequency[q]);
        sbStore4(&m_gain.current[j], gain[q]);
        sbStore4(&m_leftBank.low[j], lowLeft[q]);
        sbStore4(&m_leftBank.band[j], bandLeft[q]);
        sbStore4(&m_leftBank.high[j], highLeft[q]);
        sbStore4(&m_rightBank.low[j], lowRight[q]);
        sbStore4(&m_rightBank.band[j], bandRight[q]);
        sbStore4(&m_rightBank.high[j], highRight[q]);
    }
}

#if SB_WIDE_LANES_BUILT

namespace {

// Eight frames of a line from `at` on, each lane one frame back where `before` is set and one
// ahead where `after` is, into `here`, and the frames after those into `next` (moves only).
[[gnu::always_inline]] SB_WIDE_LANES inline void readSlipping(const float* at, SBMask8 before, SBMask8 after, SBFloat8& here,
                                                              SBFloat8& next) noexcept
{
    const SBFloat8 back = sbLoad8(at - 1), same = sbLoad8(at), ahead = sbLoad8(at + 1), further = sbLoad8(at + 2);
    here = before ? back : after ? ahead : same;
    next = before ? same : after ? further : ahead;
}

// How a group's taps lie over a piece, as readGroupOverWide reads them.
enum class TapSpan : unsigned char {
    anywhere,  // a tap may wrap behind the line's start or read its last frame
    inside,    // every read point lies between the line's start and its last frame
};

// readGroupOver eight frames at a time, into a group's reads with its left channel in lanes 0
// to 3 and its right in 4 to 7 (`out`, a row a frame): the four taps' read points frame by
// frame as there (in four double lanes; at once for eight frames a tap where no tap glides),
// turned into eight frames a tap; a tap whose eight frames lie side by side in the lines reads
// them with two loads a line, one whose frames lie within sixteen (a gliding tap) with four,
// moved into place. Reads stay below `capacity` frames. Leftover frames go through
// readGroupOver, via `left` and `right`.
template <bool Gliding, TapSpan Span>
SB_WIDE_LANES QB_REALTIME void readGroupOverWide(const Lines& lines, std::uint32_t capacity, const double* write,
                                                 std::uint32_t frames, double* current, const double* step, SBFloat8* out,
                                                 SBFloat4* left, SBFloat4* right) noexcept
{
    using Double4 = double __attribute__((vector_size(32)));
    Double4 delay, glide;
    std::memcpy(&delay, current, sizeof delay);
    std::memcpy(&glide, step, sizeof glide);
    const SBFloat8 length = sbSplat8(lines.length);
    const SBFloat8 last = sbSplat8(lines.length - 1.0f);
    const SBMask8 ramp = {0, 1, 2, 3, 4, 5, 6, 7};
    // The highest first frame from which sixteen frames and the one after them are inside the buffer.
    const auto highestFirst = static_cast<std::int32_t>(capacity) - 17;
    std::uint32_t i = 0;
    for (; i + 8 <= frames; i += 8) {
        // Tap k's eight frames in row k.
        SBFloat8 t[4];
        if constexpr (Gliding) {
            SBFloat4 u[8];
            for (int f = 0; f < 8; ++f) {
                delay += glide;
                const Double4 w = {write[i + f], write[i + f], write[i + f], write[i + f]};
                u[f] = __builtin_convertvector(w - delay, SBFloat4);
            }
            t[0] = sbJoin8(u[0], u[4]);
            t[1] = sbJoin8(u[1], u[5]);
            t[2] = sbJoin8(u[2], u[6]);
            t[3] = sbJoin8(u[3], u[7]);
            sbTranspose4x2(t[0], t[1], t[2], t[3]);
        } else {
            Double4 w0, w1;
            std::memcpy(&w0, write + i, sizeof w0);
            std::memcpy(&w1, write + i + 4, sizeof w1);
            for (int k = 0; k < 4; ++k) {
                const Double4 d = Double4{} + delay[k];
                t[k] = sbJoin8(__builtin_convertvector(w0 - d, SBFloat4), __builtin_convertvector(w1 - d, SBFloat4));
            }
        }
        SBFloat8 l[4], r[4];
        for (int k = 0; k < 4; ++k) {
            SBFloat8 v = t[k];
            SBMask8 atEnd{};
            if constexpr (Span == TapSpan::anywhere) {
                v = v < 0.0f ? v + length : v;  // a tap behind the line's start reads from its end
                if (sbAny8(v < 0.0f)) [[unlikely]]
                    for (int lane = 0; lane < 8; ++lane)
                        while (v[lane] < 0.0f) v[lane] += lines.length;
                atEnd = v >= last;
            }
            const SBMask8 whole = __builtin_convertvector(v, SBMask8);
            // v - trunc(v) at the line's last frame too, which blends into its first.
            const SBFloat8 fraction = v - __builtin_convertvector(whole, SBFloat8);
            const std::int32_t first = whole[0];
            const SBMask8 offset = whole - first;
            SBFloat8 l0, l1, r0, r1;
            if (!Gliding && !sbAny8(atEnd | (offset != ramp))) [[likely]] {
                l0 = sbLoad8(lines.left + first);
                l1 = sbLoad8(lines.left + first + 1);
                r0 = sbLoad8(lines.right + first);
                r1 = sbLoad8(lines.right + first + 1);
            } else if (const SBMask8 slip = offset - ramp;
                       Gliding && !sbAny8(atEnd | (slip < -1) | (slip > 1)) && first >= 1 && first <= highestFirst) {
                // A slowly gliding tap: each frame at most one from where it would lie side by
                // side, so each read is a blend of three neighbouring loads (moves only).
                const SBMask8 before = slip < 0, after = slip > 0;
                readSlipping(lines.left + first, before, after, l0, l1);
                readSlipping(lines.right + first, before, after, r0, r1);
            } else if (!sbAny8(atEnd | (offset < 0) | (offset > 15)) && first <= highestFirst) {
                // A gliding tap (whose frames are rarely side by side): its eight frames within sixteen.
                l0 = sbPick16(lines.left + first, offset);
                l1 = sbPick16(lines.left + first + 1, offset);
                r0 = sbPick16(lines.right + first, offset);
                r1 = sbPick16(lines.right + first + 1, offset);
            } else {
                const SBMask8 index = atEnd ? SBMask8{} + lines.lastIndex : whole;
                const SBMask8 next = atEnd ? SBMask8{} : whole + 1;
                for (int lane = 0; lane < 8; ++lane) {
                    l0[lane] = lines.left[index[lane]];
                    l1[lane] = lines.left[next[lane]];
                    r0[lane] = lines.right[index[lane]];
                    r1[lane] = lines.right[next[lane]];
                }
            }
            l[k] = l0 + fraction * (l1 - l0);
            r[k] = r0 + fraction * (r1 - r0);
        }
        // Back to the four taps a frame: row f holds frames f and f + 4.
        sbTranspose4x2(l[0], l[1], l[2], l[3]);
        sbTranspose4x2(r[0], r[1], r[2], r[3]);
        for (int f = 0; f < 4; ++f) {
            out[i + f] = __builtin_shufflevector(l[f], r[f], 0, 1, 2, 3, 8, 9, 10, 11);
            out[i + f + 4] = __builtin_shufflevector(l[f], r[f], 4, 5, 6, 7, 12, 13, 14, 15);
        }
    }
    std::memcpy(current, &delay, sizeof delay);
    if (i < frames) {
        TapGroup taps(current, step);
        readGroupOver(lines, write + i, frames - i, taps, left + i, right + i);
        taps.store(current);
        for (; i < frames; ++i) out[i] = sbJoin8(left[i], right[i]);
    }
}

}  // namespace

QB_REALTIME void SBFilterBank::runBandsWide(float* left, float* right, std::uint32_t frames, SBFloat4 panLeft,
                                            SBFloat4 panRight) noexcept
{
    const Lines lines{m_left.data(), m_right.data(), m_length, static_cast<std::int32_t>(m_length - 1.0f)};
    const std::uint32_t capacity = std::min(m_left.capacity(), m_right.capacity());
    Piece& piece = m_piece;
    auto& taps = piece.wideTaps;
    const std::uint8_t* groups = piece.sounding.data();
    for (std::uint32_t n = 0; n < piece.soundingCount; ++n) {
        const std::size_t g = groups[n];
        if (piece.interleaved[g]) {
            for (std::uint32_t i = 0; i < frames; ++i) taps[g][i] = sbJoin8(piece.tapLeft[g][i], piece.tapRight[g][i]);
            continue;
        }
        double* delay = &m_delays.current[4 * g];
        const double* step = &m_delays.step[4 * g];
        const bool gliding = step[0] != 0.0 || step[1] != 0.0 || step[2] != 0.0 || step[3] != 0.0;
        const auto read = gliding ? (inside(g, frames) ? readGroupOverWide<true, TapSpan::inside>
                                                       : readGroupOverWide<true, TapSpan::anywhere>)
                                  : (inside(g, frames) ? readGroupOverWide<false, TapSpan::inside>
                                                       : readGroupOverWide<false, TapSpan::anywhere>);
        read(lines, capacity, piece.write.data(), frames, delay, step, taps[g].data(), piece.tapLeft[g].data(),
             piece.tapRight[g].data());
        if (const std::int32_t lane = piece.nearLane[g]; lane >= 0)
            for (std::uint32_t i = 0; i < frames; ++i) {
                taps[g][i][lane] = piece.nearLeft[g][i];
                taps[g][i][lane + 4] = piece.nearRight[g][i];
            }
    }
    // As runBands, a group's left channel in lanes 0 to 3 and its right in 4 to 7: both sums a
    // frame in one register, each adding its bands in runBands' order. All sounding groups run
    // in one frame loop, so that both sums stay in a register.
    const SBFloat8 pan = sbJoin8(panLeft, panRight);
    alignas(32) std::array<SBFloat8, kPieceFrames> sums;
    switch (piece.soundingCount) {
    case 0: std::fill_n(sums.begin(), frames, SBFloat8{}); break;
    case 1: runFiltersWide<1>(groups, frames, pan, sums.data()); break;
    case 2: runFiltersWide<2>(groups, frames, pan, sums.data()); break;
    case 3: runFiltersWide<3>(groups, frames, pan, sums.data()); break;
    case 4: runFiltersWide<4>(groups, frames, pan, sums.data()); break;
    case 5: runFiltersWide<5>(groups, frames, pan, sums.data()); break;
    case 6: runFiltersWide<6>(groups, frames, pan, sums.data()); break;
    case 7: runFiltersWide<7>(groups, frames, pan, sums.data()); break;
    default: runFiltersWide<8>(groups, frames, pan, sums.data()); break;
    }
    std::uint32_t i = 0;
    for (; i + 4 <= frames; i += 4) {
        sbStore4(left + i, sbSums4(sbLow4(sums[i]), sbLow4(sums[i + 1]), sbLow4(sums[i + 2]), sbLow4(sums[i + 3])));
        sbStore4(right + i, sbSums4(sbHigh4(sums[i]), sbHigh4(sums[i + 1]), sbHigh4(sums[i + 2]), sbHigh4(sums[i + 3])));
    }
    for (; i < frames; ++i) {
        left[i] = sbSum4(sbLow4(sums[i]));
        right[i] = sbSum4(sbHigh4(sums[i]));
    }
}

template <std::size_t N>
QB_REALTIME void SBFilterBank::runFiltersWide(const std::uint8_t* groups, std::uint32_t frames, SBFloat8 pan,
                                              SBFloat8* sums) noexcept
{
    Piece& piece = m_piece;
    const auto& taps = piece.wideTaps;
    SBFloat8 frequency[N], frequencyStep[N], gain[N], gainStep[N];
    SBFloat8 low[N], band[N], high[N]{};
    for (std::size_t q = 0; q < N; ++q) {
        const std::size_t j = 4 * std::size_t{groups[q]};
        frequency[q] = sbTwice8(sbLoad4(&m_frequency.current[j]));
        frequencyStep[q] = sbTwice8(sbLoad4(&m_frequency.step[j]));
        gain[q] = sbTwice8(sbLoad4(&m_gain.current[j]));
        gainStep[q] = sbTwice8(sbLoad4(&m_gain.step[j]));
        low[q] = sbJoin8(sbLoad4(&m_leftBank.low[j]), sbLoad4(&m_rightBank.low[j]));
        band[q] = sbJoin8(sbLoad4(&m_leftBank.band[j]), sbLoad4(&m_rightBank.band[j]));
    }
    for (std::uint32_t i = 0; i < frames; ++i) {
        const SBFloat8 d = sbSplat8(piece.damping[i]);
        const SBFloat8 pieceGain = sbSplat8(piece.gain[i]);
        SBFloat8 sum{};
        #pragma GCC unroll 8
        for (std::size_t q = 0; q < N; ++q) {
            frequency[q] += frequencyStep[q];
            SBSvfBank::step(taps[groups[q]][i], frequency[q], d, low[q], band[q], high[q]);
            gain[q] += gainStep[q];
            const SBFloat8 bandGain = gain[q] * pieceGain;
            sum += bandGain * band[q] * pan;
        }
        sums[i] = sum;
    }
    for (std::size_t q = 0; q < N; ++q) {
        const std::size_t j = 4 * std::size_t{groups[q]};
        sbStore4(&m_frequency.current[j], sbLow4(frequency[q]));
        sbStore4(&m_leftBank.frequency[j], sbLow4(frequency[q]));
        sbStore4(&m_rightBank.frequency[j], sbLow4(frequency[q]));
        sbStore4(&m_gain.current[j], sbLow4(gain[q]));
        sbStore4(&m_leftBank.low[j], sbLow4(low[q]));
        sbStore4(&m_leftBank.band[j], sbLow4(band[q]));
        sbStore4(&m_leftBank.high[j], sbLow4(high[q]));
        sbStore4(&m_rightBank.low[j], sbHigh4(low[q]));
        sbStore4(&m_rightBank.band[j], sbHigh4(band[q]));
        sbStore4(&m_rightBank.high[j], sbHigh4(high[q]));
    }
}

#endif
