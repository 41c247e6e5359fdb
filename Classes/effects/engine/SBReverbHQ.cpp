/*
 * Turns a stereo signal, in place, into the wet output of two coupled four-lane feedback delay
 * networks, with an optional filter after them. Parameter changes store a size target or refresh
 * the decay and damping coefficients. controlTick() glides the size, recomputes the room's line
 * lengths and sets per-frame steps, which process() spends over one control period. Within
 * process(), each frame passes the all-pass diffusers, the long delays, a one-pole filter per lane
 * and a mixing matrix whose result feeds the next frame. start() clears the filter and feedback
 * memories, stop() the delay lines.
 */
#include "Classes/effects/engine/SBReverbHQ.h"

#include "Classes/effects/engine/SBFloat4.h"
#include "Classes/effects/engine/SBSystemInfo.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr std::uint32_t kPrimeTableSize = 44100;
// The last index of the prime table. lengthOf() leaves longer lengths unrounded, as a lookup would
// run past the end.
constexpr float kLongestRoundedLength = 44099.0f;
constexpr float kSecondsPerMetre = 0.002994012f;  // 1 / 334 m/s
constexpr float kAllPassGain = 0.667f;
// 1/√2: scales the sum and difference of the two networks so that the pair keeps its energy,
// (a+b)²/2 + (a-b)²/2 = a² + b².
constexpr float kFeedbackGain = 0.70710677f;
constexpr float kSizeGlideMilliseconds = 35.0f;
constexpr float kLongestRT60 = 60.0f;
// Samples of a tail below this are silence: flushing them keeps denormals out of the loops.
constexpr float kSilence = 1e-18f;
constexpr int kNoteZeroEntry = 36;
constexpr std::uint32_t kBlockFrames = 64;  // frames of a sub-block  // note-table entry of MIDI note 0
// Diffuser lengths as fractions of the delay in the same lane: about 0.30 to 0.38 for group 2, and
// 0.22 to 0.28 for group 4 below.
constexpr std::array<float, 4> kGroup2Ratios = {0.786075f * 0.381966f, 0.85174447f * 0.381966f, 0.9229f * 0.381966f,
                                                1.0f * 0.381966f};
constexpr std::array<float, 4> kGroup4Ratios = {0.57027268f * 0.381966f, 0.61791384f * 0.381966f,
                                                0.66953498f * 0.381966f, 0.72546864f * 0.381966f};
// The high-pass cutoffs (knob values) of post-filter options 1 to 6.
constexpr float kHighPassCutoffs[6] = {0.0789f, 0.12834f, 0.16284f, 0.19058f, 0.21382f, 0.29824f};
// Indexed by the option's value, so the order must match postFilterSetting(): 0 is no filter, 1 to
// 6 the fixed high-passes, 7 to 10 the filters that follow parameter 2.
constexpr const char* kFilterTexts[11] = {"Clean",  "HP200", "HP400", "HP600", "HP800", "HP1000",
                                          "HP2000", "HP+",   "Comb+", "BP+",   "LP+"};
constexpr const char* kParameterNames[4] = {"Size", "Reverb Time", "Reflectivity", "Input"};
constexpr float kDefaults[4] = {0.61f, 0.5f, 0.5489f, 1.0f};

// Entry n: the largest prime not above n (2 for n below 3). Built once, on first construction.
const std::uint32_t* primeTable()
{
    static const std::vector<std::uint32_t> table = [] {
        std::vector<bool> composite(kPrimeTableSize, false);
        std::vector<std::uint32_t> largest(kPrimeTableSize, 2);
        std::uint32_t last = 2;
        for (std::uint32_t n = 2; n < kPrimeTableSize; ++n) {
            if (!composite[n]) {
                last = n;
                // Smaller multiples of n were already struck out by a smaller prime factor, so the
                // sieve starts at n². For example, entry 10 ends up as 7, the last prime met on
                // the way.
                for (std::uint64_t m = static_cast<std::uint64_t>(n) * n; m < kPrimeTableSize; m += n) composite[m] = true;
            }
            largest[n] = last;
        }
        return largest;
    }();
    return table.data();
}

