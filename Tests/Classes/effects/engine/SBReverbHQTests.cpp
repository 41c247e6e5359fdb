/*
 * Checks a reverb built from four banks of delay lines, whose lengths follow a gliding room size,
 * by reading its derived values and by rendering audio. A Size change reaches the delay targets
 * through control ticks, so those tests settle the effect before they read; Reverb Time and
 * Reflectivity are read straight after they are set. Rendering works in place with one tick before
 * each block of up to 200 frames. The sample rate comes from the engine info shared with the
 * fixture, which lets a test change it under an effect that already exists.
 */
#include "Classes/effects/engine/SBReverbHQ.h"

#include "EngineTiming.h"
#include "Support/SignalProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using qbtest::SignalProbe;
using Bank = SBReverbHQ::Bank;

namespace {

// Root mean square of the whole vector. The vector must not be empty, or the division is by zero.
double rms(const std::vector<float>& s) {
    double sum = 0.0;
    for (const float x : s) sum += static_cast<double>(x) * x;
    return std::sqrt(sum / static_cast<double>(s.size()));
}

class SBReverbHQTest : public ::testing::Test {
protected:
    qbtest::EngineTiming engine;
    std::unique_ptr<SBReverbHQ> reverb = std::make_unique<SBReverbHQ>(engine.info);

    // Ten ticks are enough for a Size change to finish, as the glide takes eight. No audio is
    // processed, so the delay targets move but the lines stay untouched.
    void settle(int ticks = 10) {
        for (int i = 0; i < ticks; ++i) reverb->controlTick();
    }
    // The lengths a bank's delays glide to, in whole frames (each target is the length minus one
    // frame's time in seconds).
    std::vector<int> lengths(Bank bank) const {
        std::vector<int> out;
        // Rounding matters here: the shortest target at 44.1 kHz is 139 less about 0.00002, which
        // truncation would turn into 138.
        for (const float t : reverb->delayTargets(bank)) out.push_back(static_cast<int>(std::lround(t)));
        return out;
    }
    // Blocks of one control period, a tick before each, as the knob engine runs an effect.
    void run(std::vector<float>& left, std::vector<float>& right) {
        for (std::size_t done = 0; done < left.size(); done += 200) {
            reverb->controlTick();
            const auto n = static_cast<std::uint32_t>(std::min<std::size_t>(200, left.size() - done));
            reverb->process(left.data() + done, right.data() + done, n);
        }
    }
    std::string text(std::uint32_t index, float value) const {
        char buffer[32] = "";
        reverb->parameterText(index, buffer, sizeof buffer, value);
        return buffer;
    }
};

}  // namespace

TEST_F(SBReverbHQTest, ParametersNamesAndTexts) {
    EXPECT_STREQ(reverb->displayName(), "Reverb HQ");
    const char* names[4] = {"Size", "Reverb Time", "Reflectivity", "Input"};
    const float defaults[4] = {0.61f, 0.5f, 0.5489f, 1.0f};
    for (std::uint32_t i = 0; i < 4; ++i) {
        char name[32] = "";
        reverb->parameterName(i, name, sizeof name);
        EXPECT_STREQ(name, names[i]);
        EXPECT_FLOAT_EQ(reverb->parameterDefault(i), defaults[i]);
        EXPECT_FLOAT_EQ(reverb->value(i), defaults[i]);
    }
    EXPECT_EQ(text(0, 0.61f), "61.00");
    EXPECT_EQ(text(4, 0.5f), "");
    std::vector<std::string> texts;
    reverb->optionText(2, texts);
    EXPECT_EQ(texts, (std::vector<std::string>{"Clean", "HP200", "HP400", "HP600", "HP800", "HP1000", "HP2000", "HP+",
                                               "Comb+", "BP+", "LP+"}));
    texts.clear();
    reverb->optionText(1, texts);
    EXPECT_TRUE(texts.empty());
    reverb->setOption(2, 13);  // kept, and played as a high-pass
    // The value comes back unclamped although the list above ends at index 10. Option 0, by
    // contrast, does not store what it is given and reads back 0.
    EXPECT_EQ(reverb->getOption(2), 13);
    reverb->setOption(0, 3);
    EXPECT_EQ(reverb->getOption(0), 0);
    EXPECT_EQ(reverb->effectFlag(), 1);
}

