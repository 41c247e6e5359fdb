/*
 * Makes synthetic two-channel audio and feeds it to a QBProcessing in blocks. The generators start
 * from a zeroed buffer of the wanted length, then write each frame or mix decaying sounds into it
 * through addBoth; both channels get the same samples. feedProcessor walks such a buffer with
 * buffersAt, which hands out pointers into it and no copies, until the audio ends or the processor
 * is done. The noise comes from seeded generators, so a test gets the same audio on each run.
 */
#include "AnalysisAudio.h"

#include "Platform/Audio/StreamFormat.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace qbtest {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

PlanarAudio emptyAudio(double seconds, double sampleRate)
{
    PlanarAudio audio;
    audio.sampleRate = sampleRate;
    // A fraction of a frame is dropped: 0.0001 s at 22,050 Hz is 2.205, so 2 frames.
    const auto frames = static_cast<std::size_t>(seconds * sampleRate);
    audio.left.assign(frames, 0.0f);
    audio.right.assign(frames, 0.0f);
    return audio;
}

void addBoth(PlanarAudio& audio, std::size_t frame, float value)
{
    // Cuts off the tails of sounds that run past the end, so callers needn't check their lengths.
    if (frame < audio.left.size()) {
        audio.left[frame] += value;
        audio.right[frame] += value;
    }
}

}  // namespace

platform::AudioBuffers PlanarAudio::buffersAt(std::int64_t frame, std::uint32_t& count)
{
    // `count` comes in as the block wanted and goes out as what is left, if that is less: 20,000
    // frames read from 16,384 on give 3,616. `frame` must not lie past the end, or the negative
    // difference becomes a huge count.
    count = static_cast<std::uint32_t>(std::min<std::int64_t>(count, frames() - frame));
    platform::AudioBuffers buffers;
    buffers.setCount(2);
    // Points into this object's vectors, which must outlive the buffers and not be resized
    // meanwhile. A float sample takes 4 bytes.
    buffers[0] = platform::ChannelBuffer{1, count * 4u, left.data() + frame};
    buffers[1] = platform::ChannelBuffer{1, count * 4u, right.data() + frame};
    return buffers;
}

QBProcessingSetup analysisSetup(std::int64_t totalFrames, platform::ValueDictionary userData)
{
    return {platform::StreamFormat{22050.0, 2, platform::SampleLayout::nonInterleaved}, 16384, totalFrames,
            std::move(userData)};
}

PlanarAudio silentAudio(double seconds, double sampleRate)
{
    return emptyAudio(seconds, sampleRate);
}

PlanarAudio sineAudio(double frequency, double seconds, float amplitude, double sampleRate)
{
    PlanarAudio audio = emptyAudio(seconds, sampleRate);
    for (std::size_t n = 0; n < audio.left.size(); ++n)
        audio.left[n] = audio.right[n] = amplitude * static_cast<float>(std::sin(kTwoPi * frequency * n / sampleRate));
    return audio;
}

PlanarAudio drumAudio(double bpm, double seconds, double firstBeatSeconds)
{
    PlanarAudio audio = emptyAudio(seconds, 22050.0);
    const double rate = audio.sampleRate;
    const double period = 60.0 / bpm;
    std::mt19937 noise(7);
    std::uniform_real_distribution<float> white(-1.0f, 1.0f);
    // Only the break below ends the loop, so `bpm` must be above zero for the time to get there.
    for (int beat = 0;; ++beat) {
        // Worked out from the beat's number rather than summed, so rounding doesn't build up: at
        // 120 bpm beat 3 falls at 1.5 s, frame 33,075.
        const double time = firstBeatSeconds + beat * period;
        if (time >= seconds)
            break;
        const auto start = static_cast<std::size_t>(std::lround(time * rate));
        const bool downbeat = beat % 4 == 0;
        const float kickGain = downbeat ? 0.8f : 0.55f;
        for (std::size_t n = 0; n < static_cast<std::size_t>(0.12 * rate); ++n) {
            const double t = n / rate;
            // Falls from 140 towards 50 (about 83 after 25 ms) while the level decays, which gives
            // the thump of a kick.
            const double pitch = 50.0 + 90.0 * std::exp(-t * 40.0);
            addBoth(audio, start + n, kickGain * static_cast<float>(std::exp(-t * 25.0) * std::sin(kTwoPi * pitch * t)));
        }
        if (downbeat) {
            for (std::size_t n = 0; n < static_cast<std::size_t>(0.02 * rate); ++n)
                addBoth(audio, start + n, 0.3f * static_cast<float>(std::exp(-(n / rate) * 200.0)) * white(noise));
            // A chord that changes with each bar, as music's harmony does at its bar lines.
            const double root = (beat / 4) % 2 == 0 ? 220.0 : 293.66;
            const auto barFrames = static_cast<std::size_t>(4.0 * period * rate);
            for (std::size_t n = 0; n < barFrames; ++n) {
                const double t = n / rate;
                // Ramps over 10 ms at both ends, so the chord's edges add no clicks at the bar
                // lines: 5 ms in, the factor is 0.5.
                const double fade = std::min({1.0, t / 0.01, (4.0 * period - t) / 0.01});
                // Root, third and fifth of a major chord: 220, 275 and 330 Hz.
                const double chord = std::sin(kTwoPi * root * t) + std::sin(kTwoPi * root * 1.25 * t) + std::sin(kTwoPi * root * 1.5 * t);
                addBoth(audio, start + n, static_cast<float>(0.05 * fade * chord));
            }
        }
        // Halfway to the next beat: at 120 bpm the first is 0.25 s in, 5,512.5 frames, rounded to
        // 5,513.
        const auto offbeat = static_cast<std::size_t>(std::lround((time + period / 2.0) * rate));
        for (std::size_t n = 0; n < static_cast<std::size_t>(0.03 * rate); ++n)
            addBoth(audio, offbeat + n, 0.12f * static_cast<float>(std::exp(-(n / rate) * 150.0)) * white(noise));
    }
    return audio;
}