// The note (in semitones over MIDI note 0) of frequency f.
QB_REALTIME float noteOf(float f) noexcept
{
    // Inverts the note table up to its entry offset: 8.1758 Hz gives 0 and 440 Hz about 69. The
    // small addend keeps the logarithm finite for f = 0.
    return static_cast<float>(39.88409351 * std::log10(static_cast<double>(f + 1e-8f) * 0.1223121896328188));
}

QB_REALTIME inline float flushed(float x) noexcept { return std::fabs(x) < kSilence ? 0.0f : x; }

}  // namespace

// The order matters: the prime table is built in the initialiser list, the rows are allocated,
// then tempoChanged() sets the bank lengths and the one-frame minimum time. The parameters' decay
// formulas need that minimum, and recomputeRoom() clamps its targets to those lengths.
SBReverbHQ::SBReverbHQ(SBSystemInfo& timing)
    : SBEffect(kTypeId, 4, timing), m_primes(primeTable()), m_postFilter(timing), m_inputGain(timing)
{
    setDisplayName("Reverb HQ");
    for (Network& network : m_networks) {
        const auto diffuser = static_cast<std::uint32_t>(static_cast<float>(kDiffuserFrames) * timing.sampleRateFactor());
        const auto delays = static_cast<std::uint32_t>(static_cast<float>(kDelayBankFrames) * timing.sampleRateFactor());
        network.diffuser.rows.allocate(static_cast<std::uint32_t>(kLanes) * diffuser);
        network.delays.rows.allocate(static_cast<std::uint32_t>(kLanes) * delays);
    }
    tempoChanged();
    for (std::uint32_t i = 0; i < 4; ++i) {
        setParameterNameAt(i, kParameterNames[i]);
        setDefaultAt(i, kDefaults[i]);
        setParameter(i, kDefaults[i]);
    }
    // The room of the size it starts from, so that a size target equal to it (a preset's Size 0)
    // still has its delays.
    recomputeRoom();
}

std::uint32_t SBReverbHQ::primeAtOrBelow(float m) noexcept
{
    // Clamped before the cast, so a negative or oversized length still gives a valid index: -5
    // yields entry 0, which is 2, and 50000 yields entry 44099.
    const auto n = static_cast<std::uint32_t>(std::clamp(m, 0.0f, static_cast<float>(kPrimeTableSize - 1)));
    return primeTable()[n];
}

// Fits the banks to the current sample rate, then reapplies the parameters, whose results depend
// on the timing tables. It ends with stop(), since rows written for another line length would no
// longer line up with the wrap point.
QB_REALTIME void SBReverbHQ::tempoChanged()
{
    m_minimumTime = m_timing.inverseSampleRate();
    for (Network& network : m_networks) {
        for (auto [bank, frames] : {std::pair{&network.diffuser, kDiffuserFrames}, std::pair{&network.delays, kDelayBankFrames}}) {
            const auto n = static_cast<std::uint32_t>(static_cast<float>(frames) * m_timing.sampleRateFactor());
            // The buffer holds four interleaved lanes per frame, so its size divided by four is
            // the line length in frames.
            bank->length = bank->rows.grow(static_cast<std::uint32_t>(kLanes) * n) / static_cast<std::uint32_t>(kLanes);
            // writeRow() and the sub-block limit in process() rely on write being below length.
            if (bank->write >= bank->length) bank->write = 0;
        }
    }
    for (std::uint32_t i = 0; i < 4; ++i) setParameter(i, value(i));
    stop();
}

