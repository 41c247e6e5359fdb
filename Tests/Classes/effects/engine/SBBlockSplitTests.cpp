// The effects that work a block in pieces (band group by band group, tap by tap, stage by
// stage) or with their channels in lanes must give the very samples a frame-by-frame pass
// gives, however the host splits its blocks: taps that read the frames a piece writes, piece
// ends inside a control period, glides across pieces, an arpeggiator stepping inside a block.
#include "Classes/effects/engine/SBFilterBank.h"
#include "Classes/effects/engine/SBFloat8.h"
#include "Classes/effects/engine/SBMetalAmpT.h"
#include "Classes/effects/engine/SBPatternDelay.h"
#include "Classes/effects/engine/SBPitchDelayT.h"
#include "Classes/effects/engine/SBVocodil.h"

#include "EngineTiming.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <type_traits>
#include <vector>

namespace {

constexpr std::size_t kFrames = 12000;
constexpr std::uint32_t kControlPeriod = 200;

// How an effect with two code paths runs: as the processor allows, or on four lanes only;
// the Spectralizer also with every band group run, silent or not.
enum class Lanes { asBuilt, fourOnly, everyGroup };

struct Case {
    const char* name;
    std::function<std::unique_ptr<SBEffect>(SBSystemInfo&, Lanes)> make;
    bool hasWideLanes;
    std::uint32_t swept = 0;  // the parameter that sweeps
};

template <class Effect>
Case effectCase(const char* name, std::function<void(Effect&)> setUp, std::uint32_t swept = 0)
{
    constexpr bool wide = requires(Effect& e) { e.setWideLanes(false); };
    return {name,
            [setUp](SBSystemInfo& timing, Lanes lanes) {
                auto effect = std::make_unique<Effect>(timing);
                if constexpr (wide)
                    if (lanes == Lanes::fourOnly) effect->setWideLanes(false);
                if constexpr (std::is_same_v<Effect, SBFilterBank>)
                    if (lanes == Lanes::everyGroup) effect->setSkipsSilentGroups(false);
                setUp(*effect);
                effect->start();
                return std::unique_ptr<SBEffect>(std::move(effect));
            },
            wide, swept};
}

// A sine on each side with noise bursts on the left; the case's parameter sweeps once a control period.
struct Render {
    std::vector<float> left = std::vector<float>(kFrames);
    std::vector<float> right = std::vector<float>(kFrames);

