/*
 * Checks the loudness detector in two ways. A FakeMeter passed in through the factory records
 * which blocks reach it and answers with scripted values, failures included; the real meter is
 * given signals whose loudness can be worked out by hand. A detector is set up with the total
 * frame count, fed block by block, closed with finishProcessing(), and only then asked for its
 * loudness or analyzeInfo().
 */
#include "Classes/tracks/DJZGainDetector.h"

#include "Support/AnalysisAudio.h"

#include "Platform/Foundation/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

// Turns seconds into frames and back, so it has to match the rate of the audio the helpers
// generate by default.
constexpr double kRate = 22050.0;

/// Counts the frames it measures and reports a scripted loudness.
struct MeterScript {
    float loudness = -14.0f;
    float range = 6.0f;
    // Any value but 0 makes the factory hand back this error and no meter.
    std::int32_t creationError = 0;
    std::vector<std::int64_t> measuredStarts;  // the first frame of each measured block
};

// Shares the script with the test, which can therefore set the answers beforehand and read the
// recorded blocks while the detector owns the meter.
class FakeMeter final : public DJLoudnessMeter {
public:
    explicit FakeMeter(std::shared_ptr<MeterScript> script) : _script(std::move(script)) {}
    void process(const float* const* channels, std::int32_t frames) override
    {
        // Takes the first sample as the block's frame number, so it is only meaningful with
        // feedNumberedSilence(). A float holds whole numbers exactly up to 2^24 = 16777216; the
        // 25-minute case goes on to 33075000, where multiples of 16384 are still exact.
        _script->measuredStarts.push_back(static_cast<std::int64_t>(channels[0][0]));
        (void)frames;
    }
    void processInterleaved(const float* samples, std::int32_t frames) override
    {
        _script->measuredStarts.push_back(static_cast<std::int64_t>(samples[0]));
        (void)frames;
    }
    float programmeLoudness() const override { return _script->loudness; }
    float loudnessRange() const override { return _script->range; }

private:
    std::shared_ptr<MeterScript> _script;
};

// The returned function keeps its own share of the script, so each meter it makes records into the
// same list. On a scripted error it gives null together with the error code.
DJLoudnessMeter::Factory fakeMeterFactory(std::shared_ptr<MeterScript> script)
{
    return [script](std::int32_t, std::int32_t, std::int64_t, std::int32_t, std::int32_t& error)
               -> std::unique_ptr<DJLoudnessMeter> {
        error = script->creationError;
        return error ? nullptr : std::make_unique<FakeMeter>(script);
    };
}

struct StretchCase {
    const char* name;
    double seconds;
    double measuredSeconds;  // to within one block
};

class DJZGainDetectorStretchTest : public ::testing::TestWithParam<StretchCase> {};

// Every block of the track reaches the meter, one after another without a gap; a measure of
// every other stretch would give the loudness of half the track, one of its first six minutes
// that of a long track's start.
TEST_P(DJZGainDetectorStretchTest, MeasuresEveryBlockOfTheTrack)
{
    const StretchCase& c = GetParam();
    auto script = std::make_shared<MeterScript>();
    const auto frames = static_cast<std::int64_t>(c.seconds * kRate);
    DJZGainDetector detector(qbtest::analysisSetup(frames), fakeMeterFactory(script));
    qbtest::feedNumberedSilence(detector, frames);
    ASSERT_TRUE(detector.finishProcessing());
    const auto info = detector.analyzeInfo();
    // On success both keys are absent, not stored as false.
    EXPECT_EQ(info.count("isiOSOptimized"), 0u);
    EXPECT_EQ(info.count("errorOccured"), 0u);
    EXPECT_FLOAT_EQ(info.at("AutoTitleGain").toFloat(), -14.0f);
    EXPECT_FLOAT_EQ(info.at("AutoTitleGainLoudnessRange").toFloat(), 6.0f);
    ASSERT_FALSE(script->measuredStarts.empty());
    EXPECT_EQ(script->measuredStarts.front(), 0);
    // Finds the largest distance between the starts of neighbouring blocks. With blocks of 16384
    // frames, leaving one out would show up as a step of 32768.
    std::int64_t widestStep = 0;
    for (std::size_t i = 1; i < script->measuredStarts.size(); ++i)
        widestStep = std::max(widestStep, script->measuredStarts[i] - script->measuredStarts[i - 1]);
    EXPECT_LE(widestStep, 16384);
    // The steps cannot show blocks missing after the last recorded one; the measured total covers
    // the end of the track.
    const double measured = static_cast<double>(detector.measuredFrames()) / kRate;
    EXPECT_GE(measured, c.measuredSeconds);
    EXPECT_LE(measured, c.measuredSeconds + 16384 / kRate);
}