QB_REALTIME void SBReverbHQ::setParameter(std::uint32_t index, float value)
{
    if (!hasParameter(index)) return;
    SBEffect::setParameter(index, value);
    switch (index) {
    // Only the target moves here. controlTick() does the glide, so the line lengths don't jump.
    case 0: m_sizeTarget = value; break;
    case 1: {
        const float baseFrequency = m_timing.noteFrequencies()[kNoteZeroEntry].value;
        // Spans two octaves around the table entry of note 0: value 0 reads entry 24 for a factor
        // of 0.5, value 0.5 reads entry 36 for 1, and value 1 reads entry 48 for 2.
        m_timeFactor = m_timing.noteFrequencyAt(24.0f * value + 24.0f) * (1.0f / baseFrequency);
        updateRT60();
        updateDecay();
        break;
    }
    case 2: {
        // Quantises the knob to whole steps from 0 to 999, so m_r runs from 0.09 to 0.99909. It
        // never reaches 0, which keeps the division below finite, and stays under 1, which keeps
        // m_k negative.
        const auto q = static_cast<float>(static_cast<std::int32_t>(value * 999.99994f));
        const float sqrtR = std::sqrt(std::fma(q, 0.00091f, 0.09f));
        m_r = sqrtR * sqrtR;
        m_k = (1.0f - 1.0f / m_r) * 0.575646f;
        updateDamping();
        break;
    }
    default: break;  // the input gain follows in controlTick()
    }
}

void SBReverbHQ::setOption(std::uint32_t index, std::int32_t value)
{
    if (index != kFilterOption) return;
    // Remembers the last fixed high-pass. Other option values leave it alone, and start() sets the
    // filter up with it when the filter is off.
    if (value >= 1 && value <= 6) m_presetCutoff = kHighPassCutoffs[value - 1];
    m_filterOption = value;
}

void SBReverbHQ::optionText(std::uint32_t index, std::vector<std::string>& texts) const
{
    if (index == kFilterOption) texts.insert(texts.end(), std::begin(kFilterTexts), std::end(kFilterTexts));
}

void SBReverbHQ::parameterText(std::uint32_t index, char* buffer, std::size_t size, float value) const
{
    if (index < 4) std::snprintf(buffer, size, "%3.2f", static_cast<double>(value * 100.0f));
}

QB_REALTIME void SBReverbHQ::updateRT60() noexcept
{
    // The decay time is 40 room crossings times the time factor. At size 0.61 the crossing takes
    // about 0.061 s, so a factor of 1 gives roughly 2.4 s. The lower limit of one frame keeps
    // updateDecay() from dividing by zero.
    const float fortyB = 40.0f * (m_crossingTime * m_timeFactor);
    m_rt60 = fortyB > kLongestRT60 ? kLongestRT60 : std::max(fortyB, m_minimumTime);
}

QB_REALTIME void SBReverbHQ::updateDecay() noexcept
{
    const float inverseRT60 = 1.0f / m_rt60;
    for (Network& network : m_networks)
        for (std::size_t k = 0; k < kLanes; ++k) {
            // The base-10 logarithm of the loss per pass: -3 · line time / RT60, which adds up to
            // 60 dB after RT60 seconds. A 0.061 s line with an RT60 of 2.44 s gets -0.075, a gain
            // of about 0.84. Longer lines lose more per pass, so all lanes fade at the same rate.
            network.logGains[k] = network.minusThreeLineTimes[k] * inverseRT60;
            network.gains[k] = static_cast<float>(std::pow(10.0, static_cast<double>(network.logGains[k])));
        }
    updateDamping();
}

// Depends on logGains and m_k, so it must run again after either changes: updateDecay() ends with
// it and parameter 2 calls it directly. Both factors are negative or zero, which makes the product
// positive before the clamp.
QB_REALTIME void SBReverbHQ::updateDamping() noexcept
{
    for (Network& network : m_networks)
        for (std::size_t k = 0; k < kLanes; ++k) {
            network.c[k] = std::clamp(network.logGains[k] * m_k, 0.0f, 1.0f);
            network.numerators[k] = network.gains[k] * (1.0f - network.c[k]);
        }
}

