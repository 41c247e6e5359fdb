/*
 * Checks the wrapper that plays the engine's effects in a deck's slot, and the preset classes
 * built on it. The first tests cover the class table, building by name and default values; the
 * later ones follow knob, tempo, beat offset and wet/dry into the engine and listen to how the
 * effect comes in and goes out. Settings are made on the wrapper and reach the engine when a block
 * is rendered, so the usual order is set, switch on, render, then read the state through hostOf or
 * filterOf.
 */
#include "Classes/effects/SBAbstractFX.h"

#include "Classes/effects/FX.h"
#include "Classes/effects/SBPresetFX.h"
#include "Classes/effects/engine/SBMultiModeFilterVurozuz.h"
#include "Classes/effects/engine/SBQuibLib.h"
#include "Platform/Foundation/ClassRegistry.h"
#include "Platform/Foundation/Log.h"
#include "Support/BuiltEngineEffects.h"
#include "Support/EffectRenderer.h"
#include "Support/FixedBeatSource.h"
#include "Support/SignalProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

using qbtest::EffectRenderer;
using qbtest::SignalProbe;

namespace {

const platform::StreamFormat kFormat = platform::StreamFormat::render(2);

// Builds by class name, as a slot does. The cast gives null for an effect that is not an engine
// wrapper. maxFrames sets the size of the wrapper's dry copy, which the long-block test lowers to
// 1024 to force splitting.
platform::Ref<SBAbstractFX> wrapperOf(std::string_view type, std::uint32_t maxFrames = 4096) {
    auto fx = platform::dynamicRefCast<SBAbstractFX>(QBAbstractFX::effectWithType(type, kFormat, maxFrames));
    EXPECT_TRUE(fx) << type;
    return fx;
}

const SBQuibLib& hostOf(const SBAbstractFX& fx) { return *dynamic_cast<const SBQuibLib*>(fx.host()); }

// Throws std::bad_cast if the engine runs another effect. The reference belongs to the wrapper's
// host, so the wrapper must outlive it.
const SBMultiModeFilterVurozuz& filterOf(const SBAbstractFX& fx) {
    return dynamic_cast<const SBMultiModeFilterVurozuz&>(hostOf(fx).engine().effect());
}

}  // namespace

TEST(SBPresetFXTest, SixtyEightPresetClassesAreRegistered) {
    const auto classes = SBPresetFX::presetClasses();
    ASSERT_EQ(classes.size(), 68u);
    std::set<std::string> names;
    int recapture = 0;
    for (const SBPresetClass& c : classes) {
        // The set drops duplicates, so its size at the end shows that no two classes share a name.
        names.insert(c.className);
        if (c.recapture) ++recapture;
        // The cast turns a negative index into a huge number (-1 becomes 4294967295), so one
        // comparison rejects both ends of the range 0 to 23.
        EXPECT_LT(static_cast<std::uint32_t>(c.fxIndex), 24u) << c.className;
        const platform::ClassInfo* info = platform::ClassRegistry::shared().lookup(c.className);
        ASSERT_NE(info, nullptr) << c.className;
        EXPECT_TRUE(info->isSubclassOf(SBAbstractFX::staticClassInfo())) << c.className;
        // Compares addresses: the lookup must return the table's own entry, not an equal copy.
        EXPECT_EQ(SBPresetFX::presetClassNamed(c.className), &c);
        if (c.recapture) {
            EXPECT_EQ(c.fxIndex, 17) << c.className;
        }
    }
    EXPECT_EQ(names.size(), 68u);
    EXPECT_EQ(recapture, 10);
    EXPECT_EQ(SBPresetFX::presetClassNamed("SBNoSuchPreset"), nullptr);
}

