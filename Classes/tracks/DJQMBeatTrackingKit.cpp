#include "Classes/tracks/DJQMBeatTrackingKit.h"

#include "Classes/dsp/CWFFTManager.h"
#include "Classes/tracks/DJAnalysisWorkers.h"
#include "Classes/tracks/DJBarPhaseKicks.h"
#include "Classes/tracks/DJBeatGridFitter.h"
#include "Classes/tracks/DJBeatSteadiness.h"
#include "Classes/tracks/DJDecimatedDownmix.h"
#include "Classes/tracks/DJDetectionStretch.h"
#include "Classes/tracks/DJHighPassDownmix.h"
#include "Classes/tracks/DJOnsetPicker.h"

#include "Platform/Foundation/DeviceProfile.h"

#include <aubio/aubio.h>
#include <qm-dsp/dsp/tempotracking/DownBeat.h>
#include <qm-dsp/dsp/tempotracking/TempoTrackV2.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <deque>
#include <limits>
#include <mutex>
#include <numbers>
#include <optional>
#include <utility>

namespace {

// About 11.6 ms per detection-function value, whatever the rate: 256 frames at 22,050 Hz.
std::uint32_t stepSizeFor(std::int32_t sampleRate)
{
    std::uint32_t step = 64;
    while (step * 2 <= static_cast<std::uint32_t>(sampleRate) / 86 + step / 2)
        step *= 2;
    return step;
}

constexpr std::size_t kDownBeatDecimation = 8;
constexpr int kBeatsPerBar = 4;
// A bar of three beats is taken where the spectrum changes at every third beat clearly more
// than the common bar's four beats show it changing at every fourth.
constexpr int kWaltzBeatsPerBar = 3;
constexpr double kWaltzMargin = 1.25;
// The bar phase the spectrum points to is overruled where its beats' kicks strike at most this
// share as hard as the hardest phase's.
constexpr double kWeakKickShare = 0.5;
// The downbeat finder's first divergences are left divided by their count once it has
// chosen; the choice of bar skips them.
constexpr std::size_t kDivergencesLeftOut = kBeatsPerBar;
constexpr int kTimeSignature = 8;
constexpr double kDefaultTempoHint = 120.0;
constexpr std::size_t kSkippedDetectionValues = 2;
// Fewer values give no grid.
constexpr std::size_t kLeastDetectionValues = 16;
// The early estimate is offered once this much audio has been heard, and refined until the
// second mark: it only shows a tempo while the run goes on, and the estimator's transforms
// cost a fifth of the whole tempo analysis when they run through a track.
constexpr double kEarlyEstimateSeconds = 6.0;
constexpr double kEarlyEstimateUntilSeconds = 30.0;
// The detection values, the largest part of the work, are computed a stretch of hops (about
// 6 s) at a time on the kit's worker threads while the track is still being fed.
constexpr std::size_t kStretchHops = 512;

struct AubioTempoDeleter {
    void operator()(aubio_tempo_t* tempo) const { del_aubio_tempo(tempo); }
};
struct FvecDeleter {
    void operator()(fvec_t* vector) const { del_fvec(vector); }
};

// Hats and the noise of snares live in the top octaves, where kicks, bass and chords do not
// reach: the level there shows a beat the hats play even where the drums' body sits out.
constexpr double kHighBandFrom = 5000.0;

/// The middle of the tracker's beat periods (detection steps per beat), `fallback` without any.
double medianBeatPeriod(std::vector<double> periods, double fallback)
{
    std::erase_if(periods, [](double period) { return !(period > 0.0); });
    if (periods.empty())
        return fallback;
    const auto middle = periods.begin() + static_cast<std::ptrdiff_t>(periods.size() / 2);
    std::nth_element(periods.begin(), middle, periods.end());
    return *middle;
}

/// How much more the spectrum changes into the beats of the strongest phase of a bar of
/// `beatsPerBar` than into a beat on average, and that phase. `divergences[e]` is the change
/// into beat e + 1.
std::pair<double, int> barContrast(const std::vector<double>& divergences, int beatsPerBar)
{
    std::vector<double> sums(static_cast<std::size_t>(beatsPerBar), 0.0);
    std::vector<int> counts(static_cast<std::size_t>(beatsPerBar), 0);
    double total = 0.0;
    int count = 0;
    for (std::size_t e = kDivergencesLeftOut; e < divergences.size(); ++e) {
        const auto phase = static_cast<std::size_t>((e + 1) % static_cast<std::size_t>(beatsPerBar));
        sums[phase] += divergences[e];
        ++counts[phase];
        total += divergences[e];
        ++count;
    }
    if (count == 0 || total <= 0.0)
        return {0.0, 0};
    int best = 0;
    double bestMean = -1.0;
    for (int phase = 0; phase < beatsPerBar; ++phase) {
        const auto p = static_cast<std::size_t>(phase);
        const double mean = counts[p] > 0 ? sums[p] / counts[p] : 0.0;
        if (mean > bestMean) {
            bestMean = mean;
            best = phase;
        }
    }
    return {bestMean / (total / count), best};
}

/// The onsets with their transition energies scaled to the strongest one's.
std::vector<DJBeatTrackingKit::OnsetRecord> normalizedOnsets(const std::vector<DJBeatTrackingKit::OnsetRecord>& raw)
{
    float strongest = 0.0f;
    for (const DJBeatTrackingKit::OnsetRecord& onset : raw)
        strongest = std::max(strongest, onset.transitionEnergy);
    std::vector<DJBeatTrackingKit::OnsetRecord> records = raw;
    for (DJBeatTrackingKit::OnsetRecord& onset : records)
        onset.transitionEnergy = strongest > 0.0f ? std::clamp(onset.transitionEnergy / strongest, 0.0f, 1.0f) : 0.0f;
    return records;
}

}  // namespace