QB_REALTIME void SBReverbHQ::recomputeRoom() noexcept
{
    // Size sets the room in decibels: 0 gives 14 dB, about 5 m and a 15 ms crossing; 1 gives 34
    // dB, about 50 m and 150 ms.
    const float level = std::fma(m_size, 20.0f, 14.0f);
    const auto dimension = static_cast<float>(std::pow(10.0, static_cast<double>(level * 0.05f)));
    m_crossingTime = kSecondsPerMetre * dimension;
    updateRT60();

    // Spaces eight delays evenly in pitch between one crossing time and 1.375 of it. The interval
    // is about -5.5 semitones, so s is about -0.69. Group 3 takes steps 0 to 3, roughly 1 to 1.13
    // crossings, and group 1 steps 4 to 7, roughly 1.17 to 1.32.
    const float c = noteOf(1.0f / m_crossingTime);
    const float e = noteOf(0.72727275f / m_crossingTime);
    const float s = (e - c) * 0.125f;
    const float rate = m_timing.sampleRate();
    const auto lengthOf = [this](float m) {
        // Prime lengths share no common factor, so the echoes of different lines seldom coincide.
        return m > kLongestRoundedLength ? m : static_cast<float>(m_primes[static_cast<std::uint32_t>(std::max(m, 0.0f))]);
    };
    // Groups 1 and 3 are the delay banks' lengths, 2 and 4 the diffusers'.
    Lanes l1{}, l2{}, l3{}, l4{};
    for (std::size_t k = 0; k < kLanes; ++k) {
        const float period1 = 1.0f / m_timing.noteFrequencyAt(c + static_cast<float>(4 + k) * s + kNoteZeroEntry);
        const float period3 = 1.0f / m_timing.noteFrequencyAt(c + static_cast<float>(k) * s + kNoteZeroEntry);
        l1[k] = lengthOf(period1 * rate);
        l2[k] = lengthOf((period1 * kGroup2Ratios[k]) * rate);
        l3[k] = lengthOf(period3 * rate);
        l4[k] = lengthOf((period3 * kGroup4Ratios[k]) * rate);
    }
    // Lanes 0 and 2 of each group go left, 1 and 3 right.
    for (std::size_t side = 0; side < 2; ++side) {
        Network& network = m_networks[side];
        // Lanes 0 and 1 of a network come from group 1, lanes 2 and 3 from group 3. The diffusers
        // keep the same order, so each stays paired with the delay its ratio was taken from.
        const Lanes delays = {l1[side], l1[side + 2], l3[side], l3[side + 2]};
        const Lanes diffusers = {l2[side], l2[side + 2], l4[side], l4[side + 2]};
        for (std::size_t k = 0; k < kLanes; ++k) {
            // Never a read outside the line, whatever rate the room is computed for.
            network.delays.target[k] = std::min(delays[k] - m_minimumTime, static_cast<float>(network.delays.length) - 1.0f);
            network.diffuser.target[k] =
                std::min(diffusers[k] - m_minimumTime, static_cast<float>(network.diffuser.length) - 1.0f);
            // Line length in frames times the duration of a frame gives seconds. Stored apart from
            // RT60, so a change of decay time needs no new room.
            network.minusThreeLineTimes[k] = -3.0f * (delays[k] * m_minimumTime);
        }
    }
    updateDecay();
}