TEST(SBPresetFXTest, ThePresetsOfBuiltEffectsBuildWithTheirFilesAndTheOthersDoNot) {
    for (const SBPresetClass& c : SBPresetFX::presetClasses()) {
        // A new capture for each class keeps the lines apart, and taking only the calling thread's
        // lines keeps out what other threads log meanwhile.
        const platform::LogCapture log(platform::LogCapture::Threads::callingOnly);
        const auto fx = QBAbstractFX::effectWithType(c.className, kFormat, 4096);
        if (qbtest::isBuiltFXIndex(c.fxIndex)) {
            ASSERT_TRUE(fx) << c.className;
            EXPECT_EQ(fx->className(), c.className);
            EXPECT_TRUE(log.lines().empty()) << c.className << ": " << (log.lines().empty() ? "" : log.lines()[0]);
        } else {
            EXPECT_FALSE(fx) << c.className;
            // The whole list is compared, so a second line would fail as well as a missing one.
            EXPECT_EQ(log.lines(), std::vector<std::string>{std::string(c.className) + " could not initialize"});
        }
    }
}

TEST(SBPresetFXTest, ClassDefaultsReachTheSlotModel) {
    // The defaults are read from the slot model, not from the effect, and compared exactly. The
    // last two rows have 0.5 and 1, as the low-level wrapper and a plain preset class give them.
    struct Case {
        const char* type;
        float parameter;
        float wetDry;
    };
    for (const Case c : {Case{"SBGateLooper", 0.65f, 1.0f}, Case{"SBLooperDefault", 0.25f, 0.5f},
                         Case{"SBScratch", 0.5f, 0.8f}, Case{"SBDoinkIt", 0.9f, 1.0f}, Case{"SBPowercontrolX1", 0.0f, 1.0f},
                         Case{"SBAbstractFX", 0.5f, 1.0f}, Case{"SBHighPassFilter", 0.5f, 1.0f}}) {
        auto slot = platform::make<FX>();
        slot->setType(c.type);
        EXPECT_EQ(slot->defaultParameterValue(), c.parameter) << c.type;
        EXPECT_EQ(slot->defaultWetDryValue(), c.wetDry) << c.type;
    }
}

TEST(SBAbstractFXTest, ThePlainWrapperIsTheFilterWithoutAPreset) {
    const auto fx = wrapperOf("SBAbstractFX");
    EXPECT_EQ(fx->fxType(), 0);
    EXPECT_FALSE(fx->recaptureEnabled());
    EXPECT_FALSE(fx->routesBeforeEqualiser());
    EXPECT_EQ(hostOf(*fx).timing().tempo(), 60.0);  // set at construction
    EXPECT_EQ(filterOf(*fx).getOption(SBMultiModeFilterVurozuz::kLinkOption), 1);  // the type's defaults
}

TEST(SBAbstractFXTest, RoutingFollowsTheFXIndex) {
    for (std::int32_t index = 0; index < 24; ++index) {
        auto fx = platform::make<SBAbstractFX>();
        // The result is not checked, because the routing answers are expected for every index
        // whether or not the effect builds.
        fx->initWithFXTypeAndPresetName(index, std::nullopt, kFormat, 4096);
        // These four indices take their sound before the slot's normal input, so both answers must
        // agree: yes for 7, 8, 12 and 17, no for the other twenty.
        const bool captures = index == 7 || index == 8 || index == 12 || index == 17;
        EXPECT_EQ(fx->requiresPreProcess(), captures) << index;
        EXPECT_EQ(fx->ignoresInput(), captures) << index;
    }
}

TEST(SBAbstractFXTest, FailuresAreLoggedWithTheClassName) {
    struct Case {
        std::int32_t index;
        const char* preset;
        std::uint32_t maxFrames;
        bool builds;
        std::vector<std::string> lines;
    };
    // 24 and -1 lie just outside the valid range and stop the build. An unknown preset or a small
    // frame limit only logs a line, and the effect still builds.
    const Case cases[] = {
        {24, nullptr, 4096, false, {"SBAbstractFX invalid FX type: 24"}},
        {-1, nullptr, 4096, false, {"SBAbstractFX invalid FX type: -1"}},
        {0, "NoSuchPreset", 4096, true, {"SBAbstractFX: preset 'NoSuchPreset' not found"}},
        {0, nullptr, 512, true, {"Warning! maxNumFrames too small: 512"}},
    };
    for (const Case& c : cases) {
        const platform::LogCapture log(platform::LogCapture::Threads::callingOnly);
        auto fx = platform::make<SBAbstractFX>();
        // A string_view must not be made from a null pointer, so null becomes an empty optional,
        // which means no preset.
        const auto preset = c.preset ? std::optional<std::string_view>(c.preset) : std::nullopt;
        EXPECT_EQ(fx->initWithFXTypeAndPresetName(c.index, preset, kFormat, c.maxFrames), c.builds) << c.index;
        EXPECT_EQ(log.lines(), c.lines);
    }
}