TEST_F(SBReverbHQTest, PrimeRoundingKeepsAPrimeAndRoundsDownTheRest) {
    struct Case {
        float m;
        std::uint32_t prime;
    };
    // 1441 is 11 x 131 and 1440 is even, so 1441.005 falls to 1439; 44099 is 11 x 4009 and falls
    // to 44089. Inputs below 2 still give 2, the smallest prime, so a length cannot become zero.
    // The results 2803 and 1439 appear again in the table of line lengths below.
    for (const Case c : {Case{2803.30f, 2803}, Case{1441.005f, 1439}, Case{0.0f, 2}, Case{2.9f, 2}, Case{3.0f, 3},
                         Case{44089.0f, 44089}, Case{44099.0f, 44089}})
        EXPECT_EQ(SBReverbHQ::primeAtOrBelow(c.m), c.prime) << c.m;
}

TEST_F(SBReverbHQTest, TheSizeGlidesInEightTicksToTheRoomOfTheTable) {
    // The size has to stay short of its target through tick 7 and land on it at tick 8, which pins
    // the glide's length from both sides.
    for (int tick = 1; tick <= 7; ++tick) {
        reverb->controlTick();
        EXPECT_LT(reverb->size(), 0.61f) << tick;
    }
    reverb->controlTick();
    EXPECT_FLOAT_EQ(reverb->size(), 0.61f);
    EXPECT_NEAR(reverb->crossingTime(), 0.0611299f, 1e-6f);
    // At the default Reverb Time the factor is 1 and the RT60 is 40 crossing times: 40 x 0.0611299
    // = 2.4452 s.
    EXPECT_NEAR(reverb->rt60(), 2.4452f, 1e-3f);
    EXPECT_NEAR(reverb->delayTargets(Bank::leftDelay)[0], 3137.0f - 1.0f / 44100.0f, 1e-3f);
}

TEST_F(SBReverbHQTest, LineLengthsAndReverbTimesAtThreeSizes) {
    struct Case {
        float size;
        std::vector<int> leftDelay, rightDelay, leftDiffuser, rightDiffuser;
        // Each half step of Reverb Time doubles the figure, as in 0.30, 0.60 and 1.20 s for the
        // smallest room.
        float rt60[3];  // at Reverb Time 0, 0.5 and 1
    };
    const Case cases[] = {
        {0.0f, {773, 839, 659, 709}, {797, 863, 683, 743}, {229, 293, 139, 181}, {257, 331, 157, 199}, {0.30f, 0.60f, 1.20f}},
        {0.61f,
         {3137, 3413, 2693, 2917},
         {3271, 3559, 2803, 3023},
         {947, 1201, 577, 743},
         {1069, 1327, 661, 839},
         {1.22f, 2.45f, 4.89f}},
        {1.0f,
         {7757, 8389, 6607, 7159},
         {8069, 8741, 6883, 7451},
         {2311, 2957, 1439, 1831},
         {2621, 3331, 1621, 2063},
         {3.00f, 6.00f, 12.00f}},
    };
    for (const Case& c : cases) {
        reverb->setParameter(0, c.size);
        // The targets follow the gliding size, so reading them before the glide ends would give
        // the lengths of a room between the old and the new one.
        settle();
        EXPECT_EQ(lengths(Bank::leftDelay), c.leftDelay) << c.size;
        EXPECT_EQ(lengths(Bank::rightDelay), c.rightDelay) << c.size;
        EXPECT_EQ(lengths(Bank::leftDiffuser), c.leftDiffuser) << c.size;
        EXPECT_EQ(lengths(Bank::rightDiffuser), c.rightDiffuser) << c.size;
        for (int t = 0; t < 3; ++t) {
            reverb->setParameter(1, 0.5f * static_cast<float>(t));  // applies at once, no glide
            EXPECT_NEAR(reverb->rt60(), c.rt60[t], 0.006f) << c.size << " time " << t;
        }
        reverb->setParameter(1, 0.5f);
    }
    reverb->setParameter(1, 0.0f);
    // The factor runs from about a half to about 2 and multiplies the RT60: at size 0.61, 2.445 s
    // becomes 1.22 s at one end and 4.89 s at the other.
    EXPECT_NEAR(reverb->timeFactor(), 0.4999997f, 1e-6f);
    reverb->setParameter(1, 1.0f);
    EXPECT_NEAR(reverb->timeFactor(), 2.000001f, 1e-5f);
}

