/*
 * Checks how a renderer pulls audio from inputs set on numbered buses into one buffer list per
 * bus. A test hands the renderer a ConstantInput together with its static render function, runs
 * renderInputs, then looks at the bus's samples and its silence mark. The input's fixed value
 * makes its samples recognisable, and its answer picks the outcome the renderer must cope with:
 * sound, claimed silence or an error. Retain counts show whether the renderer holds on to the
 * mixer and the inputs.
 */
#include "Classes/DJAudioUnits/QBAudioRenderer.h"

#include "Platform/Audio/AudioError.h"
#include "Platform/RealTime/AudioThreadScope.h"
#include "Platform/Audio/RenderFlags.h"

#include <gtest/gtest.h>

#include "Support/AllocationCounter.h"

namespace {

// An input object that writes its own value into every channel, or fails, or claims silence.
class ConstantInput : public platform::Object {
public:
    enum class Answer : std::uint8_t { sound, silence, failure };

    ConstantInput(float value, Answer answer = Answer::sound) : value(value), answer(answer) {}

    static platform::Status render(void* context, std::uint32_t& flags, const platform::RenderTime&, std::uint32_t,
                                   std::uint32_t frames, platform::AudioBuffers& io) noexcept
    {
        // A void pointer may only be cast back to the type it was made from. The callback
        // therefore relies on being given a platform::Object pointer and steps down to this class
        // from there.
        auto& self = *static_cast<ConstantInput*>(static_cast<platform::Object*>(context));
        // Returns before any sample is written, so the zero that the pass test finds on its failed
        // bus cannot come from this input.
        if (self.answer == Answer::failure) return platform::audioStatus(platform::AudioError::noConnection);
        for (std::uint32_t c = 0; c < io.count(); ++c)
            for (std::uint32_t i = 0; i < frames; ++i) io.channel(c)[i] = self.value;
        // Or-ed in, so that flags already set stay set. The samples have been written by now,
        // which makes the silence a claim that does not depend on them.
        if (self.answer == Answer::silence) flags |= platform::RenderFlags::outputIsSilence;
        return {};
    }

