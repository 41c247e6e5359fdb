/*
 * Feeds a unit that adds no processing of its own from a source that writes 0.25 and records its
 * calls, to pin down how the base class pulls its input, hands on flags, answers an oversized
 * request and keeps a relinked source.
 */
#include "Classes/DJAudioUnits/DJAbstractProcessingUnit.h"

#include "Platform/Audio/AudioBufferStorage.h"

#include <gtest/gtest.h>

namespace {

// A source that fills with a constant and remembers the flags it was passed.
class ConstantProcessor final : public DJRealTimeProcessing {
public:
    std::int32_t processBuffer(platform::AudioBuffers& buffer, std::uint32_t numFrames, std::uint32_t*,
                               const platform::RenderTime&, std::uint32_t* renderProcessFlags) noexcept override
    {
        ++calls;
        // Read without a null check, so whoever pulls this source must pass process flags.
        seenFlags = *renderProcessFlags;
        for (std::uint32_t c = 0; c < buffer.count(); ++c)
            for (std::uint32_t i = 0; i < numFrames; ++i) buffer.channel(c)[i] = 0.25f;
        return 0;
    }
    int calls = 0;
    std::uint32_t seenFlags = 0;
};

// The smallest concrete unit: it only pulls.
class PassThroughUnit final : public DJAbstractProcessingUnit {
public:
    using DJAbstractProcessingUnit::DJAbstractProcessingUnit;
    void setRenderFormat(const platform::StreamFormat&) override {}
};

TEST(DJAbstractProcessingUnitTest, PullsItsInputWithTheSameFlags)
{
    auto source = platform::make<ConstantProcessor>();
    auto unit = platform::make<PassThroughUnit>(platform::StreamFormat::render(2), 512u);
    unit->setInputProcessor(source);
    platform::AudioBufferStorage storage(2, 1024);
    platform::AudioBuffers buffers = storage.sized(512);
    // Nonzero, so the source's initial `seenFlags` of 0 cannot pass for a forwarded flag.
    std::uint32_t actionFlags = 0, processFlags = DJRealTimeProcessing::kKeyLockWorkerPull;
    EXPECT_EQ(unit->processBuffer(buffers, 512, &actionFlags, {}, &processFlags), 0);
    // The last requested frame of the second channel: a pull cut short or limited to the first
    // channel would miss it.
    EXPECT_EQ(buffers.channel(1)[511], 0.25f);
    EXPECT_EQ(source->seenFlags, DJRealTimeProcessing::kKeyLockWorkerPull);
}

TEST(DJAbstractProcessingUnitTest, TooManyFramesStillPullsButAnswersMinusOne)
{
    auto source = platform::make<ConstantProcessor>();
    auto unit = platform::make<PassThroughUnit>(platform::StreamFormat::render(2), 512u);
    unit->setInputProcessor(source);
    platform::AudioBufferStorage storage(2, 1024);
    // The buffer holds all 1024 frames, so the source writes within bounds while the request
    // exceeds the 512 given to the unit.
    platform::AudioBuffers buffers = storage.sized(1024);
    std::uint32_t actionFlags = 0, processFlags = 0;
    EXPECT_EQ(unit->processBuffer(buffers, 1024, &actionFlags, {}, &processFlags), -1);
    EXPECT_EQ(source->calls, 1);
}

TEST(DJAbstractProcessingUnitTest, RelinkingTheSameInputKeepsIt)
{
    auto source = platform::make<ConstantProcessor>();
    auto unit = platform::make<PassThroughUnit>(platform::StreamFormat::render(2), 512u);
    unit->setInputProcessor(source);
    // Counted after the first link, so an extra retain or release on relinking shows up as a
    // difference.
    const auto countBefore = source->retainCount();
    unit->setInputProcessor(source);
    EXPECT_EQ(source->retainCount(), countBefore);
    EXPECT_EQ(unit->inputProcessor(), source.get());
}

}  // namespace
