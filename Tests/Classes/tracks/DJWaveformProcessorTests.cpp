/*
 * Feeds synthetic audio to the waveform and colour processors and checks the arrays they build.
 * Both work on a stream: feedProcessor() hands over the audio and collects partial results,
 * finishProcessing() completes the work, and analyzeInfo() then gives the whole arrays. Array
 * sizes follow from the frame count given at set-up, which lets estimates and delivered counts be
 * checked against fixed numbers. The static convert functions turn a finished result into the
 * compressed form for the store and back.
 */
#include "Classes/tracks/DJWaveformColorsProcessor.h"
#include "Classes/tracks/DJWaveformProcessor.h"

#include "Classes/core/QBPackedArrayLayout.h"
#include "Classes/tracks/DJProcessingUtils.h"

#include "Support/AnalysisAudio.h"

#include "Platform/Foundation/DeviceProfileOverride.h"
#include "Platform/Foundation/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using platform::Value;
using platform::ValueDictionary;

// The result refers into the dictionary, so the dictionary has to outlive it; a caller that passes
// a temporary must copy the data within the same statement.
const platform::Data& bytesOf(const ValueDictionary& info, const char* key)
{
    return info.at(key).asData();
}

// One track length and the sizes expected for it. An overview value covers overviewFactor * ratio
// frames: for three minutes 128 * 8 = 1024, which gives a rate of 22050 / 1024 = 21.53 values a
// second. A detail value covers samplesPerValue frames.
struct ParameterCase {
    const char* name;
    std::int64_t frames;
    std::uint32_t overviewFactor;
    std::uint32_t ratio;
    std::uint64_t overviewValues;
    float overviewRate;
    float samplesPerValue;
    std::uint64_t detailValues;
};

class DJWaveformParameterTest : public ::testing::TestWithParam<ParameterCase> {};

TEST_P(DJWaveformParameterTest, KeepsTheOverviewNearFourThousandValuesAndTheDetailBounded)
{
    const ParameterCase& c = GetParam();
    const DJWaveformOverviewProcessor overview(c.frames, 22050.0f);
    EXPECT_EQ(overview.downsamplingFactor(), c.overviewFactor);
    EXPECT_EQ(overview.ratio(), c.ratio);
    EXPECT_EQ(overview.numberOfValuesEstimate(), c.overviewValues);
    // The table holds rounded rates, hence the tolerance; the detail rate is computed in place and
    // compared as a float.
    EXPECT_NEAR(overview.finalSampleRate(), c.overviewRate, 0.01f);
    const DJWaveformDetailProcessor detail(c.frames, 22050.0f);
    EXPECT_FLOAT_EQ(detail.samplesPerValue(), c.samplesPerValue);
    EXPECT_EQ(detail.numberOfValuesEstimate(), c.detailValues);
    EXPECT_FLOAT_EQ(detail.finalSampleRate(), 22050.0f / c.samplesPerValue);
}

// The overview counts fit two steps: 3969000 / 128 = 31007.8, taken as 31008, then / 8 = 3876; for
// the hour 620156 / 152 = 4079.97, cut to 4079. Detail counts are cut as well: 3969000 / 80 =
// 49612.5 gives 49612. The hour uses 160 frames a value instead of 80, which halves its detail to
// 496125. The short track stays at one frame a value, so its overview has just 3000.
INSTANTIATE_TEST_SUITE_P(
    Lengths, DJWaveformParameterTest,
    ::testing::Values(ParameterCase{"ThreeMinutes", 3969000, 128, 8, 3876, 21.53f, 80.0f, 49612},
                      ParameterCase{"TwentySeconds", 441000, 108, 1, 4083, 204.17f, 80.0f, 5512},
                      ParameterCase{"Short", 3000, 1, 1, 3000, 22050.0f, 80.0f, 37},
                      ParameterCase{"AnHour", 79380000, 128, 152, 4079, 1.1333f, 160.0f, 496125}),
    [](const auto& info) { return std::string(info.param.name); });

struct AmplitudeCase {
    const char* name;
    float amplitude;
    std::uint8_t overviewByte;  // of every value, or 255 for the loudest
    bool silent;
};

class DJWaveformAmplitudeTest : public ::testing::TestWithParam<AmplitudeCase> {};

