/*
 * Adds reverberation with a feedback network of eight delay lines. Each slice is pulled into the
 * unit's own input storage; run then low-passes and attenuates what leaves the lines, mixes the
 * eight with one another, writes them back together with the new input, and blends the filtered
 * taps with the dry signal. The parameters are atomics that run reads once a slice. Line contents,
 * positions and filter states are plain members, so initialising, resetting and uninitialising
 * must not overlap a render, and initialising has to come first because it sizes the lines for the
 * sample rate.
 */
#include "Platform/Audio/ReverbProcessor.h"

#include "Platform/Audio/AudioError.h"
#include "Platform/Audio/RenderFlags.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Line lengths at 44.1 kHz: prime, so that no two lines' echoes meet again soon.
constexpr std::array<std::uint32_t, ReverbProcessor::kLineCount> kLineFrames{1931, 2053, 2203, 2351,
                                                                           2477, 2617, 2749, 2903};
// The first scales what enters the lines, the second the wet sum that leaves them; neither lies
// inside the feedback loop, so changing them alters the level but not the decay time.
constexpr float kInputGain = 0.35f;
constexpr float kOutputGain = 0.5f;
constexpr float kDenormalFloor = 1.0e-15f;

struct ParameterRange {
    float minimum;
    float maximum;
};
// Indexed by parameter number, in the order percent of wet signal, decay in seconds, damping in
// hertz; setParameter and parameter also take its size as the number of parameters.
constexpr std::array<ParameterRange, 3> kRanges{{{0.0f, 100.0f}, {0.2f, 10.0f}, {1000.0f, 20000.0f}}};

// Four lines' values in one SSE register (a GCC and Clang vector): lane-wise arithmetic rounds
// exactly as the four scalar operations do.
using Float4 = float __attribute__((vector_size(16)));

// The comparisons give a mask for each lane, and the selection zeroes just the lanes strictly
// within the floor on either side of zero: 1e-20 becomes 0 while 0.5 in the next lane stays.
// Without this a fading tail would circulate as ever smaller denormals, which many processors
// handle slowly.
QB_REALTIME Float4 flushed(Float4 value) noexcept
{
    return (value < kDenormalFloor) & (value > -kDenormalFloor) ? Float4{} : value;
}

}  // namespace

ReverbProcessor::ReverbProcessor()
    : AudioProcessor({ComponentType::effect, ComponentSubType::reverb, ComponentMaker::builtIn}, 1, 1)
{
}

// Values out of range are clamped, not refused: a mix of 150 is stored as 100. NaN and infinity
// are refused, since clamping would let NaN through and it would then circulate in the lines.
Status ReverbProcessor::setParameter(std::uint32_t parameter, AudioScope scope, std::uint32_t element, float value)
{
    if (scope != AudioScope::global || element != 0) return audioStatus(AudioError::invalidScope);
    if (parameter >= kRanges.size() || !std::isfinite(value)) return audioStatus(AudioError::invalidParameter);
    const float clamped = std::clamp(value, kRanges[parameter].minimum, kRanges[parameter].maximum);
    (parameter == kDryWetMix ? _mixPercent : parameter == kDecayTime ? _decaySeconds : _dampingHz)
        .store(clamped, std::memory_order_release);
    return Status();
}

Status ReverbProcessor::parameter(std::uint32_t parameter, AudioScope scope, std::uint32_t element, float& value) const
{
    // Set before the checks, so a refused query leaves 0 and not the caller's old value.
    value = 0.0f;
    if (scope != AudioScope::global || element != 0) return audioStatus(AudioError::invalidScope);
    if (parameter >= kRanges.size()) return audioStatus(AudioError::invalidParameter);
    value = (parameter == kDryWetMix ? _mixPercent : parameter == kDecayTime ? _decaySeconds : _dampingHz)
                .load(std::memory_order_acquire);
    return Status();
}

bool ReverbProcessor::acceptsFormat(AudioScope scope, std::uint32_t element, const StreamFormat& format) const
{
    return AudioProcessor::acceptsFormat(scope, element, format) && format.channelCount <= 2;
}