TEST_F(SBReverbHQTest, ReflectivityTerms) {
    struct Case {
        float x, r, k;
    };
    // Both terms are read with no tick after the parameter is set, so they must be recomputed
    // inside setParameter. As Reflectivity rises, R climbs towards 1 while K rises from -5.82 to
    // just below 0.
    for (const Case c : {Case{1.0f, 0.99909f, -0.000524f}, Case{0.5489f, 0.58868f, -0.40221f}, Case{0.0f, 0.09f, -5.8204f}}) {
        reverb->setParameter(2, c.x);
        EXPECT_NEAR(reverb->reflectivityR(), c.r, 1e-5f) << c.x;
        EXPECT_NEAR(reverb->reflectivityK(), c.k, 1e-4f) << c.x;
    }
}

TEST_F(SBReverbHQTest, AClickRingsOutDecaysAndStopSilencesTheLines) {
    reverb->start();
    std::vector<float> left(44100 * 3, 0.0f), right(44100 * 3, 0.0f);
    left[1000] = right[1000] = 1.0f;
    run(left, right);
    // The tail has arrived, is finite and decays: about -25 dB a second at an RT60 of 2.45 s.
    EXPECT_TRUE(SignalProbe::allFinite(left) && SignalProbe::allFinite(right));
    // The first window covers 0.1 s to 1 s and skips the click at frame 1000; the other covers the
    // third second. Their starts lie 1.9 s apart, which is roughly 47 dB of decay at this RT60.
    // The bound of 0.2 asks for just 14 dB, so the check does not depend on the exact shape of the
    // tail.
    const double first = rms(std::vector<float>(left.begin() + 4410, left.begin() + 44100));
    const double third = rms(std::vector<float>(left.begin() + 88200, left.end()));
    EXPECT_GT(first, 1e-4);
    EXPECT_LT(third, first * 0.2);
    EXPECT_GT(rms(right), 1e-4);
    EXPECT_LE(SignalProbe::peak(left), 1.0);
    // After stop and start the lines are empty: silence until new input passes.
    reverb->stop();
    reverb->start();
    // 4410 frames outlast the longest delay at the default Size, 3559 frames, so anything left in
    // a delay line would come out within this block. The comparison with 0.0 is exact because
    // empty lines must give true zeros.
    std::vector<float> l(4410, 0.0f), r(4410, 0.0f);
    run(l, r);
    EXPECT_EQ(SignalProbe::peak(l), 0.0);
    EXPECT_EQ(SignalProbe::peak(r), 0.0);
}

TEST_F(SBReverbHQTest, InputZeroLetsNothingInAndTheTailRingsOut) {
    reverb->start();
    // Set before the first tick, so the gain has no earlier value to glide down from. The buffers
    // hold noise on entry and exact zeros on return, which also shows that no dry signal is mixed
    // into the output.
    reverb->setParameter(3, 0.0f);
    std::vector<float> left = SignalProbe::noise(8820, 5, 0.5f), right = left;
    run(left, right);
    EXPECT_EQ(SignalProbe::peak(left), 0.0);  // the gain starts at 0 and stays there
    reverb->setParameter(3, 1.0f);
    std::vector<float> l = SignalProbe::noise(8820, 6, 0.5f), r = l;
    run(l, r);
    EXPECT_GT(rms(l), 1e-3);
    // 8820 frames bring 45 control ticks, enough for the gain to finish its glide from 0 to 1.
    EXPECT_NEAR(reverb->inputGain(), 1.0, 1e-9);
}

TEST_F(SBReverbHQTest, ThePostFilterFollowsItsOption) {
    reverb->setParameter(2, 0.5f);
    reverb->setOption(2, 10);  // "LP+": cutoff 0.1 + 0.6 x Reflectivity
    reverb->start();
    // Two control periods of audio are run before the filter is inspected, so that its kind and
    // cutoff have been requested. With Reflectivity at 0.5 the cutoff is 0.1 + 0.6 x 0.5 = 0.4.
    std::vector<float> left = SignalProbe::noise(400, 9, 0.5f), right = left;
    run(left, right);
    EXPECT_EQ(reverb->postFilter().kind(), SBDirectFilter::Kind::LowPass);
    EXPECT_FLOAT_EQ(reverb->postFilter().lastRequest(), 0.4f);
    // "Clean" leaves the wet block as the networks made it: two reverbs, one filtered, differ.
    qbtest::EngineTiming other;
    SBReverbHQ clean(other.info);
    clean.setParameter(2, 0.5f);
    clean.start();
    // The four buffers start as the same noise: a and b are the stereo pair of the filtered
    // reverb, c and d that of the clean one.
    std::vector<float> a = SignalProbe::noise(4000, 9, 0.5f), b = a, c = a, d = a;
    for (std::size_t done = 0; done < a.size(); done += 200) {
        reverb->controlTick();
        clean.controlTick();
        reverb->process(a.data() + done, b.data() + done, 200);
        clean.process(c.data() + done, d.data() + done, 200);
    }
    EXPECT_GT(SignalProbe::largestDifference(a, c), 1e-3);
}

