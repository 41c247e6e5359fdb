/*
 * Checks a freshly made sampler: its twelve pads are looked up by numbers that start at 1, and the
 * same pads are reached again through banks and key paths. Two further tests cover the preset
 * name, which a change to a filled pad clears, and the playing state, which the sampler derives
 * from its pads. Each test builds its own sampler, so no state passes between them.
 */
#include "Classes/core/Sampler.h"

#include "Classes/core/SamplePlayer.h"
#include "Classes/core/SamplerDeck.h"
#include "Platform/Foundation/DeviceProfile.h"
#include "Platform/Foundation/Log.h"

#include <gtest/gtest.h>


namespace {

platform::URL sample(const char* name) { return platform::URL::fileURL(std::string("/tmp/") + name); }

TEST(SamplerTest, PadsAndBanksByNumber)
{
    auto sampler = platform::make<Sampler>();
    EXPECT_EQ(sampler->players().size(), 12u);
    // Limited to the calling thread so that lines logged elsewhere cannot upset the exact counts
    // below.
    const platform::LogCapture capture(platform::LogCapture::Threads::callingOnly);
    EXPECT_EQ(sampler->playerNumber(0), nullptr);
    EXPECT_EQ(sampler->playerNumber(13), nullptr);
    EXPECT_EQ(capture.count("Warning: accessing invalid sample player"), 2u);
    EXPECT_EQ(sampler->turntableNumber(3), nullptr);
    EXPECT_EQ(capture.count("Warning"), 2u);  // banks 3 and 4 are simply absent
    EXPECT_EQ(sampler->valueForKeyPath("player7.number").toInt(), 7);
    // The offset is the number of pads in bank 1, so pad 1 of bank 2 is pad 7 on a tablet and pad
    // 5 elsewhere.
    const int offset = platform::DeviceProfile::current().isTablet() ? 6 : 4;
    EXPECT_EQ(sampler->turntableNumber(2)->playerNumber(1)->number(), 1 + offset);
    EXPECT_EQ(sampler->valueForKeyPath("turntable1.player2.number").toInt(), 2);
}

TEST(SamplerTest, ChangingAFilledPadClearsThePresetName)
{
    auto sampler = platform::make<Sampler>();
    sampler->setPresetName("Essentials");
    sampler->playerNumber(4)->setFileURL(sample("first.wav"));  // an empty pad's first file
    EXPECT_EQ(sampler->presetName(), "Essentials");
    sampler->playerNumber(4)->setFileURL(sample("second.wav"));
    EXPECT_EQ(sampler->presetName(), "");
    sampler->setPresetName("Again");
    // A new colour counts as a change too; the name was set again because the second file had
    // already emptied it.
    sampler->playerNumber(4)->setColorIndex(3);
    EXPECT_EQ(sampler->presetName(), "");
}

TEST(SamplerTest, PlayingIsAnyPadAndStopsAll)
{
    auto sampler = platform::make<Sampler>();
    for (int n : {2, 5}) {
        sampler->playerNumber(n)->setFileURL(sample("x.wav"));
        // No audio is read in this test, so the loaded status is set by hand before the pad is
        // told to play.
        sampler->playerNumber(n)->setLoadingStatus(SamplePlayer::loaded);
        sampler->playerNumber(n)->setPlaying(true);
    }
    EXPECT_TRUE(sampler->playing());
    sampler->setPlaying(false);
    EXPECT_FALSE(sampler->playing());
    EXPECT_FALSE(sampler->playerNumber(5)->playing());
}

}  // namespace
