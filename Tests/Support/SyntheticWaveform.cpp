/*
 * Builds the dictionaries a waveform analysis yields from two functions of time, one for level and
 * one for hue, and hands them to a song. Every list is sampled at index / rate seconds, so lists
 * of different rates describe the same moments. Final results hold bytes marked as normalized, and
 * partial ones hold floats marked as not normalized, cut off at a fraction of the track while
 * their totals still count the whole. The two give methods put these into the song's holders,
 * either as stored results or as the temporary state of a run in progress.
 */
#include "Support/SyntheticWaveform.h"

#include "Classes/core/QBPackedArrayLayout.h"
#include "Classes/decks/Song.h"
#include "Classes/decks/SongProcessor.h"

#include "Platform/Foundation/Data.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace qbtest {

namespace {

platform::Data floatData(const std::vector<float>& values)
{
    std::vector<std::uint8_t> bytes(values.size() * QBPackedArrayLayout::kFloatSize);
    // Values are written 4 bytes apart, which relies on kFloatSize being 4 for the buffer to fit
    // exactly.
    for (std::size_t i = 0; i < values.size(); ++i) QBPackedArrayLayout::encodeFloat(values[i], &bytes[i * 4]);
    return platform::Data(std::move(bytes));
}

std::uint16_t colourWord(double hue)
{
    // The hue's fully saturated colour, as the colour analysis packs it.
    const double h = std::fmod(std::max(hue, 0.0), 1.0) * 6.0;
    // The whole part of h picks one of six sectors of the colour circle, and x is the channel that
    // rises or falls within it. Hue 0.3 gives h = 1.8 and x = 1 - |1.8 - 1| = 0.2, so sector 1
    // yields red 0.2 and green 1. Negative hues count as 0, and 1.0 wraps round to 0, both pure
    // red.
    const double x = 1.0 - std::fabs(std::fmod(h, 2.0) - 1.0);
    double r = 0, g = 0, b = 0;
    switch (static_cast<int>(h)) {
    case 0: r = 1, g = x; break;
    case 1: r = x, g = 1; break;
    case 2: g = 1, b = x; break;
    case 3: g = x, b = 1; break;
    case 4: r = x, b = 1; break;
    default: r = 1, b = x; break;
    }
    return QBPackedArrayLayout::encodeRGB565(float(r), float(g), float(b));
}

// Each entry is one packed 16-bit colour, hence two bytes per entry. The caller passes the rate
// that belongs to `count`, since a mismatch would stretch or squeeze the hues in time.
platform::Data colourData(std::size_t count, double rate, const std::function<double(double)>& hueAt)
{
    std::vector<std::uint8_t> bytes(count * 2);
    for (std::size_t i = 0; i < count; ++i) QBPackedArrayLayout::storeRGB565(colourWord(hueAt(double(i) / rate)), &bytes[i * 2]);
    return platform::Data(std::move(bytes));
}

std::size_t countFor(double duration, double rate)
{
    // Rounds up so that a last, incomplete block still gets an entry: 10 s at 275.625 blocks a
    // second is 2,756.25, so 2,757.
    return static_cast<std::size_t>(std::ceil(duration * rate));
}

}  // namespace

// Picks a whole number of frames per overview value so that the overview holds about 4,096 values
// at most, whatever the length. For 10 s, 441,000 / 4,096 is 107.7, rounded up to 108 frames,
// which gives about 408.3 values a second. The duration must be above zero, or the divisor becomes
// zero.
double SyntheticWaveform::overviewRate() const
{
    const double frames = duration * 44100.0;
    return 44100.0 / std::ceil(frames / 4096.0);
}

platform::ValueDictionary SyntheticWaveform::finalWaveInfo() const
{
    const std::size_t detail = countFor(duration, kDetailRate);
    std::vector<std::uint8_t> maxima(detail), minima(detail);
    for (std::size_t i = 0; i < detail; ++i) {
        const double level = std::clamp(levelAt(double(i) / kDetailRate), 0.0, 1.0);
        // Maps the signed range -1 to 1 onto 0 to 255, with the minimum as the mirror image of the
        // maximum. Level 0.6 gives 204 and 51, and silence gives 128 for both, because lround
        // takes 127.5 away from zero.
        maxima[i] = static_cast<std::uint8_t>(std::lround((level + 1.0) / 2.0 * 255.0));
        minima[i] = static_cast<std::uint8_t>(std::lround((1.0 - level) / 2.0 * 255.0));
    }
    const std::size_t overview = countFor(duration, overviewRate());
    std::vector<std::uint8_t> levels(overview);
    // Overview levels have no sign, so 0 to 1 fills the whole byte here: level 0.6 becomes 153,
    // not 204.
    for (std::size_t i = 0; i < overview; ++i)
        levels[i] = static_cast<std::uint8_t>(std::lround(std::clamp(levelAt(double(i) / overviewRate()), 0.0, 1.0) * 255.0));
    return {{"normalRateWaveSamplesMax", platform::Value(platform::Data(std::move(maxima)))},
            {"normalRateWaveSamplesMin", platform::Value(platform::Data(std::move(minima)))},
            {"normalRateWaveSamplesAreNormalized", platform::Value(true)},
            {"normalRateWaveFinalSampleRate", platform::Value(float(kDetailRate))},
            {"normalRateTotalNumSamplesMaxMin", platform::Value(std::int64_t(detail))},
            {"normalRateWaveSamplesPeak", platform::Value(1.0f)},
            {"lowRateWaveSamples", platform::Value(platform::Data(std::move(levels)))},
            {"lowRateWaveSamplesAreNormalized", platform::Value(true)},
            {"lowRateWavePeak", platform::Value(1.0f)},
            {"lowRateWaveFinalSampleRate", platform::Value(float(overviewRate()))},
            {"lowRateTotalNumSamples", platform::Value(std::int64_t(overview))}};
}