TEST_F(SBReverbHQTest, NoDelayReachesItsLineAtAHigherRateThanItWasBuiltFor) {
    // The host may apply a higher rate after building the effect: the room then asks for more
    // frames than the lines hold, and every delay stays a frame short of its line.
    for (const float rate : {48000.0f, 96000.0f, 196000.0f}) {
        // The effect sees the new rate through the shared info. At 48 kHz the longest right delay
        // of the full-size room, 8741 frames at 44.1 kHz, would need about 9514, more than the
        // 8900 a left delay line holds; 196 kHz asks for over four times the original.
        engine.info.setSampleRate(rate);
        reverb->setParameter(0, 1.0f);
        settle();
        for (const Bank bank : {Bank::leftDelay, Bank::rightDelay, Bank::leftDiffuser, Bank::rightDiffuser})
            for (const float t : reverb->delayTargets(bank))
                EXPECT_LE(t, static_cast<float>(reverb->lineLength(bank)) - 1.0f) << rate;
        reverb->start();
        std::vector<float> left = SignalProbe::noise(20000, 3, 0.5f), right = left;
        run(left, right);
        EXPECT_TRUE(SignalProbe::allFinite(left) && SignalProbe::allFinite(right)) << rate;
        // Moves the room away from full size again, so that the next pass has a real glide to make
        // at its new rate.
        reverb->setParameter(0, 0.61f);
        settle();
    }
    // The lines keep the lengths they were built with. These cover the full-size room at 44.1 kHz,
    // whose longest left delay is 8389 frames and longest left diffuser 2957.
    EXPECT_EQ(reverb->lineLength(Bank::leftDelay), 8900u);
    EXPECT_EQ(reverb->lineLength(Bank::leftDiffuser), 3500u);
}

TEST_F(SBReverbHQTest, ABlockLongerThanAControlPeriodHoldsEachDelayAtItsTarget) {
    // One tick starts the delays' glide up from 0 over a control period; a host that then hands
    // over one long block gets delays that stop at their targets, inside their lines.
    reverb->setParameter(0, 1.0f);
    reverb->start();
    reverb->controlTick();
    std::vector<float> left = SignalProbe::noise(44100, 4, 0.5f), right = SignalProbe::noise(44100, 5, 0.5f);
    // One block of 44100 frames spans 220.5 control periods after a single tick. Steps added per
    // frame without a stop would carry each delay far past its target and out of its line.
    reverb->process(left.data(), right.data(), static_cast<std::uint32_t>(left.size()));
    for (const Bank bank : {Bank::leftDelay, Bank::rightDelay, Bank::leftDiffuser, Bank::rightDiffuser})
        for (std::size_t k = 0; k < SBReverbHQ::kLanes; ++k) {
            // Exact equality is intended: a delay has to be set to its target at the end of the
            // glide, not left a rounding error beside it.
            EXPECT_EQ(reverb->delays(bank)[k], reverb->delayTargets(bank)[k]) << static_cast<int>(bank) << " " << k;
            EXPECT_LE(reverb->delays(bank)[k], static_cast<float>(reverb->lineLength(bank)) - 1.0f);
        }
    EXPECT_NEAR(reverb->inputGain(), 1.0, 1e-12);
    EXPECT_TRUE(SignalProbe::allFinite(left) && SignalProbe::allFinite(right));
    // Measures the second half alone, which shows that the tail is still alive long after the
    // delays stopped moving.
    EXPECT_GT(rms(std::vector<float>(left.begin() + 22050, left.end())), 1e-3);
    EXPECT_LT(SignalProbe::peak(left), 4.0);
}
