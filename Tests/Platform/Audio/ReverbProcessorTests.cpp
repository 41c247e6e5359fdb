/*
 * Checks the reverb unit both as a component found by description and as a processor rendering a
 * real signal. In the second test the formats and the slice limit are set first, then the source
 * is attached and the unit initialized, and only then is it rendered block by block. A single
 * impulse is the whole input, so sound in later blocks can only come from the unit's own tail.
 */
#include "Platform/Audio/ReverbProcessor.h"

#include "Platform/Audio/AudioBufferStorage.h"
#include "Platform/Audio/AudioComponent.h"
#include "Platform/Audio/AudioError.h"
#include "Platform/Audio/InputSource.h"
#include "Platform/RealTime/AudioThreadScope.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace platform;

namespace {

// Feeds the unit an impulse on the left at the first frame it asks for.
struct ImpulseSource {
    bool sent = false;
    static Status render(void* context, std::uint32_t&, const RenderTime&, std::uint32_t, std::uint32_t frames,
                         AudioBuffers& io) noexcept {
        auto& self = *static_cast<ImpulseSource*>(context);
        // Clearing first leaves both channels silent except for the one sample set below.
        io.zero();
        if (!self.sent && frames > 0) io.channel(0)[0] = 1.0f;
        self.sent = true;
        return Status();
    }
};

}  // namespace

TEST(ReverbProcessorTest, IsFoundByItsDescriptionAndClampsItsParameters) {
    const auto unit = AudioComponent::instantiate({ComponentType::effect, ComponentSubType::reverb, ComponentMaker::builtIn});
    ASSERT_NE(dynamic_cast<ReverbProcessor*>(unit.get()), nullptr);
    // An effect with the converter subtype matches no component, and the answer is a null pointer.
    EXPECT_EQ(AudioComponent::instantiate({ComponentType::effect, ComponentSubType::converter, ComponentMaker::builtIn}), nullptr);
    float value = 0.0f;
    // A finite value out of range is accepted and limited: 99 is stored as 10. NaN has no nearest
    // limit and is refused below, as are the unknown parameter 7 and a four-channel output.
    EXPECT_TRUE(unit->setParameter(ReverbProcessor::kDecayTime, AudioScope::global, 0, 99.0f).ok());
    EXPECT_TRUE(unit->parameter(ReverbProcessor::kDecayTime, AudioScope::global, 0, value).ok());
    EXPECT_FLOAT_EQ(value, 10.0f);
    EXPECT_FALSE(unit->setParameter(ReverbProcessor::kDryWetMix, AudioScope::global, 0, NAN).ok());
    EXPECT_FALSE(unit->setParameter(7, AudioScope::global, 0, 1.0f).ok());
    EXPECT_FALSE(unit->setStreamFormat(AudioScope::output, 0, StreamFormat::render(4)).ok());
}

TEST(ReverbProcessorTest, SuppliesItsOwnOutputBuffersAndTheTailSpreadsToBothSides) {
    ReverbProcessor unit;
    ASSERT_TRUE(unit.setStreamFormat(AudioScope::input, 0, StreamFormat::render(2)).ok());
    ASSERT_TRUE(unit.setStreamFormat(AudioScope::output, 0, StreamFormat::render(2)).ok());
    ASSERT_TRUE(unit.setMaximumFramesPerSlice(1024).ok());
    ImpulseSource source;
    unit.applyInputSource(0, InputSource::renderCallback({&ImpulseSource::render, &source}));
    ASSERT_TRUE(unit.initialize().ok());
    double left = 0.0, right = 0.0;
    const rt::AudioThreadScope audioThread;
    for (int block = 0; block < 20; ++block) {
        // Null data pointers ask the unit to supply the memory. The list is built anew for each
        // block because rendering fills those pointers in, and a reused list would no longer make
        // the request.
        AudioBuffers list;
        list.setCount(2);
        list[0] = {1, 0, nullptr};
        list[1] = {1, 0, nullptr};
        std::uint32_t flags = 0;
        ASSERT_TRUE(unit.render(flags, RenderTime{}, 0, 1024, list).ok());
        ASSERT_NE(list.channel(0), nullptr);
        ASSERT_NE(list.channel(1), nullptr);
        for (std::uint32_t i = 0; i < 1024; ++i) {
            ASSERT_TRUE(std::isfinite(list.channel(0)[i]) && std::isfinite(list.channel(1)[i]));
            // Magnitudes are summed, since a tail swings around zero and plain sums would cancel
            // out.
            left += std::fabs(list.channel(0)[i]);
            right += std::fabs(list.channel(1)[i]);
        }
    }
    EXPECT_GT(left, 1.0);
    EXPECT_GT(right, 0.5);  // the right side hears the left input through the network
    std::uint32_t flags = 0;
    AudioBuffers tooLong;
    // 2048 frames exceed the limit of 1024 set before initialization, so the call has to report an
    // error.
    EXPECT_EQ(unit.render(flags, RenderTime{}, 0, 2048, tooLong), audioStatus(AudioError::tooManyFramesToProcess));
}