QB_REALTIME void SBReverbHQ::controlTick()
{
    // A new target, even in mid-glide, restarts the 35 ms count from the present size. At 2
    // control periods per millisecond that makes 70 ticks.
    if (m_sizeTarget != m_lastSizeTarget) {
        m_lastSizeTarget = m_sizeTarget;
        m_glideCounter = kSizeGlideMilliseconds * m_timing.controlPeriodsPerMillisecond();
        m_sizeStep = (m_size - m_sizeTarget) / m_glideCounter;
    }
    if (m_size != m_sizeTarget) {
        m_size -= m_sizeStep;
        m_glideCounter -= 1.0f;
        // Repeated subtraction rarely lands exactly on the target, so the last tick assigns it.
        // Otherwise m_size != m_sizeTarget would hold on and the room would be recomputed on every
        // tick.
        if (!(m_glideCounter > 0.0f)) {
            m_size = m_sizeTarget;
            m_sizeStep = 0.0f;
        }
        recomputeRoom();
    }
    const float perFrame = m_timing.controlPeriodReciprocal();
    for (Network& network : m_networks)
        for (DelayBank* bank : {&network.delays, &network.diffuser})
            for (std::size_t k = 0; k < kLanes; ++k) {
                // Spreads the remaining distance over one control period, so the lengths trail the
                // gliding size by a tick. Steps too small to matter snap to the target.
                bank->step[k] = (bank->target[k] - bank->current[k]) * perFrame;
                if (bank->step[k] > -1e-8f && bank->step[k] < 1e-8f) {
                    bank->step[k] = 0.0f;
                    bank->current[k] = bank->target[k];
                }
            }
    m_inputGain.setTarget(static_cast<double>(value(3)));
    m_inputGain.controlTick();
    // The number of frames these steps are valid for. process() counts it down and calls
    // endGlides() at zero, so a late tick can't carry a delay past its target.
    m_glideFrames = static_cast<std::uint32_t>(std::max(m_timing.controlPeriod(), 1));
}

QB_REALTIME void SBReverbHQ::endGlides() noexcept
{
    for (Network& network : m_networks)
        for (DelayBank* bank : {&network.delays, &network.diffuser})
            for (std::size_t k = 0; k < kLanes; ++k)
                if (bank->step[k] != 0.0f) {
                    // Assigns the exact target, which also drops the rounding gathered in the
                    // running sum. With the steps at zero, repeated calls change nothing.
                    bank->current[k] = bank->target[k];
                    bank->step[k] = 0.0f;
                }
    if (m_inputGain.step != 0.0) m_inputGain.jump();
}

QB_REALTIME std::uint32_t SBReverbHQ::DelayBank::framesReadAhead(std::uint32_t limit) const noexcept
{
    // A read lies at least floor(delay) - 1 frames behind its frame's write (the truncation and
    // the wrap of its position); one frame more covers the rounding of the glide's running sum.
    float shortest = current[0];
    // A glide is linear, so its shortest delay is at one end of the span; checking both ends is
    // enough. A shortest delay of 10.4 frames allows 8 frames, and one below 3 allows none.
    for (std::size_t k = 0; k < kLanes; ++k)
        shortest = std::min({shortest, current[k], current[k] + static_cast<float>(limit) * step[k]});
    const float frames = std::floor(shortest) - 2.0f;
    if (!(frames >= 1.0f)) return 0;
    return frames >= static_cast<float>(limit) ? limit : static_cast<std::uint32_t>(frames);
}

// Also advances the glide: current is left at the delay of the last frame read. Call it exactly
// once per sub-block, before advance() moves the write position by the same count.
QB_REALTIME void SBReverbHQ::DelayBank::readRows(std::uint32_t frames, Lanes* out) noexcept
{
    // The write position does not wrap within `frames` (callers stop at the line's end), so
    // its value as a float counts up exactly.
    const float* const line = rows.data();
    const auto wrap = static_cast<std::int32_t>(length);
    const SBMask4 lane = {0, 1, 2, 3};
    const SBFloat4 glide = sbLoad4(step.data());
    SBFloat4 delay = sbLoad4(current.data());
    SBFloat4 position = sbSplat4(static_cast<float>(write));
    for (std::uint32_t j = 0; j < frames; ++j) {
        delay += glide;
        // Truncates to a whole frame without interpolation: write position 100 and delay 30.5 give
        // 69.5, hence row 69.
        SBMask4 t = __builtin_convertvector(position - delay, SBMask4);
        // Adds the line length only to lanes that went negative. One addition is enough, because
        // recomputeRoom() holds the targets to at most length - 1.
        t += (t < 0) & wrap;
        t = t * 4 + lane;
        out[j] = {line[t[0]], line[t[1]], line[t[2]], line[t[3]]};
        position += 1.0f;
    }
    sbStore4(current.data(), delay);
}

