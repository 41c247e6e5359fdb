#include "ReferenceAnalysis.h"

#include <aubio/aubio.h>
#include <qm-dsp/dsp/keydetection/GetKeyMode.h>
#include <qm-dsp/dsp/onsets/DetectionFunction.h>
#include <qm-dsp/dsp/tempotracking/DownBeat.h>
#include <qm-dsp/dsp/tempotracking/TempoTrackV2.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace qbtools {
namespace {

// About 11.6 ms per detection value, as qm-dsp's own tracker is set up at 44.1 kHz.
unsigned int stepFor(double sampleRate)
{
    return sampleRate >= 32000.0 ? 512u : 256u;
}

// qm-dsp's detection function of `type` over frames of two hops of `step`, without whitening.
DFConfig detectionConfig(unsigned int step, int type)
{
    DFConfig config{};
    config.stepSize = step;
    config.frameLength = 2 * step;
    config.DFType = type;
    config.dbRise = 3.0;
    config.adaptiveWhitening = false;
    config.whiteningRelaxCoeff = -1.0;
    config.whiteningFloor = -1.0;
    return config;
}

// The tempo of a tracker's beats: the median interval, on the lattice of its detection steps
// (60 over 43 steps of 11.6 ms reads 120.19, over 52 steps 99.38), refined by the line through
// every beat, each at the number of median intervals it lies from the first; the median alone
// where the line strays from it (a tracker that changes tempo or level along the way).
constexpr double kMostLineChange = 0.03;

double tempoOfBeats(const std::vector<double>& seconds)
{
    if (seconds.size() < 4)
        return 0.0;
    std::vector<double> intervals;
    for (std::size_t i = 1; i < seconds.size(); ++i)
        intervals.push_back(seconds[i] - seconds[i - 1]);
    const auto middle = intervals.begin() + static_cast<std::ptrdiff_t>(intervals.size() / 2);
    std::nth_element(intervals.begin(), middle, intervals.end());
    const double median = *middle;
    if (median <= 0.0)
        return 0.0;
    double count = 0.0, sumN = 0.0, sumT = 0.0, sumNN = 0.0, sumNT = 0.0;
    double n = 0.0;
    double last = seconds.front();
    for (std::size_t i = 0; i < seconds.size(); ++i) {
        if (i > 0) {
            // A beat less than half an interval after the one before is an extra one.
            const double steps = std::round((seconds[i] - last) / median);
            if (steps < 1.0)
                continue;
            n += steps;
            last = seconds[i];
        }
        count += 1.0;
        sumN += n;
        sumT += seconds[i];
        sumNN += n * n;
        sumNT += n * seconds[i];
    }
    const double denominator = count * sumNN - sumN * sumN;
    const double period = denominator > 0.0 ? (count * sumNT - sumN * sumT) / denominator : 0.0;
    if (period <= 0.0 || std::abs(period / median - 1.0) > kMostLineChange)
        return 60.0 / median;
    return 60.0 / period;
}

}  // namespace

std::vector<double> ReferenceAnalysis::qmBroadbandValues(const std::vector<float>& mono, unsigned int step)
{
    const DFConfig config = detectionConfig(step, DF_BROADBAND);
    DetectionFunction detection(config);
    std::vector<double> frame(config.frameLength, 0.0);
    std::vector<double> values;
    for (std::size_t start = 0; start + step <= mono.size(); start += step) {
        std::copy(frame.begin() + step, frame.end(), frame.begin());
        std::copy(mono.begin() + static_cast<std::ptrdiff_t>(start),
                  mono.begin() + static_cast<std::ptrdiff_t>(start + step), frame.begin() + step);
        values.push_back(detection.processTimeDomain(frame.data()));
    }
    return values;
}

std::vector<float> ReferenceAnalysis::qmDownBeatAudio(const std::vector<float>& mono, unsigned int step, unsigned int factor)
{
    DownBeat downBeat(22050.0f, factor, step);
    for (std::size_t start = 0; start + step <= mono.size(); start += step)
        downBeat.pushAudioBlock(mono.data() + start);
    std::size_t length = 0;
    const float* audio = downBeat.getBufferedAudio(length);
    return std::vector<float>(audio, audio + length);
}