struct DJQMBeatTrackingKit::Impl {
    std::int32_t sampleRate = 0;
    std::int32_t channelCount = 0;
    std::uint32_t step = 0;

    std::unique_ptr<DownBeat> downBeat;
    // What the downbeat finder reads: the downmix at its lower rate.
    std::optional<DJDecimatedDownmix> downBeatAudio;
    std::unique_ptr<aubio_tempo_t, AubioTempoDeleter> earlyTempo;
    std::unique_ptr<fvec_t, FvecDeleter> hopVector;
    std::unique_ptr<fvec_t, FvecDeleter> tempoOut;

    std::vector<float> hop;      // the hop being filled
    std::uint32_t hopFill = 0;
    std::int64_t framesFed = 0;
    std::vector<double> detectionValues;
    std::vector<float> hopLevels;      // the RMS level of each hop
    std::vector<float> highHopLevels;  // the same above kHighBandFrom
    std::optional<DJHighPassDownmix> highPass;
    std::vector<float> highHop;  // the hop being filled, above kHighBandFrom
    std::vector<OnsetRecord> rawOnsets;
    float earlyEstimate = 0.0f;
    // The stretches handed to the workers, in order, and the one being filled; the detection
    // values are gathered from them once the track has been fed.
    std::vector<std::unique_ptr<DJDetectionStretch>> stretches;
    std::unique_ptr<DJDetectionStretch> filling;
    // The storage of analysed stretches' samples, for the next ones.
    std::mutex spareLock;
    std::vector<std::vector<float>> spareSamples;
    // The downbeat finder takes every hop in order, on one worker at a time: the stretches
    // handed over and not yet given to it, and whether a worker is giving them.
    std::mutex downBeatLock;
    struct DownBeatFeed {
        DJDetectionStretch* stretch;
        std::atomic<int>* readers;
    };
    std::deque<DownBeatFeed> downBeatQueue;
    bool downBeatFeeding = false;
    // Per stretch handed over, the jobs still reading its samples: the last one recycles them.
    std::vector<std::unique_ptr<std::atomic<int>>> stretchReaders;

    // What the tempo tracker reads, and the beat period it found at each value; the period
    // without a hint is found on a worker while the onsets are picked.
    std::vector<double> trackerValues;
    std::vector<double> beatPeriods;
    bool periodsWithoutHint = false;

    float tempoHint = 0.0f;
    float tempo = 0.0f;
    std::vector<std::int32_t> beats;
    std::int32_t firstDownbeat = 0;
    // Last, so that it goes first: its jobs work on the stretches.
    std::unique_ptr<DJAnalysisWorkers> workers;

