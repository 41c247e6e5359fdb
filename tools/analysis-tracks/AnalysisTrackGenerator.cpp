/*
 * Synthesises test tracks whose tempo, beat positions and key are chosen first, so that they are
 * known exactly when the sound is made from them. Tables of tempo cases and a seed become specs;
 * rendering a spec adds chords, bass and drums into one stereo buffer, along a beat clock in bars
 * or, for the two beatless styles, at random times. The finished buffer is measured, scaled
 * towards its wanted loudness and can then be written as a WAV file. Random choices come from
 * seeded number streams, so the order of draws matters: one more draw changes whatever the same
 * stream gives after it.
 */
#include "AnalysisTrackGenerator.h"

#include "Platform/Audio/AudioFileWriter.h"

#include <ebur128.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdio>
#include <numbers>
#include <random>

namespace qbtools {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Length of an intro and of a breakdown: intros cover bars 0 to 7, a breakdown bars 16 to 23,
// counted from 0.
constexpr int kSectionBars = 8;
constexpr int kBreakdownFirstBar = 16;
// Ceiling for the largest sample after scaling, just under full scale; a track that would pass it
// stays quieter than its spec asked.
constexpr double kPeakLimit = 0.98;

// mt19937's numbers are the same on every standard library; its distributions are not.
class SeededNumbers {
public:
    // One seed gives one fixed sequence; each call of the methods below takes exactly one number
    // from it.
    explicit SeededNumbers(std::uint32_t seed) : _engine(seed) {}
    /// Uniform in [0, 1).
    double unit() { return static_cast<double>(_engine()) / 4294967296.0; }
    double between(double low, double high) { return low + (high - low) * unit(); }
    // The cast to float can round the topmost values up to 1, so this range includes both ends.
    float noise() { return static_cast<float>(between(-1.0, 1.0)); }

private:
    std::mt19937 _engine;
};

// One row of the tables below. The last two members have defaults, so shorter rows leave them out;
// a bpm of 0 stands for a track without a beat.
struct TempoCase {
    double bpm;
    DrumStyle style;
    // The first eight bars keep chords and hats but have no bass, kick or snare.
    bool sparseIntro;
    bool breakdown;
    // The first eight bars have chords alone, without hats as well.
    bool drumlessIntro = false;
    // Largest change of a beat's length, as a fraction of it: 0.15 at 90 BPM lets beats of 0.667 s
    // range from about 0.567 to 0.767 s.
    double tempoSway = 0.0;
};

// Dense where tempo finders slip an octave: the slow end, 85, 140 and 170–180.
constexpr std::array<TempoCase, 40> kCases{{
    {68, DrumStyle::backbeat, false, false},        {70, DrumStyle::swing, false, false},
    {72, DrumStyle::backbeat, true, false},         {75, DrumStyle::syncopated, false, false},
    {80, DrumStyle::backbeat, false, true},         {84, DrumStyle::swing, false, false},
    {85, DrumStyle::backbeat, false, false},        {86, DrumStyle::syncopated, true, false},
    {88, DrumStyle::backbeat, false, false},        {90, DrumStyle::swing, false, true},
    {94, DrumStyle::backbeat, false, false},        {98, DrumStyle::syncopated, false, false},
    {100, DrumStyle::fourOnTheFloor, false, false}, {105, DrumStyle::swing, false, false},
    {110, DrumStyle::backbeat, true, false},        {115, DrumStyle::fourOnTheFloor, false, false},
    {120, DrumStyle::fourOnTheFloor, false, true},  {122, DrumStyle::fourOnTheFloor, false, false},
    {124, DrumStyle::fourOnTheFloor, true, false},  {126, DrumStyle::syncopated, false, false},
    {128, DrumStyle::fourOnTheFloor, false, false}, {130, DrumStyle::fourOnTheFloor, false, true},
    {132, DrumStyle::backbeat, false, false},       {135, DrumStyle::fourOnTheFloor, false, false},
    {138, DrumStyle::fourOnTheFloor, false, false}, {140, DrumStyle::fourOnTheFloor, false, false},
    {140, DrumStyle::halfTime, false, false},       {142, DrumStyle::halfTime, true, false},
    {145, DrumStyle::fourOnTheFloor, false, true},  {150, DrumStyle::halfTime, false, false},
    {155, DrumStyle::breakbeat, false, false},      {160, DrumStyle::breakbeat, false, false},
    {165, DrumStyle::fourOnTheFloor, false, false}, {170, DrumStyle::breakbeat, false, false},
    {172, DrumStyle::breakbeat, false, true},       {174, DrumStyle::breakbeat, false, false},
    {175, DrumStyle::halfTime, false, false},       {176, DrumStyle::breakbeat, true, false},
    {178, DrumStyle::breakbeat, false, false},      {180, DrumStyle::breakbeat, false, false},
}};

// The styles of the wider set, each at its own tempi, near the octave boundaries again, with
// intros and breakdowns that leave out every drum; their harmony is modal.
constexpr std::array<TempoCase, 20> kWiderCases{{
    {162, DrumStyle::jungle, false, false},          {168, DrumStyle::drumAndBass, false, false},
    {172, DrumStyle::drumAndBass, false, false, true}, {175, DrumStyle::jungle, false, true},
    {179, DrumStyle::drumAndBass, false, true},       {140, DrumStyle::dubstep, false, false},
    {140, DrumStyle::dubstep, false, false, true},    {86, DrumStyle::hipHop, false, false},
    {93, DrumStyle::hipHop, true, false},             {140, DrumStyle::trap, false, false},
    {146, DrumStyle::trap, false, true},              {123, DrumStyle::house, false, false, true},
    {126, DrumStyle::house, false, true},             {132, DrumStyle::techno, false, false},
    {89, DrumStyle::techno, false, false},            {96, DrumStyle::waltz, false, false},
    {150, DrumStyle::waltz, false, false},            {72, DrumStyle::waltz, false, false},
    {104, DrumStyle::sixEight, false, false},         {118, DrumStyle::sixEight, false, false},
}};

// Tracks without a steady beat: no beat at all (their tempo 0), and drums played with rubato.
constexpr std::array<TempoCase, 12> kUnsteadyCases{{
    {0, DrumStyle::randomHits, false, false},           {0, DrumStyle::randomHits, false, false},
    {0, DrumStyle::randomHits, false, false},           {0, DrumStyle::ambient, false, false},
    {0, DrumStyle::ambient, false, false},              {0, DrumStyle::ambient, false, false},
    {90, DrumStyle::backbeat, false, false, false, 0.15}, {120, DrumStyle::fourOnTheFloor, false, false, false, 0.1},
    {100, DrumStyle::swing, false, false, false, 0.2},  {140, DrumStyle::breakbeat, false, false, false, 0.12},
    {75, DrumStyle::backbeat, false, false, false, 0.2}, {128, DrumStyle::fourOnTheFloor, false, false, false, 0.15},
}};

// Both mode lists must keep the same length: analysisTrackSet picks between them in one
// conditional expression, which needs a single array type.
constexpr std::array<Harmony, 3> kMajorModes{Harmony::mixolydian, Harmony::lydian, Harmony::mixture};
constexpr std::array<Harmony, 3> kMinorModes{Harmony::aeolian, Harmony::dorian, Harmony::phrygian};

// The short name that goes into a track's name. The switch has no default, so a compiler that
// warns about unhandled enumerators points at a style added without a name.
const char* styleName(DrumStyle style)
{
    switch (style) {
    case DrumStyle::fourOnTheFloor: return "four";
    case DrumStyle::backbeat: return "backbeat";
    case DrumStyle::swing: return "swing";
    case DrumStyle::syncopated: return "syncopated";
    case DrumStyle::breakbeat: return "breakbeat";
    case DrumStyle::halfTime: return "halftime";
    case DrumStyle::drumAndBass: return "dnb";
    case DrumStyle::jungle: return "jungle";
    case DrumStyle::dubstep: return "dubstep";
    case DrumStyle::hipHop: return "hiphop";
    case DrumStyle::trap: return "trap";
    case DrumStyle::house: return "house";
    case DrumStyle::techno: return "techno";
    case DrumStyle::waltz: return "waltz";
    case DrumStyle::sixEight: return "six-eight";
    case DrumStyle::randomHits: return "random";
    case DrumStyle::ambient: return "ambient";
    }
    return "";
}

/// Where the hits of one bar fall, in beats from the bar's start, and how loud they are.
struct Hit {
    // Counted from 0 and allowed to fall between beats: 1 is the bar's second beat, 2.5 the eighth
    // after its third.
    double beat;
    float gain;
};
/// How the bass plays under a bar.
enum class BassLine {
    onOneAndThree,  ///< a plucked note on the bar's first beat and its middle
    offBeats,       ///< short notes between the beats
    sub,            ///< one long note through the bar
    wobble,         ///< one long note whose level wobbles in eighths
};
// What one bar repeats. The defaults, four beats and a bass on the first and third, hold for
// styles that set nothing else.
struct BarPattern {
    int beatsPerBar = 4;
    std::vector<Hit> kicks, snares, hats;
    BassLine bass = BassLine::onOneAndThree;
};

// Builds the bar afresh for a style; drawnSpec also calls it just to learn the beats per bar. The
// two beatless styles get a pattern without hits, which renderAnalysisTrack does not use.
BarPattern patternFor(DrumStyle style)
{
    BarPattern p;
    // Captures p by reference and reads beatsPerBar when called, so a style with another metre has
    // to set that first.
    const auto eighthHats = [&p](float onBeat, float between, double offset = 0.5) {
        for (int beat = 0; beat < p.beatsPerBar; ++beat) {
            p.hats.push_back({static_cast<double>(beat), onBeat});
            p.hats.push_back({beat + offset, between});
        }
    };
    // Sixteenths, with the second and fourth of each beat pushed late by `swing` of a sixteenth.
    const auto sixteenthHats = [&p](float onBeat, float eighth, float between, double swing = 0.0) {
        for (int beat = 0; beat < p.beatsPerBar; ++beat) {
            p.hats.push_back({static_cast<double>(beat), onBeat});
            // With a swing of 1/3 the second sixteenth moves from 0.25 to 0.333 of the beat, and
            // the fourth, below, from 0.75 to 0.833.
            p.hats.push_back({beat + 0.25 * (1.0 + swing), between});
            p.hats.push_back({beat + 0.5, eighth});
            p.hats.push_back({beat + 0.25 * (3.0 + swing), between});
        }
    };
    switch (style) {
    case DrumStyle::fourOnTheFloor:
        p.kicks = {{0, 0.8f}, {1, 0.75f}, {2, 0.8f}, {3, 0.75f}};
        p.snares = {{1, 0.35f}, {3, 0.35f}};
        for (int beat = 0; beat < p.beatsPerBar; ++beat)
            p.hats.push_back({beat + 0.5, 0.16f});
        break;
    case DrumStyle::backbeat:
        p.kicks = {{0, 0.8f}, {2.5, 0.6f}};
        p.snares = {{1, 0.6f}, {3, 0.6f}};
        eighthHats(0.1f, 0.08f);
        break;
    case DrumStyle::swing:
        p.kicks = {{0, 0.8f}, {2, 0.7f}};
        p.snares = {{1, 0.6f}, {3, 0.6f}};
        // An offset of two thirds puts the second hat on the last triplet of the beat instead of
        // halfway through it.
        eighthHats(0.1f, 0.08f, 2.0 / 3.0);
        break;
    case DrumStyle::syncopated:
        p.kicks = {{0, 0.8f}, {1.5, 0.65f}, {2.5, 0.65f}};
        p.snares = {{1, 0.6f}, {3, 0.6f}};
        eighthHats(0.1f, 0.08f);
        break;
    case DrumStyle::breakbeat:
        p.kicks = {{0, 0.8f}, {2.5, 0.7f}};
        p.snares = {{1, 0.65f}, {3, 0.65f}};
        eighthHats(0.12f, 0.08f);
        break;
    case DrumStyle::halfTime:
        p.kicks = {{0, 0.8f}};
        p.snares = {{2, 0.7f}};
        // Kick and snare lie two beats apart here, so the loud hat on each beat is what marks the
        // full tempo.
        eighthHats(0.45f, 0.1f);
        break;
    case DrumStyle::drumAndBass:
        p.kicks = {{0, 0.8f}, {1.75, 0.5f}, {2.5, 0.7f}};
        p.snares = {{1, 0.7f}, {3, 0.7f}, {3.75, 0.2f}};
        sixteenthHats(0.09f, 0.07f, 0.04f);
        p.bass = BassLine::sub;
        break;
    case DrumStyle::jungle:
        p.kicks = {{0, 0.8f}, {0.5, 0.55f}, {2.25, 0.5f}, {2.5, 0.7f}};
        p.snares = {{1, 0.7f}, {1.75, 0.3f}, {2.75, 0.25f}, {3, 0.7f}, {3.5, 0.3f}};
        eighthHats(0.08f, 0.08f);
        p.bass = BassLine::sub;
        break;
    case DrumStyle::dubstep:
        p.kicks = {{0, 0.85f}, {2.75, 0.4f}};
        p.snares = {{2, 0.8f}};
        eighthHats(0.07f, 0.07f);
        p.bass = BassLine::wobble;
        break;
    case DrumStyle::hipHop:
        // The second kick, at 0.75 + 0.083 = 0.833, falls exactly on the swung fourth sixteenth of
        // the hats below.
        p.kicks = {{0, 0.8f}, {0.75 + 0.25 / 3.0, 0.5f}, {2.5, 0.7f}};
        p.snares = {{1, 0.65f}, {3, 0.65f}};
        sixteenthHats(0.09f, 0.07f, 0.05f, 1.0 / 3.0);
        break;
    case DrumStyle::trap:
        p.kicks = {{0, 0.8f}, {1.75, 0.5f}, {2.5, 0.55f}};
        p.snares = {{2, 0.75f}};
        // These run through the whole bar, so the roll that follows is added on top: its hits at
        // 3.0 and 3.5 double two of these.
        sixteenthHats(0.07f, 0.06f, 0.05f);
        // A roll of triplet sixteenths into the last beat.
        for (int n = 0; n < 6; ++n)
            p.hats.push_back({3.0 + n / 6.0, 0.05f});
        p.bass = BassLine::sub;
        break;
    case DrumStyle::house:
        p.kicks = {{0, 0.8f}, {1, 0.75f}, {2, 0.8f}, {3, 0.75f}};
        p.snares = {{1, 0.4f}, {3, 0.4f}};
        for (int beat = 0; beat < p.beatsPerBar; ++beat)
            p.hats.push_back({beat + 0.5, 0.2f});
        p.bass = BassLine::offBeats;
        break;
    case DrumStyle::techno:
        p.kicks = {{0, 0.85f}, {1, 0.85f}, {2, 0.85f}, {3, 0.85f}};
        p.snares = {{1, 0.2f}, {3, 0.2f}};
        sixteenthHats(0.06f, 0.1f, 0.05f);
        p.bass = BassLine::offBeats;
        break;
    case DrumStyle::waltz:
        // Must come before eighthHats, which would otherwise lay out four beats and spill a hat
        // pair into the next bar.
        p.beatsPerBar = 3;
        p.kicks = {{0, 0.8f}};
        p.snares = {{1, 0.35f}, {2, 0.35f}};
        eighthHats(0.08f, 0.05f);
        break;
    case DrumStyle::sixEight:
        // The beat is the dotted quarter, so the tempo counts two beats a bar and an eighth is a
        // third of a beat; the kick at 5/3 is the sixth eighth.
        p.beatsPerBar = 2;
        p.kicks = {{0, 0.8f}, {5.0 / 3.0, 0.45f}};
        p.snares = {{1, 0.6f}};
        for (int eighth = 0; eighth < 6; ++eighth)
            p.hats.push_back({eighth / 3.0, eighth % 3 == 0 ? 0.1f : 0.06f});
        break;
    case DrumStyle::randomHits:
    case DrumStyle::ambient:
        break;  // no bars: rendered at random times
    }
    return p;
}

// Mixes sounds into a track by adding to its samples. It holds the track by reference, so the
// track must outlive it, and its buffers must have their full length before the first sound.
// Snares and hats share one noise stream, so leaving out a hit changes the noise of those rendered
// after it.
class Renderer {
public:
    Renderer(AnalysisTrack& track, std::uint32_t seed) : _track(track), _noise(seed) {}

