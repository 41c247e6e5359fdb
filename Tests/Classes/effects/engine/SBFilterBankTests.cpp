/*
 * Exercises a bank of resonant bands, each reading its own tap of a shared delay line. Parameters
 * and options set targets for band count, spacing, frequency and gain, and control ticks glide the
 * taps towards them. The tests mostly read those targets directly, and one runs noise through the
 * bank a tick and a block at a time.
 */
#include "Classes/effects/engine/SBFilterBank.h"

#include "Classes/effects/engine/SBTempoSizing.h"
#include "EngineTiming.h"
#include "Support/SignalProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using qbtest::SignalProbe;

namespace {

class SBFilterBankTest : public ::testing::Test {
protected:
    qbtest::EngineTiming engine;
    std::unique_ptr<SBFilterBank> bank = std::make_unique<SBFilterBank>(engine.info);

    std::string text(std::uint32_t index, float value) const {
        char buffer[32] = "";
        bank->parameterText(index, buffer, sizeof buffer, value);
        return buffer;
    }
    void ticks(int n) {
        for (int i = 0; i < n; ++i) bank->controlTick();
    }
};

}  // namespace

TEST_F(SBFilterBankTest, BandsThinningAndTexts) {
    EXPECT_STREQ(bank->displayName(), "FilterBank");
    // Parameter 3 spreads the count from 2 to 32, so its middle gives 2 + 0.5 * 30 = 17, which is
    // also the count of a new bank.
    EXPECT_EQ(bank->bandCount(), 17u);
    bank->setParameter(3, 0.0f);
    EXPECT_EQ(bank->bandCount(), 2u);
    bank->setParameter(3, 1.0f);
    EXPECT_EQ(bank->bandCount(), 32u);
    bank->setParameter(3, 0.5f);
    bank->setOption(3, 2);  // every third band of 17
    std::vector<std::size_t> sounding;
    // The loop runs past the 17 bands in use, so a band beyond the count must not have a target of
    // 1 either.
    for (std::size_t j = 0; j < SBFilterBank::kBands; ++j)
        if (bank->bandGainTarget(j) == 1.0f) sounding.push_back(j);
    EXPECT_EQ(sounding, (std::vector<std::size_t>{0, 3, 6, 9, 12, 15}));
    bank->setOption(0, 1);
    EXPECT_EQ(text(0, 1.0f), "8");
    bank->setOption(0, 0);
    EXPECT_EQ(text(0, 0.0f), "32.70 hz");
    bank->setOption(1, 14);
    // The option is limited to its last value, 9, instead of storing 14.
    EXPECT_EQ(bank->getOption(1), 9);
}

TEST_F(SBFilterBankTest, TapsFollowTheSpacingAndBandZeroReadsTheNewestSample) {
    bank->setOption(0, 1);         // Sync
    bank->setParameter(0, 1.0f);   // eight eighths: a beat
    // A tick stands for 200 frames, so 40 ticks are 8000 frames or about 181 ms.
    ticks(40);                     // past the 100 ms glide
    EXPECT_DOUBLE_EQ(bank->bandDelayTarget(0), 0.0);
    EXPECT_DOUBLE_EQ(bank->bandDelayTarget(1), 22050.0);
    // Nine beats are 198450 frames; less the line's 176400 that leaves 22050, the same tap as band
    // 1.
    EXPECT_DOUBLE_EQ(bank->bandDelayTarget(9), std::fmod(9.0 * 22050.0, 8.0 * 22050.0));  // past two bars: wrapped
    bank->setOption(0, 2);
    bank->setParameter(0, 0.001f);  // Free, under 10 frames: every band on one tap
    ticks(40);
    for (std::size_t j = 0; j < SBFilterBank::kBands; ++j) EXPECT_DOUBLE_EQ(bank->bandDelayTarget(j), 0.0) << j;
}

TEST_F(SBFilterBankTest, RigaPutsEveryBandOnOneFrequencyAndResonanceSetsTheGain) {
    bank->setOption(1, 9);
    bank->setParameter(1, 0.25f);
    // The expected value has no band index in it: 0.4 * 0.25 = 0.1 for each band in use.
    for (std::size_t j = 0; j < bank->bandCount(); ++j) EXPECT_FLOAT_EQ(bank->bandFrequencyTarget(j), 0.4f * 0.25f) << j;
    bank->setParameter(2, 1.0f);
    bank->start();
    EXPECT_NEAR(bank->resonance(), 0.99, 1e-6);
    bank->setParameter(3, 0.5f);
    EXPECT_NEAR(bank->outputGain(), 0.1f, 1e-5f);
    bank->setParameter(2, 0.5f);
    bank->start();
    EXPECT_NEAR(bank->outputGain(), 1.0f, 1e-6f);
}

TEST_F(SBFilterBankTest, NoiseComesOutFiniteAndTheLineHoldsTwoBarsAtTheSlowestTempo) {
    bank->start();
    std::vector<float> left = SignalProbe::noise(44000, 2, 0.5f), right = SignalProbe::noise(44000, 3, 0.5f);
    // 44000 is a multiple of 200, so no shorter last block has to be handled.
    for (std::size_t done = 0; done < left.size(); done += 200) {
        bank->controlTick();
        bank->process(left.data() + done, right.data() + done, 200);
    }
    EXPECT_TRUE(SignalProbe::allFinite(left) && SignalProbe::allFinite(right));
    EXPECT_GT(SignalProbe::peak(left), 0.01);
    EXPECT_EQ(bank->bufferCapacity(), sbFramesAtSlowestTempo(44100.0f, 8.0) + 1);
    for (const double bpm : {45.0, 200.0, 120.0}) {
        engine.info.setTempo(bpm);
        bank->bpmChanged(bpm);
        EXPECT_FLOAT_EQ(bank->lineLength(), 8.0f * engine.info.framesPerBeat()) << bpm;
    }
}
