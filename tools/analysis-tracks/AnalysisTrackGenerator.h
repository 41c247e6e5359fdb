#pragma once
#include <cstddef>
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
    drumAndBass,     ///< kicks on 1, 2-a and 3-and, snares on 2 and 4 with a ghost, sixteenth hats, a long sub bass
    jungle,          ///< a chopped break: doubled kicks, snares on 2 and 4 with ghosts off the beat, ride eighths
    dubstep,         ///< half time: a kick on 1, a snare on 3, flat hats, a bass wobbling in eighths
    hipHop,          ///< kicks on 1, 1-a and 3-and, snares on 2 and 4, sixteenth hats swung hard
    trap,            ///< half time with a long 808 under the kicks, sixteenth hats with triplet rolls
    house,           ///< a kick on every beat, claps on 2 and 4, open hats and the bass on the off-beats
    techno,          ///< a kick on every beat, sixteenth hats, a rolling bass on the off-beats
    waltz,           ///< three beats to the bar: a kick on 1, light snares on 2 and 3
    sixEight,        ///< two dotted-quarter beats to the bar, each in three eighths
    randomHits,      ///< no beat: kicks, snares and hats at random times over chords changing at random
    ambient,         ///< no drums: pads changing at irregular times under soft bells at random
};

/// The chords a generated track moves through, four bars each round; the key is the tonic's
/// major or minor all the same.
enum class Harmony {
    cadence,     ///< I–IV–V–I, or i–iv–V–i with the raised leading note
    aeolian,     ///< i–♭VI–♭VII–i
    dorian,      ///< i–IV–i–v
    phrygian,    ///< i–♭II–i–♭vii
    mixolydian,  ///< I–♭VII–IV–I
    lydian,      ///< I–II–V–I
    mixture,     ///< I–iv–♭VI–I: minor chords borrowed into a major key
};

/// What a generated track is known to hold.
struct AnalysisTrackSpec {
    std::string name;
    double bpm = 120.0;
    double firstDownbeatSeconds = 0.0;  ///< where the first bar starts
    double seconds = 90.0;
    std::int32_t keyIndex = 0;  ///< even: major keys from C; odd: their relative minors from A
    int beatsPerBar = 4;        ///< 3 for a waltz, 2 (dotted quarters) for 6/8
    DrumStyle style = DrumStyle::fourOnTheFloor;
    bool sparseIntro = false;  ///< eight bars of hats and chords before the drums come in
    bool breakdown = false;    ///< eight bars without drums in the middle
    bool drumlessIntro = false;  ///< eight bars of chords alone before anything else comes in
    Harmony harmony = Harmony::cadence;
    double loudness = -12.0;   ///< programme loudness, LUFS, as rendered
    /// How far the beat strays from `bpm`, as a share of it, swaying over a few bars as a
    /// player's rubato does: 0 for a steady beat.
    double tempoSway = 0.0;
    /// Whether the track has a steady beat at all: a listener could tap along at `bpm`.
    bool steadyBeat() const { return tempoSway == 0.0 && style != DrumStyle::randomHits && style != DrumStyle::ambient; }
};

/// One rendered track: two channels at `sampleRate`.
struct AnalysisTrack {
    AnalysisTrackSpec spec;
    double sampleRate = 22050.0;
    std::vector<float> left;
    std::vector<float> right;
};

/// The tracks of one seed: tempi from 68 to 180 BPM with the hard cases near the octave
/// boundaries (68–72, 85–90, 140, 170–180), every style and meter, modal harmony, keys and
/// levels drawn from the seed. The same seed gives the same tracks; the first forty are those
/// of the plain cadences and four-four styles alone.
std::vector<AnalysisTrackSpec> analysisTrackSet(std::uint32_t seed);

/// The tracks of one seed that have no steady beat: random hits, drumless pads and bells, and
/// drums played with a rubato of 10 to 20 % of their tempo. Their `bpm` is the rubato's middle
/// (0 where there is no beat at all).
std::vector<AnalysisTrackSpec> unsteadyTrackSet(std::uint32_t seed);

/// The number a seed's tracks are rendered from: `seed` · 1000 + their place in their set,
/// the unsteady set's from 500 on.
std::uint32_t renderingNumber(std::uint32_t seed, std::size_t place, bool unsteadySet);

/// Renders `spec` and scales it to the loudness it names; `spec.loudness` in the result is
/// the loudness measured after scaling (the level is lowered instead where it would clip).
AnalysisTrack renderAnalysisTrack(const AnalysisTrackSpec& spec, std::uint32_t seed, double sampleRate = 22050.0);

/// Writes `track` as 16-bit WAV at `path` (which must not exist); false with one line on
/// stderr when it cannot.
bool writeAnalysisTrack(const AnalysisTrack& track, const std::string& path);

/// The name of a key in the program's numbering ("C", "Am", "F#m"...).
std::string keyName(std::int32_t keyIndex);

}  // namespace qbtools
