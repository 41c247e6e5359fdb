/*
 * Checks that the sampler's players feed their renderer buses, that sound gets through only while
 * the sampler is connected, and that its volume reaches the shared mixer. The fixture builds the
 * mixer and renderer first and hands both to the sampler, so a test can look at either end. A
 * sound test loads a tone from the main thread, requests playback, connects the sampler and then
 * renders passes inside an audio thread scope.
 */
#include "Classes/QBFilePlayer/QBAudioBuffer.h"
#include "Classes/audio/QBAudioSampler.h"
#include "Classes/core/SamplePlayer.h"
#include "Classes/core/Sampler.h"
#include "Platform/RealTime/AudioThreadScope.h"

#include "Support/AudioFixtureFiles.h"
#include "Support/MainLoopWaiter.h"
#include "Support/SignalProbe.h"

#include <gtest/gtest.h>

namespace {

using qbtest::MainLoopWaiter;
using qbtest::SignalProbe;

constexpr std::uint32_t kFrames = 512;
constexpr float kAmplitude = 0.3f;

class RendererSamplerTest : public ::testing::Test {
protected:
    /// Renders one pass and gives bus `bus`'s left channel.
    std::vector<float> renderBus(std::uint32_t bus)
    {
        const platform::rt::AudioThreadScope audioThread;
        renderer->renderInputs(kFrames, {});
        const float* left = renderer->inputBufferList(bus).channel(0);
        // Copies the frames out, so the result stays valid when a later pass refills the
        // renderer's buffer.
        return {left, left + kFrames};
    }
    /// Gives player `bus` a tone and waits until it is loaded and buffered.
    bool loadTone(std::uint32_t bus)
    {
        const std::vector<float> tone = SignalProbe::sine(440.0, 4 * 44100, kAmplitude);
        QBAudioFilePlayer& player = *audio->players()[bus];
        player.setURL(platform::URL::fileURL(files.writeWav("pad.wav", {tone, tone})));
        // Sampler players are numbered from 1 while buses start at 0, so bus 0 belongs to player
        // 1.
        const platform::Ref<SamplePlayer> pad = sampler->playerNumber(std::int32_t(bus + 1));
        // The second wait starts only after loading has succeeded. It needs 8 * 512 = 4096 frames
        // read, enough for the few passes a test renders.
        return MainLoopWaiter::runUntil([&] { return pad->loadingSuccess(); }) && MainLoopWaiter::runUntil([&] {
                   if (player.audioBuffer().nextFileReadPosition(false) >= 8 * std::int64_t(kFrames)) return true;
                   player.wakeupReadThreadAndBlock(true);
                   return false;
               });
    }

    qbtest::AudioFixtureFiles files;
    platform::Ref<Sampler> sampler = platform::make<Sampler>();
    platform::Ref<QBAudioMixer> mixer = platform::make<QBAudioMixer>(2, 2, 2, QBAudioRenderer::kBusFrames);
    platform::Ref<QBAudioRenderer> renderer = platform::make<QBAudioRenderer>(mixer, 2);
    // Declared last because its initializer uses the sampler, mixer and renderer above, and
    // members are constructed in declaration order.
    platform::Ref<QBAudioSampler> audio = platform::make<QBAudioSampler>(
        QBAbstractFilePlayer::defaultRenderFormat(), 2, 0, *sampler, mixer, renderer);
};

TEST_F(RendererSamplerTest, EachPlayerFeedsItsBusOfTheRenderer)
{
    const auto& players = audio->players();
    ASSERT_EQ(players.size(), 2u);
    EXPECT_EQ(renderer->inputOnBus(0), players[0].get());
    EXPECT_EQ(renderer->inputOnBus(1), players[1].get());
    EXPECT_EQ(&audio->mixer(), mixer.get());
    EXPECT_EQ(&audio->renderer(), renderer.get());
}

TEST_F(RendererSamplerTest, APlayingPadIsHeardOnItsBusOnlyWhileConnected)
{
    ASSERT_TRUE(loadTone(0));
    audio->players()[0]->setPlaying(true);
    // Made disconnected: the renderer pulls nothing.
    EXPECT_FALSE(audio->samplerConnected());
    EXPECT_TRUE(renderer->isBypassed());
    EXPECT_EQ(SignalProbe::peak(renderBus(0)), 0.0);

    audio->addSampler();
    EXPECT_TRUE(audio->samplerConnected());
    EXPECT_FALSE(renderer->isBypassed());
    renderBus(0);   // the play request is taken over in the first pass
    EXPECT_NEAR(SignalProbe::peak(renderBus(0)), kAmplitude, kAmplitude * 0.05);
    EXPECT_FALSE(renderer->inputIsSilence(0));
    EXPECT_EQ(SignalProbe::peak(renderBus(1)), 0.0);   // pad 2 holds nothing

    audio->removeSampler();
    EXPECT_FALSE(audio->samplerConnected());
    EXPECT_EQ(SignalProbe::peak(renderBus(0)), 0.0);
    EXPECT_TRUE(renderer->inputIsSilence(0));
}

TEST_F(RendererSamplerTest, TheVolumeIsTheMixersMasterVolume)
{
    audio->setVolume(0.5f);
    // The volume is cubed on its way to the mixer: 0.5 * 0.5 * 0.5 = 0.125.
    EXPECT_FLOAT_EQ(mixer->masterVolume(), 0.125f);
}

}  // namespace