Status ReverbProcessor::didInitialize()
{
    const StreamFormat& input = formatOf(AudioScope::input, 0);
    const StreamFormat& output = formatOf(AudioScope::output, 0);
    if (!input.isValid() || input.channelCount != output.channelCount || input.sampleRate != output.sampleRate)
        return audioStatus(AudioError::formatNotSupported);
    _sampleRate = output.sampleRate;
    for (std::uint32_t i = 0; i < kLineCount; ++i) {
        // Lengths scale with the rate to keep the delays the same in time: 1,931 frames at 44.1
        // kHz become 2,102 at 48 kHz. The minimum of one frame below matters to run, whose loop
        // would never advance with an empty line.
        const auto frames = static_cast<std::size_t>(std::lround(kLineFrames[i] * _sampleRate / 44100.0));
        _lines[i].samples.assign(std::max<std::size_t>(frames, 1), 0.0f);
        _lines[i].position = 0;
        _lines[i].lowPass = 0.0f;
    }
    _coefficients = Coefficients();  // computed again for this rate
    _input = AudioBufferStorage(input.channelCount, maximumFramesPerSlice());
    _output = AudioBufferStorage(output.channelCount, maximumFramesPerSlice());
    return Status();
}

void ReverbProcessor::willUninitialize()
{
    for (Line& line : _lines) line.samples = {};
    _input = AudioBufferStorage();
    _output = AudioBufferStorage();
}

// Silences the tail but keeps the line lengths and the coefficients, which depend on the rate and
// the parameters and not on the audio.
Status ReverbProcessor::reset()
{
    for (Line& line : _lines) {
        std::fill(line.samples.begin(), line.samples.end(), 0.0f);
        line.position = 0;
        line.lowPass = 0.0f;
    }
    return Status();
}

QB_REALTIME Status ReverbProcessor::process(std::uint32_t& flags, const RenderTime& time, std::uint32_t, std::uint32_t frames,
                                AudioBuffers& io) noexcept
{
    AudioBuffers input = _input.sized(frames);
    const Status status = pullInput(0, flags, time, frames, input);
    if (!status.ok()) return status;
    if (io.count() < input.count()) return audioStatus(AudioError::formatNotSupported);
    AudioBuffers own = _output.sized(frames);
    for (std::uint32_t c = 0; c < input.count(); ++c) {
        // A caller may pass null buffers, which are pointed at the unit's own output storage;
        // buffers that bring their own memory are written directly. Either way the size is checked
        // before run, which does no bounds checks.
        if (io[c].data == nullptr) io[c] = own[c];
        if (io[c].sampleCount() < frames) return audioStatus(AudioError::tooManyFramesToProcess);
    }
    run(input, io, frames);
    flags &= ~RenderFlags::outputIsSilence;  // a tail may still sound after the input fell silent
    return Status();
}

