#include "Platform/Audio/PortAudioDevice.h"

#include <gtest/gtest.h>

namespace {

struct ChannelCase {
    int claimed;
    std::uint32_t opened;
};

class PortAudioDeviceChannelTest : public ::testing::TestWithParam<ChannelCase> {};

// ALSA's mixing plug-ins (default, pulse, pipewire, dmix) claim 32 to 128 channels; they mix
// stereo, so that is what is opened. Hardware keeps its own count up to the output unit's 16.
TEST_P(PortAudioDeviceChannelTest, OpensMixingPlugInsAsStereoAndHardwareWithItsOwnChannels)
{
    EXPECT_EQ(platform::PortAudioDevice::usableChannels(GetParam().claimed), GetParam().opened);
}

INSTANTIATE_TEST_SUITE_P(Table, PortAudioDeviceChannelTest,
                         ::testing::Values(ChannelCase{0, 0}, ChannelCase{1, 1}, ChannelCase{2, 2}, ChannelCase{4, 4},
                                           ChannelCase{8, 8}, ChannelCase{20, 16}, ChannelCase{32, 2},
                                           ChannelCase{64, 2}, ChannelCase{128, 2}));

}  // namespace