double ReferenceAnalysis::qmTempo(const std::vector<float>& mono, double sampleRate)
{
    const unsigned int step = stepFor(sampleRate);
    const DFConfig config = detectionConfig(step, DF_COMPLEXSD);
    DetectionFunction detection(config);
    std::vector<double> frame(config.frameLength, 0.0);
    std::vector<double> values;
    for (std::size_t start = 0; start + config.frameLength <= mono.size(); start += step) {
        std::copy(mono.begin() + static_cast<std::ptrdiff_t>(start),
                  mono.begin() + static_cast<std::ptrdiff_t>(start + config.frameLength), frame.begin());
        values.push_back(detection.processTimeDomain(frame.data()));
    }
    // As qm-dsp's own plugin does: the first values see the window fill from silence.
    if (values.size() < 16)
        return 0.0;
    values.erase(values.begin(), values.begin() + 2);
    TempoTrackV2 tracker(static_cast<float>(sampleRate), static_cast<int>(step));
    std::vector<double> periods(values.size(), 0.0);
    std::vector<double> tempi;
    tracker.calculateBeatPeriod(values, periods, tempi);
    std::vector<double> beats;
    tracker.calculateBeats(values, periods, beats);
    for (double& beat : beats)
        beat = (beat + 2.0) * step / sampleRate;
    return tempoOfBeats(beats);
}

double ReferenceAnalysis::aubioTempo(const std::vector<float>& mono, double sampleRate)
{
    const uint_t hop = stepFor(sampleRate);
    aubio_tempo_t* tempo = new_aubio_tempo("default", hop * 2, hop, static_cast<uint_t>(sampleRate));
    fvec_t* in = new_fvec(hop);
    fvec_t* out = new_fvec(1);
    if (!tempo || !in || !out) {
        if (tempo)
            del_aubio_tempo(tempo);
        if (in)
            del_fvec(in);
        if (out)
            del_fvec(out);
        return 0.0;
    }
    std::vector<double> beats;
    for (std::size_t start = 0; start + hop <= mono.size(); start += hop) {
        std::copy(mono.begin() + static_cast<std::ptrdiff_t>(start), mono.begin() + static_cast<std::ptrdiff_t>(start + hop),
                  in->data);
        aubio_tempo_do(tempo, in, out);
        if (out->data[0] != 0.0f)
            beats.push_back(aubio_tempo_get_last_s(tempo));
    }
    del_aubio_tempo(tempo);
    del_fvec(in);
    del_fvec(out);
    return tempoOfBeats(beats);
}

std::int32_t ReferenceAnalysis::qmKey(const std::vector<float>& mono, double sampleRate)
{
    // The settings of qm-dsp's own key plugin.
    GetKeyMode finder(static_cast<int>(sampleRate), 440.0f, 10.0, 10.0);
    const std::size_t block = finder.getBlockSize();
    const std::size_t hop = std::max<std::size_t>(1, finder.getHopSize());
    std::vector<double> samples(block, 0.0);
    std::array<int, 25> votes{};
    for (std::size_t start = 0; start + block <= mono.size(); start += hop) {
        std::copy(mono.begin() + static_cast<std::ptrdiff_t>(start), mono.begin() + static_cast<std::ptrdiff_t>(start + block),
                  samples.begin());
        const int key = finder.process(samples.data());
        if (key >= 1 && key <= 24)
            ++votes[static_cast<std::size_t>(key)];
    }
    const auto best = std::max_element(votes.begin() + 1, votes.end());
    if (*best == 0)
        return -1;
    // The finder names the majors 1 to 12 and the minors 13 to 24, each from C upwards.
    const int key = static_cast<int>(best - votes.begin());
    const int fromC = (key - 1) % 12;
    return key <= 12 ? 2 * fromC : 2 * ((fromC + 3) % 12) + 1;
}

}  // namespace qbtools