    // Frames past the end are dropped, which lets a hit or bass note start near the end and ring
    // beyond it. Both channels get the same value, so the track is mono in content.
    void add(std::size_t frame, float value)
    {
        if (frame < _track.left.size()) {
            _track.left[frame] += value;
            _track.right[frame] += value;
        }
    }
    std::size_t frameAt(double seconds) const { return static_cast<std::size_t>(std::lround(seconds * _track.sampleRate)); }

    void kick(double at, float gain)
    {
        const double rate = _track.sampleRate;
        const std::size_t start = frameAt(at);
        // At 0.15 s the envelope is down to e^(−3.3), about 4 %, so the cut leaves no loud click.
        for (std::size_t n = 0; n < static_cast<std::size_t>(0.15 * rate); ++n) {
            const double t = n / rate;
            // A falling pitch: the phase is the integral of 50 + 90·e^(−40t) Hz.
            const double phase = kTwoPi * (50.0 * t + 90.0 / 40.0 * (1.0 - std::exp(-40.0 * t)));
            // The pitch falls from 140 Hz to 50 Hz. Using the momentary frequency times t as the
            // phase would make it fall too fast, hence the integral above.
            add(start + n, gain * static_cast<float>(std::exp(-t * 22.0) * std::sin(phase)));
        }
    }
    void snare(double at, float gain)
    {
        const double rate = _track.sampleRate;
        const std::size_t start = frameAt(at);
        for (std::size_t n = 0; n < static_cast<std::size_t>(0.12 * rate); ++n) {
            const double t = n / rate;
            const double body = std::exp(-t * 45.0) * std::sin(kTwoPi * 185.0 * t);
            // A 185 Hz tone that dies quickly under noise that lasts longer; one noise number is
            // taken per frame, even for frames past the track's end.
            add(start + n, gain * static_cast<float>(0.5 * body + 0.6 * std::exp(-t * 28.0) * _noise.noise()));
        }
    }
    // Noise alone, without a pitch, over 0.04 s; by then the envelope has fallen to e^(−4.8),
    // under 1 %.
    void hat(double at, float gain)
    {
        const double rate = _track.sampleRate;
        const std::size_t start = frameAt(at);
        float previous = 0.0f;
        for (std::size_t n = 0; n < static_cast<std::size_t>(0.04 * rate); ++n) {
            const float white = _noise.noise();
            // The first difference tilts the noise towards the top octaves.
            add(start + n, gain * static_cast<float>(std::exp(-(n / rate) * 120.0)) * 0.5f * (white - previous));
            previous = white;
        }
    }
    /// Notes held from `from` to `to` seconds, each with four harmonics, faded in and out so
    /// that a chord change makes no attack.
    void chord(const std::vector<int>& notes, double from, double to, float gain)
    {
        const double rate = _track.sampleRate;
        const std::size_t start = frameAt(from);
        // Cut to the track's length, so a chord running past the end still fades out at the last
        // frame. A start at or beyond it leaves the loop below empty.
        const std::size_t end = std::min(frameAt(to), _track.left.size());
        // 30 ms in frames, 1323 at 44.1 kHz. A chord shorter than two fades never reaches its full
        // level.
        const double fade = 0.03 * rate;
        for (int note : notes) {
            // MIDI numbering: note 69 is 440 Hz and twelve notes double it, so note 60 is about
            // 261.6 Hz.
            const double frequency = 440.0 * std::pow(2.0, (note - 69) / 12.0);
            for (int harmonic = 1; harmonic <= 4; ++harmonic) {
                // A harmonic at or above half the sample rate would fold back as a false pitch;
                // the ones after it are higher still, so the loop ends.
                if (frequency * harmonic >= rate / 2.0)
                    break;
                // The phase counts from the track's first frame, not the chord's, so a note shared
                // by two neighbouring chords carries on in phase across the change.
                const double step = kTwoPi * frequency * harmonic / rate;
                // Harmonics fall with the square of their number: 1, 1/4, 1/9 and 1/16 of the
                // gain.
                const double level = gain / (harmonic * harmonic);
                // A rotating phasor instead of a sine per sample; renormalised now and then.
                std::complex<double> phasor = std::polar(1.0, step * static_cast<double>(start));
                const std::complex<double> turn = std::polar(1.0, step);
                for (std::size_t n = start; n < end; ++n) {
                    // Both differences are unsigned but cannot wrap, as n stays from start up to
                    // below end.
                    const double edge = std::min({1.0, (n - start) / fade, (end - n) / fade});
                    add(n, static_cast<float>(level * edge * phasor.imag()));
                    phasor *= turn;
                    // Each multiplication rounds a little, so the phasor's length drifts away from
                    // 1 and the level with it; dividing by the length every 1024 frames stops that
                    // from building up.
                    if ((n & 1023) == 0)
                        phasor /= std::abs(phasor);
                }
            }
        }
    }
    /// A bass note that dies away at `decay` per second; with a `wobble` period (seconds) its
    /// level swells and falls once in each.
    void bass(int note, double at, double length, float gain, double decay = 4.0, double wobble = 0.0)
    {
        const double rate = _track.sampleRate;
        const double frequency = 440.0 * std::pow(2.0, (note - 69) / 12.0);
        const std::size_t start = frameAt(at);
        const auto frames = static_cast<std::size_t>(length * rate);
        for (std::size_t n = 0; n < frames; ++n) {
            const double t = n / rate;
            // Ramps of 10 ms at both ends, so that the note neither starts nor stops with a click
            // however little it has decayed.
            const double edge = std::min({1.0, t / 0.01, (length - t) / 0.01});
            // Starts at 0.55 − 0.45 = 0.1 of the level, reaches 1.0 half a period later and falls
            // back; without a period the level is left alone.
            const double swell = wobble > 0.0 ? 0.55 - 0.45 * std::cos(kTwoPi * t / wobble) : 1.0;
            add(start + n, gain * static_cast<float>(edge * swell * std::exp(-t * decay) * std::sin(kTwoPi * frequency * t)));
        }
    }

private:
    AnalysisTrack& _track;
    SeededNumbers _noise;
};

/// A triad on a root some semitones above the tonic: a major or minor third over it.
struct Triad {
    // In semitones, 0 to 11 above the tonic; cadenceOf moves the high ones down an octave.
    int fromTonic;
    bool minor;
};

/// The four chords of `harmony` in a key, as MIDI notes around the fourth octave; the plain
/// cadence is I–IV–V–I in major, i–iv–V–i (with the raised leading note) in minor.
std::array<std::vector<int>, 4> cadenceOf(std::int32_t keyIndex, Harmony harmony)
{
    const bool minor = keyIndex % 2 == 1;
    // Even indices are majors from C, odd ones minors from A, in semitones: index 14 gives 7 (G
    // major), 1 gives 9 (A minor) and 7 wraps round to 0 (C minor).
    const int tonic = minor ? (9 + (keyIndex - 1) / 2) % 12 : keyIndex / 2;
    // Keeps the tonic between MIDI notes 54 and 65 whatever the key: F sharp is 54, G 55, C 60 and
    // F 65.
    const int root = 54 + (tonic + 6) % 12;
    if (harmony == Harmony::cadence) {
        // The third follows the mode in the first, second and last chords, while the third chord
        // takes root + 11 in both. In A minor, root 57, that chord is 64, 68, 71: E, G sharp, B.
        const int third = minor ? 3 : 4;
        return {{{root, root + third, root + 7},
                 {root + 5, root + 5 + third, root + 12},
                 {root + 7, root + 11, root + 14},
                 {root, root + third, root + 7}}};
    }
    std::array<Triad, 4> triads{};
    // Every row starts and ends on the tonic triad, and renderBars relies on the first chord's
    // lowest note being the tonic.
    switch (harmony) {
    // Already returned above; listed so that the switch names every harmony.
    case Harmony::cadence: break;
    case Harmony::aeolian: triads = {{{0, true}, {8, false}, {10, false}, {0, true}}}; break;
    // The major chord on the fourth holds the raised sixth that sets this mode apart from the
    // aeolian one.
    case Harmony::dorian: triads = {{{0, true}, {5, false}, {0, true}, {7, true}}}; break;
    case Harmony::phrygian: triads = {{{0, true}, {1, false}, {0, true}, {10, true}}}; break;
    case Harmony::mixolydian: triads = {{{0, false}, {10, false}, {5, false}, {0, false}}}; break;
    case Harmony::lydian: triads = {{{0, false}, {2, false}, {7, false}, {0, false}}}; break;
    case Harmony::mixture: triads = {{{0, false}, {5, true}, {8, false}, {0, false}}}; break;
    }
    std::array<std::vector<int>, 4> chords;
    for (std::size_t i = 0; i < triads.size(); ++i) {
        // Roots above a fifth over the tonic sit an octave lower, to keep the voices close.
        const int chordRoot = root + triads[i].fromTonic - (triads[i].fromTonic > 7 ? 12 : 0);
        // For mixolydian on C, root 60, the four chords stand on 60, 58, 65 and 60: the offset of
        // 10 is taken down an octave, the 5 is not.
        chords[i] = {chordRoot, chordRoot + (triads[i].minor ? 3 : 4), chordRoot + 7};
    }
    return chords;
}

// Integrated loudness in LUFS over the whole track. The library wants interleaved samples, so the
// two channels are copied into a temporary buffer of twice the length.
double measuredLoudness(const AnalysisTrack& track)
{
    ebur128_state* state = ebur128_init(2, static_cast<unsigned long>(track.sampleRate), EBUR128_MODE_I);
    std::vector<float> interleaved(track.left.size() * 2);
    for (std::size_t n = 0; n < track.left.size(); ++n) {
        interleaved[2 * n] = track.left[n];
        interleaved[2 * n + 1] = track.right[n];
    }
    // The count is in frames, not in single samples, so it is the length of one channel.
    ebur128_add_frames_float(state, interleaved.data(), track.left.size());
    double loudness = -HUGE_VAL;
    ebur128_loudness_global(state, &loudness);
    ebur128_destroy(&state);
    return loudness;
}


// Rubato sways the beat over four bars of four; the sway's phase is the track's own.
constexpr double kSwayBeats = 16.0;

/// Where each beat of a track falls, in seconds: on a straight line for a steady beat, else
/// swaying around it as `spec.tempoSway` says.
class BeatClock {
public:
    // Needs a tempo above 0, since it divides by it; renderAnalysisTrack makes a clock only for
    // styles with bars.
    BeatClock(const AnalysisTrackSpec& spec, std::uint32_t seed)
        : _first(spec.firstDownbeatSeconds), _beat(60.0 / spec.bpm)
    {
        // Leaves the table empty, which is how at() recognises a steady beat.
        if (spec.tempoSway == 0.0)
            return;
        // A stream of its own, apart from the renderer's noise, which starts from the plain seed.
        SeededNumbers numbers(seed ^ 0x5bd1e995u);
        const double phase = numbers.between(0.0, kTwoPi);
        double time = _first;
        // Runs a beat past the track's end, and one more point follows the loop, so the last beats
        // have an interval to lie in and the table holds at least two points.
        for (int beat = 0; time < spec.seconds + _beat; ++beat) {
            _swayed.push_back(time);
            // The sine is taken at sixteen even steps per cycle, which add up to zero, so any
            // sixteen beats together last as long as steady ones and the mean tempo stays the
            // spec's.
            time += _beat * (1.0 + spec.tempoSway * std::sin(kTwoPi * beat / kSwayBeats + phase));
        }
        _swayed.push_back(time);
    }
    /// The time of `beat` beats after the first downbeat.
    double at(double beat) const
    {
        if (_swayed.empty())
            return _first + beat * _beat;
        // Negative beats are raised to 0 before the cast, which is undefined for them. The upper
        // bound leaves whole + 1 a valid index; a beat beyond the table continues along its last
        // interval.
        const auto whole = std::clamp(static_cast<std::size_t>(std::max(0.0, beat)), std::size_t{0}, _swayed.size() - 2);
        // Beats between two points are placed in proportion: 5.5 falls midway between points 5 and
        // 6.
        return _swayed[whole] + (beat - static_cast<double>(whole)) * (_swayed[whole + 1] - _swayed[whole]);
    }

private:
    double _first;
    double _beat;
    // Seconds of beat 0, 1, 2 and so on; empty for a steady beat.
    std::vector<double> _swayed;
};

/// A track without any beat: its chords change at random times, and random hits or soft
/// bells on the chord's notes sound between.
void renderWithoutBeat(const AnalysisTrackSpec& spec, const std::array<std::vector<int>, 4>& cadence, Renderer& render,
                       std::uint32_t seed)
{
    SeededNumbers chance(seed ^ 0x85ebca6bu);
    struct Change {
        double at;
        std::size_t chord;
    };
    // The first change is at 0, so a chord sounds from the start; the chords go round the four in
    // order and only their times are random.
    std::vector<Change> changes;
    for (double time = 0.0; time < spec.seconds; time += chance.between(2.5, 7.0))
        changes.push_back({time, changes.size() % 4});
    for (std::size_t i = 0; i < changes.size(); ++i) {
        const double end = i + 1 < changes.size() ? changes[i + 1].at : spec.seconds;
        render.chord(cadence[changes[i].chord], changes[i].at, end, 0.05f);
    }
    // Waits between events drawn from an exponential law: no two alike, nothing periodic.
    const auto wait = [&chance](double mean) { return 0.05 + mean * -std::log(1.0 - chance.unit()); };
    // The number drawn for a wait is below 1, so the logarithm in it never meets zero.
    if (spec.style == DrumStyle::randomHits) {
        // Waits average 0.05 + 0.3 = 0.35 s, which comes to about 170 hits a minute without a
        // regular spacing.
        for (double time = wait(0.3); time < spec.seconds; time += wait(0.3)) {
            // Three hits in ten are kicks, three are snares and the other four are hats, at under
            // a third of the drums' gain.
            const double which = chance.unit();
            const auto gain = static_cast<float>(chance.between(0.3, 0.8));
            if (which < 0.3)
                render.kick(time, gain);
            else if (which < 0.6)
                render.snare(time, gain);
            else
                render.hat(time, 0.3f * gain);
        }
        return;
    }
    // Only ever moves forward, because the bell times rise; it names the chord sounding at the
    // current time.
    std::size_t change = 0;
    for (double time = wait(1.0); time < spec.seconds; time += wait(1.0)) {
        while (change + 1 < changes.size() && changes[change + 1].at <= time)
            ++change;
        const std::vector<int>& chord = cadence[changes[change].chord];
        // One of the chord's notes, an octave up. The drawn number is below 1, so the index stays
        // inside the chord.
        const int note = chord[static_cast<std::size_t>(chance.unit() * static_cast<double>(chord.size())) % chord.size()] + 12;
        // The bass voice serves as the bell. It lasts 1.5 s against an average wait of 1.05 s, so
        // bells often overlap.
        render.bass(note, time, 1.5, static_cast<float>(chance.between(0.04, 0.1)), 3.0);
    }
}

/// A track of bars in `spec`'s style, each beat where `clock` puts it.
void renderBars(const AnalysisTrackSpec& spec, const std::array<std::vector<int>, 4>& cadence, Renderer& render,
                const BeatClock& clock)
{
    const BarPattern pattern = patternFor(spec.style);
    // The steady beat, used for note lengths only; where notes start comes from the clock, which
    // may sway.
    const double beat = 60.0 / spec.bpm;
    const int beatsPerBar = pattern.beatsPerBar;
    // The number of bars is not known beforehand: the loop ends at the first bar that would start
    // at or after the track's end.
    for (int bar = 0;; ++bar) {
        const double first = static_cast<double>(bar * beatsPerBar);
        const auto at = [&](double beatInBar) { return clock.at(first + beatInBar); };
        const double start = at(0.0);
        if (start >= spec.seconds)
            break;
        const bool intro = spec.sparseIntro && bar < kSectionBars;
        const bool chordsAlone = spec.drumlessIntro && bar < kSectionBars;
        const bool brokenDown = spec.breakdown && bar >= kBreakdownFirstBar && bar < kBreakdownFirstBar + kSectionBars;
        const std::vector<int>& chord = cadence[static_cast<std::size_t>(bar % 4)];
        // Held until the next bar's start as the clock has it, so neighbouring chords meet without
        // a gap even when the tempo sways.
        render.chord(chord, start, at(beatsPerBar), 0.05f);
        // The order of these steps makes the sections: chords always sound, hats stop here, and
        // bass, kicks and snares stop at the intro check below.
        if (brokenDown || chordsAlone)
            continue;
        for (const Hit& hit : pattern.hats)
            render.hat(at(hit.beat), hit.gain);
        if (intro)
            continue;
        // Modal harmony holds its tonic in the bass, as a drone: what names the mode's key.
        const int bassNote = (spec.harmony == Harmony::cadence ? chord.front() : cadence.front().front()) - 24;
        switch (pattern.bass) {
        case BassLine::onOneAndThree:
            // A length of 1.6 beats leaves a short rest before the note on the third beat, which
            // only bars of four get.
            render.bass(bassNote, start, 1.6 * beat, 0.3f);
            if (beatsPerBar == 4)
                render.bass(bassNote, at(2.0), 1.6 * beat, 0.25f);
            break;
        case BassLine::offBeats:
            for (int b = 0; b < beatsPerBar; ++b)
                render.bass(bassNote, at(b + 0.5), 0.4 * beat, 0.25f);
            break;
        case BassLine::sub:
            render.bass(bassNote, start, beatsPerBar * beat, 0.3f, 0.5);
            break;
        case BassLine::wobble:
            // Half a beat per wobble gives eight swells in a bar of four; at 140 BPM each lasts
            // about 0.214 s.
            render.bass(bassNote, start, beatsPerBar * beat, 0.3f, 0.3, beat / 2.0);
            break;
        }
        for (const Hit& hit : pattern.kicks)
            render.kick(at(hit.beat), hit.gain);
        for (const Hit& hit : pattern.snares)
            render.snare(at(hit.beat), hit.gain);
    }
}

/// A track of `c` with its tempo, length, downbeat, key and level drawn from `numbers`,
/// named after its place `number` in its set.
AnalysisTrackSpec drawnSpec(const TempoCase& c, SeededNumbers& numbers, const char* prefix, std::size_t number)
{
    // Takes five numbers for any case, even for a beatless one that ignores its tempo. Editing a
    // row therefore leaves the other tracks' draws alone, while inserting one shifts those after
    // it.
    AnalysisTrackSpec spec;
    // Up to 0.45 BPM away from the case and rounded to hundredths, so the two decimals in the name
    // give the tempo exactly.
    const double bpm = std::round((c.bpm + numbers.between(-0.45, 0.45)) * 100.0) / 100.0;
    // Holds the drawn tempo inside 68 to 180: a case of 68 that draws 67.7 becomes 68. Beatless
    // cases keep 0.
    spec.bpm = c.bpm > 0.0 ? std::clamp(bpm, 68.0, 180.0) : 0.0;
    spec.style = c.style;
    spec.beatsPerBar = patternFor(c.style).beatsPerBar;
    spec.sparseIntro = c.sparseIntro;
    spec.breakdown = c.breakdown;
    spec.drumlessIntro = c.drumlessIntro;
    spec.tempoSway = c.tempoSway;
    spec.seconds = std::round(numbers.between(60.0, 120.0));
    spec.firstDownbeatSeconds = std::round(numbers.between(0.05, 1.5) * 1000.0) / 1000.0;
    // The cast cuts off the fraction, giving 0 to 23, twelve majors and twelve minors with equal
    // chance.
    spec.keyIndex = static_cast<std::int32_t>(numbers.unit() * 24.0);
    spec.loudness = std::round(numbers.between(-20.0, -14.0) * 10.0) / 10.0;
    char name[64];
    // Gives names such as 01-backbeat-68.20-Am, or u07-rubato-backbeat-90.10-C for a swaying
    // track.
    std::snprintf(name, sizeof name, "%s%02zu-%s%s-%.2f-%s", prefix, number, c.tempoSway > 0.0 ? "rubato-" : "",
                  styleName(c.style), spec.bpm, keyName(spec.keyIndex).c_str());
    spec.name = name;
    return spec;
}

}  // namespace