QB_REALTIME void ReverbProcessor::run(const AudioBuffers& input, AudioBuffers& output, std::uint32_t frames) noexcept
{
    const float mix = _mixPercent.load(std::memory_order_acquire) / 100.0f;
    // The coefficients follow their parameters; computed again only when one has changed.
    const float decaySeconds = _decaySeconds.load(std::memory_order_acquire);
    const float dampingHz = _dampingHz.load(std::memory_order_acquire);
    // The feedback of a one-pole low-pass: 5,000 Hz at 44.1 kHz gives about 0.49. A lower
    // frequency brings the value nearer to 1 and dulls the tail faster.
    if (dampingHz != _coefficients.dampingHz) {
        _coefficients.dampingHz = dampingHz;
        _coefficients.damping = static_cast<float>(std::exp(-2.0 * 3.14159265358979323846 * dampingHz / _sampleRate));
    }
    // A loop gain is chosen so that a signal has fallen by 60 dB after `decaySeconds`, however
    // long its line is. At 44.1 kHz and 2 seconds, the 1,931-frame line gets 10^(-3 * 1931 /
    // 88200), about 0.86 a pass. Longer lines make fewer passes and so get a smaller gain.
    if (decaySeconds != _coefficients.decaySeconds) {
        _coefficients.decaySeconds = decaySeconds;
        for (std::uint32_t i = 0; i < kLineCount; ++i)
            _coefficients.loopGain[i] = static_cast<float>(std::pow(
                10.0, -3.0 * static_cast<double>(_lines[i].samples.size()) / (_sampleRate * static_cast<double>(decaySeconds))));
    }
    const float damping = _coefficients.damping;
    const std::array<float, kLineCount> loopGain = _coefficients.loopGain;
    const bool stereo = input.count() == 2;
    const float* inLeft = input.channel(0);
    // In mono both names point to the same samples, so the inner loop needs no separate case for
    // reading.
    const float* inRight = stereo ? input.channel(1) : inLeft;
    float* outLeft = output.channel(0);
    float* outRight = stereo ? output.channel(1) : nullptr;
    // Each line reads and writes one position a frame, its whole length behind: up to the
    // nearest line's end the lines run contiguous, lines 0-3 and 4-7 four lanes an instruction,
    // their states in registers.
    static_assert(kLineCount == 8);
    const Float4 gainLow = {loopGain[0], loopGain[1], loopGain[2], loopGain[3]};
    const Float4 gainHigh = {loopGain[4], loopGain[5], loopGain[6], loopGain[7]};
    Float4 lowPassLow = {_lines[0].lowPass, _lines[1].lowPass, _lines[2].lowPass, _lines[3].lowPass};
    Float4 lowPassHigh = {_lines[4].lowPass, _lines[5].lowPass, _lines[6].lowPass, _lines[7].lowPass};
    for (std::uint32_t done = 0; done < frames;) {
        std::uint32_t count = frames - done;
        // With 512 frames to render and the nearest line end 131 frames away, the first round does
        // 131 and the next continues from there, so the inner loop never has to test for a wrap.
        for (const Line& line : _lines) count = std::min(count, static_cast<std::uint32_t>(line.samples.size()) - line.position);
        std::array<float*, kLineCount> at{};
        for (std::uint32_t i = 0; i < kLineCount; ++i) at[i] = _lines[i].samples.data() + _lines[i].position;
        for (std::uint32_t n = 0; n < count; ++n) {
            const float left = inLeft[done + n];
            const float right = inRight[done + n];
            const Float4 tapLow = {at[0][n], at[1][n], at[2][n], at[3][n]};
            const Float4 tapHigh = {at[4][n], at[5][n], at[6][n], at[7][n]};
            // Moves from the new tap towards the previous output by `damping`. This filtered value
            // serves twice: times the loop gain for the feedback, and unscaled for the wet output.
            lowPassLow = flushed(tapLow + damping * (lowPassLow - tapLow));
            lowPassHigh = flushed(tapHigh + damping * (lowPassHigh - tapHigh));
            const Float4 tapsLow = lowPassLow * gainLow;
            const Float4 tapsHigh = lowPassHigh * gainHigh;
            // Added strictly from left to right, because float addition depends on its order;
            // regrouping the terms for speed would change the rendered samples.
            const float sum = (((((((0.0f + tapsLow[0]) + tapsLow[1]) + tapsLow[2]) + tapsLow[3]) + tapsHigh[0]) + tapsHigh[1]) +
                               tapsHigh[2]) +
                              tapsHigh[3];
            // Subtracting a quarter of the sum from every tap spreads each line into all the
            // others without changing the total energy: a lone tap of 1 comes back as 0.75 in its
            // own line and -0.25 in the other seven, whose squares add up to 1. The decay
            // therefore rests on the loop gains and the damping.
            const float householder = sum * (2.0f / kLineCount);
            // Even lines to the left, odd to the right, pairs of lines alternating in sign.
            float wetLeft = (((0.0f + lowPassLow[0]) - lowPassLow[2]) + lowPassHigh[0]) - lowPassHigh[2];
            float wetRight = (((0.0f + lowPassLow[1]) - lowPassLow[3]) + lowPassHigh[1]) - lowPassHigh[3];
            // Left feeds the even lines and right the odd ones, matching the way the wet sides are
            // gathered.
            const Float4 input = Float4{left, right, left, right} * kInputGain;
            const Float4 writeLow = flushed(tapsLow - householder + input);
            const Float4 writeHigh = flushed(tapsHigh - householder + input);
            for (std::uint32_t i = 0; i < 4; ++i) {
                // Overwrites the position just read, so the value returns after one full trip
                // through the line.
                at[i][n] = writeLow[i];
                at[i + 4][n] = writeHigh[i];
            }
            wetLeft *= kOutputGain;
            wetRight *= kOutputGain;
            // A mix of 0 leaves the dry sample and 1 gives the wet one; mono uses the average of
            // both wet sides.
            if (stereo) {
                outLeft[done + n] = left + mix * (wetLeft - left);
                outRight[done + n] = right + mix * (wetRight - right);
            } else {
                outLeft[done + n] = left + mix * (0.5f * (wetLeft + wetRight) - left);
            }
        }
        for (Line& line : _lines) {
            line.position += count;
            // Testing for equality is enough, as `count` never exceeds what was left of any line.
            if (line.position == line.samples.size()) line.position = 0;
        }
        done += count;
    }
    // Hands the filter states back to the lines, so that the next slice continues without a click.
    for (std::uint32_t i = 0; i < 4; ++i) {
        _lines[i].lowPass = lowPassLow[i];
        _lines[i + 4].lowPass = lowPassHigh[i];
    }
}

}  // namespace platform
