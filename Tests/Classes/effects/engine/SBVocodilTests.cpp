/*
 * Checks a vocoder's derived gains and band targets, its mapping of parameters to notes, rates and
 * texts, its arpeggiator and its rendered sound. Derived values are read right after a setting
 * changes, with no audio processed. The arpeggiator tests instead advance time or move a trigger
 * through process() and record arpIndex() after each call, so they depend on how many frames each
 * call covers. Setting option 3 to 6 turns parameter 3 from a step rate into a trigger.
 */
#include "Classes/effects/engine/SBVocodil.h"

#include "EngineTiming.h"
#include "Support/SignalProbe.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using qbtest::SignalProbe;

namespace {

class SBVocodilTest : public ::testing::Test {
protected:
    qbtest::EngineTiming engine;
    std::unique_ptr<SBVocodil> vocoder = std::make_unique<SBVocodil>(engine.info);

    std::string text(std::uint32_t index, float value) const {
        char buffer[32] = "";
        vocoder->parameterText(index, buffer, sizeof buffer, value);
        return buffer;
    }
};

}  // namespace

TEST_F(SBVocodilTest, TheInitialSettingsWorkedThrough) {
    EXPECT_STREQ(vocoder->displayName(), "SBVocodil");
    EXPECT_EQ(vocoder->voiceCount(), 8);
    EXPECT_NEAR(vocoder->normaliser(), 0.46172312f, 1e-7f);
    EXPECT_EQ(vocoder->soundLevel(), 1.0f);
    EXPECT_NEAR(vocoder->outputGain(), 0.35414159f, 1e-7f);
    vocoder->setOption(0, 1);  // "Tri"
    // No start() or process() comes between, so the gain must reflect the new option as soon as it
    // is set.
    EXPECT_NEAR(vocoder->outputGain(), 1.1824729f, 1e-6f);
    EXPECT_NEAR(vocoder->gateThreshold(), 0.209898f, 1e-6f);
    // The value is about 6e-4, so it needs a far smaller tolerance than its neighbours to mean
    // anything.
    EXPECT_NEAR(vocoder->slopeFactor(), 0.00059591577f, 1e-10f);
    const std::pair<std::size_t, float> targets[] = {{0, 0.19881f}, {8, 0.27356f}, {16, 0.3489f}, {24, 0.42483f}, {31, 0.4918f}};
    for (const auto& [band, target] : targets) EXPECT_NEAR(vocoder->synthesisTarget(band), target, 1e-5f) << band;
}

TEST_F(SBVocodilTest, TheSoundRowBoundaryIsExact) {
    struct Case {
        float sound;
        std::int32_t row;
    };
    // The first two cases pin the step from row 8 to row 9 between 0.947 and 0.9474; the full
    // setting stays in row 9 and does not open a tenth.
    for (const Case c : {Case{0.947f, 8}, Case{0.9474f, 9}, Case{1.0f, 9}, Case{0.0f, 0}, Case{0.5f, 4}})
        EXPECT_EQ(SBVocodil::soundRow(c.sound), c.row) << c.sound;
    vocoder->setParameter(0, 0.0f);
    for (std::size_t band = 0; band < SBVocodil::kLanes; ++band) {
        // The 1e-7 margins here and below allow for float rounding at the limits 0.001 and 0.01.
        EXPECT_GE(vocoder->synthesisTarget(band), 0.001f - 1e-7f);
        EXPECT_LE(vocoder->synthesisTarget(band), 0.01f + 1e-7f);
    }
}

TEST_F(SBVocodilTest, RootNotesArpRatesAndTexts) {
    EXPECT_EQ(SBVocodil::rootNote(0.0f, 0), 48);
    EXPECT_EQ(text(1, 0.0f), "C2");
    EXPECT_EQ(SBVocodil::rootNote(1.0f, 1), 72);
    // Range 0 spans notes 48 to 60, so the top of the parameter gives 60.
    EXPECT_EQ(SBVocodil::rootNote(1.0f, 7), 60);  // any other range is range 0
    EXPECT_EQ(text(2, 0.8f), "8 ");
    struct Case {
        float arp;
        std::uint32_t frames;
        const char* label;
    };
    // A sixteenth is 22050 / 4 = 5512.5 frames, cut to 5512. A 128th triplet is 22050 / 32 * 2 / 3
    // = 459.375, cut to 459. Zero frames stand for a switched-off arpeggiator.
    for (const Case c : {Case{0.5f, 5512, "1\\16"}, Case{1.0f, 459, "1\\128T"}, Case{0.03f, 0, "Off"}}) {
        vocoder->setParameter(3, c.arp);
        EXPECT_EQ(vocoder->arpStepFrames(), c.frames) << c.arp;
        EXPECT_EQ(text(3, c.arp), c.label);
    }
    vocoder->setOption(3, 6);
    EXPECT_EQ(text(3, 0.7f), "On");
    char name[32] = "";
    vocoder->parameterName(3, name, sizeof name);
    EXPECT_STREQ(name, "Active");
    vocoder->setOption(2, 12);  // past the chord table
    EXPECT_EQ(vocoder->getOption(2), 7);
}