// Sixty specs: the forty plain cases, then the twenty wider ones, numbered on from them. Both draw
// from one stream, so a new row belongs at the end if the existing tracks are to stay the same.
std::vector<AnalysisTrackSpec> analysisTrackSet(std::uint32_t seed)
{
    SeededNumbers numbers(seed);
    // The wider set's own numbers, so that the first forty tracks stay as they were.
    SeededNumbers modes(seed ^ 0x9e3779b9u);
    std::vector<TempoCase> cases(kCases.begin(), kCases.end());
    cases.insert(cases.end(), kWiderCases.begin(), kWiderCases.end());
    std::vector<AnalysisTrackSpec> specs;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        AnalysisTrackSpec spec = drawnSpec(cases[i], numbers, "", i + 1);
        // Only the wider cases draw a mode, from the second stream; the first forty keep the
        // spec's default harmony.
        if (i >= kCases.size()) {
            const auto& modesOfKey = spec.keyIndex % 2 == 1 ? kMinorModes : kMajorModes;
            const auto pick = static_cast<std::size_t>(modes.unit() * static_cast<double>(modesOfKey.size()));
            spec.harmony = modesOfKey[std::min(pick, modesOfKey.size() - 1)];
        }
        specs.push_back(spec);
    }
    return specs;
}

