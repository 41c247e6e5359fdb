#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace qbtools {

/// How a generated track's rhythm is laid out; each style is a case a tempo finder gets wrong
/// in its own way.
enum class DrumStyle {
    fourOnTheFloor,  ///< a kick on every beat, claps on 2 and 4, open hats between the beats
    backbeat,        ///< kicks on 1 and 3-and, snares on 2 and 4, quiet eighth hats
    swing,           ///< the backbeat with its hats swung to two thirds of the beat
    syncopated,      ///< kicks off the beat (1, 2-and, 3-and), snares on 2 and 4
    breakbeat,       ///< fast two-step: kicks on 1 and 3-and, snares on 2 and 4, eighth hats
    halfTime,        ///< a kick on 1 and a snare on 3, accented hats on every beat
};

/// What a generated track is known to hold.
struct AnalysisTrackSpec {
    std::string name;
    double bpm = 120.0;
    double firstDownbeatSeconds = 0.0;  ///< where the first bar starts
    double seconds = 90.0;
    std::int32_t keyIndex = 0;  ///< even: major keys from C; odd: their relative minors from A
    DrumStyle style = DrumStyle::fourOnTheFloor;
    bool sparseIntro = false;  ///< eight bars of hats and chords before the drums come in
    bool breakdown = false;    ///< eight bars without drums in the middle
    double loudness = -12.0;   ///< programme loudness, LUFS, as rendered
};

/// One rendered track: two channels at `sampleRate`.
struct AnalysisTrack {
    AnalysisTrackSpec spec;
    double sampleRate = 22050.0;
    std::vector<float> left;
    std::vector<float> right;
};

/// The forty tracks of one seed: tempi from 68 to 180 BPM with the hard cases near the
/// octave boundaries (68–72, 85, 140, 170–180), every style, keys and levels drawn from the
/// seed. The same seed gives the same tracks.
std::vector<AnalysisTrackSpec> analysisTrackSet(std::uint32_t seed);

/// Renders `spec` and scales it to the loudness it names; `spec.loudness` in the result is
/// the loudness measured after scaling (the level is lowered instead where it would clip).
AnalysisTrack renderAnalysisTrack(const AnalysisTrackSpec& spec, std::uint32_t seed, double sampleRate = 22050.0);

/// Writes `track` as 16-bit WAV at `path` (which must not exist); false with one line on
/// stderr when it cannot.
bool writeAnalysisTrack(const AnalysisTrack& track, const std::string& path);

/// The name of a key in the program's numbering ("C", "Am", "F#m"...).
std::string keyName(std::int32_t keyIndex);

}  // namespace qbtools
