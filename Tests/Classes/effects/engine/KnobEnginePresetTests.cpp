/*
 * Checks what loading a preset does to an idle or active engine. A preset is written to bytes, its
 * header is read by SBPresetReader and its body by the engine, and the tests then look at the
 * shared settings and at the engine's modulators and effect. They cover a full load, bodies of
 * older versions, clamping, and broken files that must leave the state as it was.
 */
#include "Classes/effects/engine/KnobEngine.h"

#include "Classes/effects/engine/SBChunk.h"
#include "Classes/effects/engine/SBMultiModeFilterVurozuz.h"
#include "Classes/effects/engine/SBPresetWriter.h"
#include "EngineTiming.h"
#include "Support/PresetFixtures.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <vector>

using qbtest::everyFieldPreset;
using S = SBKnobSettings;

namespace {

class KnobEnginePresetTest : public ::testing::Test {
protected:
    KnobEnginePresetTest() { EXPECT_TRUE(engine.setupEngine(timing.info, 24)); }

    // The body is read only after a good header; otherwise the header's answer is returned and the
    // engine is not touched. Both stages share one chunk, so the body is read from where the
    // header ended.
    SBPresetAnswer load(const std::vector<std::uint8_t>& bytes, bool startPending = false) {
        SBChunk chunk(bytes);
        SBPreset header;
        const SBPresetAnswer answer = SBPresetReader::readHeader(chunk, header);
        return answer == SBPresetAnswer::loaded ? engine.readPresetBody(chunk, startPending) : answer;
    }
    SBPresetAnswer load(const SBPreset& preset, bool startPending = false) {
        return load(SBPresetWriter::write(preset), startPending);
    }

    qbtest::EngineTiming timing;
    SBKnobSettings settings;
    float knob = 0.0f;
    // The engine works on settings and knob by reference, so it is declared after them: built
    // last, destroyed first.
    KnobEngine engine{settings, knob};
};

}  // namespace

TEST_F(KnobEnginePresetTest, ALoadReplacesSettingsDepthsCurvesOptionsAndModulators) {
    const SBPreset p = everyFieldPreset();
    ASSERT_EQ(load(p), SBPresetAnswer::loaded);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(settings.settings[S::kBase + i], p.base[i]);
        EXPECT_EQ(settings.settings[S::kCurveAmount + i], p.curveAmounts[i]);
        EXPECT_EQ(engine.parameterCurve(i), p.curves[i]);
    }
    EXPECT_EQ(settings.settings[S::kBypass], p.bypass);
    EXPECT_EQ(settings.depths, p.depths);
    EXPECT_EQ(engine.mixMode(), 3);
    EXPECT_EQ(engine.quantise(), 3);
    EXPECT_EQ(engine.effect().getOption(SBMultiModeFilterVurozuz::kModeOption), 2);
    EXPECT_EQ(engine.effect().getOption(SBMultiModeFilterVurozuz::kLinkOption), 0);
    EXPECT_EQ(settings.settings[S::kLfo1Rate], 0.3f);
    EXPECT_EQ(settings.settings[S::kEnvelopeRelease], 0.8f);
    EXPECT_EQ(settings.settings[S::kLfo2Amount], 0.2f);
    EXPECT_EQ(settings.settings[S::kModulatorCurveAmount + 8], 0.75f);
    EXPECT_EQ(engine.modulatorCurve(4), 8);
    EXPECT_EQ(engine.lfo1().rateMode(), 1);
    EXPECT_EQ(engine.lfo1().runMode(), 2);
    EXPECT_EQ(engine.lfo1().quantiseSteps(), 4);
    EXPECT_EQ(engine.lfo1().shape(), 13);
    EXPECT_EQ(engine.lfo1().rateDivider(), 0.5f);
    EXPECT_EQ(engine.lfo2().rateDivider(), 1.0f);
    EXPECT_EQ(engine.lfo1().steps(), p.lfo1.steps);
    EXPECT_EQ(engine.lfo2().rateMode(), 2);
    // The stored parameter values follow the new settings (knob 0).
    EXPECT_EQ(engine.parameterValue(2), 0.3f);
}

TEST_F(KnobEnginePresetTest, OlderBodiesKeepWhatTheyDoNotCarry) {
    SBPreset p = everyFieldPreset(4306);
    // Differs from the engine's default of 0, so that a value kept by the second load can be told
    // from a reset.
    p.quantise = 4;
    ASSERT_EQ(load(p), SBPresetAnswer::loaded);
    ASSERT_EQ(load(everyFieldPreset(4300)), SBPresetAnswer::loaded);
    EXPECT_EQ(engine.quantise(), 4);                  // no quantise word
    EXPECT_EQ(settings.settings[S::kBypass], 0.0f);   // no bypass: 0
    EXPECT_EQ(engine.lfo1().rateDivider(), 0.0f);     // no divider: 0
    EXPECT_EQ(engine.lfo1().steps(), p.lfo1.steps);   // no steps: unchanged
}

TEST_F(KnobEnginePresetTest, BypassComesFromTheFileOnlyWhileNoStartIsPending) {
    ASSERT_EQ(load(everyFieldPreset(4305)), SBPresetAnswer::loaded);
    EXPECT_EQ(settings.settings[S::kBypass], 0.75f);
    EXPECT_EQ(engine.lfo1().rateDivider(), 0.0f);  // 4305 has no divider
    ASSERT_EQ(load(everyFieldPreset(4304)), SBPresetAnswer::loaded);
    EXPECT_EQ(settings.settings[S::kBypass], 0.0f);
    // Set by hand to show that with a start pending the load leaves it alone, neither taking the
    // file's value nor falling to 0 as above.
    settings.settings[S::kBypass] = 0.25f;
    ASSERT_EQ(load(everyFieldPreset(4306), true), SBPresetAnswer::loaded);
    EXPECT_EQ(settings.settings[S::kBypass], 0.25f);
}

