/*
 * Drives SBQuibLib as a caller would: make a host by effect index, load a preset, switch it on and
 * hand it blocks with a beat position. Together the tests describe the start sequence, in which an
 * enabled host holds a request, counts down to the grid point and begins partway through a block,
 * and the stop sequence, which fades before the input passes unchanged. Timing figures assume
 * 44100 Hz and 120 BPM, or 22050 frames per beat, unless a test sets others. The preset answers
 * appear here as plain numbers.
 */
#include "Classes/effects/engine/SBQuibLib.h"

#include "Classes/effects/engine/SBBPMChangeInterface.h"
#include "Classes/effects/engine/SBMultiModeFilterVurozuz.h"
#include "Classes/effects/engine/SBPresetWriter.h"
#include "Support/BuiltEngineEffects.h"
#include "Support/PresetFixtures.h"
#include "Support/SignalProbe.h"
#include "Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using qbtest::SignalProbe;

namespace {

// Counts the tempo notices the host sends.
class TempoCounter : public SBBPMChangeInterface {
public:
    // The host exposes its timing as const while listening needs a mutable one, hence the cast.
    // Declare the counter after the host, so that it is destroyed first, while the timing it
    // registered with still exists.
    explicit TempoCounter(const SBSystemInfo& timing) { listenForTempo(const_cast<SBSystemInfo&>(timing)); }
    void bpmChanged(double bpm) override {
        ++notices;
        last = bpm;
    }
    int notices = 0;
    double last = 0.0;
};

// Index 0 is the Filter, type 24, which matches the type of the fixture presets. A host of another
// type would answer 3 to them.
std::unique_ptr<SBQuibLib> filterHost() {
    auto host = SBQuibLib::createHostForFXIndex(0, 44100.0);
    EXPECT_NE(host, nullptr);
    return host;
}

// Starts from the full fixture but zeroes its depths and bypass, leaving the quantise setting as
// the part the start tests vary.
SBPreset quantisedPreset(std::int32_t quantise) {
    SBPreset p = qbtest::everyFieldPreset();
    p.quantise = quantise;
    p.depths = {};
    p.bypass = 0.0f;
    return p;
}

}  // namespace

TEST(SBQuibLibTest, FXIndexTable) {
    // The order follows the effect index and not the type id. Changing it would make a stored
    // index select a different effect.
    const std::int32_t expected[24] = {24, 25, 27, 26, 4, 23, 22, 1, 12, 20, 14, 11, 2, 3, 13, 21, 8, 17, 5, 9, 7, 16, 19, 18};
    for (std::uint32_t i = 0; i < 24; ++i) EXPECT_EQ(SBQuibLib::typeIdForFXIndex(i), expected[i]) << i;
    // 24 is the first index past the table and must give -1 instead of reading beyond it.
    EXPECT_EQ(SBQuibLib::typeIdForFXIndex(24), -1);
    EXPECT_STREQ(KnobEngine::typeName(SBQuibLib::typeIdForFXIndex(0)), "Filter");
    EXPECT_STREQ(KnobEngine::typeName(SBQuibLib::typeIdForFXIndex(23)), "Vowel Filter");
}

TEST(SBQuibLibTest, OnlyBuiltEffectsGetAHost) {
    for (std::uint32_t i = 0; i < 24; ++i)
        EXPECT_EQ(SBQuibLib::createHostForFXIndex(i, 44100.0) != nullptr, qbtest::isBuiltFXIndex(static_cast<std::int32_t>(i))) << i;
    EXPECT_EQ(SBQuibLib::createHostForFXIndex(24, 44100.0), nullptr);
    // The index is unsigned, so a caller's -1 arrives as this value and must be refused by the
    // same upper bound.
    EXPECT_EQ(SBQuibLib::createHostForFXIndex(0xffffffffu, 44100.0), nullptr);
}

TEST(SBQuibLibTest, ConstructionSetsTheHostsCurveAmounts) {
    const auto host = filterHost();
    const auto& s = host->settings().settings;
    EXPECT_EQ(s[SBKnobSettings::kBypass], 0.0f);
    // The amounts occupy five consecutive slots from kCurveAmount on, so the enum's order matters
    // here.
    const float amounts[5] = {0.99f, 0.1f, 0.9f, 0.1f, 0.9f};
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(s[SBKnobSettings::kCurveAmount + i], amounts[i]);
    EXPECT_EQ(host->startState(), SBQuibLib::StartState::idle);
    EXPECT_EQ(host->gridCountdown(), 0);
    EXPECT_EQ(host->timing().sampleRate(), 44100.0f);
}