TEST(SBAbstractFXTest, TheLowPassSendsPartOfTheKnob) {
    const auto fx = wrapperOf("SBLowPassFilter");
    fx->setParameterValue(1.0f);
    fx->setEnabled(true);
    std::vector<float> block(512, 0.0f);
    // The knob is passed on during rendering, so a block has to run before the host can show it.
    EffectRenderer(*fx).renderMono(block);
    EXPECT_EQ(hostOf(*fx).knob(), 0.86f);
    EXPECT_EQ(fx->parameterValue(), 1.0f);  // the slot keeps its own knob
}

TEST(SBAbstractFXTest, TheBarPositionComesFromTheSampledOffset) {
    const auto fx = wrapperOf("SBAbstractFX");
    auto beat = platform::make<qbtest::FixedBeatSource>();
    beat->offset = 44100;  // half a bar at 120 BPM
    // The beat source and the tempo are in place before the switch-on, so the first block already
    // finds the offset it has to start from.
    fx->setDelegate(beat);
    fx->setBpmValue(120.0f);
    fx->setEnabled(true);
    std::vector<float> left(512, 0.0f), right(512, 0.0f);
    EffectRenderer renderer(*fx);
    renderer.process(left.data(), right.data(), 512);
    // b = 2.0 at the block's start; the host's position moves on by the block.
    EXPECT_NEAR(hostOf(*fx).timing().beatPosition(), 2.0 + 512.0 / 22050.0, 1e-6);
    // 88200 frames a bar: the counter wraps at the bar line.
    for (int block = 0; block < 87; ++block) renderer.process(left.data(), right.data(), 512);
    // 44100 + 44544 - 88200 = 444 frames into the new bar. After that block the position is 956 /
    // 22050 = 0.0434 beats; without the wrap it would be a little over 4.
    const double lastStart = 44100.0 + 87 * 512.0 - 88200.0;  // the 88th block starts just past the bar line
    EXPECT_NEAR(hostOf(*fx).timing().beatPosition(), (lastStart + 512.0) / 22050.0, 1e-5);
}

TEST(SBAbstractFXTest, SwitchingOnCrossfadesFromTheDrySignal) {
    const auto fx = wrapperOf("SBLowPassFilter");
    fx->setParameterValue(1.0f);
    fx->setEnabled(true);
    const std::vector<float> input = SignalProbe::noise(512, 3);
    const std::vector<float> out = EffectRenderer(*fx).renderMono(input);
    EXPECT_EQ(out[0], input[0]);  // the engine's part starts at 0, the dry part at 1
    // The first 200 frames are skipped, which is past the 128-frame ramp, so the difference comes
    // from the filter at full strength.
    EXPECT_GT(SignalProbe::largestDifference(std::vector<float>(out.begin() + 200, out.end()),
                                             std::vector<float>(input.begin() + 200, input.end())),
              0.1);
}

// The engine has to keep running at full level behind a dry mix; otherwise turning the wet/dry up
// later would bring in an effect that had not followed the signal.
TEST(SBAbstractFXTest, WetDryZeroPassesTheDrySignalAndStillFeedsTheEngine) {
    const auto fx = wrapperOf("SBLowPassFilter");
    fx->setParameterValue(1.0f);
    fx->setWetDryValue(0.0f);
    fx->setEnabled(true);
    const std::vector<float> input = SignalProbe::noise(2048, 4);
    EXPECT_EQ(EffectRenderer(*fx).renderMono(input), input);
    EXPECT_TRUE(hostOf(*fx).engine().isActive());
    EXPECT_EQ(hostOf(*fx).engine().fadeLevel(), 1.0f);
}

