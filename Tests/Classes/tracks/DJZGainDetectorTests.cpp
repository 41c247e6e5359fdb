#include "Classes/tracks/DJZGainDetector.h"

#include "Support/AnalysisAudio.h"

#include "Platform/Foundation/Log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

constexpr double kRate = 22050.0;

/// Counts the frames it measures and reports a scripted loudness.
struct MeterScript {
    float loudness = -14.0f;
    float range = 6.0f;
    std::int32_t creationError = 0;
    std::vector<std::int64_t> measuredStarts;  // the first frame of each measured block
};

class FakeMeter final : public DJLoudnessMeter {
public:
    explicit FakeMeter(std::shared_ptr<MeterScript> script) : _script(std::move(script)) {}
    void process(const float* const* channels, std::int32_t frames) override
    {
        _script->measuredStarts.push_back(static_cast<std::int64_t>(channels[0][0]));
        (void)frames;
    }
    float programmeLoudness() const override { return _script->loudness; }
    float loudnessRange() const override { return _script->range; }

private:
    std::shared_ptr<MeterScript> _script;
};

DJLoudnessMeter::Factory fakeMeterFactory(std::shared_ptr<MeterScript> script)
{
    return [script](std::int32_t, std::int32_t, std::int64_t, std::int32_t, std::int32_t& error)
               -> std::unique_ptr<DJLoudnessMeter> {
        error = script->creationError;
        return error ? nullptr : std::make_unique<FakeMeter>(script);
    };
}

struct PhaseCase {
    const char* name;
    double seconds;
    bool optimized;
    double lastMeasuredBeforeSeconds;
};

class DJZGainDetectorPhaseTest : public ::testing::TestWithParam<PhaseCase> {};

TEST_P(DJZGainDetectorPhaseTest, MeasuresTheRightStretches)
{
    const PhaseCase& c = GetParam();
    auto script = std::make_shared<MeterScript>();
    const auto frames = static_cast<std::int64_t>(c.seconds * kRate);
    DJZGainDetector detector(qbtest::analysisSetup(frames), fakeMeterFactory(script));
    qbtest::feedNumberedSilence(detector, frames);
    ASSERT_TRUE(detector.finishProcessing());
    EXPECT_EQ(detector.isOptimized(), c.optimized);
    const auto info = detector.analyzeInfo();
    EXPECT_EQ(info.count("isiOSOptimized"), c.optimized ? 1u : 0u);
    EXPECT_EQ(info.count("errorOccured"), 0u);
    EXPECT_FLOAT_EQ(info.at("AutoTitleGain").toFloat(), -14.0f);
    EXPECT_FLOAT_EQ(info.at("AutoTitleGainLoudnessRange").toFloat(), 6.0f);
    ASSERT_FALSE(script->measuredStarts.empty());
    EXPECT_LT(static_cast<double>(script->measuredStarts.back()) / kRate, c.lastMeasuredBeforeSeconds);
    if (!c.optimized) {
        EXPECT_EQ(detector.measuredFrames(), frames);
        return;
    }
    // Every other stretch of just over 10 s: the measured blocks fall into even phases.
    bool sawGap = false;
    for (std::size_t i = 1; i < script->measuredStarts.size(); ++i)
        sawGap = sawGap || script->measuredStarts[i] - script->measuredStarts[i - 1] > 16384;
    EXPECT_TRUE(sawGap);
    EXPECT_NEAR(static_cast<double>(detector.measuredFrames()) / std::min(frames, static_cast<std::int64_t>(360 * kRate)),
                0.5, 0.06);
}

INSTANTIATE_TEST_SUITE_P(Phases, DJZGainDetectorPhaseTest,
                         ::testing::Values(PhaseCase{"Whole40s", 40.0, false, 40.0},
                                           PhaseCase{"Alternating5min", 300.0, true, 300.0},
                                           PhaseCase{"FirstSixMinutesOf10", 600.0, true, 361.0}),
                         [](const auto& info) { return std::string(info.param.name); });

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
    const auto info = detector.analyzeInfo();
    EXPECT_TRUE(info.at("errorOccured").toBool());
    EXPECT_TRUE(std::isfinite(info.at("AutoTitleGain").toFloat()));
    EXPECT_EQ(info.count("AutoTitleGainLoudnessRange"), 1u);
    if (*c.logLine) {
        EXPECT_EQ(log.count(c.logLine), 1u);
    }
}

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
    qbtest::PlanarAudio audio = qbtest::sineAudio(1000.0, 20.0, static_cast<float>(std::pow(10.0, -23.0 / 20.0)));
    DJZGainDetector detector(qbtest::analysisSetup(audio.frames()));
    qbtest::feedProcessor(detector, audio);
    ASSERT_TRUE(detector.finishProcessing());
    EXPECT_NEAR(detector.programmeLoudness(), -23.0, 0.3);
    EXPECT_NEAR(detector.loudnessRange(), 0.0, 0.5);
}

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