TEST_P(DJWaveformAmplitudeTest, DeliversTheCountsInBlocksAndNormalisesAtTheEnd)
{
    const AmplitudeCase& c = GetParam();
    // A half-wave rectified tone keeps the overview's means away from 0.
    qbtest::PlanarAudio audio = qbtest::sineAudio(50.0, 20.0, c.amplitude);
    // Cutting off the negative half in both channels is also why the minima checked below never
    // fall under the byte for zero.
    for (std::size_t i = 0; i < audio.left.size(); ++i)
        audio.left[i] = audio.right[i] = std::max(audio.left[i], 0.0f);
    DJWaveformProcessor processor(qbtest::analysisSetup(audio.frames()));
    const auto partials = qbtest::feedProcessor(processor, audio);
    ASSERT_TRUE(processor.finishProcessing());
    const ValueDictionary info = processor.analyzeInfo();

    std::size_t overviewFloats = 0;
    std::size_t detailFloats = 0;
    // Partial results carry four-byte floats, the finished result one byte a value, so lengths are
    // divided by 4 here but not further down.
    for (const ValueDictionary& partial : partials) {
        overviewFloats += bytesOf(partial, "lowRateWaveSamples").length() / 4;
        detailFloats += bytesOf(partial, "normalRateWaveSamplesMax").length() / 4;
        // The ID shared by the partial results of a run is what ties them together.
        EXPECT_EQ(partial.at("AnalysisUIID"), partials.front().at("AnalysisUIID"));
        EXPECT_FALSE(partial.at("lowRateWaveSamplesAreNormalized").toBool());
    }
    // Twenty seconds are 441000 frames: 441000 / 108 = 4083.3 and 441000 / 80 = 5512.5, both cut
    // to whole values.
    EXPECT_EQ(info.at("lowRateTotalNumSamples").toInt(), 4083);
    EXPECT_EQ(info.at("normalRateTotalNumSamplesMaxMin").toInt(), 5512);
    // These partial results were gathered before finishProcessing(), so the blocks alone must
    // already add up to every value.
    EXPECT_EQ(overviewFloats, 4083u);
    EXPECT_EQ(detailFloats, 5512u);
    EXPECT_TRUE(info.at("lowRateWaveSamplesAreNormalized").toBool());
    // Holds for the silent case too: its peak is given as 1, not 0.
    EXPECT_FLOAT_EQ(info.at("lowRateWavePeak").toFloat(), 1.0f);
    EXPECT_FLOAT_EQ(info.at("normalRateWaveSamplesPeak").toFloat(), 1.0f);

    const auto& overview = bytesOf(info, "lowRateWaveSamples").vector();
    const auto& maxima = bytesOf(info, "normalRateWaveSamplesMax").vector();
    const auto& minima = bytesOf(info, "normalRateWaveSamplesMin").vector();
    ASSERT_EQ(overview.size(), 4083u);
    ASSERT_EQ(maxima.size(), 5512u);
    ASSERT_EQ(minima.size(), 5512u);
    // The two kinds of array place zero differently. Overview bytes start at 0 for silence, while
    // maxima and minima are signed and have their zero at 127.
    if (c.silent) {
        EXPECT_TRUE(std::all_of(overview.begin(), overview.end(), [](std::uint8_t b) { return b == 0; }));
        EXPECT_TRUE(std::all_of(maxima.begin(), maxima.end(), [](std::uint8_t b) { return b == 127; }));
        EXPECT_TRUE(std::all_of(minima.begin(), minima.end(), [](std::uint8_t b) { return b == 127; }));
    } else {
        // The tone has an amplitude of 0.5, yet its loudest value becomes 255, because the
        // finished arrays are scaled to their own peak.
        EXPECT_EQ(*std::max_element(overview.begin(), overview.end()), 255);
        EXPECT_EQ(*std::max_element(maxima.begin(), maxima.end()), 255);
        EXPECT_EQ(*std::min_element(minima.begin(), minima.end()), 127);  // nothing below zero
    }
}