    bool makeLibraries()
    {
        downBeat = std::make_unique<DownBeat>(static_cast<float>(sampleRate), kDownBeatDecimation, step);
        downBeat->setBeatsPerBar(kBeatsPerBar);
        downBeatAudio.emplace(step, static_cast<std::uint32_t>(kDownBeatDecimation));
        auto rate = static_cast<uint_t>(sampleRate);
        CWFFTManager::makePlannerThreadSafe();   // aubio plans its transforms here, beside other analyses
        earlyTempo.reset(new_aubio_tempo("default", step * 4, step, rate));
        hopVector.reset(new_fvec(step));
        tempoOut.reset(new_fvec(1));
        highPass.emplace(kHighBandFrom, sampleRate, channelCount);
        highHop.assign(step, 0.0f);
        hop.assign(step, 0.0f);
        workers = std::make_unique<DJAnalysisWorkers>(
            "DJQMBeatTrackingKit", DJAnalysisWorkers::threadCountFor(platform::DeviceProfile::current().coreCount));
        filling = std::make_unique<DJDetectionStretch>(step, 0, sampleStorage());
        return earlyTempo && hopVector && tempoOut;
    }

    ~Impl() { dropDownBeatFeeds(); }

    // The feeding job ends after the stretch it is giving: a reset or the end of a run does
    // not wait for the downbeat finder to take hops nobody will use.
    void dropDownBeatFeeds()
    {
        const std::lock_guard guard(downBeatLock);
        downBeatQueue.clear();
    }

    void clear()
    {
        dropDownBeatFeeds();
        workers->cancelAll();
        downBeatFeeding = false;
        stretches.clear();
        stretchReaders.clear();
        filling = std::make_unique<DJDetectionStretch>(step, 0, sampleStorage());
        hopFill = 0;
        framesFed = 0;
        detectionValues.clear();
        hopLevels.clear();
        highHopLevels.clear();
        highPass->reset();
        rawOnsets.clear();
        trackerValues.clear();
        beatPeriods.clear();
        periodsWithoutHint = false;
        earlyEstimate = 0.0f;
        tempoHint = 0.0f;
        tempo = 0.0f;
        beats.clear();
        firstDownbeat = 0;
        downBeatAudio->reset();
        earlyTempo.reset(new_aubio_tempo("default", step * 4, step, static_cast<uint_t>(sampleRate)));
    }

    // Empty storage for a stretch's samples: an analysed stretch's, else new.
    std::vector<float> sampleStorage()
    {
        std::vector<float> samples;
        {
            const std::lock_guard guard(spareLock);
            if (!spareSamples.empty()) {
                samples = std::move(spareSamples.back());
                spareSamples.pop_back();
            }
        }
        samples.clear();
        samples.reserve((DJDetectionStretch::kContextHops + kStretchHops) * step);
        return samples;
    }

    // Hands the stretch being filled to the workers and starts the next one after it.
    void handOverStretch()
    {
        DJDetectionStretch* stretch = filling.get();
        std::vector<float> samples = sampleStorage();
        stretch->appendContextForNext(samples);
        auto next = std::make_unique<DJDetectionStretch>(step, stretch->firstHop() + stretch->hopCount(), std::move(samples));
        stretches.push_back(std::move(filling));
        filling = std::move(next);
        // Two jobs read the stretch's samples: its analysis and the downbeat finder's feed.
        stretchReaders.push_back(std::make_unique<std::atomic<int>>(2));
        std::atomic<int>* readers = stretchReaders.back().get();
        workers->run([this, stretch, readers] {
            stretch->analyse();
            doneReading(*stretch, *readers);
        });
        bool startFeeding = false;
        {
            const std::lock_guard guard(downBeatLock);
            downBeatQueue.push_back({stretch, readers});
            startFeeding = !std::exchange(downBeatFeeding, true);
        }
        if (startFeeding)
            workers->run([this] { feedDownBeat(); });
    }

    // Gives the queued stretches' hops to the downbeat finder, in order, until none is left.
    void feedDownBeat()
    {
        for (;;) {
            DownBeatFeed feed{};
            {
                const std::lock_guard guard(downBeatLock);
                if (downBeatQueue.empty()) {
                    downBeatFeeding = false;
                    return;
                }
                feed = downBeatQueue.front();
                downBeatQueue.pop_front();
            }
            for (std::size_t hop = 0; hop < feed.stretch->hopCount(); ++hop)
                downBeatAudio->push(feed.stretch->hop(hop));
            doneReading(*feed.stretch, *feed.readers);
        }
    }