TEST(SBQuibLibTest, SampleRateBounds) {
    const auto host = filterHost();
    host->setSampleRate(8000.0f);
    host->setSampleRate(200000.0f);
    // Rates out of bounds are ignored, not limited: after 8000 and 200000 the earlier 44100 still
    // stands.
    EXPECT_EQ(host->timing().sampleRate(), 44100.0f);
    host->setSampleRate(48000.0f);
    // At 120 BPM a beat lasts half a second, so 48000 Hz gives 24000 frames. Divided by 120
    // control periods, that is 200 frames for each.
    EXPECT_EQ(host->timing().framesPerBeat(), 24000.0f);
    EXPECT_EQ(host->timing().controlPeriodsPerBeat(), 120.0f);
}

TEST(SBQuibLibTest, TempoClampsAndNotices) {
    const auto host = filterHost();
    TempoCounter counter(host->timing());
    host->setBPM(120.0);  // unchanged: nobody is told
    EXPECT_EQ(counter.notices, 0);
    host->setBPM(30.0);
    EXPECT_EQ(host->timing().tempo(), 45.0);
    // A tempo that is too slow is raised to 45, and the frame count follows the raised value:
    // 44100 x 60 / 45 = 58800.
    EXPECT_EQ(host->timing().framesPerBeat(), 58800.0f);
    EXPECT_EQ(counter.notices, 1);
    host->setBPM(120.0);
    // The two ends differ. Too slow a tempo is limited, while one that is too fast leaves the
    // previous tempo in place.
    for (const double fast : {500.0, 800.0}) {
        host->setBPM(fast);
        EXPECT_EQ(host->timing().tempo(), 120.0);  // kept, but still told
    }
    // One notice came from 30, one from the return to 120 and one each from 500 and 800. The first
    // call, with the tempo unchanged, sent none.
    EXPECT_EQ(counter.notices, 4);
    // Listeners are told the tempo in force, not the 800 that was asked for.
    EXPECT_EQ(counter.last, 120.0);
}

TEST(SBQuibLibTest, RecaptureOptionOnlyReachesTheSlicearranger) {
    const auto host = filterHost();
    host->setOption(4, 1);
    host->setOption(0, 5);
    // Reads from the effect itself and not from the host, so the values show what actually arrived
    // there.
    EXPECT_EQ(host->engine().effect().getOption(SBMultiModeFilterVurozuz::kModeOption), 0);
    EXPECT_EQ(host->engine().effect().getOption(SBMultiModeFilterVurozuz::kLinkOption), 1);
}

TEST(SBQuibLibTest, AStartWaitsForTheGridPoint) {
    const auto host = filterHost();
    // The preset is loaded before the host is enabled, so the quantise setting is already in place
    // when the start is requested.
    ASSERT_EQ(host->loadPresetData(SBPresetWriter::write(quantisedPreset(3))), 1);  // one beat
    host->setEnabled(true);
    std::vector<float> left(512), right(512);
    for (int block = 0; block < 22; ++block) {
        const std::vector<float> input = SignalProbe::noise(512, static_cast<std::uint32_t>(block + 1));
        left = input;
        right = input;
        // Block 0 begins at beat 2.5, half a beat or 11025 frames before the grid point at 3. Each
        // block moves on by 512 / 22050 of a beat.
        const double p = 2.5 + block * 512.0 / 22050.0;
        const bool active = host->process(left.data(), right.data(), 512, p);
        if (block == 0) {
            EXPECT_EQ(host->gridCountdown(), 11025 - 512);
        }
        if (block < 21) {
            ASSERT_FALSE(active) << block;
            // While waiting, the host must hand back the input bit for bit and answer false.
            ASSERT_EQ(left, input) << block;
            continue;
        }
        // Block 22 (index 21) starts the effect at frame 273 = 11025 - 21 x 512.
        EXPECT_TRUE(active);
        // A finished countdown rests at -1, which differs from the 0 of a host that has never
        // started.
        EXPECT_EQ(host->gridCountdown(), -1);
        EXPECT_TRUE(std::equal(input.begin(), input.begin() + 273, left.begin()));
        EXPECT_FALSE(std::equal(input.begin() + 273, input.end(), left.begin() + 273));
    }
}