QB_REALTIME void SBReverbHQ::DelayBank::advance(std::uint32_t frames) noexcept
{
    write += frames;
    // Sub-blocks stop at the end of the line, so write can reach length but not pass it, and a
    // reset to 0 loses no frames.
    if (write >= length) write = 0;
}

namespace {

QB_REALTIME inline SBFloat4 flushed4(SBFloat4 x) noexcept
{
    return (x < kSilence) & (x > -kSilence) ? SBFloat4{} : x;
}

// Both networks' frame-to-frame state in registers, four lanes an instruction. front() takes a
// frame's input and answers what the banks write; back() takes what they read and answers the
// frame's output.
struct CoupledNetworks {
    SBFloat4 olderL, newerL, dampingL, numeratorsL, cL;
    SBFloat4 olderR, newerR, dampingR, numeratorsR, cR;
    SBFloat4 sum, difference;  // the feedback into the left and into the right network
    double gain, gainStep;

    QB_REALTIME void front(float left, float right, float* diffuserL, float* delaysL, float* diffuserR,
                           float* delaysR) noexcept
    {
        gain += gainStep;
        // Each input enters four lanes at half gain, which keeps its energy: 4 · 0.5² = 1.
        const float g = 0.5f * static_cast<float>(gain);
        const SBFloat4 vL = sbSplat4(left * g) + sum;
        const SBFloat4 vR = sbSplat4(right * g) + difference;
        // The diffusers: each all-pass feeds back its line's output of two frames before.
        const SBFloat4 wL = olderL + kAllPassGain * vL;
        const SBFloat4 wR = olderR + kAllPassGain * vR;
        sbStore4(diffuserL, flushed4(vL - kAllPassGain * wL));
        sbStore4(diffuserR, flushed4(vR - kAllPassGain * wR));
        sbStore4(delaysL, wL);
        sbStore4(delaysR, wR);
        // Moves the read of the frame before into place. back() then refills newer, so a read is
        // used two frames after it was made. front() and back() must therefore alternate strictly.
        olderL = newerL;
        olderR = newerR;
    }

    QB_REALTIME void back(const float* diffuserL, const float* delaysL, const float* diffuserR, const float* delaysR,
                          float& left, float& right) noexcept
    {
        newerL = sbLoad4(diffuserL);
        newerR = sbLoad4(diffuserR);
        dampingL = flushed4(numeratorsL * sbLoad4(delaysL) - cL * dampingL);
        dampingR = flushed4(numeratorsR * sbLoad4(delaysR) - cR * dampingR);
        // The reflection matrix of each network, then the coupling through sum and difference.
        const float halfL = 0.5f * (((dampingL[0] + dampingL[1]) + dampingL[2]) + dampingL[3]);
        const float halfR = 0.5f * (((dampingR[0] + dampingR[1]) + dampingR[2]) + dampingR[3]);
        // A rotation of the lanes minus half their sum, which neither adds nor removes energy: {1,
        // 0, 0, 0} becomes {-0.5, -0.5, -0.5, 0.5}, whose squares sum to 1. The right network
        // rotates the other way.
        const SBFloat4 outL = __builtin_shufflevector(dampingL, dampingL, 1, 2, 3, 0) - halfL;
        const SBFloat4 outR = __builtin_shufflevector(dampingR, dampingR, 3, 0, 1, 2) - halfR;
        // front() feeds sum to the left network and difference to the right one, so sound entering
        // one side spreads to both.
        difference = (outL - outR) * kFeedbackGain;
        sum = (outL + outR) * kFeedbackGain;
        // The channels tap opposite halves of the two signals, which makes the left and right
        // tails differ.
        left = ((difference[0] + difference[1]) + sum[2]) + sum[3];
        right = ((sum[0] + sum[1]) + difference[2]) + difference[3];
    }
};

}  // namespace