TEST(SBAbstractFXTest, SwitchedOffItFadesThenPassesTheBlockBitForBit) {
    const auto fx = wrapperOf("SBLowPassFilter");
    fx->setParameterValue(1.0f);
    fx->setEnabled(true);
    EffectRenderer renderer(*fx);
    renderer.renderMono(SignalProbe::noise(4096, 5));
    fx->setEnabled(false);
    renderer.renderMono(SignalProbe::noise(512, 6));  // the engine fades over its control periods
    EXPECT_FALSE(hostOf(*fx).engine().isActive());
    const std::vector<float> input = SignalProbe::noise(4096, 7);
    // The whole signal must match exactly, which shows that the wrapper no longer mixes anything
    // into the block.
    EXPECT_EQ(renderer.renderMono(input), input);
}

TEST(SBAbstractFXTest, LongBlocksArePiecesAndEmptyBlocksAreNothing) {
    // Two equal effects, so that one can take the signal as a single block and the other in pieces
    // without sharing state.
    const auto whole = wrapperOf("SBLowPassFilter", 1024);
    const auto pieces = wrapperOf("SBLowPassFilter", 1024);
    for (const auto& fx : {whole, pieces}) {
        fx->setParameterValue(0.7f);
        fx->setEnabled(true);
    }
    const std::vector<float> input = SignalProbe::noise(5000, 8);
    const std::vector<float> once = EffectRenderer(*whole).renderMono(input, 5000);
    // 5000 frames make four pieces of 1024 and one of 904. If the wrapper cuts a long block the
    // same way, both effects do identical work and the outputs agree exactly.
    EXPECT_EQ(once, EffectRenderer(*pieces).renderMono(input, 1024));  // the dry copy holds 1024 frames
    float sample = 0.25f;
    // With 0 frames nothing may be read or written, so one variable can stand in for both
    // channels.
    EffectRenderer(*whole).process(&sample, &sample, 0);
    EXPECT_EQ(sample, 0.25f);

    // An effect that runs out in a long block's first piece leaves the other pieces untouched.
    const auto ending = wrapperOf("SBLowPassFilter", 1024);
    ending->setParameterValue(0.7f);
    ending->setWetDryValue(0.5f);
    ending->setEnabled(true);
    EffectRenderer endingRenderer(*ending);
    // The effect has to be fully running first, so that switching it off starts a real fade.
    endingRenderer.renderMono(input, 1024);
    ending->setEnabled(false);
    const std::vector<float> ended = endingRenderer.renderMono(input, 5000);  // the fade ends inside 1024 frames
    // Only the frames after the first piece are compared, since the fade still colours the earlier
    // ones. The half-wet mix makes a leftover blend in the later pieces visible.
    EXPECT_EQ(std::vector<float>(ended.begin() + 1024, ended.end()), std::vector<float>(input.begin() + 1024, input.end()));

    // A switch-on met by an empty block still ramps in from the dry signal with the next one.
    const auto late = wrapperOf("SBLowPassFilter", 1024);
    late->setParameterValue(0.7f);
    late->setWetDryValue(0.5f);
    late->setEnabled(true);
    EffectRenderer lateRenderer(*late);
    // The empty block sees the switch-on but has no frames to ramp over. If it used up the ramp,
    // the next block would start with the engine's part at its full share and frame 0 would differ
    // from the input.
    lateRenderer.process(&sample, &sample, 0);
    EXPECT_EQ(sample, 0.25f);
    const std::vector<float> after = lateRenderer.renderMono(input, 1024);
    EXPECT_EQ(after[0], input[0]);  // the engine's part from 0, the dry part from 1
    EXPECT_GT(SignalProbe::largestDifference(std::vector<float>(after.begin() + 200, after.end()),
                                             std::vector<float>(input.begin() + 200, input.end())),
              0.1);
}