    // The last job reading a stretch's samples keeps their storage for a later stretch.
    void doneReading(DJDetectionStretch& stretch, std::atomic<int>& readers)
    {
        if (readers.fetch_sub(1, std::memory_order_acq_rel) != 1)
            return;
        std::vector<float> storage = stretch.takeSamples();
        const std::lock_guard guard(spareLock);
        spareSamples.push_back(std::move(storage));
    }

    // The detection values of every hop fed, once the workers are done, and the onsets
    // picked from them while a worker finds the tracker's beat periods without a hint (a
    // hint, which comes later, is rare).
    void gather()
    {
        if (filling->hopCount() > 0)
            handOverStretch();
        workers->waitForAll();
        detectionValues.clear();
        for (const auto& stretch : stretches)
            detectionValues.insert(detectionValues.end(), stretch->detectionValues().begin(),
                                   stretch->detectionValues().end());
        trackerValues.clear();
        beatPeriods.clear();
        periodsWithoutHint = false;
        if (detectionValues.size() >= kLeastDetectionValues) {
            // The first values see the window fill up from silence: the tracker starts after them.
            trackerValues.assign(detectionValues.begin() + kSkippedDetectionValues, detectionValues.end());
            workers->run([this] {
                trackPeriods(kDefaultTempoHint, false);
                periodsWithoutHint = true;
            });
        }
        rawOnsets = DJOnsetPicker(step, sampleRate).onsets(detectionValues, hopLevels);
    }

    // The tracker's beat period (detection steps) at each of its values, favouring `hint`
    // (beats per minute), which `hinted` makes a constraint.
    void trackPeriods(double hint, bool hinted)
    {
        TempoTrackV2 tracker(static_cast<float>(sampleRate), step);
        beatPeriods.assign(trackerValues.size(), 0.0);  // the tracker fills it in place
        std::vector<double> tempi;
        tracker.calculateBeatPeriod(trackerValues, beatPeriods, tempi, hint, hinted);
    }

    // The beats the tracker follows along its periods, in frames.
    std::vector<double> trackedBeats() const
    {
        TempoTrackV2 tracker(static_cast<float>(sampleRate), step);
        std::vector<double> beats;
        tracker.calculateBeats(trackerValues, beatPeriods, beats);
        for (double& beat : beats)
            beat = (beat + kSkippedDetectionValues) * step;
        return beats;
    }

    void analyseHop()
    {
        filling->append(hop.data());
        if (filling->hopCount() == kStretchHops)
            handOverStretch();
        double energy = 0.0;
        for (float sample : hop)
            energy += static_cast<double>(sample) * sample;
        hopLevels.push_back(static_cast<float>(std::sqrt(energy / static_cast<double>(hop.size()))));
        double highEnergy = 0.0;
        for (float sample : highHop)
            highEnergy += static_cast<double>(sample) * sample;
        highHopLevels.push_back(static_cast<float>(std::sqrt(highEnergy / static_cast<double>(hop.size()))));

        if (static_cast<double>(framesFed) <= kEarlyEstimateUntilSeconds * sampleRate) {
            std::copy(hop.begin(), hop.end(), hopVector->data);
            aubio_tempo_do(earlyTempo.get(), hopVector.get(), tempoOut.get());
            if (static_cast<double>(framesFed) >= kEarlyEstimateSeconds * sampleRate) {
                const float bpm = aubio_tempo_get_bpm(earlyTempo.get());
                if (bpm > 0.0f)
                    earlyEstimate = bpm;
            }
        }
        hopFill = 0;
    }