TEST_F(KnobEnginePresetTest, GlideTablesComeWithTheirVersions) {
    const SBPreset p = everyFieldPreset(4302);
    ASSERT_EQ(load(p), SBPresetAnswer::loaded);
    EXPECT_EQ(engine.lfo1().glideTable().rows(), p.lfo1.glideTable);
    EXPECT_EQ(engine.lfo2().glideTable().rows(), p.lfo2.glideTable);
    EXPECT_EQ(engine.lfo1().steps()[2], 0.5f);  // 4302 carries no steps
}

TEST_F(KnobEnginePresetTest, OutOfRangeValuesAreClampedOnLoad) {
    SBPreset p = everyFieldPreset();
    p.base[0] = 1.7f;
    // Curves are numbered 0 to 19, so 40 ends at 19, as does the 20 given to the modulator below,
    // one past the end.
    p.curves[1] = 40;
    p.mixMode = -3;
    p.quantise = 9;
    // Pairs of option index and value: 30 ends at 11, the highest mode, and 2 ends at 1.
    p.options = {{0, 30}, {2, 2}};
    p.lfo1.curves[0] = 20;
    ASSERT_EQ(load(p), SBPresetAnswer::loaded);
    EXPECT_EQ(settings.settings[S::kBase], 1.0f);
    EXPECT_EQ(engine.parameterCurve(1), 19);
    EXPECT_EQ(engine.mixMode(), 0);
    EXPECT_EQ(engine.quantise(), 5);
    EXPECT_EQ(engine.modulatorCurve(0), 19);
    EXPECT_EQ(engine.effect().getOption(SBMultiModeFilterVurozuz::kModeOption), 11);
    EXPECT_EQ(engine.effect().getOption(SBMultiModeFilterVurozuz::kLinkOption), 1);
}

TEST_F(KnobEnginePresetTest, AFailedLoadChangesNothing) {
    const SBKnobSettings before = settings;
    std::vector<std::uint8_t> bytes = SBPresetWriter::write(everyFieldPreset());
    // Two 32-bit words short, so the fault comes to light only near the end, when values applied
    // on the way would already show.
    std::vector<std::uint8_t> truncated(bytes.begin(), bytes.end() - 8);
    std::vector<std::uint8_t> notANumber = bytes;
    const auto nan = std::bit_cast<std::uint32_t>(std::numeric_limits<float>::quiet_NaN());
    // Puts the NaN into the tenth 32-bit word from the end, low byte first, so that much of the
    // body before it is good.
    for (int b = 0; b < 4; ++b) notANumber[(bytes.size() / 4 - 10) * 4 + static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(nan >> (8 * b));
    // Returns a copy of the good file in which one 32-bit word holds the bits of value, low byte
    // first.
    const auto withHeaderWord = [&](std::size_t word, float value) {
        std::vector<std::uint8_t> file = bytes;
        const auto bits = std::bit_cast<std::uint32_t>(value);
        for (int b = 0; b < 4; ++b) file[word * 4 + static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(bits >> (8 * b));
        return file;
    };
    std::vector<std::uint8_t> tempoNotANumber = withHeaderWord(2, std::numeric_limits<float>::quiet_NaN());
    std::vector<std::uint8_t> endlessRate = withHeaderWord(3, std::numeric_limits<float>::infinity());
    std::vector<std::uint8_t> otherType = bytes;
    // Byte 40 is the low byte of word 10, which holds the type id. 25 does not match the engine's
    // 24, and that has an answer of its own, apart from a faulty file.
    otherType[10 * 4] = 25;
    for (const auto* file : {&truncated, &notANumber, &tempoNotANumber, &endlessRate})
        EXPECT_EQ(load(*file), SBPresetAnswer::faulty);
    EXPECT_EQ(load(otherType), SBPresetAnswer::otherEffect);
    EXPECT_EQ(settings, before);
    EXPECT_EQ(engine.mixMode(), 1);
    EXPECT_EQ(engine.effect().getOption(SBMultiModeFilterVurozuz::kModeOption), 0);  // options come last
    EXPECT_EQ(engine.effect().getOption(SBMultiModeFilterVurozuz::kLinkOption), 1);
    EXPECT_EQ(engine.lfo1().shape(), 0);
    EXPECT_EQ(engine.lfo1().steps()[2], 0.5f);
}

TEST_F(KnobEnginePresetTest, ALoadWhileActiveRestartsTheEffect) {
    engine.startEffect();
    std::vector<float> left(400, 0.0f), right(400, 0.0f);
    engine.processBlock(left.data(), right.data(), 64);
    engine.processBlock(left.data(), right.data(), 64);
    // The first block begins with a control tick, which moves the fade off its start level.
    // Without this check the equality after the load would prove nothing.
    EXPECT_NE(engine.fadeLevel(), 100.0f * timing.info.secondsPerControlPeriod());
    ASSERT_EQ(load(everyFieldPreset()), SBPresetAnswer::loaded);
    EXPECT_TRUE(engine.isActive());
    EXPECT_EQ(engine.fadeLevel(), 100.0f * timing.info.secondsPerControlPeriod());
    EXPECT_EQ(engine.effect().value(0), engine.parameterValue(0));
}