INSTANTIATE_TEST_SUITE_P(Signals, DJWaveformAmplitudeTest,
                         ::testing::Values(AmplitudeCase{"Tone", 0.5f, 255, false},
                                           AmplitudeCase{"Silence", 0.0f, 0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DJWaveformProcessorTest, AFileWithoutFramesGivesAnEmptyResult)
{
    const platform::LogCapture log;
    DJWaveformProcessor processor(qbtest::analysisSetup(0));
    // The line is logged by the constructor, so the capture has to exist before the processor
    // does.
    EXPECT_EQ(log.count("file has no frames"), 1u);
    // Having no frames is no failure: finishing succeeds and the result is an empty dictionary.
    EXPECT_TRUE(processor.finishProcessing());
    EXPECT_TRUE(processor.analyzeInfo().empty());
}

TEST(DJWaveformProcessorTest, TheStoreKeepsTheByteArraysCompressedAndGivesThemBack)
{
    qbtest::PlanarAudio audio = qbtest::sineAudio(440.0, 3.0, 0.5f);
    DJWaveformProcessor amplitudes(qbtest::analysisSetup(audio.frames()));
    qbtest::feedProcessor(amplitudes, audio);
    amplitudes.finishProcessing();
    auto colors = DJWaveformColorsProcessor::make(qbtest::analysisSetup(audio.frames()));
    ASSERT_TRUE(colors);
    qbtest::feedProcessor(*colors, audio);
    colors->finishProcessing();
    const ValueDictionary inMemory{{"waveInfo", amplitudes.analyzeInfo()}, {"waveColorsInfo", colors->analyzeInfo()}};

    const ValueDictionary waveOnDisk = DJWaveformProcessor::convertAnalyzeInfoForSaving(inMemory.at("waveInfo").asDictionary());
    // The plain arrays must be gone from the stored form, or each would be kept twice.
    for (const char* key : {"lowRateWaveSamples", "normalRateWaveSamplesMax", "normalRateWaveSamplesMin"})
        EXPECT_EQ(waveOnDisk.count(key), 0u) << key;
    for (const char* key : {"compressedLowRateWaveSamples", "compressedNormalRateWaveSamplesMax",
                            "compressedNormalRateWaveSamplesMin"})
        EXPECT_EQ(waveOnDisk.at(key).kind(), platform::ValueKind::data) << key;
    const ValueDictionary colorsOnDisk =
        DJWaveformColorsProcessor::convertAnalyzeInfoForSaving(inMemory.at("waveColorsInfo").asDictionary());
    EXPECT_EQ(colorsOnDisk.count("compressedNormalRateWaveSamplesColors"), 1u);
    EXPECT_EQ(colorsOnDisk.count("compressedLowRateWaveColors"), 1u);

    // Compares whole dictionaries, so the bytes, the key names and the remaining entries must all
    // survive the way to the store and back.
    EXPECT_EQ(DJWaveformProcessor::convertSavedAnalyzeInfo(waveOnDisk), inMemory.at("waveInfo").asDictionary());
    EXPECT_EQ(DJWaveformColorsProcessor::convertSavedAnalyzeInfo(colorsOnDisk), inMemory.at("waveColorsInfo").asDictionary());

    // A damaged array is logged and left out; the rest of the entry stays.
    const platform::LogCapture log;
    ValueDictionary damaged = waveOnDisk;
    damaged["compressedLowRateWaveSamples"] = platform::Data::fromString("not zlib");
    const ValueDictionary read = DJWaveformProcessor::convertSavedAnalyzeInfo(damaged);
    // The key is absent, not present with empty data, so a reader has to check for it.
    EXPECT_EQ(read.count("lowRateWaveSamples"), 0u);
    EXPECT_EQ(read.count("normalRateWaveSamplesMax"), 1u);
    EXPECT_EQ(log.count("Warning: arrayValue is nil for lowRateWaveSamples in convertSavedAnalyzeInfo."), 1u);
}

// One detail colour covers 1024 frames. Two seconds are 44100 frames, giving 43 colours that the
// overview keeps one for one; twenty seconds give 441000 / 1024 = 430, of which the overview has
// half, 215.
struct ColorCountCase {
    const char* name;
    double seconds;
    std::uint64_t detailColors;
    std::uint64_t overviewColors;
};

class DJWaveformColorsCountTest : public ::testing::TestWithParam<ColorCountCase> {};

TEST_P(DJWaveformColorsCountTest, MakesEveryColourUpToTheLast)
{
    const ColorCountCase& c = GetParam();
    qbtest::PlanarAudio audio = qbtest::sineAudio(440.0, c.seconds, 0.5f);
    auto processor = DJWaveformColorsProcessor::make(qbtest::analysisSetup(audio.frames()));
    ASSERT_TRUE(processor);
    std::size_t detailBytes = 0;
    for (const ValueDictionary& partial : qbtest::feedProcessor(*processor, audio))
        detailBytes += bytesOf(partial, "normalRateWaveSamplesColors").length();
    processor->finishProcessing();
    const ValueDictionary info = processor->analyzeInfo();
    EXPECT_EQ(info.at("normalRateTotalNumSamplesColors").toInt(), static_cast<std::int64_t>(audio.frames() / 1024));
    // A packed colour takes two bytes, so the byte length is halved to get the count.
    EXPECT_EQ(bytesOf(info, "normalRateWaveSamplesColors").length() / 2, c.detailColors);
    EXPECT_EQ(bytesOf(info, "lowRateWaveColors").length() / 2, c.overviewColors);
    EXPECT_EQ(info.at("lowRateWaveTotalNumColors").toInt(), static_cast<std::int64_t>(c.overviewColors));
    EXPECT_NEAR(info.at("normalRateSampleRate").toFloat(), 21.533f, 0.001f);
    EXPECT_LT(detailBytes, bytesOf(info, "normalRateWaveSamplesColors").length()) << "the tail comes at the end";
}

INSTANTIATE_TEST_SUITE_P(Lengths, DJWaveformColorsCountTest,
                         ::testing::Values(ColorCountCase{"UnderFiftyOneColours", 2.0, 43, 43},
                                           ColorCountCase{"TwentySeconds", 20.0, 430, 215}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ToneColorCase {
    const char* name;
    double frequency;
    bool slowDevice;
    float red, green, blue;  // expected, within 0.15
};

class DJWaveformColorsToneTest : public ::testing::TestWithParam<ToneColorCase> {};

TEST_P(DJWaveformColorsToneTest, ColoursTheWindowByWhereItsEnergyLies)
{
    const ToneColorCase& c = GetParam();
    platform::DeviceProfile profile = platform::DeviceProfile::desktopDefault();
    // The core count is the only part of the profile changed here, and it alone switches between
    // the two ways of colouring.
    profile.coreCount = c.slowDevice ? 1 : 8;
    // Has to be in place before the processor is made, and stays in force until the test ends.
    const platform::DeviceProfileOverride device(profile);
    qbtest::PlanarAudio audio = qbtest::sineAudio(c.frequency, 4.0, 0.5f);
    auto processor = DJWaveformColorsProcessor::make(qbtest::analysisSetup(audio.frames()));
    ASSERT_TRUE(processor);
    qbtest::feedProcessor(*processor, audio);
    processor->finishProcessing();
    // Copied, not bound by reference, because the dictionary returned by analyzeInfo() is gone
    // after this statement.
    const platform::Data colors = bytesOf(processor->analyzeInfo(), "normalRateWaveSamplesColors");
    ASSERT_GT(colors.length(), 40u);
    float red = 0, green = 0, blue = 0;
    // Byte 40 is colour 20, at about 20 * 1024 / 22050 = 0.93 s, well inside the four-second tone
    // and away from its start.
    QBPackedArrayLayout::decodeRGB565(QBPackedArrayLayout::loadRGB565(colors.bytes() + 40), red, green, blue);
    EXPECT_NEAR(red, c.red, 0.15f);
    EXPECT_NEAR(green, c.green, 0.15f);
    EXPECT_NEAR(blue, c.blue, 0.15f);
}

// The first and last rows use the same 100 Hz tone and differ only in the device, so the change
// from orange to cyan comes from the device alone.
INSTANTIATE_TEST_SUITE_P(Tones, DJWaveformColorsToneTest,
                         ::testing::Values(ToneColorCase{"BassIsOrange", 100.0, false, 1.0f, 0.64f, 0.0f},
                                           ToneColorCase{"TrebleIsBlue", 7000.0, false, 0.0f, 0.0f, 1.0f},
                                           ToneColorCase{"SlowDeviceIsCyan", 100.0, true, 0.0f, 1.0f, 1.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