INSTANTIATE_TEST_SUITE_P(Stretches, DJZGainDetectorStretchTest,
                         ::testing::Values(StretchCase{"Whole40s", 40.0, 40.0}, StretchCase{"Whole5min", 300.0, 300.0},
                                           StretchCase{"Whole10min", 600.0, 600.0},
                                           StretchCase{"Whole25min", 1500.0, 1500.0}),
                         [](const auto& info) { return std::string(info.param.name); });

// An empty logLine means that the case expects no particular message.
struct ErrorCase {
    const char* name;
    double seconds;
    float loudness;
    std::int32_t creationError;
    const char* logLine;
};

class DJZGainDetectorErrorTest : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(DJZGainDetectorErrorTest, MarksTheResultAsFailed)
{
    const ErrorCase& c = GetParam();
    const platform::LogCapture log;
    auto script = std::make_shared<MeterScript>();
    script->loudness = c.loudness;
    script->creationError = c.creationError;
    const auto frames = static_cast<std::int64_t>(c.seconds * kRate);
    DJZGainDetector detector(qbtest::analysisSetup(frames), fakeMeterFactory(script));
    qbtest::feedNumberedSilence(detector, frames);
    EXPECT_FALSE(detector.finishProcessing());
    // A failed run still has a result to read: it carries the error mark along with gain and range
    // entries.
    const auto info = detector.analyzeInfo();
    EXPECT_TRUE(info.at("errorOccured").toBool());
    // The gain must be finite even where the meter answered with minus infinity or NaN.
    EXPECT_TRUE(std::isfinite(info.at("AutoTitleGain").toFloat()));
    EXPECT_EQ(info.count("AutoTitleGainLoudnessRange"), 1u);
    if (*c.logLine) {
        EXPECT_EQ(log.count(c.logLine), 1u);
    }
}

// TooShort has 0.1 * 22050 = 2205 frames. MeterFloor is the loudness formula applied to the
// smallest normal float, 10 * log10(1.17549435e-38) - 0.691, or about -380: a finite number that a
// check for infinity alone would let through.
INSTANTIATE_TEST_SUITE_P(
    Errors, DJZGainDetectorErrorTest,
    ::testing::Values(ErrorCase{"TooShort", 0.1, -14.0f, 0, "gain not enough frames"},
                      ErrorCase{"MeterFails", 5.0, -14.0f, 2, ""},
                      ErrorCase{"MinusOneTwenty", 5.0, -120.0f, 0, "Gain invalid LUFS"},
                      ErrorCase{"MeterFloor", 5.0, static_cast<float>(10.0 * std::log10(1.17549435e-38) - 0.691), 0,
                                "Gain invalid LUFS"},
                      ErrorCase{"MinusInfinity", 5.0, -std::numeric_limits<float>::infinity(), 0, "Gain invalid LUFS"},
                      ErrorCase{"NotANumber", 5.0, std::numeric_limits<float>::quiet_NaN(), 0, "Gain invalid LUFS"}),
    [](const auto& info) { return std::string(info.param.name); });

