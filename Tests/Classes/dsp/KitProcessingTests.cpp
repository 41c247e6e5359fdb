// What every effect kit set by ID promises alike: clean output from noise, clicks and silence
// at the extremes of its settings, bypass and a missing channel leaving the block alone, and
// in-place processing the same as processing into other buffers.
#include "Classes/dsp/ChorusFlangerKit.h"
#include "Classes/dsp/DelayKit.h"
#include "Classes/dsp/PhaserKit.h"
#include "Classes/dsp/ResonanceFilterKit.h"

#include "Support/SignalProbe.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using qbtest::SignalProbe;

namespace {

// One kit behind the operations the test uses.
struct AnyKit {
    std::function<bool(int, float)> setParameter;
    std::function<void(bool)> setBypass;
    std::function<int(const float* const*, float* const*, std::uint32_t)> process;
    int parameterCount;
};

// Each function holds its own shared pointer to the kit, so the kit lives as long as any of them,
// and copies of an AnyKit drive the same kit and its state.
template <class Kit>
AnyKit wrap(std::shared_ptr<Kit> kit, int parameterCount) {
    return {[kit](int id, float v) { return kit->setParameter(id, v); }, [kit](bool b) { kit->setBypass(b); },
            [kit](const float* const* in, float* const* out, std::uint32_t n) { return kit->process(in, out, n); },
            parameterCount};
}

struct KitCase {
    const char* name;
    // Builds a new kit on every call, so no test or pass inherits delay memory or settings from
    // another.
    std::function<AnyKit()> make;
};

const KitCase kKits[] = {
    {"Delay", [] { return wrap(std::make_shared<DelayKit>(2, 44100.0f, 2.0f, -1.0f), DelayKit::kParameterCount); }},
    {"ChorusFlanger", [] { return wrap(std::make_shared<ChorusFlangerKit>(2, 44100.0f), ChorusFlangerKit::kParameterCount); }},
    {"Phaser", [] { return wrap(std::make_shared<PhaserKit>(2, 44100.0f), PhaserKit::kParameterCount); }},
    {"LowPass", [] {
         return wrap(std::make_shared<ResonanceFilterKit>(ResonanceFilterKit::Response::lowPass, 2, 44100.0f),
                     ResonanceFilterKit::kParameterCount);
     }},
    {"HighPass", [] {
         return wrap(std::make_shared<ResonanceFilterKit>(ResonanceFilterKit::Response::highPass, 2, 44100.0f),
                     ResonanceFilterKit::kParameterCount);
     }},
};

// A second of clicks and noise at full scale, then two seconds of silence.
std::vector<float> clicksNoiseSilence(std::uint32_t seed) {
    std::vector<float> signal = SignalProbe::noise(44100, seed);
    for (std::size_t i = 0; i < signal.size(); i += 5000) signal[i] = 1.0f;
    // Appends 88200 zeros. In this silent tail the kits' decaying state gets small enough for
    // denormals to show.
    signal.resize(3 * 44100, 0.0f);
    return signal;
}

class KitProcessingTest : public ::testing::TestWithParam<KitCase> {};

}  // namespace

TEST_P(KitProcessingTest, EverySettingAtItsExtremesGivesFiniteBoundedOutputWithoutDenormals) {
    // The test does not know the range of each id, so it passes values far apart and relies on
    // setParameter() to limit them. A new kit per value keeps the first pass out of the second.
    for (const float extreme : {0.0f, 1.0e9f}) {
        AnyKit kit = GetParam().make();
        for (int id = 0; id < kit.parameterCount; ++id) kit.setParameter(id, extreme);
        std::vector<float> left = clicksNoiseSilence(1), right = clicksNoiseSilence(2);
        // 132300 frames in blocks of 500 end with a shorter block of 300, so a change of block
        // length is covered too.
        for (std::size_t done = 0; done < left.size(); done += 500) {
            float* channels[2] = {left.data() + done, right.data() + done};
            ASSERT_EQ(kit.process(channels, channels, static_cast<std::uint32_t>(std::min<std::size_t>(500, left.size() - done))), 0);
        }
        for (const auto* out : {&left, &right}) {
            EXPECT_TRUE(SignalProbe::allFinite(*out)) << extreme;
            EXPECT_FALSE(SignalProbe::anyDenormal(*out)) << extreme;
            EXPECT_LT(SignalProbe::peak(*out), 1000.0) << extreme;  // no runaway
        }
    }
}

TEST_P(KitProcessingTest, BypassAndAMissingChannelLeaveTheBlockAndOtherBuffersMatchInPlace) {
    const std::vector<float> input = SignalProbe::noise(3000, 7, 0.5f);
    AnyKit bypassed = GetParam().make();
    bypassed.setBypass(true);
    std::vector<float> left = input, right = input;
    float* channels[2] = {left.data(), right.data()};
    // Bypass counts as success and returns 0, whereas the missing channel below must return an
    // error code; both leave the samples as they were.
    EXPECT_EQ(bypassed.process(channels, channels, 3000), 0);
    EXPECT_EQ(left, input);

    AnyKit kit = GetParam().make();
    // The left channel is valid and only the right is null, so the kit has to notice the gap
    // before it writes anything to the left.
    float* missing[2] = {left.data(), nullptr};
    EXPECT_NE(kit.process(missing, missing, 3000), 0);
    EXPECT_EQ(left, input);

    AnyKit inPlace = GetParam().make();
    AnyKit apart = GetParam().make();
    std::vector<float> outLeft(3000), outRight(3000);
    // Both sides read the same input. The in-place run can start from left and right because the
    // bypassed and the refused call left them equal to it; a change to either would break the
    // comparison below.
    const float* in[2] = {input.data(), input.data()};
    float* out[2] = {outLeft.data(), outRight.data()};
    EXPECT_EQ(apart.process(in, out, 3000), 0);
    EXPECT_EQ(inPlace.process(channels, channels, 3000), 0);
    // Equality is exact because two new kits with the same settings must do the same arithmetic,
    // wherever the result is written.
    EXPECT_EQ(left, outLeft);
    EXPECT_EQ(right, outRight);
}

// The kit name becomes part of the test name, so GoogleTest needs it to be unique and made of
// letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Kits, KitProcessingTest, ::testing::ValuesIn(kKits),
                         [](const ::testing::TestParamInfo<KitCase>& info) { return std::string(info.param.name); });