    float value;
    Answer answer;
};

class QBAudioRendererTest : public ::testing::Test {
protected:
    // Must stay above the renderer: members are initialised in order of declaration, and the
    // renderer is built from this one.
    platform::Ref<platform::Object> mixer = platform::make<platform::Object>();
    platform::Ref<QBAudioRenderer> renderer = platform::make<QBAudioRenderer>(mixer, 3);
};

TEST_F(QBAudioRendererTest, StartsWithUnfedBusesAndKeepsTheMixer)
{
    EXPECT_EQ(renderer->inputBusCount(), 3u);
    EXPECT_EQ(renderer->mixer(), mixer.get());
    EXPECT_FALSE(renderer->isBypassed());
    for (std::uint32_t bus = 0; bus < 3; ++bus) {
        EXPECT_EQ(renderer->inputOnBus(bus), nullptr);
        // Before the first pass an unfed bus is not marked silent; the mark appears once a pass
        // has run, as the pass test shows for bus 1.
        EXPECT_FALSE(renderer->inputIsSilence(bus));
        EXPECT_EQ(renderer->inputBufferList(bus).count(), QBAudioRenderer::kBusChannels);
    }
    // One reference is the fixture's own, the other the renderer's.
    EXPECT_EQ(mixer->retainCount(), 2);
}

TEST_F(QBAudioRendererTest, BusPastTheCountIsRefused)
{
    const auto input = platform::make<ConstantInput>(0.25f);
    // Three buses are numbered 0 to 2, so 3 is the lowest number to be refused. The refused input
    // must keep a count of 1, held by the local alone.
    EXPECT_FALSE(renderer->setInputWithRenderCallbackOnBus(input, &ConstantInput::render, 3));
    EXPECT_EQ(input->retainCount(), 1);
    EXPECT_EQ(renderer->inputOnBus(3), nullptr);
}

TEST_F(QBAudioRendererTest, ReplacedInputIsLetGo)
{
    const auto first = platform::make<ConstantInput>(0.25f);
    const auto second = platform::make<ConstantInput>(0.5f);
    ASSERT_TRUE(renderer->setInputWithRenderCallbackOnBus(first, &ConstantInput::render, 1));
    EXPECT_EQ(first->retainCount(), 2);
    ASSERT_TRUE(renderer->setInputWithRenderCallbackOnBus(second, &ConstantInput::render, 1));
    EXPECT_EQ(first->retainCount(), 1);
    EXPECT_EQ(renderer->inputOnBus(1), second.get());
}

TEST_F(QBAudioRendererTest, PassFillsFedBusesAndMarksTheOthersSilent)
{
    // The temporary reference ends with this statement, so from here on the renderer's own
    // reference keeps the input alive.
    ASSERT_TRUE(renderer->setInputWithRenderCallbackOnBus(platform::make<ConstantInput>(0.25f),
                                                          &ConstantInput::render, 0));
    ASSERT_TRUE(renderer->setInputWithRenderCallbackOnBus(
        platform::make<ConstantInput>(0.5f, ConstantInput::Answer::failure), &ConstantInput::render, 2));
    renderer->renderInputs(256, {});
    const platform::AudioBuffers& fed = renderer->inputBufferList(0);
    EXPECT_EQ(fed.frameCount(), 256u);
    EXPECT_FALSE(renderer->inputIsSilence(0));
    EXPECT_EQ(fed.channel(0)[0], 0.25f);
    // The last frame of the second channel, to show that the pass was filled to its end and not
    // only at its start.
    EXPECT_EQ(fed.channel(1)[255], 0.25f);
    EXPECT_TRUE(renderer->inputIsSilence(1));   // unfed
    EXPECT_TRUE(renderer->inputIsSilence(2));   // failed
    EXPECT_EQ(renderer->inputBufferList(2).channel(0)[0], 0.0f);
}

TEST_F(QBAudioRendererTest, InputThatClaimsSilenceIsMarkedSilent)
{
    ASSERT_TRUE(renderer->setInputWithRenderCallbackOnBus(
        platform::make<ConstantInput>(0.0f, ConstantInput::Answer::silence), &ConstantInput::render, 0));
    renderer->renderInputs(64, {});
    EXPECT_TRUE(renderer->inputIsSilence(0));
}

TEST_F(QBAudioRendererTest, BypassedRendererPullsNothing)
{
    ASSERT_TRUE(renderer->setInputWithRenderCallbackOnBus(platform::make<ConstantInput>(0.25f),
                                                          &ConstantInput::render, 0));
    renderer->setBypass(true);
    EXPECT_TRUE(renderer->bypass());
    renderer->renderInputs(64, {});
    EXPECT_TRUE(renderer->inputIsSilence(0));
    // The input would have written 0.25 here.
    EXPECT_EQ(renderer->inputBufferList(0).channel(0)[0], 0.0f);
}

TEST_F(QBAudioRendererTest, PassLongerThanTheBuffersIsClamped)
{
    ASSERT_TRUE(renderer->setInputWithRenderCallbackOnBus(platform::make<ConstantInput>(0.25f),
                                                          &ConstantInput::render, 0));
    // Asks for 100 frames more than a bus buffer holds. The frame count must stop at kBusFrames,
    // since writing on would run past the buffer.
    renderer->renderInputs(QBAudioRenderer::kBusFrames + 100, {});
    EXPECT_EQ(renderer->inputBufferList(0).frameCount(), QBAudioRenderer::kBusFrames);
}

TEST_F(QBAudioRendererTest, PassAllocatesNothing)
{
    ASSERT_TRUE(renderer->setInputWithRenderCallbackOnBus(platform::make<ConstantInput>(0.25f),
                                                          &ConstantInput::render, 0));
    const platform::rt::AudioThreadScope audioThread;
    renderer->renderInputs(512, {});   // warm-up
    // Made after the warm-up pass, so that one-time allocations of a first pass stay out of the
    // count and only the 100 repeated passes are measured.
    const qbtest::AllocationCounter allocations;
    for (int i = 0; i < 100; ++i) renderer->renderInputs(512, {});
    EXPECT_EQ(allocations.count(), 0u);
}

}  // namespace