    // Tracked beats lag the attacks they follow (a drum's body keeps changing the spectrum for
    // a few steps), so the grid's phase is taken from the onsets instead: the phase, near the
    // proposed one, around which the strongest onsets gather. Only near it: where kicks push
    // onto the off-beats (two-step and broken patterns), the strongest onsets of a whole period
    // can gather half a beat away, while the proposed phase is measured on every attack.
    double onsetPhase(double period, double proposed) const
    {
        constexpr int kBins = 64;
        constexpr int kReachBins = kBins / 8;
        std::array<double, kBins> weights{};
        for (const OnsetRecord& onset : rawOnsets) {
            const double phase = std::fmod(static_cast<double>(onset.position), period) / period;
            weights[static_cast<std::size_t>(phase * kBins) % kBins] += static_cast<double>(onset.transitionEnergy) * onset.transitionEnergy;
        }
        const double proposedTurn = std::fmod(std::fmod(proposed, period) + period, period) / period;
        const auto proposedBin = static_cast<int>(proposedTurn * kBins) % kBins;
        std::size_t best = 0;
        double bestWeight = 0.0;
        for (int near = -kReachBins; near <= kReachBins; ++near) {
            const auto bin = static_cast<std::size_t>((proposedBin + near + kBins) % kBins);
            const double weight = weights[(bin + kBins - 1) % kBins] + weights[bin] + weights[(bin + 1) % kBins];
            if (weight > bestWeight) {
                bestWeight = weight;
                best = bin;
            }
        }
        if (bestWeight <= 0.0)
            return proposed;
        // The weighted circular mean of the onsets near the best bin.
        double sine = 0.0, cosine = 0.0;
        for (const OnsetRecord& onset : rawOnsets) {
            const double angle = 2.0 * std::numbers::pi * std::fmod(static_cast<double>(onset.position), period) / period;
            const double centre = 2.0 * std::numbers::pi * (static_cast<double>(best) + 0.5) / kBins;
            if (std::abs(std::remainder(angle - centre, 2.0 * std::numbers::pi)) > 2.0 * std::numbers::pi * 2.0 / kBins)
                continue;
            const double weight = static_cast<double>(onset.transitionEnergy) * onset.transitionEnergy;
            sine += weight * std::sin(angle);
            cosine += weight * std::cos(angle);
        }
        double angle = std::atan2(sine, cosine);
        if (angle < 0.0)
            angle += 2.0 * std::numbers::pi;
        return angle / (2.0 * std::numbers::pi) * period;
    }

    // The first downbeat of a bar of four: the bar phase `chosen` unless the kick drum hardly
    // strikes there while another phase carries clearly the hardest kicks (a break's second
    // half-bar can change the spectrum as much as its first, but its kicks fall off the beat).
    std::int32_t kickedDownbeat(const float* audio, std::size_t audioLength, std::int32_t chosen) const
    {
        std::vector<double> seconds;
        seconds.reserve(beats.size());
        for (std::int32_t beat : beats)
            seconds.push_back(beat / static_cast<double>(sampleRate));
        const std::vector<double> kicks = DJBarPhaseKicks(audio, audioLength, static_cast<double>(sampleRate) / kDownBeatDecimation)
                                              .meanAttackPerPhase(seconds, kBeatsPerBar);
        const auto hardest = static_cast<std::int32_t>(std::max_element(kicks.begin(), kicks.end()) - kicks.begin());
        if (kicks[static_cast<std::size_t>(chosen)] < kWeakKickShare * kicks[static_cast<std::size_t>(hardest)])
            return hardest;
        return chosen;
    }

    // The straight grid through the tracked beats: each tracked beat gets the whole number of
    // periods it lies from the first, and a least-squares line through them gives period and
    // phase. Tracked beats wobble by a detection step; the line does not.
    bool fitGrid(const std::vector<double>& trackedFrames, double& phase, double& period) const
    {
        if (trackedFrames.size() < 4)
            return false;
        std::vector<double> intervals;
        for (std::size_t i = 1; i < trackedFrames.size(); ++i)
            intervals.push_back(trackedFrames[i] - trackedFrames[i - 1]);
        std::nth_element(intervals.begin(), intervals.begin() + intervals.size() / 2, intervals.end());
        const double median = intervals[intervals.size() / 2];
        if (median <= 0.0)
            return false;
        double n = 0.0;
        double sumN = 0.0, sumT = 0.0, sumNN = 0.0, sumNT = 0.0;
        for (std::size_t i = 0; i < trackedFrames.size(); ++i) {
            if (i > 0)
                n += std::max(1.0, std::round((trackedFrames[i] - trackedFrames[i - 1]) / median));
            sumN += n;
            sumT += trackedFrames[i];
            sumNN += n * n;
            sumNT += n * trackedFrames[i];
        }
        const auto count = static_cast<double>(trackedFrames.size());
        const double denominator = count * sumNN - sumN * sumN;
        if (denominator <= 0.0)
            return false;
        period = (count * sumNT - sumN * sumT) / denominator;
        phase = (sumT - period * sumN) / count;
        return period > 0.0;
    }
};

