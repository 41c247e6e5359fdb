#pragma once
#include "Classes/tracks/QBProcessing.h"

#include "Platform/Audio/AudioBuffers.h"
#include "Platform/Foundation/Value.h"

#include <cstdint>
#include <vector>

namespace qbtest {

/// Two channels of analysis audio (22,050 Hz unless said otherwise), made by the tests.
struct PlanarAudio {
    std::vector<float> left;
    std::vector<float> right;
    double sampleRate = 22050.0;

    std::int64_t frames() const noexcept { return static_cast<std::int64_t>(left.size()); }
    /// Both channels from `frame` on, `count` frames (at most what is left).
    platform::AudioBuffers buffersAt(std::int64_t frame, std::uint32_t& count);
};

/// The analysis format at 22,050 Hz, two channels.
QBProcessingSetup analysisSetup(std::int64_t totalFrames, platform::ValueDictionary userData = {});

PlanarAudio silentAudio(double seconds, double sampleRate = 22050.0);
/// A sine of `amplitude` (peak) on both channels.
PlanarAudio sineAudio(double frequency, double seconds, float amplitude, double sampleRate = 22050.0);
/// A drum pattern at `bpm`: a kick on every beat (louder with a bright click on the first
/// beat of each bar of four), a hi-hat between the beats, and a chord changing with each bar,
/// from `firstBeatSeconds` on.
PlanarAudio drumAudio(double bpm, double seconds, double firstBeatSeconds = 0.0);
/// The drum sounds of `drumAudio` without a beat: kicks and hats at random times, about three
/// a second, the same for the same `seed`.
PlanarAudio randomHitAudio(double seconds, std::uint32_t seed);
/// Chords of harmonic-rich tones, each chord a list of MIDI notes, `secondsPerChord` each,
/// repeated to fill `seconds`.
PlanarAudio chordAudio(const std::vector<std::vector<int>>& chords, double seconds, double secondsPerChord = 2.0,
                       double sampleRate = 22050.0);

/// Feeds `audio` to `processor` in blocks of at most `blockFrames` frames, as the driver
/// does; returns the non-empty partial results.
std::vector<platform::ValueDictionary> feedProcessor(QBProcessing& processor, PlanarAudio& audio,
                                                     std::uint32_t blockFrames = 16384);

/// Feeds `frames` frames of silence in blocks of `blockFrames` without making the whole
/// track, stopping when the processor is done; the first sample of each block holds the
/// block's first frame, so that fakes know where they stand.
void feedNumberedSilence(QBProcessing& processor, std::int64_t frames, std::uint32_t blockFrames = 16384);

/// The float numbers of an array value.
std::vector<float> floatsOf(const platform::Value& array);

}  // namespace qbtest