platform::ValueDictionary SyntheticWaveform::finalColorsInfo() const
{
    const std::size_t detail = countFor(duration, kColourRate);
    // Only lists of more than 50 colours get a coarser overview at half the rate. A 10 s track has
    // 431 colours and so 216 in the overview, the odd last one being rounded up. Shorter lists
    // serve as their own overview.
    const bool halved = detail > 50;
    const double overviewRate = halved ? kColourRate / 2.0 : kColourRate;
    const std::size_t overview = halved ? (detail + 1) / 2 : detail;
    return {{"normalRateWaveSamplesColors", platform::Value(colourData(detail, kColourRate, hueAt))},
            {"normalRateTotalNumSamplesColors", platform::Value(std::int64_t(detail))},
            {"normalRateSampleRate", platform::Value(float(kColourRate))},
            {"lowRateWaveColors", platform::Value(colourData(overview, overviewRate, hueAt))},
            {"lowRateWaveTotalNumColors", platform::Value(std::int64_t(overview))},
            {"lowRateSampleRate", platform::Value(float(overviewRate))}};
}

platform::ValueDictionary SyntheticWaveform::partialWaveInfo(double fraction, const std::string& run) const
{
    const std::size_t detail = countFor(duration, kDetailRate), overview = countFor(duration, overviewRate());
    std::vector<float> maxima, minima, levels;
    // The product is cut down to whole blocks: half of 2,757 is 1,378. `fraction` should lie
    // between 0 and 1, since nothing here limits it and more than 1 would deliver more blocks than
    // the stated total.
    for (std::size_t i = 0; i < static_cast<std::size_t>(detail * fraction); ++i) {
        const double level = std::clamp(levelAt(double(i) / kDetailRate), 0.0, 1.0);
        maxima.push_back(float(level));
        minima.push_back(float(-level));
    }
    for (std::size_t i = 0; i < static_cast<std::size_t>(overview * fraction); ++i)
        levels.push_back(float(std::clamp(levelAt(double(i) / overviewRate()), 0.0, 1.0)));
    return {{"AnalysisUIID", platform::Value(run)},
            {"normalRateWaveSamplesMax", platform::Value(floatData(maxima))},
            {"normalRateWaveSamplesMin", platform::Value(floatData(minima))},
            {"normalRateWaveSamplesAreNormalized", platform::Value(false)},
            {"normalRateWaveFinalSampleRate", platform::Value(float(kDetailRate))},
            {"normalRateTotalNumSamplesMaxMin", platform::Value(std::int64_t(detail))},
            {"normalRateWaveSamplesPeak", platform::Value(1.0f)},
            {"lowRateWaveSamples", platform::Value(floatData(levels))},
            {"lowRateWaveSamplesAreNormalized", platform::Value(false)},
            {"lowRateWavePeak", platform::Value(1.0f)},
            {"lowRateWaveFinalSampleRate", platform::Value(float(overviewRate()))},
            {"lowRateTotalNumSamples", platform::Value(std::int64_t(overview))}};
}

platform::ValueDictionary SyntheticWaveform::partialColorsInfo(double fraction, const std::string& run) const
{
    // Starts from the final dictionary so that totals and rates stay those of the whole track,
    // then replaces just the two colour lists with shorter ones.
    platform::ValueDictionary info = finalColorsInfo();
    info["AnalysisUIID"] = platform::Value(run);
    const std::size_t detail = static_cast<std::size_t>(info["normalRateTotalNumSamplesColors"].toInt64() * fraction);
    const std::size_t overview = static_cast<std::size_t>(info["lowRateWaveTotalNumColors"].toInt64() * fraction);
    info["normalRateWaveSamplesColors"] = platform::Value(colourData(detail, kColourRate, hueAt));
    // Reads the rate back from the dictionary, so the choice between full and half rate is made in
    // finalColorsInfo alone.
    info["lowRateWaveColors"] = platform::Value(colourData(overview, info["lowRateSampleRate"].toDouble(), hueAt));
    return info;
}

void SyntheticWaveform::giveFinal(Song& song) const
{
    song.setDuration(float(duration));
    song.setLoadingSuccess(true);
    // As an analysis ends: the run stops, then its results are stored.
    for (const auto& [name, info] : {std::pair{Song::kWaveInfo, finalWaveInfo()}, std::pair{Song::kWaveColorsInfo, finalColorsInfo()}}) {
        const platform::Ref<SongProcessor> holder = song.processor(name);
        holder->setIsProcessing(false);
        holder->setProcessedAnalyzeInfo(info);
    }
}

void SyntheticWaveform::givePartial(Song& song, double fraction) const
{
    song.setDuration(float(duration));
    song.setLoadingSuccess(true);
    // `run` keeps its default in both calls, so the wave and the colours carry the same run name,
    // and repeated calls with a growing fraction look like one analysis advancing.
    for (const auto& [name, info] : {std::pair{Song::kWaveInfo, partialWaveInfo(fraction)},
                                     std::pair{Song::kWaveColorsInfo, partialColorsInfo(fraction)}}) {
        const platform::Ref<SongProcessor> holder = song.processor(name);
        holder->setIsProcessing(true);
        // Goes to the temporary slot, with the holder marked as processing, whereas giveFinal
        // clears that mark and fills the processed slot.
        holder->setTemporaryProcessedAnalyzeInfo(info);
    }
}

}  // namespace qbtest