std::unique_ptr<DJBeatTrackingKit> DJQMBeatTrackingKit::create(std::int32_t sampleRate, std::int32_t channelCount,
                                                               std::int32_t /*version*/, float /*creationValue*/,
                                                               std::int32_t& error)
{
    if (sampleRate < 8000 || sampleRate > 192000 || channelCount < 1) {
        error = kErrorUnsupportedFormat;
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->sampleRate = sampleRate;
    impl->channelCount = channelCount;
    impl->step = stepSizeFor(sampleRate);
    if (!impl->makeLibraries()) {
        error = kErrorLibrary;
        return nullptr;
    }
    error = 0;
    return std::unique_ptr<DJBeatTrackingKit>(new DJQMBeatTrackingKit(std::move(impl)));
}

DJQMBeatTrackingKit::DJQMBeatTrackingKit(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

DJQMBeatTrackingKit::~DJQMBeatTrackingKit() = default;

void DJQMBeatTrackingKit::reset()
{
    m_impl->clear();
}

void DJQMBeatTrackingKit::setOptionFlag(std::int32_t /*flag*/) {}

void DJQMBeatTrackingKit::process(const float* const* channels, std::int32_t frames)
{
    Impl& d = *m_impl;
    const float scale = 1.0f / static_cast<float>(d.channelCount);
    const std::vector<float>& high = d.highPass->process(channels, frames);
    for (std::int32_t i = 0; i < frames; ++i) {
        d.highHop[d.hopFill] = high[static_cast<std::size_t>(i)];
        float sum = 0.0f;
        for (std::int32_t c = 0; c < d.channelCount; ++c)
            sum += channels[c][i];
        d.hop[d.hopFill++] = sum * scale;
        ++d.framesFed;
        if (d.hopFill == d.step)
            d.analyseHop();
    }
}

bool DJQMBeatTrackingKit::initialEstimateReady() const
{
    return m_impl->earlyEstimate > 0.0f;
}

float DJQMBeatTrackingKit::initialEstimate() const
{
    return m_impl->earlyEstimate;
}

std::int32_t DJQMBeatTrackingKit::flush(std::int32_t /*flag*/)
{
    Impl& d = *m_impl;
    if (d.hopFill > 0) {
        std::fill(d.hop.begin() + d.hopFill, d.hop.end(), 0.0f);
        std::fill(d.highHop.begin() + d.hopFill, d.highHop.end(), 0.0f);
        d.analyseHop();
    }
    d.gather();
    return 0;
}

std::int32_t DJQMBeatTrackingKit::onsets(std::vector<OnsetRecord>& records)
{
    records = normalizedOnsets(m_impl->rawOnsets);
    return 0;
}

void DJQMBeatTrackingKit::setTempoHint(float bpm)
{
    m_impl->tempoHint = bpm;
}

std::int32_t DJQMBeatTrackingKit::computeGrid(std::int32_t fixedStart, bool useFixedStart)
{
    Impl& d = *m_impl;
    d.beats.clear();
    d.tempo = 0.0f;
    d.firstDownbeat = 0;
    if (d.detectionValues.size() < kLeastDetectionValues)
        return 0;

    d.workers->waitForAll();  // the periods without a hint
    const bool hinted = d.tempoHint > 0.0f;
    if (hinted || !d.periodsWithoutHint) {
        d.trackPeriods(hinted ? static_cast<double>(d.tempoHint) : kDefaultTempoHint, hinted);
        d.periodsWithoutHint = !hinted;
    }
    // A tempo the user gave stands; otherwise the tracker's metrical level is checked, from
    // its own period, which is steadier than a line through its beats: a breakdown, where the
    // beats wander, bends that by a few percent. The relatives of that period are measured
    // while a worker follows the beats.
    std::vector<double> trackedBeats;
    std::optional<DJBeatGridFitter> fitter;
    std::optional<DJBeatGridFitter::Levels> levels;
    const double trackedPeriod = medianBeatPeriod(d.beatPeriods, 0.0);
    if (!hinted) {
        fitter.emplace(d.hopLevels, d.highHopLevels, d.step, d.sampleRate, d.workers.get());
        if (trackedPeriod > 0.0) {
            d.workers->run([&d, &trackedBeats] { trackedBeats = d.trackedBeats(); });
            levels = fitter->measure(trackedPeriod * d.step);  // waits for the beats too
        }
    }
    if (!levels)
        trackedBeats = d.trackedBeats();

    double phase = 0.0;
    double period = 0.0;
    if (!d.fitGrid(trackedBeats, phase, period))
        return 0;
    if (fitter) {
        period = (trackedPeriod > 0.0 ? trackedPeriod : period / d.step) * d.step;
        const std::vector<OnsetRecord> onsets = normalizedOnsets(d.rawOnsets);
        const DJBeatGridFitter::Grid grid = levels ? fitter->fit({period, phase}, *levels, onsets) : fitter->fit({period, phase}, onsets);
        period = grid.period;
        phase = grid.phase;
    }
    phase = d.onsetPhase(period, phase);
    // Without a tempo the user gave, a track whose grid is no steady beat says so: no tempo
    // and no beats, rather than whatever the tracker fell back on.
    if (!hinted && !DJBeatSteadiness(d.detectionValues, d.hopLevels, d.step).isSteady(period, phase, trackedBeats))
        return 0;
    if (useFixedStart)
        phase = fixedStart - std::round((fixedStart - phase) / period) * period;
    const auto first = static_cast<std::int64_t>(std::ceil(-phase / period));
    for (std::int64_t n = first;; ++n) {
        const double position = phase + static_cast<double>(n) * period;
        if (position >= static_cast<double>(d.framesFed) || position > std::numeric_limits<std::int32_t>::max())
            break;
        d.beats.push_back(static_cast<std::int32_t>(std::lround(position)));
    }
    d.tempo = static_cast<float>(60.0 * d.sampleRate / period);

    std::vector<double> beatSteps;
    for (std::int32_t beat : d.beats)
        beatSteps.push_back(static_cast<double>(beat) / d.step);
    const std::size_t audioLength = d.downBeatAudio->length();
    const float* audio = d.downBeatAudio->samples();
    std::vector<int> downbeats;
    if (d.beats.size() > static_cast<std::size_t>(kBeatsPerBar) * 2 && audioLength > 0)
        d.downBeat->findDownBeats(audio, audioLength, beatSteps, downbeats);
    d.firstDownbeat = downbeats.empty() ? 0 : downbeats.front() % kBeatsPerBar;
    if (!downbeats.empty()) {
        std::vector<double> divergences;
        d.downBeat->getBeatSD(divergences);
        const double common = barContrast(divergences, kBeatsPerBar).first;
        const auto [waltz, waltzPhase] = barContrast(divergences, kWaltzBeatsPerBar);
        if (waltz > kWaltzMargin * common)
            d.firstDownbeat = waltzPhase;
        else
            d.firstDownbeat = d.kickedDownbeat(audio, audioLength, d.firstDownbeat);
    }
    return 0;
}

float DJQMBeatTrackingKit::overallTempo(std::int32_t /*tempoMode*/) const
{
    return m_impl->tempo;
}

std::int32_t DJQMBeatTrackingKit::timeSignature(std::int32_t /*tempoMode*/) const
{
    return kTimeSignature;
}

std::int32_t DJQMBeatTrackingKit::beatCount(std::int32_t /*tempoMode*/) const
{
    return static_cast<std::int32_t>(m_impl->beats.size());
}

std::int32_t DJQMBeatTrackingKit::firstDownbeat(std::int32_t /*timeSignature*/, std::int32_t /*tempoMode*/) const
{
    return m_impl->firstDownbeat;
}

std::int32_t DJQMBeatTrackingKit::beatAtIndex(BeatRecord& record, std::int32_t index, std::int32_t /*tempoMode*/) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_impl->beats.size())
        return kErrorIndexOutOfRange;
    record.position = m_impl->beats[static_cast<std::size_t>(index)];
    record.tempo = m_impl->tempo;
    record.probability = 1.0f;
    return 0;
}