// The twelve unsteady cases, from a stream of their own and with names starting with u, so that
// changes to the main set do not touch them.
std::vector<AnalysisTrackSpec> unsteadyTrackSet(std::uint32_t seed)
{
    SeededNumbers numbers(seed ^ 0xc2b2ae35u);
    std::vector<AnalysisTrackSpec> specs;
    for (std::size_t i = 0; i < kUnsteadyCases.size(); ++i)
        specs.push_back(drawnSpec(kUnsteadyCases[i], numbers, "u", i + 1));
    return specs;
}

// Gives each track its own number: seed 3 and place 7 make 3007, or 3507 in the unsteady set. The
// sets stay apart while places are below 500; large seeds wrap round in 32 bits.
std::uint32_t renderingNumber(std::uint32_t seed, std::size_t place, bool unsteadySet)
{
    return seed * 1000 + (unsteadySet ? 500u : 0u) + static_cast<std::uint32_t>(place);
}

AnalysisTrack renderAnalysisTrack(const AnalysisTrackSpec& spec, std::uint32_t seed, double sampleRate)
{
    AnalysisTrack track;
    track.spec = spec;
    track.sampleRate = sampleRate;
    const auto frames = static_cast<std::size_t>(spec.seconds * sampleRate);
    // Both channels need their full length before anything is rendered, because the renderer drops
    // frames beyond it.
    track.left.assign(frames, 0.0f);
    track.right.assign(frames, 0.0f);

    Renderer render(track, seed);
    const auto cadence = cadenceOf(spec.keyIndex, spec.harmony);
    if (spec.style == DrumStyle::randomHits || spec.style == DrumStyle::ambient)
        renderWithoutBeat(spec, cadence, render, seed);
    else
        renderBars(spec, cadence, render, BeatClock(spec, seed));

    float peak = 0.0f;
    for (std::size_t n = 0; n < frames; ++n)
        peak = std::max({peak, std::abs(track.left[n]), std::abs(track.right[n])});
    // Measured before scaling, as the gain is worked out from the difference to the wanted
    // loudness.
    const double loudness = measuredLoudness(track);
    // Decibels to a factor: a track measured at −20 with −14 wanted needs 6 dB, a gain of about
    // 1.995.
    double gain = std::pow(10.0, (spec.loudness - loudness) / 20.0);
    // With a peak of 0.6 that gain would reach 1.197, so it is cut to 0.98 / 0.6 = 1.633 and the
    // track ends near −15.7 instead of −14.
    if (peak * gain > kPeakLimit)
        gain = kPeakLimit / peak;
    for (std::size_t n = 0; n < frames; ++n) {
        track.left[n] *= static_cast<float>(gain);
        track.right[n] *= static_cast<float>(gain);
    }
    // The track's copy of the spec records the loudness reached, which is below the wanted one
    // where the peak held the gain back; the caller's spec is unchanged.
    track.spec.loudness = loudness + 20.0 * std::log10(gain);
    return track;
}