TEST_F(SBVocodilTest, TheArpeggiatorsPlayTheirVoicesInOrder) {
    struct Case {
        std::int32_t mode;
        std::vector<std::int32_t> voices;
    };
    const Case cases[] = {
        {0, {0, 1, 2, 3, 0, 1}},
        {1, {3, 2, 1, 0, 3, 2}},
        {2, {0, 1, 2, 3, 2, 1, 0, 1}},
        {5, {0, 1, 2, 1, 0, 1, 2}},
    };
    for (const Case& c : cases) {
        std::vector<std::int32_t> played;
        // This setting gives four voices, as the wrap from 3 to 0 in mode 0 shows.
        vocoder->setParameter(2, 0.35f);
        vocoder->setOption(3, c.mode);
        vocoder->setParameter(3, 0.5f);
        vocoder->start();
        std::vector<float> left(5512), right(5512);
        for (std::size_t step = 0; step < c.voices.size(); ++step) {
            // The first call renders one frame, enough to take the first step. Each later call is
            // exactly one step of 5512 frames long and so crosses one step boundary, ending one
            // frame into the new step. Only arpIndex() matters, so the buffers are reused without
            // refilling.
            vocoder->process(left.data(), right.data(), step == 0 ? 1 : 5512);
            played.push_back(vocoder->arpIndex());
        }
        EXPECT_EQ(played, c.voices) << "mode " << c.mode;
    }
    // PingPong restarts from the bottom at every sixteenth step.
    vocoder->setOption(3, 2);
    // Parameters 2 and 3 still hold the values from the loop above; start() puts the step count
    // back to the beginning.
    vocoder->start();
    std::vector<float> left(5512), right(5512);
    std::vector<std::int32_t> played;
    for (int step = 0; step < 18; ++step) {
        vocoder->process(left.data(), right.data(), step == 0 ? 1 : 5512);
        played.push_back(vocoder->arpIndex());
    }
    // Up and down over four voices repeats every six steps, so step 14 counted from 0 is 14 - 12 =
    // 2, voice 2.
    EXPECT_EQ(played[14], 2);
    EXPECT_EQ(played[15], 0);  // the sixteenth step, 3 on its own way up
    EXPECT_EQ(played[16], 1);
}

TEST_F(SBVocodilTest, EachRiseOfTheTriggerAdvancesOneStep) {
    vocoder->setParameter(2, 0.35f);
    vocoder->setOption(3, 6);  // "TrigUp"
    vocoder->setParameter(3, 0.4f);
    vocoder->start();
    std::vector<float> left(64), right(64);
    std::vector<std::int32_t> played;
    // 0.4 counts as low and 0.5 as high. The dip from 0.8 to 0.5 therefore does not re-arm the
    // trigger, and the second 0.8 advances nothing, while the falls to 0.2 and 0.1 do re-arm it.
    for (const float trigger : {0.4f, 0.9f, 0.9f, 0.9f, 0.2f, 0.8f, 0.5f, 0.8f, 0.1f, 0.7f}) {
        vocoder->setParameter(3, trigger);
        vocoder->process(left.data(), right.data(), 64);
        played.push_back(vocoder->arpIndex());
    }
    // The index rests on the last voice, 3, after start(), so the first rise wraps to voice 0.
    EXPECT_EQ(played, (std::vector<std::int32_t>{3, 0, 0, 0, 0, 1, 1, 1, 1, 2}));
}

TEST_F(SBVocodilTest, ANoiseVoiceComesOutFiniteAndBounded) {
    vocoder->start();
    std::vector<float> left = SignalProbe::noise(44000, 8, 0.5f), right = SignalProbe::noise(44000, 9, 0.5f);
    for (std::size_t done = 0; done < left.size(); done += 200) {
        vocoder->controlTick();
        vocoder->process(left.data() + done, right.data() + done, 200);
    }
    EXPECT_TRUE(SignalProbe::allFinite(left) && SignalProbe::allFinite(right));
    // The lower limit catches a silent output, which would pass the other checks.
    EXPECT_GT(SignalProbe::peak(left), 0.01);
    EXPECT_LT(SignalProbe::peak(left), 4.0);
}