TEST(SBQuibLibTest, StartsAtOnceOnTheGridOrBeforeTheBar) {
    // 2.0 lies on a beat, so there is nothing to wait for. -0.5 lies between beats, but a negative
    // position starts at once all the same.
    for (const double p : {2.0, -0.5}) {
        const auto host = filterHost();
        ASSERT_EQ(host->loadPresetData(SBPresetWriter::write(quantisedPreset(3))), 1);
        host->setEnabled(true);
        std::vector<float> left(64, 0.1f), right(64, 0.1f);
        EXPECT_TRUE(host->process(left.data(), right.data(), 64, p)) << p;
        EXPECT_EQ(host->startState(), SBQuibLib::StartState::idle);
    }
}

TEST(SBQuibLibTest, StopFadesOutOverControlPeriodsThenPassesTheInput) {
    const auto host = filterHost();
    host->setEnabled(true);
    std::vector<float> left(512), right(512);
    for (int block = 0; block < 4; ++block) EXPECT_TRUE(host->process(left.data(), right.data(), 512, 0.0));
    host->setEnabled(false);
    // The gain falls by about 0.453 per control period, from 1 to 0.546 to 0.093, and a third step
    // would pass zero. This block still counts as active because the fade has not ended.
    EXPECT_TRUE(host->process(left.data(), right.data(), 512, 0.0));  // fading: 0.546, 0.093
    const std::vector<float> input = SignalProbe::noise(512, 9);
    left = input;
    right = input;
    // The answer is already false, but the samples are not compared here, since the end of the
    // fade can fall inside this block. The next block is the one that must equal its input.
    EXPECT_FALSE(host->process(left.data(), right.data(), 512, 0.0));
    left = input;
    EXPECT_FALSE(host->process(left.data(), right.data(), 512, 0.0));
    EXPECT_EQ(left, input);
}

TEST(SBQuibLibTest, AnEmptyBlockChangesNothing) {
    const auto host = filterHost();
    host->setEnabled(true);
    float sample = 0.5f;
    EXPECT_FALSE(host->process(&sample, &sample, 0, 1.0));
    // The request must outlive the empty block, or the start would be lost. The position 1.0
    // passed in is not taken over either.
    EXPECT_EQ(host->startState(), SBQuibLib::StartState::startRequested);
    EXPECT_EQ(host->timing().beatPosition(), 0.0f);
}

TEST(SBQuibLibTest, TheBeatPositionAdvancesWithTheBlock) {
    const auto host = filterHost();
    std::vector<float> left(512), right(512);
    host->process(left.data(), right.data(), 512, 1.25);
    // The caller gives the position at the start of the block, and the timing then holds its end:
    // 1.25 + 0.0232 = 1.2732. This happens even though the host was never enabled.
    EXPECT_NEAR(host->timing().beatPosition(), 1.25 + 512.0 / 22050.0, 1e-6);
}

TEST(SBQuibLibTest, LoadPresetAnswers) {
    const qbtest::TemporaryFolder folder;
    const auto write = [&](const std::string& name, std::vector<std::uint8_t> bytes) {
        // Builds the string from iterators, so zero bytes in the preset are kept and don't end it
        // early.
        return folder.writeFile(name, std::string(bytes.begin(), bytes.end()));
    };
    SBPreset wrongFormat = qbtest::everyFieldPreset();
    wrongFormat.formatId = 12345;
    SBPreset otherType = qbtest::everyFieldPreset();
    otherType.typeId = 25;
    SBPreset badHeader = qbtest::everyFieldPreset();
    badHeader.headerVersion = 9;
    std::vector<std::uint8_t> tooLarge = SBPresetWriter::write(qbtest::everyFieldPreset());
    // A valid preset padded with zeros to 65540 bytes, so its size is the sole reason for refusing
    // it.
    tooLarge.resize(64 * 1024 + 4, 0);
    struct Case {
        std::string path;
        std::int32_t answer;
    };
    const Case cases[] = {
        {write("good.sbt", SBPresetWriter::write(qbtest::everyFieldPreset())), 1},
        {folder.pathOf("missing.sbt"), 2},
        {write("empty.sbt", {}), 2},
        {write("format.sbt", SBPresetWriter::write(wrongFormat)), 2},
        {write("large.sbt", tooLarge), 2},
        {write("other.sbt", SBPresetWriter::write(otherType)), 3},
        {write("header.sbt", SBPresetWriter::write(badHeader)), 5},
    };
    for (const Case& c : cases) {
        const auto host = filterHost();
        // This has to be a copy. A reference would compare the settings with themselves after the
        // load.
        const SBKnobSettings before = host->settings();
        EXPECT_EQ(host->loadPreset(c.path.c_str()), c.answer) << c.path;
        if (c.answer != 1) {
            EXPECT_EQ(host->settings(), before) << c.path;
        }
    }
}