    Render(const Case& c, std::uint32_t blockFrames, Lanes lanes = Lanes::asBuilt)
    {
        std::uint32_t seed = 7;
        for (std::size_t i = 0; i < kFrames; ++i) {
            seed = seed * 1664525u + 1013904223u;
            const float noise = static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
            left[i] = 0.3f * std::sin(static_cast<float>(i) * 0.031f) + (i % 1500 < 200 ? noise : 0.0f);
            right[i] = 0.3f * std::sin(static_cast<float>(i) * 0.017f) + 0.2f * noise;
        }
        qbtest::EngineTiming engine;
        const std::unique_ptr<SBEffect> effect = c.make(engine.info, lanes);
        std::uint32_t untilTick = 0;
        for (std::size_t done = 0; done < kFrames;) {
            if (untilTick == 0) {
                effect->setParameter(c.swept, 0.5f + 0.4f * std::sin(static_cast<float>(done) * 0.002f));
                effect->controlTick();
                untilTick = kControlPeriod;
            }
            const auto n = static_cast<std::uint32_t>(std::min<std::size_t>({blockFrames, untilTick, kFrames - done}));
            effect->process(left.data() + done, right.data() + done, n);
            untilTick -= n;
            done += n;
        }
    }
};

// How many frames of the two renders differ on either side.
std::size_t differingFrames(const Render& a, const Render& b)
{
    std::size_t differing = 0;
    for (std::size_t i = 0; i < kFrames; ++i)
        if (a.left[i] != b.left[i] || a.right[i] != b.right[i]) ++differing;
    return differing;
}

const std::vector<Case>& cases()
{
    static const std::vector<Case> all = {
        // Free time under ten frames: every band on the newest frame.
        effectCase<SBFilterBank>("FilterBankOneTap", [](SBFilterBank& f) {
            f.setOption(0, 2);
            f.setParameter(0, 0.001f);
        }),
        // Short spacings gliding by, bands panned and thinned.
        effectCase<SBFilterBank>("FilterBankFree", [](SBFilterBank& f) {
            f.setOption(0, 2);
            f.setOption(1, 7);
            f.setOption(2, 1);
            f.setOption(3, 1);
            f.setParameter(2, 0.9f);
        }),
        effectCase<SBFilterBank>("FilterBankTonal", [](SBFilterBank& f) { f.setOption(1, 4); }),
        // Taps standing still while the band count sweeps: groups fall silent and come back.
        effectCase<SBFilterBank>(
            "FilterBankBandsComeAndGo",
            [](SBFilterBank& f) {
                f.setOption(1, 2);
                f.setParameter(0, 0.3f);
            },
            3),
        // Free time a few hundred frames, the first tap undelayed: heads on both sides of the write.
        effectCase<SBPatternDelay>("PatternDelayAroundTheWrite", [](SBPatternDelay& d) {
            d.setOption(0, 2);
            d.setOption(2, 1);
            d.setParameter(1, 0.3f);
        }),
        effectCase<SBPatternDelay>("PatternDelayMorphing", [](SBPatternDelay& d) {
            d.setOption(0, 2);
            d.setOption(1, 1);
            d.setOption(3, 1);
            d.setParameter(1, 0.9f);
        }),
        effectCase<SBMetalAmpT>("GuitarAmpStereoSoftLimit", [](SBMetalAmpT& a) {
            a.setOption(SBMetalAmpT::kStereoOption, 1);
            a.setOption(SBMetalAmpT::kLimiterOption, SBMetalAmpT::softLimit);
            a.setParameter(3, 0.7f);
        }),
        effectCase<SBMetalAmpT>("GuitarAmpMonoEvilLimit", [](SBMetalAmpT& a) {
            a.setOption(SBMetalAmpT::kLimiterOption, SBMetalAmpT::evilLimit);
            a.setParameter(1, 0.8f);
        }),
        // The input filter modes glide once a block, as the filter always has; mode 0 has none.
        effectCase<SBPitchDelayT>("PitchDelayGatedUp", [](SBPitchDelayT& d) {
            d.setOption(1, 2);
            d.setOption(2, 4);
            d.setParameter(2, 0.9f);
            d.setParameter(3, 0.95f);
        }),
        effectCase<SBPitchDelayT>("PitchDelayFreeDown", [](SBPitchDelayT& d) {
            d.setOption(0, 2);
            d.setOption(1, 1);
            d.setParameter(3, 0.1f);
        }),
        effectCase<SBVocodil>("VocoderChord", [](SBVocodil& v) { v.setOption(1, 3); }),
        // The tempo arpeggiator steps every 459 frames, inside the host's blocks.
        effectCase<SBVocodil>("VocoderTempoArp", [](SBVocodil& v) {
            v.setOption(3, 2);
            v.setParameter(3, 1.0f);
        }),
        effectCase<SBVocodil>("VocoderTwoNoteArp", [](SBVocodil& v) {
            v.setOption(0, 4);
            v.setOption(3, 4);
            v.setParameter(3, 0.9f);
        }),
        effectCase<SBVocodil>("VocoderTriggeredArp", [](SBVocodil& v) {
            v.setOption(0, 5);
            v.setOption(3, 9);
            v.setParameter(3, 0.8f);
        }),
    };
    return all;
}

}  // namespace

TEST(SBBlockSplitTest, EveryBlockSplitGivesTheSamplesOfAFrameByFramePass) {
    for (const Case& c : cases()) {
        for (const Lanes lanes : {Lanes::asBuilt, Lanes::fourOnly}) {
            if (lanes == Lanes::fourOnly && !c.hasWideLanes) continue;
            const Render single(c, 1, lanes);
            for (const std::uint32_t blockFrames : {7u, 64u, 65u, 200u}) {
                EXPECT_EQ(differingFrames(Render(c, blockFrames, lanes), single), 0u)
                    << c.name << " in blocks of " << blockFrames << (lanes == Lanes::fourOnly ? " on four lanes" : "");
            }
        }
        const Render single(c, 1);
        float peak = 0.0f;
        for (std::size_t i = 0; i < kFrames; ++i) peak = std::max({peak, std::abs(single.left[i]), std::abs(single.right[i])});
        EXPECT_GT(peak, 1e-4f) << c.name << " sounds";
    }
}

TEST(SBBlockSplitTest, TheEightLanePathGivesTheSamplesOfTheFourLanePath) {
    if (!sbWideLanesAvailable()) GTEST_SKIP() << "this processor runs the four-lane path only";
    for (const Case& c : cases()) {
        if (!c.hasWideLanes) continue;
        const Render four(c, 64, Lanes::fourOnly);
        for (const std::uint32_t blockFrames : {1u, 64u, 65u, 200u}) {
            EXPECT_EQ(differingFrames(Render(c, blockFrames), four), 0u) << c.name << " in blocks of " << blockFrames;
        }
    }
}

TEST(SBBlockSplitTest, LeavingSilentBandGroupsOutGivesTheSamplesOfRunningThem) {
    std::size_t compared = 0;
    for (const Case& c : cases()) {
        if (std::string_view(c.name).substr(0, 10) != "FilterBank") continue;
        ++compared;
        const Render everyGroup(c, 64, Lanes::everyGroup);
        for (const std::uint32_t blockFrames : {1u, 64u, 200u}) {
            EXPECT_EQ(differingFrames(Render(c, blockFrames), everyGroup), 0u) << c.name << " in blocks of " << blockFrames;
        }
    }
    EXPECT_EQ(compared, 4u);
}