// The real meter: a stereo 1 kHz sine at -23 dBFS measures -23 LUFS; silence fails.
TEST(DJZGainDetectorMeterTest, MeasuresAReferenceSine)
{
    // The amplitude is 10^(-23 / 20) = 0.0708. A sine's mean square is half its squared peak, and
    // two equal channels add up to twice that, so the peak level in dBFS is also the loudness.
    qbtest::PlanarAudio audio = qbtest::sineAudio(1000.0, 20.0, static_cast<float>(std::pow(10.0, -23.0 / 20.0)));
    DJZGainDetector detector(qbtest::analysisSetup(audio.frames()));
    qbtest::feedProcessor(detector, audio);
    ASSERT_TRUE(detector.finishProcessing());
    EXPECT_NEAR(detector.programmeLoudness(), -23.0, 0.3);
    // A steady tone has no spread of loudness, so its range is close to 0.
    EXPECT_NEAR(detector.loudnessRange(), 0.0, 0.5);
}

// The real meter on a track whose level changes every ten seconds or so, in step with the
// blocks: -20 dBFS, then -26, and so on for a minute. Its loudness is that of both levels
// together, not that of the louder stretches alone (-20 LUFS).
TEST(DJZGainDetectorMeterTest, MeasuresATrackOfChangingLevelWhole)
{
    // 14 * 16384 = 229376 frames, or 10.4 s. Being a whole number of blocks, it makes the level
    // change exactly at a block's edge when the audio is fed 16384 frames at a time.
    constexpr std::size_t kStretchFrames = 14 * 16384;
    qbtest::PlanarAudio audio = qbtest::sineAudio(1000.0, 6.0 * kStretchFrames / kRate, 1.0f);
    for (std::size_t n = 0; n < audio.left.size(); ++n) {
        const float level = static_cast<float>(std::pow(10.0, ((n / kStretchFrames) % 2 == 0 ? -20.0 : -26.0) / 20.0));
        audio.left[n] *= level;
        audio.right[n] *= level;
    }
    DJZGainDetector detector(qbtest::analysisSetup(audio.frames()));
    qbtest::feedProcessor(detector, audio, 16384);
    ASSERT_TRUE(detector.finishProcessing());
    // Averages power, not decibels: (0.01 + 0.00251) / 2 = 0.00626, which is -22.04 LUFS. The
    // quieter stretches lie less than 10 units below that, so the meter's relative gate keeps them
    // in.
    const double together = 10.0 * std::log10((std::pow(10.0, -2.0) + std::pow(10.0, -2.6)) / 2.0);
    EXPECT_NEAR(detector.programmeLoudness(), together, 0.15);
    EXPECT_EQ(detector.analyzeInfo().count("isiOSOptimized"), 0u);
}

// The real meter on an eight-minute track whose last two minutes are quieter (-28 dBFS after
// -20): its loudness is the whole track's, a unit below that of its first six minutes.
TEST(DJZGainDetectorMeterTest, MeasuresALongTrackToItsEnd)
{
    constexpr double kLoudSeconds = 360.0;
    constexpr double kQuietSeconds = 120.0;
    qbtest::PlanarAudio audio = qbtest::sineAudio(1000.0, kLoudSeconds + kQuietSeconds, 1.0f);
    const auto loudFrames = static_cast<std::size_t>(kLoudSeconds * kRate);
    for (std::size_t n = 0; n < audio.left.size(); ++n) {
        const float level = static_cast<float>(std::pow(10.0, (n < loudFrames ? -20.0 : -28.0) / 20.0));
        audio.left[n] *= level;
        audio.right[n] *= level;
    }
    DJZGainDetector detector(qbtest::analysisSetup(audio.frames()));
    qbtest::feedProcessor(detector, audio, 16384);
    ASSERT_TRUE(detector.finishProcessing());
    // Each level's power is weighted by its seconds: (360 * 0.01 + 120 * 0.00158) / 480 = 0.0079,
    // or -21.03 LUFS. Stopping after six minutes would give -20, far outside the tolerance.
    const double whole =
        10.0 * std::log10((kLoudSeconds * std::pow(10.0, -2.0) + kQuietSeconds * std::pow(10.0, -2.8)) /
                          (kLoudSeconds + kQuietSeconds));
    EXPECT_NEAR(detector.programmeLoudness(), whole, 0.15);
}