QB_REALTIME void SBReverbHQ::process(float* left, float* right, std::uint32_t frames)
{
    Network& l = m_networks[0];
    Network& r = m_networks[1];
    if (l.delays.length == 0 || l.diffuser.length == 0 || r.delays.length == 0 || r.diffuser.length == 0) {
        std::fill_n(left, frames, 0.0f);
        std::fill_n(right, frames, 0.0f);
        return;
    }
    // Aggregate initialisation in member order. The vector fields share one type, so a swapped
    // pair would still compile.
    CoupledNetworks net{sbLoad4(l.older.data()),      sbLoad4(l.newer.data()),   sbLoad4(l.damping.data()),
                        sbLoad4(l.numerators.data()), sbLoad4(l.c.data()),       sbLoad4(r.older.data()),
                        sbLoad4(r.newer.data()),      sbLoad4(r.damping.data()), sbLoad4(r.numerators.data()),
                        sbLoad4(r.c.data()),          sbLoad4(m_sumFeedback.data()), sbLoad4(m_differenceFeedback.data()),
                        m_inputGain.current,          m_inputGain.step};
    // A sub-block shorter than every bank's shortest delay reads only what was written before
    // it: its reads are gathered first, then its frames run in registers, writing each bank's
    // input straight into its rows (a sub-block ends where a line wraps).
    alignas(16) std::array<Lanes, kBlockFrames> diffuserL, delaysL, diffuserR, delaysR;
    // All four banks advance by the same count, so the strictest of them limits every sub-block.
    DelayBank* const banks[4] = {&l.diffuser, &l.delays, &r.diffuser, &r.delays};
    const auto readBanks = [&](std::uint32_t n) {
        l.diffuser.readRows(n, diffuserL.data());
        l.delays.readRows(n, delaysL.data());
        r.diffuser.readRows(n, diffuserR.data());
        r.delays.readRows(n, delaysR.data());
    };
    for (std::uint32_t done = 0; done < frames;) {
        std::uint32_t n = std::min(frames - done, kBlockFrames);
        if (m_glideFrames == 0) {
            // Past the control period the last tick glided over: every glide stays at its target.
            m_inputGain.current = net.gain;
            endGlides();
            net.gain = m_inputGain.current;
            net.gainStep = m_inputGain.step;
        } else {
            // Keeps a sub-block from crossing the end of the glide. It also means the subtraction
            // from m_glideFrames below can't wrap under zero.
            n = std::min(n, m_glideFrames);
        }
        // Each bank can only shrink n. Once one bank answers 0, the others keep it at 0 and the
        // single-frame path runs.
        for (const DelayBank* bank : banks) n = std::min(bank->framesReadAhead(n), bank->length - bank->write);
        float* const x = left + done;
        float* const y = right + done;
        float* const inDiffuserL = l.diffuser.writeRow();
        float* const inDelaysL = l.delays.writeRow();
        float* const inDiffuserR = r.diffuser.writeRow();
        float* const inDelaysR = r.delays.writeRow();
        if (n == 0) {
            // A delay of a few frames only (gliding up from 0): one frame, written before it is read.
            n = 1;
            net.front(x[0], y[0], inDiffuserL, inDelaysL, inDiffuserR, inDelaysR);
            readBanks(1);
            net.back(diffuserL[0].data(), delaysL[0].data(), diffuserR[0].data(), delaysR[0].data(), x[0], y[0]);
        } else {
            readBanks(n);
            for (std::uint32_t j = 0; j < n; ++j) {
                const std::size_t row = kLanes * j;
                // front() must take x[j] and y[j] before back() overwrites them, since input and
                // output share the buffers.
                net.front(x[j], y[j], inDiffuserL + row, inDelaysL + row, inDiffuserR + row, inDelaysR + row);
                net.back(diffuserL[j].data(), delaysL[j].data(), diffuserR[j].data(), delaysR[j].data(), x[j], y[j]);
            }
        }
        for (DelayBank* bank : banks) bank->advance(n);
        if (m_glideFrames > 0) m_glideFrames -= n;
        done += n;
    }
    // Carries the recursion over to the next call. The coefficients aren't written back because
    // the loop only reads them, and readRows() has already stored the delay positions.
    sbStore4(l.older.data(), net.olderL);
    sbStore4(l.newer.data(), net.newerL);
    sbStore4(l.damping.data(), net.dampingL);
    sbStore4(r.older.data(), net.olderR);
    sbStore4(r.newer.data(), net.newerR);
    sbStore4(r.damping.data(), net.dampingR);
    sbStore4(m_sumFeedback.data(), net.sum);
    sbStore4(m_differenceFeedback.data(), net.difference);
    m_inputGain.current = net.gain;
    if (m_filterOption != 0) {
        // Asked for on each call, so options 7 to 10 follow parameter 2 while sound is running.
        const PostFilterSetting s = postFilterSetting();
        m_postFilter.glideAndProcess(left, right, frames, s.kind, s.cutoff, s.resonance);
    }
}

