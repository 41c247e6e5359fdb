#include "Platform/Audio/AlsaSessionBackend.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The machine's own cards, whatever it has (a build machine often has none): every port the
// scan finds has a UID, a device to open and a channel count a device can be opened with, and
// a second scan finds the same.
TEST(AlsaSessionBackendTest, ScansTheMachinesCardsIntoOpenablePortsAndAgainToTheSame)
{
    platform::AlsaSessionBackend backend;
    const auto ports = backend.scanOutputPorts({});
    for (const platform::AudioPortInfo& port : ports) {
        EXPECT_FALSE(port.UID.empty());
        EXPECT_EQ(port.device.rfind("alsa:", 0), 0u) << port.device;
        EXPECT_GE(port.channelCount, 1u);
        EXPECT_LE(port.channelCount, 16u);
    }
    EXPECT_EQ(backend.scanOutputPorts({}), ports);
}

}  // namespace