// Writes 16-bit stereo at the track's own rate. A failure to create, write or finish the file is
// printed to stderr and returned as false.
bool writeAnalysisTrack(const AnalysisTrack& track, const std::string& path)
{
    auto writer = platform::AudioFileWriter::create(path, platform::AudioFileKind::wavPcm16, track.sampleRate, 2);
    if (!writer) {
        std::fprintf(stderr, "cannot make %s\n", path.c_str());
        return false;
    }
    const float* channels[] = {track.left.data(), track.right.data()};
    // Finishing is tried only after a successful write, and the file counts as written only when
    // both report success.
    if (!(*writer)->write(channels, static_cast<std::uint32_t>(track.left.size())).ok() || !(*writer)->finish().ok()) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

// Reads the same numbering as cadenceOf: 14 is G, 1 is Am and 7 is Cm. An index outside 0 to 23
// gives a dash.
std::string keyName(std::int32_t keyIndex)
{
    static const std::array<const char*, 12> kNames{"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    if (keyIndex < 0 || keyIndex > 23)
        return "-";
    if (keyIndex % 2 == 0)
        return kNames[static_cast<std::size_t>(keyIndex / 2)];
    return std::string(kNames[static_cast<std::size_t>((9 + (keyIndex - 1) / 2) % 12)]) + "m";
}

}  // namespace qbtools