PlanarAudio randomHitAudio(double seconds, std::uint32_t seed)
{
    PlanarAudio audio = emptyAudio(seconds, 22050.0);
    const double rate = audio.sampleRate;
    // Times, kinds, gains and noise all draw from this one generator, so one more draw anywhere
    // changes everything after it for a given seed.
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> white(-1.0f, 1.0f);
    std::exponential_distribution<double> wait(3.0);
    // A gap is 0.05 s plus a random wait of 1/3 s on average, so hits start at least 50 ms apart
    // with no steady period.
    for (double time = wait(random); time < seconds; time += 0.05 + wait(random)) {
        const auto start = static_cast<std::size_t>(std::lround(time * rate));
        // Negative about half the time: a kick with a gain between 0.2 and 0.6, otherwise a hat.
        if (white(random) < 0.0) {
            const float gain = 0.4f + 0.2f * white(random);
            for (std::size_t n = 0; n < static_cast<std::size_t>(0.12 * rate); ++n) {
                const double t = n / rate;
                const double pitch = 50.0 + 90.0 * std::exp(-t * 40.0);
                addBoth(audio, start + n, gain * static_cast<float>(std::exp(-t * 25.0) * std::sin(kTwoPi * pitch * t)));
            }
        } else {
            for (std::size_t n = 0; n < static_cast<std::size_t>(0.03 * rate); ++n)
                addBoth(audio, start + n, 0.12f * static_cast<float>(std::exp(-(n / rate) * 150.0)) * white(random));
        }
    }
    return audio;
}

PlanarAudio chordAudio(const std::vector<std::vector<int>>& chords, double seconds, double secondsPerChord,
                       double sampleRate)
{
    PlanarAudio audio = emptyAudio(seconds, sampleRate);
    const double rate = audio.sampleRate;
    // Must come to at least one frame, and `chords` must not be empty, as both divide below.
    const auto chordFrames = static_cast<std::size_t>(secondsPerChord * rate);
    for (std::size_t n = 0; n < audio.left.size(); ++n) {
        // With three chords of 2 s each, second 7 falls in slot 3, and 3 % 3 brings back the first
        // chord.
        const auto& chord = chords[(n / chordFrames) % chords.size()];
        const double t = n / rate;
        double sample = 0.0;
        for (int note : chord) {
            // MIDI note 69 is 440 Hz and twelve notes halve or double it: 57 gives 220 Hz.
            const double frequency = 440.0 * std::pow(2.0, (note - 69) / 12.0);
            // Harmonics from half the sample rate up are left out, since they would fold back as
            // false tones. The others weaken as 1, 1/4, 1/9, 1/16.
            for (int harmonic = 1; harmonic <= 4; ++harmonic)
                if (frequency * harmonic < rate / 2.0)
                    sample += std::sin(kTwoPi * frequency * harmonic * t) / (harmonic * harmonic);
        }
        audio.left[n] = audio.right[n] = static_cast<float>(0.15 * sample);
    }
    return audio;
}

std::vector<platform::ValueDictionary> feedProcessor(QBProcessing& processor, PlanarAudio& audio,
                                                     std::uint32_t blockFrames)
{
    std::vector<platform::ValueDictionary> partials;
    // `blockFrames` must be above zero, or the loop would never advance.
    for (std::int64_t frame = 0; frame < audio.frames();) {
        std::uint32_t count = blockFrames;
        const platform::AudioBuffers buffers = audio.buffersAt(frame, count);
        platform::ValueDictionary partial = processor.processBufferNumFrames(buffers, count);
        if (!partial.empty())
            partials.push_back(std::move(partial));
        frame += count;
        // Asked only after the block's partial result is kept, so the one from the finishing block
        // isn't lost.
        if (processor.isDoneProcessing())
            break;
    }
    return partials;
}

void feedNumberedSilence(QBProcessing& processor, std::int64_t frames, std::uint32_t blockFrames)
{
    std::vector<float> samples(blockFrames, 0.0f);
    platform::AudioBuffers buffers;
    buffers.setCount(2);
    buffers[0] = platform::ChannelBuffer{1, blockFrames * 4u, samples.data()};
    // Both channels share the one block of samples, so the number written below shows on each.
    buffers[1] = buffers[0];
    for (std::int64_t frame = 0; frame < frames && !processor.isDoneProcessing(); frame += blockFrames) {
        // A float holds whole numbers exactly up to 16,777,216; past that, multiples of the
        // default 16,384 still fit, while odd block sizes may get rounded.
        samples[0] = static_cast<float>(frame);
        processor.processBufferNumFrames(buffers, static_cast<std::uint32_t>(std::min<std::int64_t>(blockFrames, frames - frame)));
    }
}

std::vector<float> floatsOf(const platform::Value& array)
{
    std::vector<float> values;
    // A value that is no array gives an empty list, just as an empty array does.
    if (array.isArray())
        for (const platform::Value& value : array.asArray())
            values.push_back(value.toFloat());
    return values;
}

}  // namespace qbtest