QB_REALTIME SBReverbHQ::PostFilterSetting SBReverbHQ::postFilterSetting() const noexcept
{
    using Kind = SBDirectFilter::Kind;
    if (m_filterOption >= 1 && m_filterOption <= 6) return {Kind::HighPass, kHighPassCutoffs[m_filterOption - 1], 0.5f};
    // Maps parameter 2 to a cutoff knob from 0.1 to 0.7; the default 0.5489 gives about 0.43.
    const auto plus = static_cast<float>(0.1 + static_cast<double>(0.6f * value(2)));
    switch (m_filterOption) {
    case 7: return {Kind::HighPass, plus, 0.8f};
    case 8: return {Kind::Comb, plus, 0.8f};
    case 9: return {Kind::BandPass, plus, 0.8f};
    case 10: return {Kind::LowPass, plus, 0.8f};
    default: return {Kind::HighPass, m_presetCutoff, 0.5f};
    }
}

// Zeroes the input gain along with its target, so the input fades in from silence after the next
// controlTick(). The delay rows and the all-pass memories are left to stop().
QB_REALTIME std::int32_t SBReverbHQ::start()
{
    for (Network& network : m_networks) network.damping = {};
    m_inputGain.current = m_inputGain.target = m_inputGain.step = 0.0;
    m_sumFeedback = {};
    m_differenceFeedback = {};
    const PostFilterSetting s = m_filterOption >= 7 && m_filterOption <= 10
                                    ? postFilterSetting()
                                    : PostFilterSetting{SBDirectFilter::Kind::HighPass, m_presetCutoff, 0.5f};
    m_postFilter.setup(s.kind, s.cutoff, s.resonance);
    return 1;
}

QB_REALTIME void SBReverbHQ::stop()
{
    // Write positions and current delays stay as they are: with every row zero, it makes no
    // difference where reading resumes.
    for (Network& network : m_networks) {
        for (DelayBank* bank : {&network.delays, &network.diffuser})
            bank->rows.clear();
        network.older = {};
        network.newer = {};
    }
}

const SBReverbHQ::DelayBank& SBReverbHQ::bankOf(Bank bank) const noexcept
{
    switch (bank) {
    case Bank::leftDelay: return m_networks[0].delays;
    case Bank::rightDelay: return m_networks[1].delays;
    case Bank::leftDiffuser: return m_networks[0].diffuser;
    case Bank::rightDiffuser: return m_networks[1].diffuser;
    }
    return m_networks[0].delays;
}