// The file's own frames come interleaved in one buffer: they measure exactly as the same
// frames in one buffer per channel.
TEST(DJZGainDetectorMeterTest, InterleavedFramesMeasureAsFramesInABufferPerChannel)
{
    constexpr double kFileRate = 44100.0;
    qbtest::PlanarAudio audio = qbtest::sineAudio(3000.0, 12.0, 0.3f, kFileRate);
    // With the right channel at half level at first, the power rises from 1.25 to 2 units midway,
    // about 2 dB. That gives the two runs a loudness range to agree on that is not just 0.
    for (std::size_t n = 0; n < audio.right.size(); ++n)
        audio.right[n] *= n < audio.right.size() / 2 ? 0.5f : 1.0f;
    QBProcessingSetup setup = qbtest::analysisSetup(audio.frames());
    setup.format.sampleRate = kFileRate;
    DJZGainDetector planar(setup);
    // Uses the same block size as the interleaved run, so both detectors see the same frames in
    // the same portions.
    qbtest::feedProcessor(planar, audio, 30000);
    ASSERT_TRUE(planar.finishProcessing());

    setup.format.layout = platform::SampleLayout::interleaved;
    DJZGainDetector interleaved(setup);
    constexpr std::uint32_t kBlock = 30000;
    // Holds one full block of both channels and is reused for each; the last block fills only part
    // of it.
    std::vector<float> samples(2 * kBlock);
    for (std::int64_t start = 0; start < audio.frames(); start += kBlock) {
        // Cuts the last block to what is left: 529200 frames make 17 blocks of 30000 and one of
        // 19200.
        const auto frames = static_cast<std::uint32_t>(std::min<std::int64_t>(kBlock, audio.frames() - start));
        for (std::uint32_t i = 0; i < frames; ++i) {
            samples[2 * i] = audio.left[static_cast<std::size_t>(start) + i];
            samples[2 * i + 1] = audio.right[static_cast<std::size_t>(start) + i];
        }
        platform::AudioBuffers buffer;
        buffer.setCount(1);
        buffer[0].channelCount = 2;
        // The buffer only points at the samples, so they must not change until the detector's call
        // has returned.
        buffer[0].data = samples.data();
        buffer.setFrameCount(frames);
        interleaved.processBufferNumFrames(buffer, frames);
    }
    ASSERT_TRUE(interleaved.finishProcessing());
    EXPECT_EQ(interleaved.measuredFrames(), audio.frames());
    // Exact equality is intended: the layout may change how samples are read, but not the result.
    EXPECT_EQ(interleaved.programmeLoudness(), planar.programmeLoudness());
    EXPECT_EQ(interleaved.loudnessRange(), planar.loudnessRange());
    // Two runs that both gave minus infinity would pass the equality checks above, so a finite
    // value is asked for as well.
    EXPECT_TRUE(std::isfinite(planar.programmeLoudness()));
    EXPECT_GT(planar.loudnessRange(), 0.5f);
}

// Shows with the real meter what the scripted cases assume: silence gives a loudness that the
// detector rejects, with a single log line.
TEST(DJZGainDetectorMeterTest, SilenceIsAnError)
{
    const platform::LogCapture log;
    qbtest::PlanarAudio audio = qbtest::silentAudio(5.0);
    DJZGainDetector detector(qbtest::analysisSetup(audio.frames()));
    qbtest::feedProcessor(detector, audio);
    EXPECT_FALSE(detector.finishProcessing());
    EXPECT_TRUE(detector.analyzeInfo().at("errorOccured").toBool());
    EXPECT_EQ(log.count("Gain invalid LUFS"), 1u);
}

}  // namespace
